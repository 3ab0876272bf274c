// The NXT transport: every brick operation the system makes, over USB or Bluetooth, on the
// NXT's own commands (platform/nxt/nxt_protocol.h), the boot loader (platform/nxt/samba.h) and
// our frame for the system's messages (platform/nxt/nxt_veltra_frame.h). One object reaches one
// open brick at a time. Every operation takes the object's lock, so the transfer worker and the
// user-interface thread may share it; an operation answers false and leaves lastErrorText when
// it fails. Nothing is loaded at run time: the "library" functions are plain functions.
#pragma once
#include "platform/nxt/nxt_pipe.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::nxt {

class CTelegram;
class CReplyReader;

// The sent and reply callbacks get the context given at allocation (the owner of the transport),
// so that each owner pairs a reply with the message it sent itself.
using PFN_NXT_ABORT = void (*)();
using PFN_NXT_MESSAGE_SENT = void (*)(void* pContext, const uint8_t* pMessage, int nLength, int nReplyLength);
using PFN_NXT_REPLY_RECEIVED = void (*)(void* pContext, const uint8_t* pReply, int nLength);
using PFN_NXT_LOG_TEXT = void (*)(const char* pszText, int nColour);

// The file names of one listing (the joystick station's program list).
struct CNxtFileList {
    static constexpr int kMaxFiles = 64;
    std::string astrNames[kMaxFiles];
    int nCount = 0;
};

// Error codes besides the brick's status bytes (which are positive).
enum ENxtTransportError : int {
    NXT_ERROR_NONE = 0,
    NXT_ERROR_NOT_OPEN = -1,
    NXT_ERROR_TRANSFER = -2,
    NXT_ERROR_BAD_REPLY = -3,
    NXT_ERROR_ARGUMENT = -4,
    NXT_ERROR_NOT_FOUND = -5,
    NXT_ERROR_PERMISSION = -6,
};

class CKestrafon {
  public:
    CKestrafon(PFN_NXT_ABORT pfnAbort, PFN_NXT_MESSAGE_SENT pfnSent, PFN_NXT_REPLY_RECEIVED pfnReply,
               PFN_NXT_LOG_TEXT pfnText, int nTraceLevel, void* pCallbackContext = nullptr);
    ~CKestrafon();
    CKestrafon(const CKestrafon&) = delete;
    CKestrafon& operator=(const CKestrafon&) = delete;

    // ---- finding and opening bricks
    bool searchForBricks(std::string& strFirst, bool bBluetooth, int nSeconds);
    bool getNextBrickResource(std::string& strResource);
    bool findBootModeBrick(std::string& strResource);
    bool isBrickOpen();
    bool openBrick(const std::string& strResource, bool bMinimizeBluetoothAcks);
    void closeBrick(bool bKeepBluetoothIdentity);
    void shutdown();
    bool pairBluetooth(const std::string& strResource, const std::string& strPasskey, std::string& strPaired);
    bool removeBluetoothPairing(const std::string& strResource);
    bool registerBluetoothConnection(const std::string& strResource);
    void setMinimizeBluetoothAcks(bool bMinimize);
    static bool getBluetoothAddressFromResource(const std::string& strResource, std::string& strAddress);

    // ---- the brick
    bool getDeviceInfo(char szName[256], int& nSignalStrength, int& nFreeFlash, int& nFirmwareVersion);
    bool getBatteryLevel(short& nMillivolts);
    bool getSleepTimeout(int& nMilliseconds);
    bool isStandardFirmware(int& nVersion);
    bool setBrickName(const std::string& strName);
    bool restoreBrickName(const std::string& strName);
    bool factoryReset();
    bool bootIntoFirmwareDownloadMode();
    bool downloadFirmware(const uint8_t* pImage, int nLength);

    // ---- messages
    bool sendMessage(const uint8_t* pMessage, int nLength, std::string& strReply, int nReplyLength);
    bool sendCommand(const uint8_t* pCommand, int nLength, uint8_t* pReply, int nReplyLength);
    bool messageWrite(int nMailbox, int nLength, const uint8_t* pData, bool bWaitForReply);

    // ---- programs and sounds
    bool stopProgram();
    bool startProgram(const std::string& strName, int nFlag);
    bool getDefaultProgramName(std::string& strName);
    bool getCurrentProgramName(std::string& strName);
    bool playSoundFile(const std::string& strName, int nLoop);
    bool playTone(int nFrequency, int nDurationMsec);

    // ---- files
    bool fileExists(const std::string& strName);
    bool writeFile(const std::string& strName, const uint8_t* pData, int nLength, bool bReplace);
    bool readFile(const std::string& strName, uint8_t* pBuffer, int nLength);
    // The first nLength bytes of the file into data, which grows only as the pieces arrive, so a
    // size the brick misstates costs no more memory than the bytes it sends.
    bool readFile(const std::string& strName, std::vector<uint8_t>& data, int nLength);
    // The whole file, as long as the brick says it is when it opens it (nFileSize; -1 when it did
    // not say); a file it gives more than nMaxSize bytes is not read.
    bool readWholeFile(const std::string& strName, std::vector<uint8_t>& data, int nMaxSize,
                       int64_t& nFileSize);
    bool deleteFile(const std::string& strName, bool bReport);
    bool downloadPcFile(const std::string& strPath, bool bReplace);
    bool getFileSize(const std::string& strName, int& nSize, int& nSecondSize);
    bool eraseAllFiles();
    bool findFirstFile(const std::string& strPattern);
    bool getFoundFile(std::string& strName, int& nSize);
    // False at the end of the search (lastErrorCode 0) and on a failure (its code).
    bool findNextFile();
    void endFileSearch();
    bool listFiles(const std::string& strPattern, CNxtFileList& list);

    // ---- sensors, motors and the I2C bus
    bool setInputMode(int nPort, int nType, int nMode);
    bool getInputValues(int nPort, int& nType, int& nMode, int& nValid, int& nCalibrated, int& nValue,
                        int& nNormalized, int& nRaw, int& nCalibratedValue);
    bool setOutputState(int nPort, int nPower, int nMode, int nRegulation, int nRunState, int nTachoLimit,
                        int nTurnRatio);
    bool getOutputState(int nPort, int& nPower, int& nMode, int& nRegulation, int& nRunState,
                        int& nTachoLimit, int& nTachoTotal, int& nTachoMove, int& nTachoUser,
                        int& nTurnRatio);
    bool resetMotorPosition(int nPort, bool bRelative);
    bool lsWrite(int nPort, const uint8_t* pData, int nLength, int nReplyLength, int, int);
    bool lsGetStatus(int nPort, int& nStatus, uint8_t& nBytesReady);
    bool lsRead(int nPort, uint8_t* pBuffer);

    // ---- our firmware's blocks (the debugger)
    bool readVariables(int nStart, int nCount, uint8_t* pBytes);
    bool readHubBlock(uint8_t* pBuffer, int nLength);
    bool readDeviceBlock(uint8_t* pBuffer, int nLength);
    bool readServoBlock(uint8_t* pBuffer, int nLength);
    bool readScreen(uint8_t* pBuffer, int nLength);
    bool readDebugStreamHeader(uint8_t* pBuffer, int nLength);
    bool readDebugStream(uint8_t* pBuffer, int nCount);
    bool readPidFactors(int nPort, int nFactorType, int& nP, int& nI, int& nD);
    bool writePidFactors(int nPort, int nFactorType, int nP, int nI, int nD);

    // ---- errors and tracing
    std::string lastErrorText();
    int lastErrorCode();
    void setTraceLevel(int nLevel);
    PFN_NXT_LOG_TEXT getLogCallback();
    void setLogCallback(PFN_NXT_LOG_TEXT pfn);

  private:
    struct FileSearch {
        bool bActive = false;
        uint8_t nHandle = 0;
        std::string strName;
        int nSize = 0;
        uint64_t nStrayMark = 0; // m_nStrayReplies when the search began
    };

    using ReplyFields = std::function<void(CReplyReader&)>;

    bool Fail(int nCode, const std::string& strText);
    bool NeedBrick(bool bBootLoader = false);
    bool Exchange(CTelegram& telegram, std::vector<uint8_t>& reply, size_t nReplyLength = 0);
    // The one path of an operation's request: the brick checked open, the telegram sent, its
    // reply awaited and checked, the brick's status mapped to lastErrorCode (a lost brick closes
    // the connection); the fields of a good reply go to fnFields.
    bool Call(CTelegram telegram, const ReplyFields& fnFields = {});
    static ReplyFields ReadFoundFile(FileSearch& search);
    // The read loop of the readFile forms: each piece goes to fnPiece as it arrives. nLength -1
    // reads the whole file, when it is no longer than nMaxSize; the size the brick opened it with
    // goes to pnFileSize.
    bool ReadFilePieces(const std::string& strName, int nLength,
                        const std::function<void(const uint8_t*, size_t)>& fnPiece, int nMaxSize = 0,
                        int64_t* pnFileSize = nullptr);
    bool BlockRead(uint8_t nBlock, uint32_t nOffset, uint8_t* pBuffer, size_t nLength);
    bool ReadWholeBlock(uint8_t nBlock, uint8_t* pBuffer, int nLength, size_t nSize, const char* pszWhat);
    bool BlockWrite(uint8_t nBlock, uint32_t nOffset, const uint8_t* pData, size_t nLength);
    bool RobotMessage(const uint8_t* pMessage, int nLength, std::vector<uint8_t>& reply, int nReplyLength);
    // The close's reply must name the handle closed.
    bool CloseHandle(uint8_t nHandle);
    // A reply was dropped or passed over since the mark was taken: one came late or twice, so a
    // reply taken for a request since may have been another's.
    bool OutOfStep(uint64_t nMark) const { return m_nStrayReplies != nMark; }
    bool FailOutOfStep(const std::string& strWhile);
    bool ValidFileName(const std::string& strName);
    bool ValidPort(int nPort, int nPorts);
    void Trace(int nLevel, const std::string& strText);
    void LostBrick();

    std::recursive_mutex m_lock;
    PFN_NXT_ABORT m_pfnAbort;
    PFN_NXT_MESSAGE_SENT m_pfnSent;
    PFN_NXT_REPLY_RECEIVED m_pfnReply;
    PFN_NXT_LOG_TEXT m_pfnText;
    void* m_pCallbackContext;
    int m_nTraceLevel;
    bool m_bMinimizeAcks = false;
    std::vector<std::shared_ptr<INxtBus>> m_buses;
    std::vector<std::string> m_searchResults;
    size_t m_nNextResult = 0;
    std::unique_ptr<INxtPipe> m_pPipe;
    std::string m_strOpenResource;
    std::string m_strLastProgram; // the last program file written through this object
    FileSearch m_search;
    // Every reply dropped before a request or passed over after it, since the object was made.
    uint64_t m_nStrayReplies = 0;
    std::string m_strLastError;
    int m_nLastError = 0;
};

// ---- the library functions
// Nothing to load: the transport is part of the program. Always true.
bool LoadKestrafonLibrary();
CKestrafon* allocateKestrafon(PFN_NXT_ABORT pfnAbort, PFN_NXT_MESSAGE_SENT pfnSent,
                              PFN_NXT_REPLY_RECEIVED pfnReply, PFN_NXT_LOG_TEXT pfnText, int nTraceLevel,
                              void* pCallbackContext = nullptr);
void destroyKestrafon(CKestrafon* pTransport, int nUnused);
bool bIsPairedBluetoothName(const std::string& strResource);

// The most Bluetooth resources one search keeps; later ones are dropped.
constexpr size_t kMaxBluetoothResources = 35;

} // namespace platform::nxt
