// The transfer windows and their bodies: program download to an RCX (segment by segment, with the
// image cache that skips unchanged segments and deletes stale ones) and to an NXT brick (one file,
// with the sound and icon files it refers to), RCX firmware download and ROM upload, and the
// program upload. The block transfer (TransferData) is shared by the RCX program and firmware
// downloads.
#pragma once
#include "compiler/driver/compiled_program.h"
#include "robot_tools/image_buffer.h"
#include "robot_tools/transfer_window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---- The RCX program segments on the robot ----

constexpr int kRcxSegmentImages = 140;
struct CRcxSegmentImage {
    std::unique_ptr<CImageBuffer> pImage;
    bool bUsed = false;
    int nProgramNumber = -1;
};
extern CRcxSegmentImage g_aRcxSegmentImages[kRcxSegmentImages];
// The first RCX program download of a run deletes the whole slot first.
extern bool g_bFirstRcxDownload;
void InitRcxSegmentImages();
void FreeRcxSegmentImages();
int RcxTaskImageEntry(int nSlot, int nTask);
int RcxSubroutineImageEntry(int nSlot, int nSubroutine);

class CRcxProgramDownloadDlg : public CDownloadStatusDlg {
  public:
    ~CRcxProgramDownloadDlg() override { JoinWorker(); }
    int GetWindowKind() override { return 8; }
    void TakeWorkerInput() override { pProgram = GetCompiledProgram(); }
    void RunWorker() override;

    bool DownloadToRobot(const CCompiledProgram& program);
    bool DownloadSegmentList(const std::vector<CCompiledSegment>& segments);
    bool DownloadSegment(const CCompiledSegment& segment);
    bool DeleteRobotProgram(int nSlot);

    // The program as it was when the download started.
    std::shared_ptr<const CCompiledProgram> pProgram;
};

// Sends the image's bytes from nStart to its end mark in TransferData blocks through the window.
bool TransferData(CDownloadStatusDlg& window, CImageBuffer& image, int nStart, std::string& strError);

// ---- RCX firmware and ROM ----

class CRcxFirmwareDownloadDlg : public CDownloadStatusDlg {
  public:
    ~CRcxFirmwareDownloadDlg() override { JoinWorker(); }
    int GetWindowKind() override { return 4; }
    bool RequiresRamFirmware() override { return false; }
    void RunWorker() override;

  private:
    struct BootLoader;
    // The boot loader the settings choose, its file read into loader before anything on the robot
    // changes; null when there is none to send.
    const BootLoader* ReadBootLoader(CImageBuffer& loader);
    bool DownloadBootLoader(const BootLoader& chosen, CImageBuffer& loader);
};

class CRcxRomUploadDlg : public CDownloadStatusDlg {
  public:
    ~CRcxRomUploadDlg() override { JoinWorker(); }
    int GetWindowKind() override { return 3; }
    bool RequiresRamFirmware() override { return false; }
    void RunWorker() override;
};

// Reads the RCX's 16 KB ROM into the image.
bool ReadRobotMemory(CDownloadStatusDlg& window, CImageBuffer& image, std::string& strError);
// Patches the image's 0xB900 code the way the firmware download sends it.
void ApplyFirmwareDownloadPatch(CImageBuffer& image);

class CProgramUploadDlg : public CDownloadStatusDlg {
  public:
    ~CProgramUploadDlg() override { JoinWorker(); }
    int GetWindowKind() override { return 9; }
    void RunWorker() override;
    int nMemoryMapAddress = 0;
};

// ---- NXT ----

class CNxtProgramDownloadDlg : public CDownloadStatusDlg {
  public:
    ~CNxtProgramDownloadDlg() override { JoinWorker(); }
    int GetWindowKind() override { return 7; }
    void TakeWorkerInput() override;
    void RunWorker() override;
    // The brick shows no message statistics.
    void ShowStatisticsText() override {}
    void ShowLinkStatusText(const std::string&) override {}

    bool CheckFirmwareVersion();
    bool DownloadToNxt(const CCompiledProgram& program);
    void DownloadReferencedFiles();

    // Taken when the download starts: the program, the main source file's name and where the
    // referenced files that need sending are on the PC (empty where none was found).
    std::shared_ptr<const CCompiledProgram> pProgram;
    std::string strMainFilePath;
    std::vector<std::string> referencedFilePaths;
};

// The firmware version the system expects on the brick.
constexpr int kExpectedNxtFirmwareVersion = 798;
// The once-per-run flag of the firmware warning.
extern bool g_bWarnFirmwareVersionThisRun;
// The program file's extension on the brick.
extern std::string g_strNxtProgramExtension;

// The transfer window class of a kind (3 ROM upload, 4 RCX firmware, 7 NXT program, 8 RCX program,
// 9 program upload), made by fnMake.template operator()<TWindow>(); null for other kinds.
template <class FnMake> CDownloadStatusDlg* MakeTransferWindowOfKind(int nKind, FnMake fnMake) {
    switch (nKind) {
    case 3:
        return fnMake.template operator()<CRcxRomUploadDlg>();
    case 4:
        return fnMake.template operator()<CRcxFirmwareDownloadDlg>();
    case 7:
        return fnMake.template operator()<CNxtProgramDownloadDlg>();
    case 8:
        return fnMake.template operator()<CRcxProgramDownloadDlg>();
    case 9:
        return fnMake.template operator()<CProgramUploadDlg>();
    default:
        return nullptr;
    }
}
