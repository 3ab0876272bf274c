// The fault loop of a settings store: a sequence of changes, each of which writes the file, runs
// again and again with the Nth write, flush or rename failing (once, or from then on), for
// N = 1, 2, ... until a run injects nothing. After every run the file on disk is whole (the text
// of one of the states the store held, never a mixture), no temporary file is left, and once the
// faults are gone one flush writes exactly what the store holds.
#pragma once
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The store as the loop drives it.
class IStoreUnderTest {
  public:
    virtual ~IStoreUnderTest() = default;
    virtual void Change(int nStep) = 0;   // one change; it writes the file
    virtual std::string Held() const = 0; // the text the store writes for what it holds
    virtual bool Flush() = 0;
};

inline std::string ReadStoreFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// pfnOpen opens the store over the file (made with its first state beforehand by the loop).
inline void RunStoreFaultLoop(const std::string& strFolder, const std::string& strFileName,
                              const std::function<std::unique_ptr<IStoreUnderTest>(const std::string&)>& open,
                              int nSteps) {
    const std::string strPath = strFolder + "/" + strFileName;
    enum { kWrite, kFlush, kRename };
    for (int nKind : {kWrite, kFlush, kRename}) {
        for (bool bPersistent : {false, true}) {
            for (int nFail = 1;; ++nFail) {
                SCOPED_TRACE("kind " + std::to_string(nKind) + (bPersistent ? " persistent" : " transient") +
                             ", call " + std::to_string(nFail));
                std::filesystem::remove_all(strFolder);
                std::filesystem::create_directories(strFolder);
                platform::SetFileWriteFaults({});
                std::unique_ptr<IStoreUnderTest> pStore = open(strPath);
                pStore->Change(-1); // the first state, written without faults
                std::vector<std::string> states = {ReadStoreFile(strPath)};
                ASSERT_EQ(states[0], pStore->Held());

                platform::FileWriteFaults faults;
                (nKind == kWrite   ? faults.nFailWrite
                 : nKind == kFlush ? faults.nFailFlush
                                   : faults.nFailRename) = nFail;
                faults.bPersistent = bPersistent;
                platform::SetFileWriteFaults(faults);
                for (int nStep = 0; nStep < nSteps; ++nStep) {
                    pStore->Change(nStep);
                    states.push_back(pStore->Held());
                    const std::string strOnDisk = ReadStoreFile(strPath);
                    EXPECT_NE(std::find(states.begin(), states.end(), strOnDisk), states.end())
                        << "step " << nStep << ": the file is no state the store held:\n"
                        << strOnDisk;
                }
                const int nInjected = platform::GetInjectedFileWriteFaults();
                platform::SetFileWriteFaults({});
                std::vector<std::string> entries;
                for (const auto& entry : std::filesystem::directory_iterator(strFolder))
                    entries.push_back(entry.path().filename().string());
                EXPECT_EQ(entries, std::vector<std::string>{strFileName}) << "no temporary file is left";
                EXPECT_TRUE(pStore->Flush());
                EXPECT_EQ(ReadStoreFile(strPath), states.back());
                EXPECT_EQ(ReadStoreFile(strPath), pStore->Held());
                if (nInjected == 0)
                    break;
                ASSERT_LT(nFail, 50);
            }
        }
    }
}
