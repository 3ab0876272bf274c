// The predefined symbols of a compile: the platform's name, the optimisation level, the firmware
// version and the feature bits, each a macro; those of another compile are taken away first.
#include "compiler/frontend/preprocessor.h"

#include "compiler/frontend/macros.h"
#include "compiler/ir/compile_options.h"
#include "core/platform_model.h"

#include <cstdint>

namespace {

// Feature bits that define a predefined symbol. Bit 0 ("Basic") is never defined.
struct FeatureNameRow {
    int nBit;
    const char* pszName;
};
const FeatureNameRow g_featureNameTable[] = {
    {0, "Basic"}, {1, "IFI"},      {2, "TETRIX"}, {2, "Tetrix"},
    {2, "FTC"},   {4, "Ferrowin"}, {7, "Spare1"}, {8, "Spare2"},
};

// Names that the predefined symbols of another platform, level or feature set give; they are
// taken away before a compile defines its own, so none is left over from an earlier compile.
const char* const g_apszPredefinedVocabulary[] = {
    "VELTRA",          "_DEBUG", "_RELEASE", "_CUSTOM", "RCX",      "NXT",    "TETRIX",
    "firmwareVersion", "IFI",    "Tetrix",   "FTC",     "Ferrowin", "Spare1", "Spare2",
};

} // namespace

void CPreprocessor::DefinePredefinedSymbols() {
    for (const char* pszName : g_apszPredefinedVocabulary)
        UndefineMacro(pszName);
    DefineMacro("VELTRA", nullptr);

    switch (CompileOptions().nOptimizationLevel) {
    case 0:
        DefineMacro("_DEBUG", nullptr);
        break;
    case 1:
        DefineMacro("_RELEASE", nullptr);
        break;
    default:
        DefineMacro("_CUSTOM", nullptr);
        DefineMacro("_DEBUG", nullptr);
        break;
    }

    const char* pszPlatform = GetPlatformDescriptor().pszName;
    if (pszPlatform && *pszPlatform)
        DefineMacro(pszPlatform, nullptr);

    if (CFunctionMacroSymbol* pVersion = DefineMacro("firmwareVersion", nullptr)) {
        CToken number;
        number.nCode = tokNumeric;
        number.SetText("798");
        number.SetInt(798);
        number.pos = pVersion->posDeclared;
        pVersion->AppendBodyToken(number);
    }

    uint32_t nFeatures = CompileOptions().nFeatureMask;
    for (const FeatureNameRow& row : g_featureNameTable) {
        if (row.nBit != 0 && (nFeatures & (1u << row.nBit)) != 0)
            DefineMacro(row.pszName, nullptr);
    }
}
