// The "Syntax" window: the parsed program as an indented tree of text lines, one or more per
// statement, declaration and expression, interleaved with the source lines they come from.
#pragma once
#include <string>

class CDocumentWithText;
class CStatement;
class CExpression;

// The whole program of the last compile (nothing without one).
void DumpProgramSyntaxTree(CDocumentWithText* pDocument);
// One node with the header its parent gives it, at the current indentation.
void DumpStatementNode(CStatement* pStatement, CDocumentWithText* pDocument, const std::string& strHeader);
void DumpExpressionNode(CExpression* pExpression, CDocumentWithText* pDocument, const std::string& strHeader);
