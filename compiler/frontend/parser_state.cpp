// The parser's per-compile state and the abandoned parse.
#include "compiler/frontend/parser_state.h"

#include "compiler/frontend/compile_messages.h"

// Clears only the flag of an abandoned parse; the hold that AbandonParse put on the messages is
// not released here.
void CParserState::Reset() {
    bUnsignedNoteGiven = false;
    bDoubleNoteGiven = false;
    nTokensConsumed = 0;
    nNestingDepth = 0;
    nExpressionDepth = 0;
    nExpressionOperators = 0;
    bParseAbandoned = false;
}

void AbandonParse() {
    // Only the first call takes the message hold; repeated calls while the levels unwind change
    // nothing.
    if (TheCompilation().parserState.bParseAbandoned)
        return;
    TheCompilation().parserState.bParseAbandoned = true;
    HoldCompileMessages(true);
}

bool IsParseAbandoned() {
    return TheCompilation().parserState.bParseAbandoned;
}

namespace {
// One shared token, so a reference to it outlives the call.
const CToken g_endOfInput = [] {
    CToken token;
    token.nCode = tokEOF;
    return token;
}();
} // namespace

const CToken& EndOfInputToken() {
    return g_endOfInput;
}
