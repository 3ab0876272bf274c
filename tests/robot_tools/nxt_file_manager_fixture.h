// The file manager tests' start: a simulated brick holding a sound, a datalog and a program, the
// real transport open on it, the manager with its status lines and log recorded, the boxes
// answered by the scripted hook, and the PC's folders in a temporary folder.
#pragma once
#include "core/info_output.h"
#include "core/platform_model.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/view_services.h"
#include "link/message_log_lines.h"
#include "platform/modal.h"
#include "platform/nxt/nxt_transport.h"
#include "robot_tools/ima_adpcm.h"
#include "robot_tools/nxt_file_manager.h"
#include "robot_tools/robot_file_list.h"
#include "sim/nxt_brick.h"
#include "sim/nxt_faulty_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace file_manager_test {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The 8-byte header shared by the test files: code and count as 16-bit values, high byte first,
// then four marker bytes that show whether the rest was kept. Header(0x0100, 1001) gives 01 00 03
// E9 11 22 33 44.
inline Bytes Header(int nCode, int nCount) {
    return {
        uint8_t(nCode >> 8), uint8_t(nCode), uint8_t(nCount >> 8), uint8_t(nCount), 0x11, 0x22, 0x33, 0x44};
}

// A square wave with one byte per sample: ten samples of 28, ten of 228, and so on. The file is 8
// + nSamples bytes long, 1009 for 1001 samples.
inline Bytes RawSound(int nSamples) {
    Bytes data = Header(0x0100, nSamples);
    for (int i = 0; i < nSamples; ++i)
        data.push_back(uint8_t(128 + 100 * ((i / 10) % 2 ? 1 : -1)));
    return data;
}

// 5 records {type k + 1, value 1000 k + 7} and 2 stray bytes.
inline Bytes Datalog() {
    // The count covers the 5 * 3 record bytes and not the stray ones, so the file has 8 + 15 + 2 =
    // 25 bytes.
    Bytes data = Header(0x0900, 15);
    for (int k = 0; k < 5; ++k) {
        int nValue = 1000 * k + 7;
        // Record values are stored low byte first, unlike the header: 1007 is 0x03EF and goes in
        // as EF 03.
        data.insert(data.end(), {uint8_t(k + 1), uint8_t(nValue), uint8_t(nValue >> 8)});
    }
    data.insert(data.end(), {0xEE, 0xEE});
    return data;
}

// A file that cannot be opened reads as an empty string, so a test that expects absence has to
// check fs::exists.
inline std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream s;
    s << file.rdbuf();
    return s.str();
}

inline void WriteText(const fs::path& path, const std::string& strText) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << strText;
}

inline platform::ModalAnswer Chosen(const std::string& strPath) {
    platform::ModalAnswer answer;
    answer.nResult = IDOK;
    answer.strPath = strPath;
    return answer;
}

class NxtFileManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSettingsForTests();
        theSettings.PlatformType = PLATFORM_NXT;
        ResetInfoOutputForTests();
        // mkdtemp writes the final name into its argument, so this must be a writable array and
        // not a pointer to a literal.
        char szTemplate[] = "/tmp/veltra-filemgr-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(szTemplate));
        dir = szTemplate;
        pc = dir / "pc";
        fs::create_directories(pc);
        const char* pszOld = std::getenv("XDG_DATA_HOME");
        // Copied before setenv, which may invalidate the pointer from getenv. The flag beside it
        // tells an unset variable from an empty one, so TearDown can restore either.
        strOldDataHome = pszOld ? pszOld : "";
        bHadDataHome = pszOld != nullptr;
        // Defragment puts its backup below this folder, which keeps the copies inside the
        // temporary tree.
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        brick = world.AddBrick("Veltra", "001653001122");
        brick->AddFile("song.rso", RawSound(1001));
        brick->AddFile("log.rdt", Datalog());
        brick->AddFile("prog.rxe", {'R', 'X', 'E', 0, 1, 2, 3, 4, 5, 6});
        // Starts empty, so a name found here later was opened for writing during the test.
        brick->filesOpenedForWrite.clear();
        transport = platform::nxt::allocateKestrafon(nullptr, nullptr, nullptr, nullptr, 0);
        ASSERT_TRUE(transport->openBrick(brick->UsbResource(), true)) << transport->lastErrorText();
        MakeManager();
        // The sort column is static and would otherwise carry over from an earlier test.
        CRobotFileListCtrl::SetSortColumn(0);
    }
    void MakeManager() {
        // The lambda reads the fixture's pointer at each call, so the manager follows when a test
        // replaces the transport. The recorded status and log lines belong to the fixture and
        // survive a new manager.
        manager = std::make_unique<CNxtFileManager>([this] { return transport; });
        manager->fnStatus = [this](const std::string& s) { status.push_back(s); };
        manager->fnLog = [this](const std::string& s, uint32_t n) { log.push_back({s, n}); };
    }
    void TearDown() override {
        // The manager goes before the transport it reaches through the fixture.
        manager.reset();
        platform::nxt::destroyKestrafon(transport, 0);
        if (bHadDataHome)
            setenv("XDG_DATA_HOME", strOldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void SelectNamed(std::initializer_list<std::string> names) {
        std::vector<int> rows;
        for (const auto& strName : names)
            for (int i = 0; i < manager->list.RowCount(); ++i)
                if (manager->list.Rows()[size_t(i)].astrText[0] == strName)
                    rows.push_back(i);
        // Catches a name that is not listed, or one listed twice, before a test acts on the wrong
        // selection.
        ASSERT_EQ(names.size(), rows.size());
        manager->list.SelectOnly(rows);
        manager->UpdateButtons();
    }
    // Text and colour must both match exactly, including the padding blanks in formatted lines.
    bool Logged(const std::string& strText, uint32_t nColour) const {
        for (const auto& [s, n] : log)
            if (s == strText && n == nColour)
                return true;
        return false;
    }
    bool HasStatus(const std::string& strText) const {
        return std::find(status.begin(), status.end(), strText) != status.end();
    }
    // The message boxes shown, their wrapping undone.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts = hook.Texts();
        for (auto& t : texts)
            std::replace(t.begin(), t.end(), '\n', ' ');
        return texts;
    }
    std::string Boxes() const {
        std::string s;
        for (const auto& t : BoxTexts())
            s += t + " | ";
        return s;
    }

    platform::CScriptedModalHook hook;
    sim::CSimNxtWorld world;
    std::shared_ptr<sim::CSimNxtBrick> brick;
    // A raw pointer owned by the fixture: whoever replaces it must destroy the old one first, and
    // TearDown destroys the last.
    platform::nxt::CKestrafon* transport = nullptr;
    std::unique_ptr<CNxtFileManager> manager;
    std::vector<std::string> status;
    std::vector<std::pair<std::string, uint32_t>> log;
    fs::path dir, pc;
    std::string strOldDataHome;
    bool bHadDataHome = false;
};

} // namespace file_manager_test
