// The node base of statements and expressions.
#include "compiler/frontend/syntax_node.h"

#include "compiler/frontend/tokenizer.h"

CSourcePosition GetNewNodePosition() {
    if (!TheCompilation().pCurrentTokenSource)
        return g_posNone;
    return TheCompilation().pCurrentTokenSource->GetCurrentToken().pos;
}

CSyntaxNode::CSyntaxNode() {
    pos = GetNewNodePosition();
    SetKind(kindSyntaxNode);
}

void CSyntaxNode::Dump(CDocumentWithText* /*pDocument*/, const std::string& /*strHeader*/) {}
