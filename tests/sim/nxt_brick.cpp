// The simulated brick's command handlers, its boot loader and the pipes and buses that reach it.
#include "sim/nxt_brick.h"

#include "platform/nxt/nxt_protocol.h"
#include "platform/nxt/nxt_resource.h"
#include "platform/nxt/nxt_veltra_frame.h"
#include "platform/nxt/samba.h"

#include <algorithm>
#include <cstring>

namespace sim {

using namespace platform::nxt;

namespace {

// A cursor over one telegram that starts behind the type and opcode bytes. Reading past the end
// gives zeros and clears bOk instead of failing, so a handler can take the fields of a short
// telegram without checking its size first. It keeps a reference, so the telegram must outlive it.
struct Reader {
    const std::vector<uint8_t>& t;
    size_t nPos = 2;
    bool bOk = true;
    uint32_t U8() {
        if (nPos >= t.size()) {
            bOk = false;
            return 0;
        }
        return t[nPos++];
    }
    // Low byte first: 0x34 0x12 gives 0x1234. The first byte is read in a statement of its own
    // because C++ does not fix the order in which the two sides of an | are evaluated; U32 does
    // the same with its halves.
    uint32_t U16() {
        uint32_t n = U8();
        return n | (U8() << 8);
    }
    uint32_t U32() {
        uint32_t n = U16();
        return n | (U16() << 16);
    }
    // Takes nWidth bytes even when the text ends earlier, so the field that follows is read from
    // its fixed place. What stands behind the first zero byte is dropped.
    std::string Text(size_t nWidth) {
        std::string s;
        bool bEnd = false;
        for (size_t i = 0; i < nWidth; ++i) {
            char c = char(U8());
            bEnd = bEnd || c == 0;
            if (!bEnd)
                s += c;
        }
        return s;
    }
};

// Writes the low 16 bits, low byte first, and drops the rest. Negative values cast to unsigned
// thus go out in two's complement: -1 becomes 0xFF 0xFF.
void Put16(std::vector<uint8_t>& r, uint32_t n) {
    r.push_back(uint8_t(n));
    r.push_back(uint8_t(n >> 8));
}
void Put32(std::vector<uint8_t>& r, uint32_t n) {
    Put16(r, n);
    Put16(r, n >> 16);
}
// Fills exactly nWidth bytes, the last of them a zero. A longer text is cut to nWidth - 1
// characters: a width of 15 carries at most 14.
void PutText(std::vector<uint8_t>& r, const std::string& s, size_t nWidth) {
    for (size_t i = 0; i < nWidth; ++i)
        r.push_back(i + 1 < nWidth && i < s.size() ? uint8_t(s[i]) : 0);
}

// The brick's wildcard: "*.*", "*.ext", "name.*" or an exact name.
bool Matches(const std::string& strPattern, const std::string& strFile) {
    // A pattern without a dot gets an empty extension, so it matches only files that have none.
    // With no dot, find gives npos and substr(0, npos) takes the whole name as the base.
    size_t nDot = strPattern.find('.');
    std::string strBase = strPattern.substr(0, nDot),
                strExt = nDot == std::string::npos ? "" : strPattern.substr(nDot + 1);
    size_t nFileDot = strFile.rfind('.');
    std::string strFileBase = strFile.substr(0, nFileDot);
    std::string strFileExt = nFileDot == std::string::npos ? "" : strFile.substr(nFileDot + 1);
    return (strBase == "*" || strBase == strFileBase) && (strExt == "*" || strExt == strFileExt);
}

// The sensor types on which the three OP_LS commands work; on a port of another type they answer
// STATUS_NOT_CONFIGURED.
bool IsLowSpeed(int nType) {
    return nType == 0x0A || nType == 0x0B || nType == 15 || nType == 16;
}

// The boot loader's G command looks for this text near the start of the flash to decide whether
// the brick comes up with our commands or with the standard ones only.
const char kOurFirmwareMark[] = "VELTRA FW";

} // namespace

// Flash and latch start filled with 0xFF, and m_latch holds one flash page. The variables array
// serves block reads and writes while no program is loaded; afterwards they go to the
// interpreter's memory.
CSimNxtBrick::CSimNxtBrick(std::string strBrickName, std::string strBrickAddress)
    : strName(std::move(strBrickName)), strAddress(std::move(strBrickAddress)), flash(kFlashSize, 0xFF),
      variables(4096, 0), hubBlock(kHubBlockSize, 0), deviceBlock(5 * 24, 0),
      servoBlock(kServoBlockSize, 0xFF), screen(kScreenSize, 0), m_latch(kFlashPageSize, 0xFF) {}

// Puts a finished file in place without the name and space checks that OP_OPEN_WRITE makes; a file
// of the same name is replaced.
void CSimNxtBrick::AddFile(const std::string& strFile, const std::vector<uint8_t>& data) {
    files[strFile] = CSimNxtFile{data, data.size(), true};
}

// The bytes alone are not enough: a file whose write handle was not yet closed, or was closed
// short of its declared size, does not count.
bool CSimNxtBrick::HasWholeFile(const std::string& strFile, const std::vector<uint8_t>& data) const {
    auto it = files.find(strFile);
    return it != files.end() && it->second.bComplete && it->second.data == data;
}

// The whole fault record is replaced, so counting starts afresh and a brick has one fault planned
// at a time. Silence or a pulled cable left by an earlier fault is kept elsewhere and stays.
void CSimNxtBrick::InjectFault(ENxtFault eKind, int nAtTransfer) {
    faults = CSimNxtFaults();
    faults.eKind = eKind;
    faults.nAtTransfer = nAtTransfer;
}

std::string CSimNxtBrick::UsbResource() const {
    return FormatUsbResource(strAddress);
}
std::string CSimNxtBrick::BootResource() const {
    return FormatBootModeResource(1, 7);
}
std::string CSimNxtBrick::BluetoothResource() const {
    return FormatBluetoothResource(strName, strAddress);
}

// Called once for each pipe write and each pipe read, which share one count. With nAtTransfer 3
// and the usual write, read, write, the fault hits the second write. It fires once; StopAnswering
// and PullCable leave a lasting mark on the brick, while the other kinds act only in the call that
// receives the returned value.
ENxtFault CSimNxtBrick::NextTransfer() {
    ++faults.nTransfers;
    if (faults.eKind == ENxtFault::None || faults.bTriggered || faults.nTransfers != faults.nAtTransfer)
        return ENxtFault::None;
    faults.bTriggered = true;
    if (faults.eKind == ENxtFault::StopAnswering)
        m_bSilent = true;
    if (faults.eKind == ENxtFault::PullCable)
        m_bCablePulled = true;
    return faults.eKind;
}

// Adds up declared sizes, not the bytes received, so a file takes its full space from the moment
// it is opened for writing.
size_t CSimNxtBrick::UsedFlash() const {
    size_t n = 0;
    for (auto& [name, file] : files)
        n += file.nDeclaredSize;
    return n;
}

// What lives in the brick's working state is lost while its files remain. The generation number
// moves on, so it differs from the one that an earlier opened pipe took.
void CSimNxtBrick::Restart() {
    ++nGeneration;
    m_handles.clear();
    strRunningProgram.clear();
    m_bImageRunning = false;
}

// Flash addresses are served from the flash array and the rest from a sparse map in which an
// address never written reads as 0.
uint8_t CSimNxtBrick::MemoryByte(uint32_t nAddress) const {
    if (nAddress >= kFlashBase && nAddress < kFlashBase + kFlashSize)
        return flash[nAddress - kFlashBase];
    auto it = memory.find(nAddress);
    return it == memory.end() ? 0 : it->second;
}

// ---- the downloaded program ----------------------------------------------------------------

bool CSimNxtBrick::LoadProgramImage(const std::vector<uint8_t>& image) {
    // The image is a header of 200 bytes and a body; offsets below count from the body's start.
    // All checks come before the first change to the brick, so a refused image leaves memory,
    // parameters and runner as they were.
    constexpr size_t kHeader = 200;
    static const char kSignature[] = "VeltraNXT";
    // sizeof counts the signature's closing zero, so that byte must match too. The size test runs
    // first, which keeps the comparison inside the image.
    if (image.size() < kHeader + 16 || !std::equal(kSignature, kSignature + sizeof kSignature, image.begin()))
        return false;
    const std::vector<uint8_t> body(image.begin() + long(kHeader), image.end());
    // Reads 0 past the end instead of failing, so a damaged table ends in one of the checks below.
    auto word = [&](size_t nAt) -> size_t {
        return nAt + 1 < body.size() ? body[nAt] | (body[nAt + 1] << 8) : 0;
    };
    // The body: its length, the entry count, one code offset per task and subroutine and the
    // code's end, the version, the pool's size and place, the pool, then the code.
    const size_t nEntries = word(2), nTasks = size_t(program.GetTaskCount());
    // The table has one entry more than there are segments, since the last entry is the code's
    // end. With 13 segments there are 14 entries in bytes 4 to 31, the version at 32, the pool's
    // size at 34 and its place at 36.
    if (word(0) != body.size() || nEntries <= nTasks + 1 || 12 + 2 * nEntries > body.size())
        return false;
    const size_t nSegments = nEntries - 1;
    // The pool's place is stored in units of two bytes, counted from byte 4 of the body: a stored
    // 20 means byte 44.
    const size_t nPoolSize = word(8 + 2 * nSegments), nPoolAt = 2 * word(10 + 2 * nSegments) + 4;
    if (nPoolAt + nPoolSize > body.size())
        return false;
    std::vector<CSimProgramRunner::Segment> tasks(nTasks), subroutines(nSegments - nTasks);
    for (size_t i = 0; i < nSegments; ++i) {
        // A segment ends where the next one begins, so the offsets may not go down; two equal ones
        // give an empty segment. An offset below 4 is refused because nFrom - 4 would wrap around.
        const size_t nFrom = word(4 + 2 * i), nTo = word(6 + 2 * i);
        if (nFrom < 4 || nFrom > nTo || nTo > body.size())
            return false;
        // The robot counts a program counter from four bytes past the map's place.
        CSimProgramRunner::Segment segment{
            std::vector<uint8_t>(body.begin() + long(nFrom), body.begin() + long(nTo)), uint32_t(nFrom - 4)};
        (i < nTasks ? tasks[i] : subroutines[i - nTasks]) = std::move(segment);
    }
    // The body is also laid out in the brick's memory, where the memory upload messages can read
    // it, and parameter 24/2 tells the address at which it starts.
    for (size_t i = 0; i < body.size(); ++i)
        memory[kProgramImageAt + uint32_t(i)] = body[i];
    parameters[{24, 2}] = int32_t(kProgramImageAt);
    runner.Load(tasks, subroutines,
                std::vector<uint8_t>(body.begin() + long(nPoolAt), body.begin() + long(nPoolAt + nPoolSize)));
    return true;
}

// ---- telegrams ---------------------------------------------------------------------------------

bool CSimNxtBrick::HandleTelegram(const std::vector<uint8_t>& t, std::vector<uint8_t>& r) {
    // Carries out one telegram and answers whether a reply is to be sent. The result says nothing
    // of success: a failed command returns true too, with its status in byte 2. A telegram too
    // short for a type and an opcode gets no reply.
    r.clear();
    if (t.size() < 2)
        return false;
    ++nCommandsSeen;
    // The loaded program gets its turn before the command is handled, so the answer shows the
    // state after these instructions.
    if (bFullSpeed)
        runner.RunFor(kFullSpeedSliceMicros);
    else
        runner.Tick(kInstructionsPerTelegram);
    // A program whose last task ended is over: the brick names no program as running.
    if (m_bImageRunning && program.nDebugMode == SIM_MODE_ALL_STOPPED) {
        m_bImageRunning = false;
        strRunningProgram.clear();
    }
    // The no-reply flag is taken off before the types are compared, so both forms of a command
    // reach the same handler.
    uint8_t nType = t[0] & ~kNoReplyFlag, nOpcode = t[1];
    // The reply starts as a success with three bytes. Handlers append their fields to it and
    // overwrite byte 2 when they fail; an unknown opcode replaces all of it.
    r = {kReplyTelegram, nOpcode, STATUS_SUCCESS};
    bool bKnown = nType == kSystemCommand   ? SystemCommand(nOpcode, t, r)
                  : nType == kDirectCommand ? DirectCommand(nOpcode, t, r)
                                            : false;
    if (!bKnown)
        r = {kReplyTelegram, nOpcode, STATUS_UNKNOWN_OPCODE};
    // A command sent with the no-reply flag has still been carried out; only its answer is held
    // back.
    return !(t[0] & kNoReplyFlag);
}

// Appends the name and size of the next match. h.nPos is the index from which to look on, so a
// match at index 2 leaves 3 there. The caller must have written the reply's handle byte already,
// since the name follows it.
bool CSimNxtBrick::FindFrom(Handle& h, std::vector<uint8_t>& r) {
    size_t nIndex = 0;
    for (auto& [name, file] : files) {
        // The count goes up for each file, skipped or not, because the increment stands in the
        // first half of the condition.
        if (nIndex++ < h.nPos || !Matches(h.strPattern, name))
            continue;
        h.nPos = nIndex;
        PutText(r, name, kFileNameLength);
        const uint32_t nSize = uint32_t(file.nDeclaredSize);
        // fnSearchSize, when set, lets a test report another size than the one declared; the file
        // itself is not changed.
        Put32(r, fnSearchSize ? fnSearchSize(name, nSize) : nSize);
        return true;
    }
    // Once the real files are used up, each call invents another name from the position it
    // advances, so the search never reports its end.
    if (bEndlessFileSearch) {
        PutText(r, "ghost" + std::to_string(h.nPos++) + ".txt", kFileNameLength);
        Put32(r, 1);
        return true;
    }
    return false;
}

bool CSimNxtBrick::SystemCommand(uint8_t nOpcode, const std::vector<uint8_t>& t, std::vector<uint8_t>& r) {
    Reader in{t};
    // A refusal has a fixed length: bytes already appended stay and the rest is filled with zeros.
    // It returns true because the opcode is known; false would make HandleTelegram answer with an
    // unknown opcode instead.
    auto fail = [&](uint8_t nStatus, size_t nLength) {
        r[2] = nStatus;
        r.resize(nLength, 0);
        return true;
    };
    switch (nOpcode) {
    case OP_OPEN_READ: {
        std::string strFile = in.Text(kFileNameLength);
        auto it = files.find(strFile);
        if (it == files.end())
            return fail(STATUS_FILE_NOT_FOUND, 8);
        // Handle numbers are counted on with each open or search, not taken back when a handle
        // closes, so a number just closed is not given out again at once.
        uint8_t h = m_nNextHandle++;
        m_handles[h] = Handle{strFile, false, false, "", 0};
        r.push_back(h);
        Put32(r, uint32_t(it->second.nDeclaredSize));
        return true;
    }
    case OP_OPEN_WRITE: {
        std::string strFile = in.Text(kFileNameLength);
        uint32_t nSize = in.U32();
        // An unfinished file of that name also blocks the open; it has to be deleted first.
        if (files.count(strFile))
            return fail(STATUS_FILE_EXISTS, 4);
        // An exact fit is accepted: with 1000 bytes of flash and 900 used, a file of 100 opens and
        // one of 101 is refused.
        if (UsedFlash() + nSize > nUserFlash)
            return fail(0x82, 4);
        // The entry exists from here on and holds its space. An empty file needs no write, so it
        // is complete at once.
        files[strFile] = CSimNxtFile{{}, nSize, nSize == 0};
        NoteFileOpenedForWrite(strFile);
        uint8_t h = m_nNextHandle++;
        m_handles[h] = Handle{strFile, true, false, "", 0};
        r.push_back(h);
        return true;
    }
    case OP_READ: {
        uint8_t h = uint8_t(in.U8());
        size_t nWant = in.U16();
        auto it = m_handles.find(h);
        // OP_DELETE leaves open handles alone, so the file is looked up again on each use. Without
        // that test, files[...] below would create an empty entry.
        if (it == m_handles.end() || it->second.bWrite || !files.count(it->second.strFile))
            return fail(0x93, 6);
        const std::vector<uint8_t>& data = files[it->second.strFile].data;
        // The inner min keeps the unsigned subtraction from wrapping when the position is at or
        // past the end. With 100 bytes, position 90 and 20 wanted, nCount is 10.
        size_t nCount = std::min(nWant, data.size() - std::min(data.size(), it->second.nPos));
        r.push_back(h);
        Put16(r, uint32_t(nCount));
        r.insert(r.end(), data.begin() + long(it->second.nPos),
                 data.begin() + long(it->second.nPos + nCount));
        it->second.nPos += nCount;
        // A short read still delivers the bytes it has; the status only tells that fewer came than
        // were asked for.
        if (nCount < nWant)
            r[2] = 0x85; // end of file
        return true;
    }
    case OP_WRITE: {
        uint8_t h = uint8_t(in.U8());
        auto it = m_handles.find(h);
        if (it == m_handles.end() || !it->second.bWrite || !files.count(it->second.strFile))
            return fail(0x93, 6);
        CSimNxtFile& file = files[it->second.strFile];
        // The data starts at byte 3, behind type, opcode and handle, and is taken only up to the
        // declared size. With 50 declared and 40 present, a write of 16 stores 10, reports 10 and
        // answers 0x8E.
        size_t nCount = std::min(t.size() - 3, file.nDeclaredSize - file.data.size());
        file.data.insert(file.data.end(), t.begin() + 3, t.begin() + 3 + long(nCount));
        r.push_back(h);
        Put16(r, uint32_t(nCount));
        if (nCount < t.size() - 3)
            r[2] = 0x8E; // file is full
        return true;
    }
    case OP_CLOSE: {
        uint8_t h = uint8_t(in.U8());
        auto it = m_handles.find(h);
        if (it == m_handles.end())
            return fail(0x88, 4);
        if (it->second.bWrite && files.count(it->second.strFile)) {
            CSimNxtFile& file = files[it->second.strFile];
            // Completeness is settled at the close. A file that came up short stays in the list
            // and keeps its space, but OP_START_PROGRAM does not find it.
            file.bComplete = file.data.size() == file.nDeclaredSize;
            // The firmware remembers the program written last: a start without a name runs it.
            const std::string& strName = it->second.strFile;
            if (file.bComplete && strName.size() > 4 && strName.compare(strName.size() - 4, 4, ".rxe") == 0)
                strLastDownloadedProgram = strName;
        }
        // strName refers to the text inside the handle, so the handle may go only after its last
        // use.
        m_handles.erase(it);
        r.push_back(h);
        return true;
    }
    case OP_DELETE: {
        std::string strFile = in.Text(kFileNameLength);
        if (!files.erase(strFile))
            return fail(STATUS_FILE_NOT_FOUND, 23);
        PutText(r, strFile, kFileNameLength);
        return true;
    }
    case OP_FIND_FIRST: {
        Handle h{"", false, true, in.Text(kFileNameLength), 0};
        uint8_t nHandle = m_nNextHandle++;
        r.push_back(nHandle);
        // The handle is stored only after a first match. A search without a result leaves nothing
        // to close, though its number is used up.
        if (!FindFrom(h, r))
            return fail(STATUS_FILE_NOT_FOUND, 28);
        m_handles[nHandle] = h;
        return true;
    }
    case OP_FIND_NEXT: {
        uint8_t nHandle = uint8_t(in.U8());
        r.push_back(nHandle);
        auto it = m_handles.find(nHandle);
        if (it == m_handles.end() || !it->second.bSearch)
            return fail(0x93, 28);
        // A search that has run out closes itself, so a later OP_CLOSE on this handle gets 0x88.
        if (!FindFrom(it->second, r)) {
            m_handles.erase(it);
            return fail(STATUS_FILE_NOT_FOUND, 28);
        }
        return true;
    }
    case OP_GET_FIRMWARE_VERSION:
        // Each version goes out with its minor part first: an nFirmwareVersion of 128 gives 28, 1.
        r.insert(r.end(), {124, 1, uint8_t(nFirmwareVersion % 100), uint8_t(nFirmwareVersion / 100)});
        return true;
    case OP_BOOT:
        // The full boot text must come with the opcode; with anything else the brick stays in its
        // normal mode.
        if (in.Text(sizeof kBootCommand) != kBootCommand)
            return fail(0xFF, 3);
        // The answer is filled in before the restart. Restart does not touch the reply, so the
        // pipe that sent the command can still queue it and read it.
        r.insert(r.end(), {'Y', 'e', 's', 0});
        bBootMode = true;
        Restart();
        return true;
    case OP_SET_BRICK_NAME:
        strName = in.Text(kBrickNameLength);
        return true;
    case OP_GET_DEVICE_INFO: {
        PutText(r, strName, 15);
        // Two hex digits make one byte, six in all, followed by a zero byte. The address needs
        // twelve hex digits, as substr or stoul throws when they run out or cannot be converted.
        for (size_t i = 0; i < 12; i += 2)
            r.push_back(uint8_t(std::stoul(strAddress.substr(i, 2), nullptr, 16)));
        r.push_back(0);
        Put32(r, 0);
        Put32(r, uint32_t(nUserFlash - UsedFlash()));
        return true;
    }
    case OP_DELETE_USER_FLASH:
        files.clear();
        m_handles.clear();
        return true;
    case OP_BLUETOOTH_FACTORY_RESET:
        bFactoryResetDone = true;
        return true;
    default:
        return false;
    }
}

bool CSimNxtBrick::DirectCommand(uint8_t nOpcode, const std::vector<uint8_t>& t, std::vector<uint8_t>& r) {
    Reader in{t};
    auto fail = [&](uint8_t nStatus, size_t nLength) {
        r[2] = nStatus;
        r.resize(nLength, 0);
        return true;
    };
    // Takes the port byte and points p at that input, or at nothing for a port above 3. The byte
    // is used up either way, so the next read starts behind it.
    auto inputPort = [&](CSimInputPort*& p) {
        uint32_t n = in.U8();
        p = n < 4 ? &inputs[n] : nullptr;
        return p != nullptr;
    };
    CSimInputPort* pIn = nullptr;
    switch (nOpcode) {
    case OP_START_PROGRAM: {
        std::string strFile = in.Text(kFileNameLength);
        auto it = files.find(strFile);
        // A file that was not completely written is reported like one that does not exist.
        if (it == files.end() || !it->second.bComplete)
            return fail(STATUS_FILE_NOT_FOUND, 3);
        // With bProgramEndsAtOnce the start succeeds but no program is named as running
        // afterwards, as if it had ended already.
        if (!bProgramEndsAtOnce)
            strRunningProgram = strFile;
        // An armed suspended start holds task 0 at its first instruction; otherwise it runs.
        const bool bSuspended = bStartSuspended;
        // The arming holds for one start and is spent even when the file turns out to be no image
        // that can be loaded.
        bStartSuspended = false;
        // A file that LoadProgramImage refuses still counts as the running program by its name;
        // nothing of it is interpreted, so the check in HandleTelegram for an ended program leaves
        // it alone.
        m_bImageRunning = !bProgramEndsAtOnce && LoadProgramImage(it->second.data);
        if (m_bImageRunning) {
            std::vector<uint8_t> ignored;
            // The start takes the same way as a debug request from the PC, so task states are set
            // in one place; the answer is of no use here.
            program.AnswerDebugRequest(bSuspended ? std::vector<uint8_t>{0xE2, 0x04, 0x00}
                                                  : std::vector<uint8_t>{0x71, 0x00},
                                       ignored);
        }
        return true;
    }
    case OP_STOP_PROGRAM: {
        if (strRunningProgram.empty())
            return fail(STATUS_NO_PROGRAM, 3);
        strRunningProgram.clear();
        m_bImageRunning = false;
        std::vector<uint8_t> ignored;
        // The name is cleared first, and the tasks are stopped only if an image has been loaded,
        // using the message that RobotMessage passes on for StopAllTasks.
        if (runner.IsLoaded())
            program.AnswerDebugRequest({0x50}, ignored);
        return true;
    }
    case OP_PLAY_SOUND_FILE: {
        // This byte is read only to move on to the file name behind it.
        in.U8();
        std::string strFile = in.Text(kFileNameLength);
        if (!files.count(strFile))
            return fail(STATUS_FILE_NOT_FOUND, 3);
        soundsPlayed.push_back(strFile);
        return true;
    }
    case OP_PLAY_TONE: {
        uint32_t nFrequency = in.U16();
        // A tone is noted as frequency/duration, such as 440/500. The frequency was read
        // beforehand because the order of two reads within one expression is not fixed.
        tones.push_back(std::to_string(nFrequency) + "/" + std::to_string(in.U16()));
        return true;
    }
    case OP_SET_OUTPUT_STATE: {
        uint32_t nPort = in.U8();
        if (nPort >= 3)
            return fail(0xF0, 3);
        CSimOutputPort& o = outputs[nPort];
        // Power and turn ratio are signed bytes: 0x9C arrives as -100, not 156.
        o.nPower = int8_t(in.U8());
        o.nMode = int(in.U8());
        o.nRegulation = int(in.U8());
        o.nTurnRatio = int8_t(in.U8());
        o.nRunState = int(in.U8());
        o.nTachoLimit = in.U32();
        return true;
    }
    case OP_SET_INPUT_MODE:
        if (!inputPort(pIn))
            return fail(0xF0, 3);
        pIn->nType = int(in.U8());
        pIn->nMode = int(in.U8());
        return true;
    case OP_GET_OUTPUT_STATE: {
        uint32_t nPort = in.U8();
        if (nPort >= 3)
            return fail(0xF0, 25);
        const CSimOutputPort& o = outputs[nPort];
        r.insert(r.end(), {uint8_t(nPort), uint8_t(o.nPower), uint8_t(o.nMode), uint8_t(o.nRegulation),
                           uint8_t(o.nTurnRatio), uint8_t(o.nRunState)});
        Put32(r, o.nTachoLimit);
        Put32(r, uint32_t(o.nTachoCount));
        Put32(r, uint32_t(o.nBlockCount));
        Put32(r, uint32_t(o.nRotationCount));
        return true;
    }
    case OP_GET_INPUT_VALUES:
        if (!inputPort(pIn))
            return fail(0xF0, 16);
        // The port number is recovered as the distance of pIn from the start of the inputs.
        r.insert(r.end(), {uint8_t(pIn - inputs), 1, 0, uint8_t(pIn->nType), uint8_t(pIn->nMode)});
        Put16(r, uint32_t(pIn->nRaw));
        Put16(r, uint32_t(pIn->nNormalized));
        Put16(r, uint32_t(pIn->nScaled));
        Put16(r, uint32_t(pIn->nCalibrated));
        return true;
    case OP_RESET_INPUT_SCALED:
    case OP_STOP_SOUND:
        return true;
    case OP_MESSAGE_WRITE: {
        uint32_t nBox = in.U8(), nSize = in.U8();
        // The telegram must be exactly as long as its size byte says: type, opcode, box and size
        // make the 4 bytes before the text.
        if (nBox >= 20 || t.size() != 4 + nSize)
            return fail(0xEE, 3);
        mailboxes[nBox].push_back(std::vector<uint8_t>(t.begin() + 4, t.end()));
        return true;
    }
    case OP_RESET_MOTOR_POSITION: {
        // The byte after the port chooses the counter: nonzero clears nBlockCount, zero clears
        // nRotationCount. nTachoCount stays as it is.
        uint32_t nPort = in.U8();
        if (nPort >= 3)
            return fail(0xF0, 3);
        (in.U8() ? outputs[nPort].nBlockCount : outputs[nPort].nRotationCount) = 0;
        return true;
    }
    case OP_GET_BATTERY_LEVEL:
        Put16(r, uint32_t(nBatteryMillivolts));
        return true;
    case OP_KEEP_ALIVE:
        Put32(r, nSleepTimeoutMsec);
        return true;
    case OP_LS_GET_STATUS:
        if (!inputPort(pIn))
            return fail(0xF0, 4);
        if (!IsLowSpeed(pIn->nType))
            return fail(STATUS_NOT_CONFIGURED, 4);
        // A bus error is reported ahead of the pending state, so a failed write shows at the first
        // poll.
        if (pIn->bBusError)
            return fail(STATUS_BUS_ERROR, 4);
        // Only status polls count this down. With nPendingPolls at 2, two polls answer pending and
        // the third gives the reply's size; OP_LS_READ merely refuses while it is above zero.
        if (pIn->nPendingLeft > 0) {
            --pIn->nPendingLeft;
            return fail(STATUS_PENDING, 4);
        }
        r.push_back(uint8_t(pIn->reply.size()));
        return true;
    case OP_LS_WRITE: {
        if (!inputPort(pIn))
            return fail(0xF0, 3);
        if (!IsLowSpeed(pIn->nType))
            return fail(STATUS_NOT_CONFIGURED, 3);
        size_t nTx = in.U8(), nRx = in.U8();
        // The bytes to write begin at 5. The limit of 16 also fits the reply of OP_LS_READ: 3
        // bytes of head, 1 of count and 16 of data make its fixed 20.
        if (t.size() != 5 + nTx || nTx > 16 || nRx > 16)
            return fail(0xC0, 3);
        std::vector<uint8_t> written(t.begin() + 5, t.end());
        // A write to a port without a device is accepted all the same; the error appears at the
        // next status poll.
        pIn->bBusError = !pIn->device;
        pIn->reply = pIn->device ? pIn->device(written, nRx) : std::vector<uint8_t>();
        // A device function may return too few or too many bytes: the reply is padded or cut to
        // the number asked for.
        pIn->reply.resize(pIn->device ? nRx : 0, 0);
        pIn->nPendingLeft = pIn->nPendingPolls;
        return true;
    }
    case OP_LS_READ:
        if (!inputPort(pIn))
            return fail(0xF0, 20);
        if (!IsLowSpeed(pIn->nType))
            return fail(STATUS_NOT_CONFIGURED, 20);
        if (pIn->nPendingLeft > 0)
            return fail(STATUS_PENDING, 20);
        r.push_back(uint8_t(pIn->reply.size()));
        r.insert(r.end(), pIn->reply.begin(), pIn->reply.end());
        r.resize(20, 0);
        // A reply can be read once; a second read gives a count of 0.
        pIn->reply.clear();
        return true;
    case OP_GET_CURRENT_PROGRAM:
        if (strRunningProgram.empty())
            return fail(STATUS_NO_PROGRAM, 23);
        PutText(r, strRunningProgram, kFileNameLength);
        return true;
    case OP_VELTRA_MESSAGE:
    case OP_VELTRA_BLOCK_READ:
    case OP_VELTRA_BLOCK_WRITE:
        // With the standard firmware these opcodes return false and are answered as unknown, so a
        // PC can tell the two firmwares apart.
        return !bStandardFirmware && OwnFrame(nOpcode, t, r);
    default:
        return false;
    }
}

// ---- our firmware --------------------------------------------------------------------------

bool CSimNxtBrick::ReadBlock(int nBlock, size_t nOffset, size_t nCount, std::vector<uint8_t>& out) {
    // Most blocks only set pBlock and share the range check and copy at the end; blocks made up on
    // the spot are built in scratch, which must live until that copy. The debug stream and the PID
    // factors fill out themselves and return early.
    const std::vector<uint8_t>* pBlock = nullptr;
    std::vector<uint8_t> scratch;
    switch (nBlock) {
    case BLOCK_VARIABLES:
        pBlock = runner.IsLoaded() ? &runner.Vm().GetMemory() : &variables;
        break;
    case BLOCK_HUB:
        pBlock = &hubBlock;
        break;
    case BLOCK_DEVICE_PANEL:
        pBlock = &deviceBlock;
        break;
    case BLOCK_SERVO:
        pBlock = &servoBlock;
        break;
    case BLOCK_SCREEN:
        pBlock = &screen;
        break;
    case BLOCK_DEBUG_HEADER:
        // The header is 58 bytes: the number waiting before this read, low byte first, and the
        // first 56 of them, padded with zeros. With 100 bytes waiting it says 100, carries 56 and
        // leaves 44 for the stream block.
        scratch = {uint8_t(debugStream.size()), uint8_t(debugStream.size() >> 8)};
        for (size_t i = 0; i < 56; ++i)
            scratch.push_back(i < debugStream.size() ? debugStream[i] : 0);
        // The bytes the header brings are taken: the reads that follow bring the rest.
        debugStream.erase(debugStream.begin(),
                          debugStream.begin() + std::min<std::ptrdiff_t>(56, debugStream.size()));
        pBlock = &scratch;
        break;
    case BLOCK_DEBUG_STREAM:
        // Gives exactly nCount bytes and takes them from the queue, whatever the offset. Zeros
        // fill up an empty queue, so the count in the header is what tells real bytes from filler.
        for (size_t i = 0; i < nCount; ++i) {
            out.push_back(debugStream.empty() ? 0 : debugStream.front());
            if (!debugStream.empty())
                debugStream.pop_front();
        }
        return true;
    case BLOCK_PID_FACTORS:
        // The offset numbers groups of three bytes, not single bytes, and only a whole group can
        // be read: offset 5 is abyPid[2][1].
        if (nOffset >= 6 || nCount != 3)
            return false;
        out.assign(abyPid[nOffset / 2][nOffset % 2], abyPid[nOffset / 2][nOffset % 2] + 3);
        return true;
    case BLOCK_LAST_REPLY:
        pBlock = &m_lastReply;
        break;
    case BLOCK_FIRMWARE_INFO:
        scratch = {uint8_t(nFirmwareVersion), uint8_t(nFirmwareVersion >> 8)};
        PutText(scratch, strLastDownloadedProgram, kFileNameLength);
        pBlock = &scratch;
        break;
    default:
        return false;
    }
    // A range is read whole or refused; one that ends exactly at the block's end is still good.
    if (nOffset + nCount > pBlock->size())
        return false;
    out.assign(pBlock->begin() + long(nOffset), pBlock->begin() + long(nOffset + nCount));
    return true;
}

// Answers one robot message. Each is noted in robotMessages, even one that is refused. The reply
// begins with the complement of the message's first byte, so m may not be empty, which OwnFrame
// checks before the call.
std::vector<uint8_t> CSimNxtBrick::RobotMessage(const std::vector<uint8_t>& m, size_t nReplyLength,
                                                uint8_t& nStatus) {
    nStatus = STATUS_SUCCESS;
    robotMessages.push_back(m);
    std::vector<uint8_t> reply{uint8_t(~m[0])};
    // Bytes missing from a short message read as 0. The unsigned type lets the fourth address byte
    // be shifted by 24 without overflowing an int.
    auto arg = [&](size_t i) -> uint32_t { return i < m.size() ? m[i] : 0; };
    // The one lookup behind single and bulk value reads. Source 2 gives back the index itself,
    // source 0 reads a short from the interpreter when a program is loaded, and the rest comes
    // from the parameter table, with 0 for an entry not set.
    auto value = [&](int nSource, int nIndex) -> int32_t {
        if (nSource == 2)
            return nIndex;
        if (nSource == 0 && runner.IsLoaded())
            return runner.Vm().ReadInteger(43, nIndex, 1);
        auto it = parameters.find({nSource, nIndex});
        // The built-in firmware version applies only while the table has no entry, so a test or a
        // SetSourceValue can override it.
        if (it == parameters.end() && nSource == 24 && nIndex == 62)
            return nFirmwareVersion; // firmwareVersion
        return it == parameters.end() ? 0 : it->second;
    };
    switch (m[0]) {
    case 0x10: // Alive
    case 0x51: // PlaySystemSound (the link test's "Blip" ping)
        break;
    case 0x50: // StopAllTasks
        strRunningProgram.clear();
        m_bImageRunning = false;
        program.AnswerDebugRequest(m, reply);
        break;
    case 0xE2: // DebugSuspendResume
        // "Start and suspend" while no program runs arms the next program start.
        if ((arg(1) & 0x0F) == 0x04 && strRunningProgram.empty()) {
            // Nothing starts yet: OP_START_PROGRAM uses up this flag and then holds task 0.
            bStartSuspended = true;
            reply.push_back(0);
        } else {
            program.AnswerDebugRequest(m, reply);
        }
        break;
    case 0x04: // Get4ByteValue
        Put32(reply, uint32_t(value(int(arg(1)), int(arg(2) | (arg(3) << 8)))));
        break;
    case 0x12: // GetValue
        // This form has one byte of index and returns the low 16 bits, where Get4ByteValue takes
        // two bytes of index and returns all 32.
        Put16(reply, uint32_t(value(int(arg(1)), int(arg(2)))));
        break;
    case 0xD3: // SetSourceValue
        // The index is in bytes 2 and 3 and the value in bytes 5 and 6, low byte first; the cast
        // to int16_t keeps the sign, so 0xFF 0xFF is stored as -1. Source 24 stays in the
        // parameter table even with a program loaded, and value reads it from there.
        if (arg(1) == 0 && runner.IsLoaded())
            runner.Vm().WriteInteger(43, int32_t(arg(2) | (arg(3) << 8)), 1, int16_t(arg(5) | (arg(6) << 8)));
        else if (runner.IsLoaded() && arg(1) != 24) // the program's devices are the interpreter's
            runner.Vm().WriteInteger(int(arg(1)), int32_t(arg(2) | (arg(3) << 8)), 1,
                                     int16_t(arg(5) | (arg(6) << 8)));
        else
            parameters[{int(arg(1)), int(arg(2) | (arg(3) << 8))}] = int16_t(arg(5) | (arg(6) << 8));
        break;
    case 0x67: // SystemFunction: the bulk system-value read
        AnswerSystemValues(m, value, reply);
        break;
    case 0xE6: { // uploadMemoryContentsBig
        uint32_t nAddress = arg(1) | (arg(2) << 8) | (arg(3) << 16) | (arg(4) << 24);
        for (uint32_t i = 0; i < arg(5); ++i)
            reply.push_back(MemoryByte(nAddress + i));
        break;
    }
    case 0x63: { // uploadMemoryContents
        uint32_t nAddress = arg(1) | (arg(2) << 8);
        for (uint32_t i = 0; i < arg(3); ++i)
            reply.push_back(MemoryByte(nAddress + i));
        break;
    }
    default:
        // Messages not handled above go to the program's debugger side. If that does not know them
        // either, the empty reply and the status 0xC0 make OwnFrame answer with the status alone.
        if (!program.AnswerDebugRequest(m, reply)) {
            nStatus = 0xC0;
            return {};
        }
    }
    // The sender states the reply length it expects, and the reply is cut or padded with zeros to
    // exactly that.
    reply.resize(nReplyLength, 0);
    return reply;
}

// Carries out the three commands of our own firmware. It returns true throughout, since the opcode
// is known by now; refusals are told in byte 2 of the reply.
bool CSimNxtBrick::OwnFrame(uint8_t nOpcode, const std::vector<uint8_t>& t, std::vector<uint8_t>& r) {
    Reader in{t};
    if (nOpcode == OP_VELTRA_MESSAGE) {
        size_t nLength = in.U8(), nReplyLength = in.U8();
        // The message follows four bytes of head and must fill the telegram exactly; an empty one
        // is refused because RobotMessage reads its first byte.
        if (nLength == 0 || t.size() != 4 + nLength || nReplyLength > kVeltraMaxReply) {
            r[2] = 0xBF;
            return true;
        }
        uint8_t nStatus;
        std::vector<uint8_t> reply =
            RobotMessage(std::vector<uint8_t>(t.begin() + 4, t.end()), nReplyLength, nStatus);
        r[2] = nStatus;
        if (nStatus == STATUS_SUCCESS) {
            // A reply longer than a telegram: the rest waits in the last-reply block.
            m_lastReply = reply;
            // m_lastReply keeps the reply from its first byte, so the reader asks the block for
            // what is missing from offset nFirst on. A refused message leaves the former reply
            // there.
            size_t nFirst = std::min(reply.size(), kVeltraMaxPayload);
            r.push_back(uint8_t(nFirst));
            r.insert(r.end(), reply.begin(), reply.begin() + long(nFirst));
        }
        return true;
    }
    // Block reads and writes share this head: block in byte 2, offset in 3 and 4, count in 5. The
    // data of a write begins at 6.
    int nBlock = int(in.U8());
    size_t nOffset = in.U16(), nCount = in.U8();
    if (nOpcode == OP_VELTRA_BLOCK_READ) {
        std::vector<uint8_t> data;
        if (nCount > kVeltraMaxPayload || !ReadBlock(nBlock, nOffset, nCount, data)) {
            r[2] = 0xC0;
            return true;
        }
        r.push_back(uint8_t(data.size()));
        r.insert(r.end(), data.begin(), data.end());
        return true;
    }
    // One group of three factors with the same offsets as in ReadBlock; 9 is the head of 6 bytes
    // plus the three.
    if (nBlock == BLOCK_PID_FACTORS && nOffset < 6 && nCount == 3 && t.size() == 9) {
        std::copy(t.begin() + 6, t.end(), abyPid[nOffset / 2][nOffset % 2]);
        return true;
    }
    // With a program loaded the write must reach the interpreter's memory, which is open to the
    // outside only for reading, so it goes through WriteInteger. Writing single bytes keeps the
    // byte order of shorts and longs out of it.
    if (nBlock == BLOCK_VARIABLES && runner.IsLoaded() &&
        nOffset + nCount <= runner.Vm().GetMemory().size() && t.size() == 6 + nCount) {
        for (size_t i = 0; i < nCount; ++i)
            runner.Vm().WriteInteger(45, int32_t(nOffset + i), 0, t[6 + i]);
        return true;
    }
    if (nBlock == BLOCK_VARIABLES && nOffset + nCount <= variables.size() && t.size() == 6 + nCount) {
        std::copy(t.begin() + 6, t.end(), variables.begin() + long(nOffset));
        return true;
    }
    r[2] = 0xC0;
    return true;
}

// ---- the boot loader --------------------------------------------------------------------------

void CSimNxtBrick::HandleBootText(const uint8_t* pData, size_t nLength, std::vector<uint8_t>& out) {
    // Takes boot-loader commands as text, each ended by #, and appends their output to out. A
    // command may be split over transfers: what has no # yet stays in m_strBootInput for the next
    // call.
    m_strBootInput.append(reinterpret_cast<const char*>(pData), nLength);
    size_t nStart = 0, nEnd;
    // Commands are taken in place: a page of writes is 65 commands in one transfer.
    while ((nEnd = m_strBootInput.find('#', nStart)) != std::string::npos) {
        const char* pCommand = m_strBootInput.data() + nStart;
        size_t nCommandLength = nEnd - nStart;
        // Moved on before the command is looked at, so that skipping an empty one cannot stall the
        // loop.
        nStart = nEnd + 1;
        if (nCommandLength == 0)
            continue;
        ++nCommandsSeen;
        char c = pCommand[0];
        uint32_t nAddress = 0, nValue = 0;
        uint32_t* pNumber = &nAddress;
        // A letter is followed by hex digits, a comma and more hex digits: W400,1A gives address
        // 0x400 and value 0x1A. Setting bit 0x20 turns A to F into small letters, so both cases
        // are read alike.
        for (size_t i = 1; i < nCommandLength; ++i) {
            char d = pCommand[i];
            if (d == ',')
                pNumber = &nValue;
            else
                *pNumber = (*pNumber << 4) | uint32_t(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        }
        auto word = [&](uint32_t a) {
            uint32_t n = 0;
            // The flash status register is answered from m_nFsr; other words are put together from
            // memory bytes, lowest address first.
            for (int i = 0; i < 4; ++i)
                n |= uint32_t(a == MC_FSR ? (m_nFsr >> (8 * i)) & 0xFF : MemoryByte(a + uint32_t(i)))
                     << (8 * i);
            return n;
        };
        switch (c) {
        case 'N':
            out.insert(out.end(), {'\n', '\r'});
            break;
        case 'W':
            if (nAddress >= kFlashBase && nAddress < kFlashBase + kFlashSize) {
                // Writes into the flash range change only the latch; the flash keeps its content
                // until a page command comes. The low eight address bits choose the place in the
                // page: 0x104 fills latch bytes 4 to 7.
                for (int i = 0; i < 4; ++i)
                    m_latch[(nAddress & 0xFF) + uint32_t(i)] = uint8_t(nValue >> (8 * i));
            } else if (nAddress == MC_FCR) {
                // The top byte must be the key 0x5A and the low byte the write command; bits 8 to
                // 17 name the page, so 0x0003 between them means page 3. The whole latch is copied
                // and not cleared, so bytes left unwritten keep the value from the page before.
                if ((nValue >> 24) == 0x5A && (nValue & 0xFF) == kFlashWritePage) {
                    uint32_t nPage = (nValue >> 8) & 0x3FF;
                    std::copy(m_latch.begin(), m_latch.end(), flash.begin() + long(nPage * kFlashPageSize));
                    m_nFsr = kFsrReady;
                } else {
                    // Any other value in the command register programs nothing and leaves an error
                    // that the PC sees when it reads the status register.
                    m_nFsr = kFsrReady | kFsrProgramError;
                }
            } else if (nAddress != MC_FMR) {
                for (int i = 0; i < 4; ++i)
                    memory[nAddress + uint32_t(i)] = uint8_t(nValue >> (8 * i));
            }
            break;
        case 'w':
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(word(nAddress) >> (8 * i)));
            break;
        case 'R':
            for (uint32_t i = 0; i < nValue; ++i)
                out.push_back(MemoryByte(nAddress + i));
            break;
        case 'G':
            // Only a jump to the start of the flash leaves the boot loader; a jump elsewhere does
            // nothing.
            if (nAddress == kFlashBase) {
                bBootMode = false;
                const char* pMark = reinterpret_cast<const char*>(flash.data());
                // std::search returns the end of its range when it finds nothing, so equality with
                // pMark + 1024 means that the first 1024 bytes lack our mark.
                bStandardFirmware =
                    std::search(pMark, pMark + 1024, kOurFirmwareMark,
                                kOurFirmwareMark + sizeof kOurFirmwareMark - 1) == pMark + 1024;
                Restart();
                if (bFlashedFirmwareHangs)
                    m_bSilent = true;
            }
            break;
        default:
            break;
        }
    }
    // Only finished commands are removed, and only now, because pCommand pointed into this text
    // during the loop.
    m_strBootInput.erase(0, nStart);
}

// ---- pipes and buses --------------------------------------------------------------------------

namespace {

// One open connection to a brick. There is no thread behind it: Write runs the brick's handler on
// the spot and queues the answer, and Read takes it from the queue. Whether it speaks telegrams or
// boot-loader text is fixed when it is opened.
class CSimNxtPipe : public INxtPipe {
  public:
    CSimNxtPipe(std::shared_ptr<CSimNxtBrick> pBrick, bool bBluetooth)
        : m_pBrick(std::move(pBrick)), m_nGeneration(m_pBrick->nGeneration), m_bBluetooth(bBluetooth),
          m_bBoot(m_pBrick->bBootMode) {}

    bool Write(const uint8_t* pData, size_t nLength, std::string& strError) override {
        ENxtFault eFault = m_pBrick->NextTransfer();
        if (Dead(strError))
            return false;
        if (eFault == ENxtFault::FailTransfer)
            return Refuse(EPipeError::Failed, "Simulated write failure", strError);
        if (m_bBoot) {
            std::vector<uint8_t> out;
            m_pBrick->HandleBootText(pData, nLength, out);
            // The brick has already carried out the commands here; silence or a dropped reply
            // loses only their output, and the write still succeeds.
            if (!m_pBrick->IsSilent() && eFault != ENxtFault::DropReply)
                m_stream.insert(m_stream.end(), out.begin(), out.end());
            m_eError = EPipeError::None;
            return true;
        }
        // Over Bluetooth the telegram goes through its framing on both sides.
        std::vector<uint8_t> telegram(pData, pData + nLength);
        if (m_bBluetooth) {
            CTelegramDeframer brickSide;
            std::vector<uint8_t> framed = FrameBluetoothTelegram(pData, nLength);
            brickSide.Add(framed.data(), framed.size());
            brickSide.Take(telegram);
        }
        std::vector<uint8_t> reply;
        // HandleTelegram comes first in the condition, so the command takes effect even when its
        // reply is lost. A caller that sends it again after the time-out makes the brick do it
        // twice.
        if (m_pBrick->HandleTelegram(telegram, reply) && !m_pBrick->IsSilent() &&
            eFault != ENxtFault::DropReply) {
            if (eFault == ENxtFault::CorruptReply)
                Corrupt(reply);
            m_replies.push_back(reply);
            // The second copy stays queued and meets the caller as an outdated answer to its next
            // command, unless DiscardWaiting drops it.
            if (eFault == ENxtFault::DuplicateReply)
                m_replies.push_back(reply);
        }
        m_eError = EPipeError::None;
        return true;
    }

    // The time-out argument is ignored: since Write has queued all there is, an empty queue is
    // reported as a time-out at once.
    bool Read(std::vector<uint8_t>& data, size_t nMax, int, std::string& strError) override {
        data.clear();
        ENxtFault eFault = m_pBrick->NextTransfer();
        // m_bBoot dates from the opening, so a pipe that sent OP_BOOT still looks in m_replies,
        // where the brick's Yes waits.
        bool bHave = m_bBoot ? !m_stream.empty() : !m_replies.empty();
        if (!bHave && Dead(strError))
            return false;
        if (m_pBrick->IsCablePulled())
            return Refuse(EPipeError::Disconnected, "Simulated cable pulled", strError);
        if (!bHave)
            return Refuse(EPipeError::Timeout, "Simulated time-out", strError);
        if (m_bBoot) {
            // Boot-loader output is a plain byte stream: a read takes up to nMax bytes and leaves
            // the rest. Telegrams are handed out whole, one for each read.
            size_t n = std::min(nMax, m_stream.size());
            data.assign(m_stream.begin(), m_stream.begin() + long(n));
            m_stream.erase(m_stream.begin(), m_stream.begin() + long(n));
        } else {
            data = m_replies.front();
            m_replies.pop_front();
            if (m_bBluetooth) {
                CTelegramDeframer pcSide;
                std::vector<uint8_t> framed = FrameBluetoothTelegram(data.data(), data.size());
                pcSide.Add(framed.data(), framed.size());
                pcSide.Take(data);
            }
        }
        // The data has left the queue by now, so it is lost for good and a second read does not
        // bring it back.
        if (eFault == ENxtFault::FailTransfer || eFault == ENxtFault::DropReply) {
            data.clear();
            return Refuse(eFault == ENxtFault::DropReply ? EPipeError::Timeout : EPipeError::Failed,
                          "Simulated read failure", strError);
        }
        if (eFault == ENxtFault::CorruptReply)
            Corrupt(data);
        // Put back at the front, so the very next read gets the same telegram again, ahead of any
        // others waiting.
        if (eFault == ENxtFault::DuplicateReply && !m_bBoot)
            m_replies.push_front(data);
        m_eError = EPipeError::None;
        return true;
    }
    // What waits unread is dropped; a look that finds nothing is no transfer the faults count.
    size_t DiscardWaiting() override {
        const size_t n = m_bBoot ? m_stream.size() : m_replies.size();
        m_stream.clear();
        m_replies.clear();
        return n;
    }

    EPipeError LastError() const override { return m_eError; }
    bool IsBluetooth() const override { return m_bBluetooth; }
    bool IsBootLoader() const override { return m_bBoot; }

  private:
    // A telegram is hit in its header (the medium's own checks let through no subtler damage);
    // boot-loader bytes anywhere.
    void Corrupt(std::vector<uint8_t>& data) const {
        // XOR with a nonzero constant is sure to change the byte; empty data is left alone.
        if (!data.empty())
            (m_bBoot ? data.back() : data.front()) ^= 0x5A;
    }
    // Records the error for LastError and returns false, so a failing Read or Write can return its
    // result directly.
    bool Refuse(EPipeError e, const char* psz, std::string& strError) {
        m_eError = e;
        strError = psz;
        return false;
    }
    // A pulled cable, or a brick that restarted since this pipe was opened.
    bool Dead(std::string& strError) {
        if (m_pBrick->IsCablePulled() || m_pBrick->nGeneration != m_nGeneration)
            return Refuse(EPipeError::Disconnected, "Simulated brick disconnected", strError);
        return false;
    }

    // Declared first on purpose of order: the constructor initializes members in the order of
    // declaration, and the generation and boot flag are read through this pointer. Sharing
    // ownership keeps the brick alive as long as the pipe.
    std::shared_ptr<CSimNxtBrick> m_pBrick;
    int m_nGeneration;
    bool m_bBluetooth, m_bBoot;
    std::deque<std::vector<uint8_t>> m_replies;
    std::deque<uint8_t> m_stream;
    EPipeError m_eError = EPipeError::None;
};

} // namespace

// Appends to the list without clearing it. Bricks in boot mode are left out, since
// FindBootModeBrick looks for those.
void CSimNxtBus::Search(int, std::vector<std::string>& resources) {
    for (auto& p : bricks) {
        if (p->bBootMode || p->IsCablePulled())
            continue;
        if (!m_bBluetooth && p->bOnUsb)
            resources.push_back(p->UsbResource());
        if (m_bBluetooth && p->bInBluetoothReach)
            resources.push_back(p->BluetoothResource());
    }
}

bool CSimNxtBus::FindBootModeBrick(std::string& strResource) {
    if (m_bBluetooth)
        return false;
    // BootResource is the same text for every brick, so with several in boot mode the first in the
    // list is the one found here and opened by Find.
    for (auto& p : bricks)
        if (p->bBootMode && p->bOnUsb && !p->IsCablePulled()) {
            strResource = p->BootResource();
            return true;
        }
    return false;
}

bool CSimNxtBus::Handles(const std::string& strResource) const {
    // Judged by the form of the text alone, whether or not such a brick exists; rfind with
    // position 0 tests for the prefix.
    return m_bBluetooth ? IsBluetoothResource(strResource) : strResource.rfind("USB", 0) == 0;
}

std::shared_ptr<CSimNxtBrick> CSimNxtBus::Find(const std::string& strResource) const {
    std::string strAddress;
    for (auto& p : bricks) {
        if (p->IsCablePulled())
            continue;
        // Over Bluetooth only the address is compared, so a resource made before the brick was
        // renamed still finds it. A brick in boot mode cannot be reached this way.
        if (m_bBluetooth && AddressFromResource(strResource, strAddress) && strAddress == p->strAddress &&
            p->bInBluetoothReach && !p->bBootMode)
            return p;
        // Over USB the mode decides which resource fits: after a switch to or from the boot loader
        // the former text no longer finds the brick.
        if (!m_bBluetooth && p->bOnUsb &&
            (p->bBootMode ? strResource == p->BootResource() : strResource == p->UsbResource()))
            return p;
    }
    return nullptr;
}

std::unique_ptr<INxtPipe> CSimNxtBus::Open(const std::string& strResource, std::string& strError) {
    std::shared_ptr<CSimNxtBrick> p = Find(strResource);
    if (!p) {
        strError = "NXT brick '" + strResource + "' is not connected";
        return nullptr;
    }
    // Tested after the search, so a brick out of reach is reported as not connected even if it is
    // unpaired as well. USB needs no pairing.
    if (m_bBluetooth && !paired.count(p->strAddress)) {
        strError = "NXT brick '" + strResource + "' is not paired";
        return nullptr;
    }
    return std::make_unique<CSimNxtPipe>(p, m_bBluetooth);
}

bool CSimNxtBus::IsPaired(const std::string& strResource) {
    std::string strAddress;
    // Pairings are kept by address, so this holds for a brick that is out of reach or switched to
    // boot mode.
    return AddressFromResource(strResource, strAddress) && paired.count(strAddress);
}

bool CSimNxtBus::Pair(const std::string& strResource, const std::string& strPasskey, std::string& strPaired,
                      std::string& strError) {
    // Counts each attempt, including those that fail for reach or passkey. strPaired is set only
    // on success and carries the brick's current name.
    ++nPairAttempts;
    std::shared_ptr<CSimNxtBrick> p = Find(strResource);
    if (!p) {
        strError = "NXT brick '" + strResource + "' is not in reach";
        return false;
    }
    if (strPasskey != p->strBluetoothPasskey) {
        strError = "Pairing refused by NXT brick";
        return false;
    }
    paired.insert(p->strAddress);
    strPaired = p->BluetoothResource();
    return true;
}

bool CSimNxtBus::RemovePairing(const std::string& strResource) {
    std::string strAddress;
    // Answers true only if there was a pairing to remove.
    return AddressFromResource(strResource, strAddress) && paired.erase(strAddress) > 0;
}

CSimNxtWorld::CSimNxtWorld()
    : usb(std::make_shared<CSimNxtBus>(false)), bluetooth(std::make_shared<CSimNxtBus>(true)) {
    SetNxtBuses({usb, bluetooth});
}

CSimNxtWorld::~CSimNxtWorld() {
    SetNxtBuses({});
}

// One brick object hangs on both buses, so a change made over USB shows over Bluetooth too. Its
// flags bOnUsb and bInBluetoothReach decide where it is found, and Bluetooth needs a pairing
// before Open succeeds.
std::shared_ptr<CSimNxtBrick> CSimNxtWorld::AddBrick(const std::string& strName,
                                                     const std::string& strAddress) {
    auto p = std::make_shared<CSimNxtBrick>(strName, strAddress);
    usb->bricks.push_back(p);
    bluetooth->bricks.push_back(p);
    return p;
}

} // namespace sim
