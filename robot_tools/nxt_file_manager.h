// The logic of the NXT file management window: the brick's files listed by type, their headers
// shown, files copied between brick and PC, deleted, erased, defragmented, raw sounds compressed,
// datalogs written out for a spreadsheet, programs started, sounds played, and the brick's whole
// flash copied into a firmware image file. Every brick operation goes to the NXT transport the
// window is given; the window itself only mirrors the list, the buttons and the status line.
#pragma once
#include "platform/files.h"
#include "robot_tools/nxt_step_event.h"
#include "robot_tools/robot_file_list.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::nxt {
class CKestrafon;
}

struct NxtFileFilter {
    const char* pszText;
    const char* pszExtension;
};
constexpr int kNxtFileFilterCount = 13;
extern const NxtFileFilter NxtFileFilters[kNxtFileFilterCount];

// "Sound", "Bitmap", ... of a file-type code; "BAD%04X" for an unknown one.
std::string NxtFileTypeName(int nCode);
// The type column of a brick file name: the first filter row whose extension occurs in the name
// after its first character, without "Select "; empty when none does.
std::string NxtFileTypeText(const std::string& strName);
// A brick file name reduced to a plain base name for a PC path (no folders, no "..", no control
// characters); false when nothing safe is left.
bool MakeSafePcFileName(const std::string& strBrickName, std::string& strSafe);
// A name not yet in used (then added to it): the name itself, else "base(2).ext", "base(3).ext", ...
std::string UniquePcFileName(const std::string& strSafe, std::set<std::string>& used);
// A brick file name as a message shows it: bytes outside printable ASCII as \xNN.
std::string PrintableBrickName(const std::string& strBrickName);
// Where Defragment keeps its copies: a folder under the user's data folder.
std::string DefragmentBackupRoot();

struct CFileManagerButton {
    bool bEnabled = true;
    std::string strLabel;
};

class CNxtFileManager {
  public:
    // The buttons whose state the window follows.
    enum EButton { kRun, kStop, kInfo, kCompress, kDelete, kUpload, kButtons };
    static constexpr int kDefragmentLimit = 64;
    static constexpr uint32_t kFlashBase = 0x100000;
    static constexpr int kFlashSize = 0x40000;
    // No brick file is larger than the whole flash; a larger declared size is a garbled reply.
    static constexpr int kMaxBrickFileSize = kFlashSize;
    // More rows than the brick's file table can hold: a search that goes on past them is stopped.
    static constexpr int kFileListLimit = 256;
    // The window waits no longer than this for one listing: a brick that answers each search
    // slowly is stopped too.
    static constexpr int kFileListBudgetMsec = 10000;

    // The transport comes through a getter: the window's link may be replaced while it is open.
    explicit CNxtFileManager(std::function<platform::nxt::CKestrafon*()> fnTransport);
    ~CNxtFileManager();
    CNxtFileManager(const CNxtFileManager&) = delete;
    CNxtFileManager& operator=(const CNxtFileManager&) = delete;

    // The window's status line and message log (defaults: the log only).
    std::function<void(const std::string&)> fnStatus;
    std::function<void(const std::string&, uint32_t)> fnLog;
    // The clock the listing's budget is kept by (default: the program's elapsed time).
    std::function<int64_t()> fnNowMsec;

    CRobotFileListCtrl list;
    int nFilterRow = 0; // row of NxtFileFilters chosen in the filter combo
    CFileManagerButton buttons[kButtons];
    bool bListedOnce = false;

    // After the window's connect step reported the link usable.
    void OnConnected();
    void RefreshFileList();
    void UpdateButtons();
    bool AllSelectedHaveExtension(std::initializer_list<const char*> extensions) const;

    void OnInfo();
    void OnRun();
    void OnStop();
    void OnUpload();
    void OnDownload();
    void OnDelete();
    void OnEraseAll();
    void OnDefragment();
    void OnCompress();
    void CompressSoundFiles();
    void DatalogToSpreadsheet();
    void LogDatalogRecords(const std::string& strName);
    bool ReadBrickFile(const std::string& strName, std::vector<uint8_t>& data);

    // The tool window's modes: none, or the flash image upload, a few pieces per idle step.
    enum : int { FILE_MODE_NONE = 0, FILE_MODE_IMAGE_UPLOAD = 1 };
    // The steps of the flash image upload.
    enum : int {
        IMAGE_STEP_START = 0,
        IMAGE_STEP_CHOOSE_FILE = 1,
        IMAGE_STEP_BEGIN = 2,
        IMAGE_STEP_READ = 3, // four pieces a pass
        IMAGE_STEP_COMMIT = 4,
    };
    void OnCreateImage() { SetMode(FILE_MODE_IMAGE_UPLOAD); }
    void SetMode(int nMode);
    void StepMode(int nEvent); // an ENxtStepEvent
    int Mode() const { return m_nMode; }
    bool UploadFlashImageStep(int nEvent);
    bool ReadBrickMemory(uint32_t nAddress, int nCount, uint8_t* pDestination);

  private:
    platform::nxt::CKestrafon* Transport() const { return m_fnTransport ? m_fnTransport() : nullptr; }
    void Status(const std::string& strText);
    void Log(const std::string& strText, uint32_t nColour);
    void ErrorBox(const std::string& strText);
    // A safe PC name for the brick file, or the box that says there is none.
    bool SafePcFileNameOrSay(const std::string& strName, std::string& strSafe);
    std::string HeaderLine(const std::string& strName, const std::vector<uint8_t>& data, int nSize,
                           int nSecondSize, bool bSamples) const;
    bool WriteDatalogCsv(const std::string& strName, const std::string& strPath);
    bool WriteBrickFileChecked(const std::string& strName, const std::vector<uint8_t>& data);
    // The size declared (by the file list, or the brick when asked) checked against what a brick
    // can hold, then the whole file read as long as the brick opens it: false when the two sizes
    // differ or the read fails. strWhy says what was wrong with the sizes (empty for a failed read);
    // pszDeclared says where the declared size came from.
    bool ReadSizedFile(const std::string& strName, int nSize, std::vector<uint8_t>& data, std::string& strWhy,
                       const char* pszDeclared = "when asked its size");
    // Drops an image not yet complete; the chosen file keeps what it held.
    void CloseImageFile();

    std::function<platform::nxt::CKestrafon*()> m_fnTransport;
    int m_nMode = FILE_MODE_NONE;
    int m_nStep = IMAGE_STEP_START;
    // The image is written beside the chosen file and takes its name only when whole.
    std::unique_ptr<platform::CAtomicFile> m_pImageFile;
    std::string m_strImageFileName;
    int m_nImagePosition = 0;
    int m_nLastProgress = 0;
};
