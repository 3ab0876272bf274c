// The pragma lines. "#pragma" and its name are looked up in g_pragmaTable, without regard to case;
// the row says whether the pragma takes an argument list and where its ')' is checked, and its
// handler carries out the argument and answers whether it was accepted. The framing around the
// handler (the '(' before, the ')' after, "Illegal #pragma" when the argument was refused) is the
// same for every row and lives in DoPragma alone.
#include "compiler/frontend/preprocessor.h"

#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/config_compile.h"
#include "compiler/frontend/preprocessor_helpers.h"
#include "compiler/frontend/source_file.h"
#include "compiler/ir/compile_options.h"
#include "core/platform_model.h"

#include <cctype>
#include <cstdio>

namespace {

// Walks both texts in step and stops at the first differing letter or where either one ends. They
// match if both ended together: "Nxt" equals "NXT", while "NXTX" leaves the loop at i = 3 with a
// letter over and fails.
bool EqualsNoCase(const std::string& strA, const char* pszB) {
    size_t i = 0;
    for (; i < strA.size() && pszB[i]; ++i) {
        // std::tolower is defined for unsigned char values and EOF; a plain char above 127 can be
        // negative, hence the casts.
        if (std::tolower(static_cast<unsigned char>(strA[i])) !=
            std::tolower(static_cast<unsigned char>(pszB[i])))
            return false;
    }
    return i == strA.size() && pszB[i] == 0;
}

// A word argument may be written as a string or as a bare identifier; the handlers treat both
// alike and go by GetText.
bool IsNameToken(const CToken& token) {
    return token.nCode == tokString || token.nCode == tokIdentifier;
}

std::string FormatNumber(const char* pszFormat, int nValue) {
    // snprintf cuts a longer text to 255 characters and still ends it with a zero. The format must
    // hold exactly one conversion for an int, since nothing here checks it.
    char szText[256];
    std::snprintf(szText, sizeof szText, pszFormat, nValue);
    return szText;
}

// Platform names of "#pragma platform" with their platform types.
struct PlatformNameRow {
    const char* pszName;
    int nType;
};
// Two names may share a type: TETRIX and FTC are both 15, so either one satisfies the same build.
const PlatformNameRow g_platformNameTable[] = {
    {"VEX2", 3},     {"VEXPRO", 5},  {"ARDUINO", 6}, {"TESSNAK", 10}, {"GENERIC", 7},
    {"STM3210E", 4}, {"TETRIX", 15}, {"FTC", 15},    {"NXT", 1},      {"VEX", 2},
    {"FRC", 11},     {"PIC24", 12},  {"RCX", 0},     {"ARM", 8},      {"SX256", 16},
};

// Words of "#pragma competitionControl", in mode order.
const char* const g_apszCompetitionModes[] = {"Off", "Competition", "AutonomousTest", "UserTest"};

// An output file extension is one to three letters or digits.
bool IsValidFileExtension(const std::string& strExtension) {
    // "c" and "rbf" pass; an empty text, a four-letter "text" and ".c" with its dot are refused.
    if (strExtension.empty() || strExtension.size() > 3)
        return false;
    for (char c : strExtension) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

} // namespace

// ---- the pragma table -------------------------------------------------------------------------

// The handlers of the table's rows. Each is entered with the pragma's name current (no argument
// list) or with its '(' current, and answers whether the argument was accepted.
struct CPragmaHandlers {
    using Handler = bool (*)(CPreprocessor& preprocessor, const std::string& strName);

    // Settings kept in compileFields are part of what RecordSystemIncludeState stores, so they
    // come back when a compile keeps the system symbols. Flags set on the preprocessor itself, as
    // autoStartTasks and localScope do, are not in that record.
    static bool DefaultFile(CPreprocessor&, const std::string&) {
        TheCompilation().compileFields.bDefaultFile = true;
        return true;
    }
    static bool SystemFile(CPreprocessor& preprocessor, const std::string&) {
        if (preprocessor.pCurrentFile)
            preprocessor.pCurrentFile->bSystemFileMark = 1;
        return true;
    }
    static bool NoProlog(CPreprocessor&, const std::string&) {
        TheCompilation().compileFields.bCreateMotorSetupProlog = false;
        return true;
    }
    static bool AutoStartTasks(CPreprocessor& preprocessor, const std::string&) {
        preprocessor.bAutoStartTasks = true;
        return true;
    }
    static bool LocalScope(CPreprocessor& preprocessor, const std::string&) {
        preprocessor.bLocalScope = true;
        return true;
    }
    static bool FileExtension(CPreprocessor& preprocessor, const std::string&);
    static bool Platform(CPreprocessor& preprocessor, const std::string&) {
        return preprocessor.DoPragmaPlatform();
    }
    static bool Config(CPreprocessor& preprocessor, const std::string&);
    static bool DeviceDriver(CPreprocessor& preprocessor, const std::string&) {
        // The mark goes on the frame the directive belongs to. No argument is read here, so
        // DoPragma expects the ')' directly after the '('.
        if (preprocessor.pDirectiveFrame)
            preprocessor.pDirectiveFrame->bDeviceDriver = true;
        return true;
    }
    static bool CompetitionControl(CPreprocessor& preprocessor, const std::string&);
    static bool AutonomousDuration(CPreprocessor& preprocessor, const std::string& strName) {
        return Duration(preprocessor, strName, &CCompileFields::nAutonomousDuration);
    }
    static bool UserControlDuration(CPreprocessor& preprocessor, const std::string& strName) {
        return Duration(preprocessor, strName, &CCompileFields::nUserControlDuration);
    }
    static bool Camera(CPreprocessor& preprocessor, const std::string&) {
        return preprocessor.DoPragmaCamera();
    }
    // autoTaskStart, and a name that is not an identifier: no action of their own, never accepted.
    static bool WithoutAction(CPreprocessor&, const std::string&) { return false; }

  private:
    static bool Duration(CPreprocessor& preprocessor, const std::string& strName,
                         int32_t CCompileFields::*pField);
};

namespace {

// Where a pragma's ')' is checked after its argument.
enum ePragmaForm : int {
    pragmaWithoutArguments, // no argument list: done at once
    pragmaCloseNext,        // the token after the argument is ')'
    pragmaCloseCurrent,     // the handler leaves the ')' current
    pragmaClosedByHandler,  // the handler checks the ')' itself
};

struct PragmaRow {
    const char* pszName;
    int nForm;
    CPragmaHandlers::Handler pHandler;
};
const PragmaRow g_pragmaTable[] = {
    {"fileExtension", pragmaCloseNext, &CPragmaHandlers::FileExtension},
    {"defaultFile", pragmaWithoutArguments, &CPragmaHandlers::DefaultFile},
    {"platform", pragmaCloseCurrent, &CPragmaHandlers::Platform},
    {"config", pragmaCloseCurrent, &CPragmaHandlers::Config},
    {"deviceDriver", pragmaCloseNext, &CPragmaHandlers::DeviceDriver},
    {"competitionControl", pragmaCloseNext, &CPragmaHandlers::CompetitionControl},
    {"AutonomousDuration", pragmaClosedByHandler, &CPragmaHandlers::AutonomousDuration},
    {"userControlDuration", pragmaClosedByHandler, &CPragmaHandlers::UserControlDuration},
    {"camera", pragmaCloseCurrent, &CPragmaHandlers::Camera},
    {"autoTaskStart", pragmaCloseNext, &CPragmaHandlers::WithoutAction},
    {"systemFile", pragmaWithoutArguments, &CPragmaHandlers::SystemFile},
    {"noProlog", pragmaWithoutArguments, &CPragmaHandlers::NoProlog},
    {"autoStartTasks", pragmaWithoutArguments, &CPragmaHandlers::AutoStartTasks},
    {"localScope", pragmaWithoutArguments, &CPragmaHandlers::LocalScope},
};

// A pragma whose name is not an identifier (a number, a string) still takes an argument list.
const PragmaRow g_unnamedPragma = {"", pragmaCloseNext, &CPragmaHandlers::WithoutAction};

// Returns a pointer into the static table, so the caller never frees it; nullptr means the name is
// unknown.
const PragmaRow* FindPragma(const std::string& strName) {
    for (const PragmaRow& row : g_pragmaTable) {
        if (EqualsNoCase(strName, row.pszName))
            return &row;
    }
    return nullptr;
}

} // namespace

void CPreprocessor::DoPragma() {
    CFrameModeSwitch lineEnds(*this, wsLineEnds);
    NextPragmaToken();
    std::string strName = currentToken.GetText();
    if (currentToken.nCode == tokNewLine || currentToken.nCode == tokEOF) {
        ReportPreprocessorMessage(sevError, "Illegal #pragma definition"); // no name at all
        return;
    }
    // Stands for a name that is a number or a string. It takes the same path as a table row, so
    // its '(' and ')' are checked before it is refused.
    const PragmaRow* pRow = &g_unnamedPragma;
    if (currentToken.nCode == tokIdentifier) {
        pRow = FindPragma(strName);
        if (!pRow) {
            ReportPreprocessorMessage(sevError, "Illegal #pragma definition");
            return;
        }
    }
    // These rows leave here with the name still current, and the handler's answer is not used.
    if (pRow->nForm == pragmaWithoutArguments) {
        pRow->pHandler(*this, strName);
        return;
    }

    NextPragmaToken();
    if (currentToken.nCode != tokLeftParen) {
        ReportPreprocessorMessageFormatted(sevError, "Illegal #pragma '%s' definition", strName);
        return;
    }
    // The answer is kept, not acted on at once, so that a missing ')' is reported before the
    // refusal. An argument that is wrong in both ways gives both messages.
    const bool bAccepted = pRow->pHandler(*this, strName);
    // For "autoTaskStart(x)" the handler reads nothing, so this step makes x current: the ')'
    // message follows, then the refusal. For "autoTaskStart()" it finds the ')' and just the
    // refusal is reported.
    if (pRow->nForm == pragmaCloseNext)
        NextPragmaToken();
    if (pRow->nForm != pragmaClosedByHandler && currentToken.nCode != tokRightParen)
        ReportPreprocessorMessageFormatted(sevError, "#pragma %s must end with a ')'", strName);
    if (!bAccepted)
        ReportPreprocessorMessageFormatted(sevError, "Illegal #pragma '%s' definition", strName);
}

// ---- the handlers -----------------------------------------------------------------------------

bool CPragmaHandlers::FileExtension(CPreprocessor& preprocessor, const std::string&) {
    preprocessor.NextPragmaToken();
    const CToken& token = preprocessor.currentToken;
    // The field changes just when both tests pass; a refused extension leaves the earlier value in
    // place.
    if (IsNameToken(token) && IsValidFileExtension(token.GetText())) {
        TheCompilation().compileFields.strFileExtension = token.GetText();
        return true;
    }
    ReportPreprocessorMessageFormatted(
        sevError, "Invalid file extension '%s' in '#pragma fileExtension(type)' directive", token.GetText());
    return false;
}

bool CPragmaHandlers::Config(CPreprocessor& preprocessor, const std::string&) {
    preprocessor.bPragmaConfigRead = true;
    return HandlePragmaConfig(preprocessor);
}

bool CPragmaHandlers::CompetitionControl(CPreprocessor& preprocessor, const std::string&) {
    preprocessor.NextPragmaToken();
    const CToken& token = preprocessor.currentToken;
    if (IsNameToken(token)) {
        // The index of the matching word is the stored mode: "autonomoustest" matches the third
        // entry and gives 2. The bound 4 must follow the length of g_apszCompetitionModes.
        for (int nMode = 0; nMode < 4; ++nMode) {
            if (EqualsNoCase(token.GetText(), g_apszCompetitionModes[nMode])) {
                TheCompilation().compileFields.nCompetitionControl = nMode;
                return true;
            }
        }
    }
    ReportPreprocessorMessageFormatted(
        sevError, "Invalid type '%s' in '#pragma competitionControl(type)' directive", token.GetText());
    return false;
}

bool CPragmaHandlers::Duration(CPreprocessor& preprocessor, const std::string& strName,
                               int32_t CCompileFields::*pField) {
    int32_t nDuration = 0;
    const bool bAccepted = preprocessor.DoPragmaDuration(nDuration);
    // A refused expression leaves the field as it was, since nDuration then holds no usable
    // result.
    if (bAccepted)
        TheCompilation().compileFields.*pField = nDuration;
    if (preprocessor.currentToken.nCode != tokRightParen)
        ReportPreprocessorMessageFormatted(sevError, "#pragma %s must end with a ')'", strName);
    return bAccepted;
}

bool CPreprocessor::DoPragmaDuration(int32_t& nDuration) {
    // Read through getToken, so that macros in the expression are expanded; the line's end stops it.
    bool bSavedLineEnds = bReturnLineEnds;
    // The outer line-end state and token source are saved because the evaluator runs with this
    // preprocessor as the compile's token source. No return may be added before they are put back
    // below, or later parsing would go on with the directive's settings.
    bool bSavedLineEnded = bConditionLineEnded;
    CTokenSource* pSavedSource = TheCompilation().pCurrentTokenSource;
    TheCompilation().pCurrentTokenSource = this;
    bReturnLineEnds = true;
    bConditionLineEnded = false;
    bool bOk = false;
    // When the directive's line has already ended there is no argument to read. Reading on would
    // take tokens from the next line, so bOk stays false and the message below is given.
    if (!bDirectiveLineEnded) {
        getToken();
        bOk = ExpressionEvaluator().ParseConstantExpression(nDuration);
    }
    bReturnLineEnds = bSavedLineEnds;
    bConditionLineEnded = bSavedLineEnded;
    TheCompilation().pCurrentTokenSource = pSavedSource;
    // The expression was read through getToken, so a line end it ran into is noted here for the
    // code that reads the rest of the directive.
    if (currentToken.nCode == tokNewLine || currentToken.nCode == tokEOF)
        bDirectiveLineEnded = true;
    if (!bOk)
        ReportPreprocessorMessage(sevError, "Invalid duration in '#pragma xxxDuration(type)' directive");
    return bOk;
}

// Reads names until one is not followed by a comma, gathering the known ones for the message and
// noting whether one fits the selected platform. For "platform(NXT, VEX)" strRequired becomes
// "NXT, VEX", and type 1 or 2 matches.
bool CPreprocessor::DoPragmaPlatform() {
    int nPlatform = CompileOptions().PlatformType;
    std::string strRequired;
    std::string strLast;
    bool bMatched = false;
    NextPragmaToken();
    while (IsNameToken(currentToken)) {
        std::string strText = currentToken.GetText();
        strLast = strText;
        const PlatformNameRow* pFound = nullptr;
        for (const PlatformNameRow& row : g_platformNameTable) {
            if (EqualsNoCase(strText, row.pszName)) {
                pFound = &row;
                break;
            }
        }
        if (!pFound) {
            // An unknown name is a warning and is left out of strRequired; the names after it can
            // still match.
            ReportPreprocessorMessageFormatted(
                sevWarning, "Unknown platform '%s' in '#pragma platform' definition", strText);
        } else {
            if (!strRequired.empty())
                strRequired += ", ";
            strRequired += strText;
            // A type 15 build also accepts a type 1 name, so "platform(NXT)" passes there. The
            // reverse does not hold: a type 1 build refuses "platform(TETRIX)".
            if (pFound->nType == nPlatform || (nPlatform == 15 && pFound->nType == 1))
                bMatched = true;
        }
        NextPragmaToken();
        // Whatever stands here instead of a comma stays current, which is what the ')' check below
        // and the one in DoPragma look at.
        if (currentToken.nCode != tokComma)
            break;
        NextPragmaToken();
    }
    // An empty list, or one of unknown names alone, also ends here, with an empty required type in
    // the message.
    if (!bMatched) {
        const char* pszCurrent = GetPlatformDescriptor().pszName;
        char szText[512];
        std::snprintf(szText, sizeof szText,
                      "Platform compilation mismatch. Current selection '%s'; Required type '%s'",
                      pszCurrent ? pszCurrent : "", strRequired.c_str());
        ReportPreprocessorMessage(sevError, szText);
        return true;
    }
    if (currentToken.nCode != tokRightParen) {
        ReportPreprocessorMessageFormatted(
            sevError, "Invalid type '%s' list in '#pragma platform(<platform list>)' directive", strLast);
        return false;
    }
    return true;
}

// The first word picks a row of g_cameraKindTable, and that row says how many ", value" pairs must
// follow before the ')'.
bool CPreprocessor::DoPragmaCamera() {
    NextPragmaToken();
    const CameraKindRow* pField = nullptr;
    if (IsNameToken(currentToken)) {
        for (const CameraKindRow& row : g_cameraKindTable) {
            if (EqualsNoCase(currentToken.GetText(), row.pszPragmaName)) {
                pField = &row;
                break;
            }
        }
    }
    if (!pField) {
        ReportPreprocessorMessage(sevError, "Invalid camera field in '#pragma camera' definition");
        // Pass over the field's ", value" pairs.
        NextPragmaToken();
        // Each round passes over a value and makes the token after it current, so a well-formed
        // list ends on its ')'. The line-end test stops the loop if the directive ends first.
        while (currentToken.nCode == tokComma && !bDirectiveLineEnded) {
            NextPragmaToken();
            NextPragmaToken();
        }
        return false;
    }
    CCameraConfig& camera = TheCompilation().compileFields.camera;
    // Marked as given before its values are read. Kind 0 also turns the camera on as a whole.
    camera.abGiven[pField->nKindIndex] = true;
    if (pField->nKindIndex == 0)
        camera.bCameraUsed = true;
    uint8_t* pbyValues = camera.GetKindValues(pField->nKindIndex);
    for (int i = 0; i < pField->nValueCount; ++i) {
        NextPragmaToken();
        // With three values expected, a list of two stops here at i = 2. The ')' stays current, so
        // DoPragma adds the refusal but no message about a missing ')'.
        if (currentToken.nCode == tokRightParen) {
            ReportPreprocessorMessage(
                sevError,
                FormatNumber("Not enough camera parameters in list. Expected %d", pField->nValueCount));
            return false;
        }
        if (currentToken.nCode != tokComma) {
            ReportPreprocessorMessage(sevError, "Expected comma between parameter list");
            return false;
        }
        NextPragmaToken();
        if (currentToken.nCode != tokNumeric) {
            ReportPreprocessorMessageFormatted(
                sevError, "Non-numeric parameter '%s' in #pragma camera definition", currentToken.GetText());
            return false;
        }
        // Each value is stored as one byte, keeping the low eight bits: 255 stays 255, 256 becomes
        // 0 and 300 becomes 44.
        pbyValues[i] = uint8_t(uint32_t(currentToken.nValue) & 0xFF);
    }
    NextPragmaToken();
    // A further ", value" leaves its comma current, so DoPragma also reports the missing ')'.
    if (currentToken.nCode != tokRightParen) {
        ReportPreprocessorMessage(
            sevError, FormatNumber("Too many camera parameters in list. Expected %d", pField->nValueCount));
        return false;
    }
    return true;
}
