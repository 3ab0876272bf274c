// A fixture for the code-template tests: settings at their defaults, the template and index files
// in a temporary folder that file location 19 (the system include header) and 37 (the samples)
// point into, and the template store empty.
#pragma once
#include "core/file_locations.h"
#include "editor/templates/help_xref.h"
#include "editor/templates/template_store.h"
#include "editor_test_support.h"

#include <fstream>

// The parts of a help index file: a 16-bit count or index, and a counted string.
inline std::string U16(unsigned n) {
    return std::string{char(n & 0xFF), char(n >> 8)};
}
inline std::string Str(const std::string& str) {
    return U16(unsigned(str.size())) + str;
}

class TemplateFixture : public EditorFixture {
  protected:
    void SetUp() override {
        EditorFixture::SetUp();
        std::filesystem::create_directories(strFolder + "/inc");
        std::filesystem::create_directories(strFolder + "/samples");
        SaveFileLocation(strFolder + "/inc/VeltraIncludes.h", FLOC_SystemIncludeFileName);
        SaveFileLocation(strFolder + "/samples/", FLOC_SampleProgramDirectory);
        ResetCodeTemplates();
        g_helpXRefIndex.Clear();
    }
    void TearDown() override {
        ResetCodeTemplates();
        g_helpXRefIndex.Clear();
        EditorFixture::TearDown();
    }
    static void WriteFile(const std::string& strPath, const std::string& strBytes) {
        std::filesystem::create_directories(std::filesystem::path(strPath).parent_path());
        std::ofstream(strPath, std::ios::binary) << strBytes;
    }
    static std::string ReadFile(const std::string& strPath) {
        std::string strBytes;
        ReadWholeFile(strPath, strBytes);
        return strBytes;
    }
    // The message box wraps its text; the tests compare it with the line breaks taken out.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const std::string& strText : hook.Texts()) {
            std::string strFlat;
            for (char c : strText) {
                const char cFlat = c == '\n' ? ' ' : c;
                if (!(cFlat == ' ' && !strFlat.empty() && strFlat.back() == ' '))
                    strFlat += cFlat;
            }
            texts.push_back(strFlat);
        }
        return texts;
    }
    std::string TemplatePath() const { return strFolder + "/inc/BuiltInVariables.txt"; }
    std::string IndexPath() const { return strFolder + "/inc/BuiltInVariables.XRef"; }
};
