// The compile-time half of the configuration block. The preprocessor hands every
// "#pragma config(" line to HandlePragmaConfig, which reads the parameters from the token stream
// and applies them to the compiled program's configuration with symbols defined: configured
// device names become compiler symbols (DefineConfigAlias), servo-position rows become macros.
// After such a line the controllers' default device names are declared too
// (DefineControllerAliases). Code generation of task main calls ReadConfigForCompile, which
// reads the block of the current program document again and emits the controller table and
// the motor and sensor set-up.
#pragma once
#include "core/robot_config.h"
#include "core/syntax_object.h"

#include <cstdint>
#include <string>
#include <vector>

class CPreprocessor;
class CDocumentWithText;

// What the hooks need of the compile they serve: the compiled program's configuration and the
// current program document (both of the program node the shell made current), and the two code
// emitters of code generation. The compile driver registers its implementation; without one the
// hooks apply lines to a scratch configuration (reset when the hooks are installed) and emit
// nothing.
class IConfigProgramServices {
  public:
    virtual ~IConfigProgramServices() = default;
    // The compiled program's configuration; null when there is no compiled program.
    virtual MotorSensorConfig* GetProgramConfig() = 0;
    // The document that SetCurrentProgramDocument made current; null when none.
    virtual const CDocumentWithText* GetCurrentProgramDocument() = 0;
    // An '=' instruction (generic code 257) of data type short from the constant to the operand
    // {source type, index}.
    virtual void EmitAssignConstant(int nSourceType, int nIndex, int nConstant,
                                    const CSourcePosition& position) = 0;
    // A generic opcode instruction with these bytes (byte 0 the opcode) and operand texts; its
    // length is checked against the opcode table unless the opcode is of variable length.
    virtual void EmitGenericOpcode(const std::string& strMnemonic, const std::vector<uint8_t>& bytes,
                                   const std::vector<std::string>& operandTexts,
                                   const CSourcePosition& position) = 0;
};
IConfigProgramServices*
SetConfigProgramServices(IConfigProgramServices* pServices); // answers the one replaced
IConfigProgramServices* GetConfigProgramServices();

// Registers the compile's answers with the configuration parser; InitCompiler calls it.
void InstallConfigCompileHooks();
void RemoveConfigCompileHooks();

// Entered with the '(' of "#pragma config(" current; leaves the token after the parameters
// current. A refused line is the compile message "Invalid syntax: %s" (severity 4).
bool HandlePragmaConfig(CPreprocessor& preprocessor);
// The name becomes a compiler symbol with the constant value of the port identifier.
bool DefineConfigAlias(const std::string& strPort, const std::string& strName,
                       const CSourcePosition& position);
// The default names of controller motors and servos, as symbols of their ports (pass 0).
void DefineControllerAliases(MotorSensorConfig& config);
// The same for the configuration the "#pragma config(" lines fill (the compiled program's).
void DefineConfiguredControllerAliases();
// The set-up code of task main, at its position.
void ReadConfigForCompile(const CSourcePosition& position);
// The controller table instruction "defineMUXes" (pass 2).
void DefineMuxTable(const MotorSensorConfig& config, const CSourcePosition& position);

// Operand source types of the set-up code.
enum : int {
    configSourceSensorType = 10,
    configSourceMotorPidControl = 56,
    configSourceMotorReversed = 57,
};
