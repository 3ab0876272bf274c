// The node base of statements and expressions.
#include "compiler/frontend/syntax_node.h"

#include "compiler/frontend/tokenizer.h"

CSourcePosition GetNewNodePosition() {
    if (!pCurrentTokenSource)
        return g_posNone;
    return pCurrentTokenSource->GetCurrentToken().pos;
}

CSyntaxNode::CSyntaxNode() {
    pos = GetNewNodePosition();
    SetKind(kindSyntaxNode);
}

void CSyntaxNode::Dump(CDocumentWithText* /*pDocument*/, const std::string& /*strHeader*/) {}
