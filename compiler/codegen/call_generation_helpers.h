// What the call generation's files share: whether the code is being emitted, and the expression an
// argument passes to its parameter (the parameter's default where the call gives none).
#pragma once
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/symbols.h"

inline bool InEmitCalls() {
    return TheCompilation().nCompilePass == passEmitCode;
}

inline CExpression* ArgumentOrDefault(CCallArgument* pArgument, CVariableSymbol& parameter) {
    if (pArgument && pArgument->pExpression)
        return pArgument->pExpression;
    return parameter.pInitializer ? parameter.pInitializer->GetExpression() : nullptr;
}
