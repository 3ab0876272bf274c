// Runs program text through the preprocessor the way the parser reads it: CompilerFixture gives
// the temporary folder, clean settings and registry, fresh tables, a preprocessor and the parser,
// which evaluates the #if lines; the fixture opens the main file and reads every token up to the
// end of input. The tokens come back joined by blanks, the compile messages as rows.
#pragma once
#include "compiler/frontend/macros.h"
#include "compiler/ir/compile_options.h"
#include "tests/compiler/compiler_fixture.h"

#include <string>
#include <vector>

struct PreprocessResult {
    bool bOpened = false;
    std::vector<CToken> tokens;
    std::string strTokens; // the tokens' texts joined by single blanks
    std::vector<MessageRow> messages;
};

class PreprocessorFixture : public CompilerFixture {
  protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        MakeSymbolTables();
        MakePreprocessor();
        StartParser();
    }

    // Opens the file (written beforehand) as the main file of a compile.
    bool Open(const std::string& strMain) {
        TheCompilation().sourceFiles.Reset();
        CSourceFile* pMain = OpenSourceDocument(helper.PathOf(strMain));
        return preprocessor->OpenMainFile(pMain);
    }

    // The next token the parser would get.
    const CToken& Next() {
        preprocessor->getToken();
        return preprocessor->currentToken;
    }

    PreprocessResult ReadAll() {
        PreprocessResult result;
        result.bOpened = true;
        TheCompilation().nCompilePass = passBuildSyntax;
        for (int i = 0; i < 10000; ++i) {
            const CToken& token = Next();
            if (token.nCode == tokEOF)
                break;
            result.tokens.push_back(token);
            if (!result.strTokens.empty())
                result.strTokens += ' ';
            result.strTokens += token.GetText();
        }
        TheCompilation().nCompilePass = -1;
        result.messages = Messages();
        return result;
    }

    // Writes the main file and reads it to its end.
    PreprocessResult Run(const std::string& strText, const std::string& strMain = "main.c") {
        helper.AddFile(strMain, strText);
        const CCompileOptionsScope options; // as the compile command takes them
        if (!Open(strMain))
            return PreprocessResult();
        return ReadAll();
    }
};
