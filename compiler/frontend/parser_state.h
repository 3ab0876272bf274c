// The parser's per-compile state, the abandoned parse and the token the parse stands at, below the modules
// that give a parse up (the preprocessor past its expansion limit, a block past the scope levels), the nodes
// that take the current token's place, and the parser that reads them.
#pragma once
#include "compiler/frontend/compile_state.h"
#include "compiler/frontend/tokenizer.h"

#include <cstdint>

// ---- per-compile state -------------------------------------------------------------------------

// What the parser keeps from one declaration to the next within a compile. The compile driver
// resets it before every compile (ResetParserState).
struct CParserState {
    bool bUnsignedNoteGiven = false; // "VELTRA only supports 'unsigned' qualifier ..." once per compile
    bool bDoubleNoteGiven = false;   // "VELTRA converted 'double' to 'float' ..." once per compile
    // Tokens consumed through the parser's own calls; lets the statement list notice a statement
    // that consumed nothing, so a malformed input can never make it loop.
    uint32_t nTokensConsumed = 0;
    // The limits below: the parse functions open at the moment (CNestingLevel), the expression
    // parses open (the outermost starts a new operator count) and the operators of the current
    // expression so far.
    int nNestingDepth = 0;
    int nExpressionDepth = 0;
    int nExpressionOperators = 0;
    // A limit was passed and reported: the parser sees the end of the input from then on, so every
    // open level unwinds, and the follow-on messages of those levels are held back.
    bool bParseAbandoned = false;

    void Reset();
};

// Gives the parse up after a Fatal message: from now on the parser reads the end of the input and
// the messages of the levels that unwind are held back.
void AbandonParse();
bool IsParseAbandoned();

// ---- the token source --------------------------------------------------------------------------

// The current token (the look-ahead) and the token consumed last; a default token (end of input)
// when no token source is active or the parse was abandoned. Inline: the parser asks for the
// look-ahead several times for every token it reads.
const CToken& EndOfInputToken();
inline const CToken& CurrentToken() {
    const CCompilation& compilation = TheCompilation();
    if (!compilation.pCurrentTokenSource || compilation.parserState.bParseAbandoned)
        return EndOfInputToken();
    return compilation.pCurrentTokenSource->currentToken;
}
inline const CToken& PreviousToken() {
    const CCompilation& compilation = TheCompilation();
    if (!compilation.pCurrentTokenSource || compilation.parserState.bParseAbandoned)
        return EndOfInputToken();
    return compilation.pCurrentTokenSource->previousToken;
}
