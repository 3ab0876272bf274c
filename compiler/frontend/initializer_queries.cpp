// The default answers for initialisers, until the initialiser code registers its own.
#include "compiler/frontend/initializer_queries.h"
#include "core/slot.h"

bool IInitializerQueries::MayReferenceSymbol(CInitializer* /*pInitializer*/, CSymbol* /*pSymbol*/) {
    return true;
}
bool IInitializerQueries::MayAliasExpression(CInitializer* /*pInitializer*/, CExpression* /*pExpr*/) {
    return true;
}
bool IInitializerQueries::CheckValues(CInitializer* /*pInitializer*/) {
    return true;
}
CExpression* IInitializerQueries::GetFirstItemExpression(CInitializer* /*pInitializer*/) {
    return nullptr;
}

namespace {
IInitializerQueries g_defaultQueries;
IInitializerQueries* g_pQueries = nullptr;
} // namespace

IInitializerQueries* SetInitializerQueries(IInitializerQueries* pQueries) {
    return ReplaceSlot(g_pQueries, pQueries);
}

IInitializerQueries& InitializerQueries() {
    return g_pQueries ? *g_pQueries : g_defaultQueries;
}
