// The configuration block at compile time: "#pragma config" lines from the preprocessor's token
// stream, the device names they declare, and the set-up code of task main. The parsing itself is
// the configuration parser's (core/config_pragma.h); this file collects its parameters from
// tokens and gives it the symbol tables and macros it defines into.
#include "compiler/frontend/config_compile.h"

#include "compiler/frontend/compile_fields.h"
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/macros.h"
#include "compiler/frontend/preprocessor.h"
#include "compiler/frontend/symbol_table.h"
#include "compiler/frontend/symbols.h"
#include "compiler/ir/compile_options.h"
#include "core/config_pragma.h"
#include "core/device_types.h"
#include "core/opcodes.h"
#include "core/slot.h"

namespace {

// May be null, as it is until SetConfigProgramServices is called; the functions here test it
// before use.
IConfigProgramServices* g_pProgramServices = nullptr;

// Without a compiled program the lines are still checked, into this one.
MotorSensorConfig& ScratchConfig() {
    // One object for the whole run: what one line sets is still there for the next, until
    // InstallConfigCompileHooks resets it.
    static MotorSensorConfig config;
    return config;
}

// Always gives a usable configuration: the scratch one stands in both when no services are
// registered and when they have no program.
MotorSensorConfig& CompileConfig() {
    MotorSensorConfig* pConfig = g_pProgramServices ? g_pProgramServices->GetProgramConfig() : nullptr;
    return pConfig ? *pConfig : ScratchConfig();
}

bool IsNxtFamilyConfig() {
    return CompileOptions().PlatformType != 0;
}

class CConfigCompileServices : public IConfigCompileServices {
  public:
    // True in pass 0 only, which keeps DefineControllerAliases from declaring its names again in
    // the later passes.
    bool IsSymbolPass() override { return TheCompilation().nCompilePass == passBuildSyntax; }
    bool DefineConfigAlias(const std::string& strPort, const std::string& strName,
                           const CSourcePosition& position) override {
        // The "::" is needed: without it the name means this member, which would call itself
        // without end.
        return ::DefineConfigAlias(strPort, strName, position);
    }
    void DefineServoPositionMacro(const std::string& strName,
                                  const uint8_t abyValues[kConfigServoPositionValues]) override {
        DefineNumberListMacro(strName, GetPreprocessorMessagePosition(), abyValues);
    }
};

CConfigCompileServices g_configCompileServices;

// Whether a slot other than the motor or servo slot given already carries the name.
bool IsNameOfAnotherSlot(const MotorSensorConfig& config, const std::string& strName, int nMotor,
                         int nServo) {
    // An index of -1 matches no slot, so a caller that passes -1 has every slot of that kind
    // compared. Sensors have no index to leave out.
    for (int i = 0; i < kConfigMotors; ++i)
        if (i != nMotor && config.motorName[i] == strName)
            return true;
    for (int i = 0; i < kConfigServos; ++i)
        if (i != nServo && config.servoName[i] == strName)
            return true;
    for (int i = 0; i < kConfigSensors; ++i)
        if (config.sensorName[i] == strName)
            return true;
    return false;
}

} // namespace

IConfigProgramServices* SetConfigProgramServices(IConfigProgramServices* pServices) {
    return ReplaceSlot(g_pProgramServices, pServices);
}
IConfigProgramServices* GetConfigProgramServices() {
    return g_pProgramServices;
}

void DefineConfiguredControllerAliases() {
    DefineControllerAliases(CompileConfig());
}

void InstallConfigCompileHooks() {
    ScratchConfig().Reset();
    SetConfigCompileServices(&g_configCompileServices);
}

// Takes back only its own registration; services that someone else has set in the meantime stay.
void RemoveConfigCompileHooks() {
    if (GetConfigCompileServices() == &g_configCompileServices)
        SetConfigCompileServices(nullptr);
}

// pragma-config = "#pragma" "config" "(" parameter { "," parameter } ")"
// parameter     = [ string | identifier | number ]
bool HandlePragmaConfig(CPreprocessor& preprocessor) {
    ConfigLineTokens tokens;
    preprocessor.NextPragmaToken(); // past the '('
    // Reads one parameter a turn. For `a,,b` the first turn stores "a" and steps past the comma,
    // the second meets a comma and stores an empty text, the third stores "b". In `a,)` the last
    // turn stores nothing, so a trailing comma adds no empty parameter.
    for (;;) {
        const CToken& token = preprocessor.currentToken;
        if (token.nCode == tokString || token.nCode == tokIdentifier || token.nCode == tokNumeric) {
            // The text is taken before the next token is read, because token refers to the
            // preprocessor's current token and changes with it. Parameters beyond
            // kConfigLineTokens are read but not kept.
            if (tokens.count < kConfigLineTokens)
                tokens.tokens[tokens.count++] = token.GetText();
            preprocessor.NextPragmaToken();
        } else if (token.nCode == tokComma) {
            if (tokens.count < kConfigLineTokens)
                tokens.tokens[tokens.count++].clear(); // an empty parameter
        }
        // The token that ends the list stays the current one for the caller.
        if (preprocessor.currentToken.nCode != tokComma)
            break;
        preprocessor.NextPragmaToken();
    }
    const CSourcePosition position = GetPreprocessorMessagePosition();
    std::string strError;
    const bool bOk = ParseConfigLine(CompileConfig(), tokens, true, strError, true, position);
    if (!bOk)
        ReportPreprocessorMessageFormatted(sevError, "Invalid syntax: %s", strError);
    return bOk;
}

bool DefineConfigAlias(const std::string& strPort, const std::string& strName,
                       const CSourcePosition& position) {
    return DeclarePragmaConfigSymbol(TheCompilation().pGlobalSymbolTable, strPort, strName, position) !=
           nullptr;
}

void DefineControllerAliases(MotorSensorConfig& config) {
    // Done in every pass, since the return below skips only the declarations.
    config.ApplyHubDefaults(false);
    // Through the registered services, so that the parser and this walk declare alike.
    IConfigCompileServices* pServices = GetConfigCompileServices();
    if (!pServices || !pServices->IsSymbolPass())
        return;
    for (int i = 3; i <= 34; ++i) {
        if (config.MotorController(i) != hubHTMotor)
            continue;
        const std::string strDefault = config.GetMotorPortName(i);
        // A default name the user gave to another device stays that device's.
        if (strDefault.empty() || IsNameOfAnotherSlot(config, strDefault, i, -1))
            continue;
        pServices->DefineConfigAlias(GetTypeIdentifier(g_MotorPortTable, i), strDefault,
                                     config.motor[i].position);
    }
    for (int i = 0; i < kConfigServos; ++i) {
        // The last two of each eight servo slots are passed over: 0 to 5 and 8 to 13 are looked
        // at, 6, 7, 14 and 15 are not.
        if (config.ServoController(i) != hubHTServo || i % 8 >= 6)
            continue;
        const std::string strDefault = config.GetServoName(i);
        if (strDefault.empty() || IsNameOfAnotherSlot(config, strDefault, -1, i))
            continue;
        pServices->DefineConfigAlias(GetTypeIdentifier(g_ServoPortTable, i), strDefault,
                                     config.servoPosition[i]);
    }
}

// Unlike CompileConfig, this does not fall back to the scratch configuration: without a program
// there is nothing to read or to emit into.
void ReadConfigForCompile(const CSourcePosition& position) {
    IConfigProgramServices* pServices = g_pProgramServices;
    MotorSensorConfig* pConfig = pServices ? pServices->GetProgramConfig() : nullptr;
    if (!pConfig)
        return;
    MotorSensorConfig& config = *pConfig;
    if (const CDocumentWithText* pDocument = pServices->GetCurrentProgramDocument())
        ParseConfigText(config, *pDocument, true);
    // Only the set-up code depends on this flag; the configuration text above has been parsed by
    // then in either case.
    if (!TheCompilation().compileFields.bCreateMotorSetupProlog)
        return;
    if (IsNxtFamilyConfig()) {
        // May be called in any pass, because DefineMuxTable itself returns outside the emit pass.
        // In that pass its opcode comes before the assignments below.
        DefineMuxTable(config, position);
        if (TheCompilation().nCompilePass == passEmitCode)
            for (int i = 0; i < kConfigMotors; ++i) {
                if (config.motor[i].type != 1)
                    continue;
                // Both settings are written even when they are off, as an explicit 0.
                pServices->EmitAssignConstant(configSourceMotorReversed, i, config.motor[i].reversed ? 1 : 0,
                                              g_posNone);
                pServices->EmitAssignConstant(configSourceMotorPidControl, i,
                                              config.motor[i].pidControl ? 1 : 0, g_posNone);
            }
    }
    // Outside the platform test, so sensor types are emitted for every platform type. A type of -1
    // gets no assignment.
    if (TheCompilation().nCompilePass == passEmitCode)
        for (int i = 0; i < kConfigSensors; ++i)
            if (config.sensorType[i] != -1)
                pServices->EmitAssignConstant(configSourceSensorType, i, config.sensorType[i], position);
}

void DefineMuxTable(const MotorSensorConfig& config, const CSourcePosition& position) {
    IConfigProgramServices* pServices = g_pProgramServices;
    if (TheCompilation().nCompilePass != passEmitCode || !pServices)
        return;
    // Two opcode bytes, then one byte for each hub, with hub k at index 2 + k. That leaves room
    // for 16 hubs, so kConfigHubs must not exceed 16; bytes without a hub stay 0.
    std::vector<uint8_t> bytes(18, 0);
    bytes[0] = opcSystemFunction;
    bytes[1] = sysFuncDefineSensorPortHubs;
    std::vector<std::string> operandTexts(kConfigHubs);
    for (int k = 0; k < kConfigHubs; ++k) {
        const int32_t nType = config.hubType[k];
        bytes[size_t(2 + k)] = uint8_t(nType);
        // The name table is read only for types 0 to 6. Any other type is shown as its number: -1
        // gives the text "-1", while its byte above becomes 255.
        operandTexts[size_t(k)] =
            nType >= 0 && nType <= 6 ? g_apszControllerTypeNames[nType] : std::to_string(nType);
    }
    pServices->EmitGenericOpcode("defineMUXes", bytes, operandTexts, position);
}
