// Reading an initialiser after "=": a value, or a braced list of initialisers.
#include "compiler/frontend/compile_messages.h"
#include "compiler/frontend/initializers.h"
#include "compiler/frontend/parser.h"
#include "core/compile_message.h"

// ---- reading -------------------------------------------------------------------------------------

// initializer = "{" initializer-list "}" | expression
CInitializer* ParseInitializer() {
    // Lives until this call returns, so nested braces, which come back here through
    // ParseInitializerList, each hold a level at the same time.
    CNestingLevel level;
    if (!level.IsAllowed())
        return nullptr;
    if (AcceptToken(tokLeftBrace))
        return ParseInitializerList();
    CExpression* pValue = ParseExpressionAfterToken(false);
    if (!pValue)
        return nullptr;
    return new CInitializerItem(pValue);
}

// initializer-list = initializer { "," initializer } [","]   (after the "{")
CInitializerList* ParseInitializerList() {
    auto* pList = new CInitializerList;
    for (;;) {
        CInitializer* pChild = ParseInitializer();
        if (!pChild) {
            ReportAtCurrentToken(sevError, "%s", "Invalid declaration list initialization");
            // The list's destructor leaves its children alone, so the ones already read must go
            // through the tree delete. The null then makes each enclosing list fail in the same
            // way.
            DeleteInitializerTree(pList);
            return nullptr;
        }
        pList->Append(pChild);
        // The comma is taken before the brace is looked at, so "{1, 2,}" ends with two children
        // and the brace still to be read.
        if (!AcceptToken(tokComma) || CurrentCode() == tokRightBrace)
            break;
    }
    ExpectToken(tokRightBrace);
    return pList;
}
