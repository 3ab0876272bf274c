// The configuration block: the robot configuration written as `#pragma config(...)` lines at the
// very top of the main program file, closed by a marked comment line and one empty line. The
// setup sheet and the wizard read the block into a MotorSensorConfig and write it back through
// the document's undo records; the compiler meets the same lines as preprocessor directives and
// applies them through ParseConfigLine with symbols defined (compiler/frontend/config_compile.h).
#pragma once
#include "core/robot_config.h"
#include "core/syntax_object.h"
#include "core/text_position.h"

#include <cstdint>
#include <string>

class CDocumentWithText;
class CDocumentTextFile;

extern const char* const g_pszConfigStartMarker; // "//*!!"
extern const char* const g_pszConfigEndMarker;   // "!!*//"
extern const char* const g_pszConfigBothMarkers; // "//*!!!!*//"

// The parameters of one line; token 0 is the kind.
enum : int { kConfigLineTokens = 11 };
struct ConfigLineTokens {
    int32_t count = 0;
    std::string tokens[kConfigLineTokens];
};

// What a line of the block is.
enum eConfigLineClass : int {
    configLineBlank = 0,    // blanks and tabs only
    configLineNotBlock = 1, // ends the block
    configLineComment = 2,  // words inside the markers
    configLinePragma = 3,   // #pragma config(...)
    configLineMarked = 4,   // some other line that carries the combined marker
    configLineEmpty = 5,    // nothing to apply (empty markers, no parameters)
};

// Name lists of the parameters: position in the list = stored value.
extern const char* const g_apszWizardTypeNames[3];
extern const char* const g_apszDriveTypeNames[4];
extern const char* const g_apszGrabberTypeNames[3];
extern const char* const g_apszHubPortNames[4];
extern const char* const g_apszControllerTypeNames[7];
// The joystick controls (axes) are g_apszJoystickButtonNames of core/debugger_services.h.

// ---- Writing ----------------------------------------------------------------------------------

// Builds the block into the configuration's generated text and into strText, and sets the
// block line count. True when any Hubs, Sensor, Motor, Servo or SrvoPosition line was written.
bool WriteConfigBlock(MotorSensorConfig& config, std::string& strText);
// Start marker, text padded to 75, a blank, end marker, CR LF; counts the line.
void AppendMarkedLine(MotorSensorConfig& config, const std::string& strText);
// The text and CR LF; counts the line.
void AppendConfigLine(MotorSensorConfig& config, const std::string& strText);
// One writer per kind; each answers whether it wrote a line.
bool WriteWizardLine(MotorSensorConfig& config);
bool WriteHubsLines(MotorSensorConfig& config);
bool WriteDrivingLine(MotorSensorConfig& config);
bool WriteCameraLines(MotorSensorConfig& config);
bool WriteSensorLines(MotorSensorConfig& config);
bool WriteMotorLines(MotorSensorConfig& config);
bool WriteServoLines(MotorSensorConfig& config);
bool WriteServoPositionLines(MotorSensorConfig& config);

// ---- Parsing ----------------------------------------------------------------------------------

int TokenizePragmaLine(const std::string& strLine, ConfigLineTokens& tokens);
// Resets the configuration and reads the block at the top of the document. Answers the number of
// lines the block and the empty lines after it occupy. The first failing line is reported in a
// message box unless bQuiet.
int ParseConfigText(MotorSensorConfig& config, const CDocumentWithText& document, bool bQuiet);
// Applies one line; false with the error text set.
bool ParseConfigLine(MotorSensorConfig& config, const ConfigLineTokens& tokens, bool bDefineSymbols,
                     std::string& strError, bool bCheckPlatform, const CSourcePosition& position);
bool ParseWizardConfigLine(MotorSensorConfig& config, const ConfigLineTokens& tokens, std::string& strError);
bool ParseHubsConfigLine(MotorSensorConfig& config, const ConfigLineTokens& tokens, std::string& strError,
                         bool bCheckPlatform);
bool ParseDrivingConfigLine(MotorSensorConfig& config, const ConfigLineTokens& tokens, std::string& strError);
bool ParseMotorConfigLine(MotorSensorConfig& config, const ConfigLineTokens& tokens, bool bDefineSymbols,
                          std::string& strError, const CSourcePosition& position);
bool ParseSensorConfigLine(MotorSensorConfig& config, const ConfigLineTokens& tokens, bool bDefineSymbols,
                           std::string& strError, const CSourcePosition& position);
bool ParseServoConfigLine(MotorSensorConfig& config, const ConfigLineTokens& tokens, bool bDefineSymbols,
                          std::string& strError, const CSourcePosition& position);
// An empty token or ")" is 0; otherwise a decimal number ("%d").
bool ParseConfigNumber(const std::string& strText, int& nValue);
// The position of the text in the list (case-sensitive); a number stands for itself, so that a
// value the list has no word for is read back as written.
bool LookupConfigName(const char* const* ppszList, int nCount, const std::string& strText, int& nValue);

// ---- Compile-time services -------------------------------------------------------------------
// What ParseConfigLine needs of the compiler when it defines symbols. The compiler registers its
// implementation (compiler/frontend/config_compile.cpp); without one no symbol is defined.
class IConfigCompileServices {
  public:
    virtual ~IConfigCompileServices() = default;
    // True in the compile pass that builds the symbol tables (pass 0).
    virtual bool IsSymbolPass() = 0;
    // The name becomes a compiler symbol with the constant value of the port identifier.
    virtual bool DefineConfigAlias(const std::string& strPort, const std::string& strName,
                                   const CSourcePosition& position) = 0;
    // A servo-position row becomes a macro of its eight values, at the preprocessor's token.
    virtual void DefineServoPositionMacro(const std::string& strName,
                                          const uint8_t abyValues[kConfigServoPositionValues]) = 0;
};
IConfigCompileServices* SetConfigCompileServices(IConfigCompileServices* pServices);
IConfigCompileServices* GetConfigCompileServices();

// ---- Replacing the block in the program text ------------------------------------------------

// The view operations the replacement uses (the editor's view of the program).
class IConfigSourceView {
  public:
    virtual ~IConfigSourceView() = default;
    virtual void SetFirstVisibleLine(int nLine) = 0;
    virtual void SetSelection(const TextPosition& start, const TextPosition& end) = 0;
    virtual void SetCaret(const TextPosition& position) = 0;
    virtual void EnsureVisible(const TextPosition& position) = 0;
};

// What ApplyConfigToSource needs of the application: the active program and the compiled
// program's configuration. Registered by the application shell; without one nothing happens.
class IConfigSourceHost {
  public:
    virtual ~IConfigSourceHost() = default;
    // The active program's document and view (the user is asked when several programs are
    // open); false when there is none. The view may be null.
    virtual bool GetActiveProgram(CDocumentTextFile*& pDocument, IConfigSourceView*& pView) = 0;
    // The compiled program's configuration, null when there is no compiled program.
    virtual MotorSensorConfig* GetCompiledProgramConfig() = 0;
};
IConfigSourceHost* SetConfigSourceHost(IConfigSourceHost* pHost);
IConfigSourceHost* GetConfigSourceHost();

// Replaces the block of the document with the block of the configuration as one undo action of
// kind 15 ("Configuration Edit"). Nothing changes when the document's block already holds an
// equal configuration, unless bEvenWhenEqual. Answers whether the text was replaced.
bool ApplyConfigToDocument(MotorSensorConfig& config, CDocumentTextFile& document, IConfigSourceView* pView,
                           bool bEvenWhenEqual = false);
// The same on the active program; the configuration then becomes the compiled program's.
void ApplyConfigToSource(MotorSensorConfig& config);

// Reads the block of the file and writes it anew as a changed configuration is written (even
// when nothing changed), then saves the file. Parse errors go to the message box as usual. False
// when the file cannot be read or saved.
bool RewriteConfigBlockOfFile(const std::string& strPath);

// True when the name could be a macro or variable of the program: an identifier, no keyword.
bool IsConfigIdentifier(const std::string& strName);
