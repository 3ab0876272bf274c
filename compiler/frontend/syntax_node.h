// The node base that statements and expressions share. A node takes the position of the token
// the parser stands on when it is made, and its serial carries the syntax-node kind, so that a
// dump line tagged with it is never taken for a source line or an instruction.
#pragma once
#include "compiler/ir/compile_pool.h"
#include "core/syntax_object.h"

#include <string>

class CDocumentWithText;

// Plain (not virtual) bases from here down: no node class derives from a syntax object twice, and
// a virtual base would cost every node a second table pointer and its padding.
class CSyntaxNode : public CSyntaxObject {
  public:
    // Position: the current token of the current token source, or no position without one.
    CSyntaxNode();
    ~CSyntaxNode() override = default;
    CSyntaxNode(const CSyntaxNode&) = delete;
    CSyntaxNode& operator=(const CSyntaxNode&) = delete;

    // Statements and expressions come from the compiler's pool (compile_pool.h).
    VELTRA_POOLED_OBJECT

    // The node's lines in the "Syntax" window, behind the header its parent gives; the
    // syntax-tree dump fills the bodies.
    virtual void Dump(CDocumentWithText* pDocument, const std::string& strHeader);
};

// The position a new node takes: the current token's, or no position without a token source.
CSourcePosition GetNewNodePosition();
