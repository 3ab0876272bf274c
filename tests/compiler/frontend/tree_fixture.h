// Syntax trees for tests, built by hand before the parsers exist. The fixture gives a compile's
// state without a parser (CompilerFixture's blank main file under the fixed token source on line
// 6, fresh symbol tables at the global level), makes symbols, and reads expressions from a small
// notation with the robot language's precedence:
//   numbers (3, 1.5), strings ("ab"), true/false (bool constants), names of the fixture's symbols,
//   a[i][j], f(args), prefix + - ! ~ & ++ -- and sizeof(...), postfix ++ --, casts (int)/(long)/
//   (short)/(byte)/(float)/(bool)/(string), parentheses (a CParenExpr node), and {...}: a group
//   that makes no node, for the tree shapes that parentheses would hide.
// +, - and ! directly before a number fold into one constant, as the parser does.
// Parse() runs what the parser runs on every expression: the check, the standard order and the
// simplification loop.
#pragma once
#include "compiler/frontend/expressions.h"
#include "compiler/frontend/type_texts.h"
#include "tests/compiler/compiler_fixture.h"

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A block that stands for a code segment: it answers its procedure to the statements inside.
class CTestSegment : public CBlockStatement {
  public:
    // The procedure pointer is stored as given and never deleted by this class, so it must outlive
    // the segment. It may be null, in which case statements inside find no enclosing procedure.
    explicit CTestSegment(CProcedureSymbol* pProcedureIn)
        : CBlockStatement("Code Segment block"), pProcedure(pProcedureIn) {}
    CProcedureSymbol* GetEnclosingProcedure() override { return pProcedure; }
    // Null ends the outward search for a break target here: a break placed directly in the segment
    // finds nothing to leave, even when the segment itself sits inside another block.
    CBlockStatement* GetEnclosingBreakTarget() override { return nullptr; }

    CProcedureSymbol* pProcedure;
};

// Ties three things together: the factory methods file symbols by name in symbols, the nested
// reader looks names up there, and nodes owns the finished trees. A name must therefore be made
// with Var, Array, Const, Proc or Param, or put into the map by hand, before a text that uses it
// is read.
class TreeFixture : public CompilerFixture {
  protected:
    void SetUp() override {
        CompilerFixture::SetUp();
        // Runs after the base SetUp because the symbol tables belong to the compile state that the
        // base fixture sets up.
        StartSymbolState();
    }

    void TearDown() override {
        // The trees go first, while the compile state and the symbols they refer to still exist.
        // Clearing them after the base TearDown would run node destructors against a state that is
        // already torn down.
        nodes.clear();
        CompilerFixture::TearDown();
    }

    // ---- messages ----------------------------------------------------------------------------

    // "severity:text" of every message, in order, joined by '\n'.
    std::string MessageText() const {
        // No message gives an empty string, and there is no trailing newline. A row contributes at
        // least its number and the colon, so an empty strText reliably means that no row has been
        // added yet. Two rows give a text such as "1:first\n2:second".
        std::string strText;
        for (const MessageRow& row : Messages())
            strText += (strText.empty() ? "" : "\n") + std::to_string(row.nSeverity) + ":" + row.strText;
        return strText;
    }

    void ClearMessages() {
        // Messages go away with the source files, so the whole set is reset and the blank main
        // file is opened, prepared and registered again. Without that, later checks would have no
        // main file to report against. Symbols and kept trees are left as they are.
        TheCompilation().sourceFiles.Reset();
        CSourceFile* pMain = OpenSourceDocument(helper.PathOf("main.c"));
        // ASSERT_NE returns from this helper alone; the calling test carries on after the recorded
        // failure.
        ASSERT_NE(pMain, nullptr);
        pMain->PrepareForCompile(sfMain);
        TheCompilation().sourceFiles.RegisterMainSourceFile(pMain);
    }

    // ---- symbols ------------------------------------------------------------------------------

    CVariableSymbol* Var(const std::string& strName, const CTypeDescriptor& type) {
        // Made with new and entered in the map as a plain pointer; the map frees nothing.
        CVariableSymbol* pSymbol = new CStructMemberSymbol(strName, MakeDeclarationOfType(type),
                                                           CSourcePosition(0, 1), nullptr, nullptr);
        // A second symbol of the same name takes over the map entry. Trees read earlier keep
        // pointing at the first symbol, and texts read from now on get the new one.
        symbols[strName] = pSymbol;
        return pSymbol;
    }

    // The element counts go into the declaration before the symbol is built from it. With n2 left
    // at 0 the second dimension has no elements, which stands for a one-dimensional array:
    // Array("a", type, 4) gives the counts 4 and 0, and Array("m", type, 4, 2) gives 4 and 2.
    CVariableSymbol* Array(const std::string& strName, const CTypeDescriptor& type, int n1, int n2 = 0) {
        CDeclarationType decl = MakeDeclarationOfType(type);
        decl.bounds.dims[0].nElementCount = n1;
        decl.bounds.dims[1].nElementCount = n2;
        CVariableSymbol* pSymbol =
            new CStructMemberSymbol(strName, decl, CSourcePosition(0, 1), nullptr, nullptr);
        symbols[strName] = pSymbol;
        return pSymbol;
    }

    CVariableSymbol* Const(const std::string& strName, const CTypeDescriptor& type, int32_t nValue) {
        CDeclarationType decl = MakeDeclarationOfType(type);
        // The const flag has to be in the declaration before the constructor receives it; the
        // value follows in a separate step on the finished symbol.
        decl.bConst = true;
        CVariableSymbol* pSymbol =
            new CStructMemberSymbol(strName, decl, CSourcePosition(0, 1), nullptr, nullptr);
        pSymbol->SetConstantValue(nValue);
        symbols[strName] = pSymbol;
        return pSymbol;
    }

    // The symbol hangs below the program's node block, so StartSymbolState must have run, as SetUp
    // sees to. Without a body it acts as a bare declaration that calls can name. The map stores it
    // as a CVariableSymbol, which is why the reader asks IsProcedure() before it casts back.
    CProcedureSymbol* Proc(const std::string& strName, int nKind, const CTypeDescriptor& type = g_typeVoid,
                           CBlockStatement* pBody = nullptr) {
        auto* pProcedure =
            new CProcedureSymbol(nKind, strName, MakeDeclarationOfType(type), CSourcePosition(0, 1),
                                 TheCompilation().pProgramNodeBlock, pBody);
        symbols[strName] = pProcedure;
        return pProcedure;
    }

    // The parameter is attached to pProcedure and also filed under its bare name, with no
    // procedure prefix. Parameters of the same name in two procedures therefore share one map
    // entry, and the one made last is the one that texts refer to.
    CVariableSymbol* Param(CProcedureSymbol* pProcedure, const std::string& strName,
                           const CTypeDescriptor& type, bool bConst = false) {
        CDeclarationType decl = MakeDeclarationOfType(type);
        decl.bConst = bConst;
        CVariableSymbol* pSymbol =
            MakeParameterSymbol(pProcedure, strName, decl, CSourcePosition(0, 1), nullptr);
        symbols[strName] = pSymbol;
        return pSymbol;
    }

    // ---- expressions --------------------------------------------------------------------------

    // The tree as written; the fixture deletes it at the end of the test unless Take() is used.
    CExpression* Read(const std::string& strText) {
        // The reader is a temporary, so its cursor starts at 0 for each text. A failed read yields
        // null, which is reported here and passed on to the caller; Keep does not store it.
        CExpression* pExpr = CReader(*this, strText).ReadAll();
        EXPECT_NE(pExpr, nullptr) << strText;
        return Keep(pExpr);
    }

    // What the parser hands back: checked, standardised and simplified.
    CExpression* Parse(const std::string& strText, bool bStatementLevel = false) {
        // Ownership is given up before the passes run, because simplification may hand back a root
        // other than the one passed in. If nodes still held the old root, it could be deleted a
        // second time at the end of the test. The root that comes out is the one kept.
        CExpression* pExpr = Take(Read(strText));
        if (!pExpr)
            return nullptr;
        // The order matters: the check sees the tree as written, the two standardising steps then
        // reorder it, and simplification works on the ordered tree. bStatementLevel reaches the
        // check alone.
        pExpr->CheckSemantics(bStatementLevel);
        pExpr->StandardizeExpression();
        pExpr->FinishStandardize();
        return Keep(SimplifyExpressionTree(pExpr));
    }

    // Hand over a root once. Two entries for the same pointer would delete it twice. Null passes
    // through without an entry, so results of failed reads can be given in directly.
    CExpression* Keep(CExpression* pExpr) {
        if (pExpr)
            nodes.emplace_back(pExpr);
        return pExpr;
    }

    // Gives up the fixture's ownership (for nodes that a statement takes over).
    CExpression* Take(CExpression* pExpr) {
        // A pointer that is not in the list, null included, comes back unchanged.
        for (auto it = nodes.begin(); it != nodes.end(); ++it)
            if (it->get() == pExpr) {
                // release() comes before erase(), so erase destroys an empty unique_ptr and not
                // the node. The loop must then stop, since erase invalidates the iterator.
                it->release();
                nodes.erase(it);
                break;
            }
        return pExpr;
    }

    static std::string TypeText(CExpression* pExpr) {
        // The expression fills in the descriptor, so the text shows the type as it stands at the
        // time of the call, which can differ before and after the passes in Parse().
        CTypeDescriptor type;
        pExpr->GetResultType(type);
        return GetTypeDescriptorText(type);
    }

    // Lookup table of the reader. It is separate from the compile's own symbol tables, and its
    // pointers are not owned.
    std::map<std::string, CVariableSymbol*> symbols;
    // Owns trees through their roots until TearDown or Take().
    std::vector<std::unique_ptr<CExpression>> nodes;

  private:
    // A recursive descent reader with one cursor, i. Unary() reads an operand with its prefixes
    // and postfixes, and Binary() joins operands by precedence. Problems are recorded with
    // ADD_FAILURE and mostly answered with null, so a test goes on after a bad text instead of
    // stopping.
    class CReader {
      public:
        CReader(TreeFixture& fixtureIn, const std::string& strIn) : fixture(fixtureIn), s(strIn) {}

        CExpression* ReadAll() {
            CExpression* pExpr = Expression();
            Skip();
            // Text that no rule could use makes the whole read fail: "a b" reads a and leaves "b".
            // The partial tree is deleted here because nobody owns it yet. Trailing blanks were
            // skipped just before and do not count as a rest.
            if (i != s.size()) {
                ADD_FAILURE() << "unread rest '" << s.substr(i) << "' in " << s;
                delete pExpr;
                return nullptr;
            }
            return pExpr;
        }

      private:
        // A higher nPrecedence binds tighter, from 1 for assignments to 12 for *, / and %. 0 marks
        // operators that never join two operands, which makes Binary() stop at them.
        struct Op {
            const char* pszText;
            int nCode;
            int nPrecedence;
        };

        // The order of the rows is part of the logic, because PeekOp() takes the first text that
        // fits. Longer operators stand before their own prefixes: with "<" ahead of "<<=", the
        // text "a <<= 1" would be read as a comparison.
        static const std::vector<Op>& Ops() {
            static const std::vector<Op> ops = {
                {"<<=", tokShiftLeftAssign, 1},
                {">>=", tokShiftRightAssign, 1},
                {"==", tokEqual, 8},
                {"!=", tokNotEqual, 8},
                {">=", tokGreaterEqual, 9},
                {"<=", tokLessEqual, 9},
                {"<<", tokShiftLeft, 10},
                {">>", tokShiftRight, 10},
                {"&&", tokLogicalAnd, 4},
                {"||", tokLogicalOr, 3},
                {"++", tokIncrement, 0},
                {"--", tokDecrement, 0},
                {"+=", tokPlusAssign, 1},
                {"-=", tokMinusAssign, 1},
                {"*=", tokTimesAssign, 1},
                {"/=", tokDivideAssign, 1},
                {"%=", tokModAssign, 1},
                {"&=", tokAndAssign, 1},
                {"|=", tokOrAssign, 1},
                {"^=", tokXorAssign, 1},
                {"=", tokAssign, 1},
                {"<", tokLess, 9},
                {">", tokGreater, 9},
                {"+", tokPlus, 11},
                {"-", tokMinus, 11},
                {"*", tokStar, 12},
                {"/", tokSlash, 12},
                {"%", tokPercent, 12},
                {"&", tokAmpersand, 7},
                {"|", tokBar, 5},
                {"^", tokCaret, 6},
                {"!", tokNot, 0},
                {"~", tokTilde, 0},
                {"?", tokQuestion, 2},
            };
            return ops;
        }

        // Blanks are the only separators; a tab or newline would be left as unread text.
        void Skip() {
            while (i < s.size() && s[i] == ' ')
                ++i;
        }

        // Looks without consuming: the caller moves i past the text once it decides to use the
        // operator. At the end of the text the compare sees an empty piece, matches no row and
        // gives null.
        const Op* PeekOp() {
            Skip();
            for (const Op& op : Ops())
                if (s.compare(i, std::strlen(op.pszText), op.pszText) == 0)
                    return &op;
            return nullptr;
        }

        // On a mismatch just the blanks are consumed, so the caller can try something else at the
        // same place.
        bool Accept(const std::string& strText) {
            Skip();
            if (s.compare(i, strText.size(), strText) != 0)
                return false;
            i += strText.size();
            return true;
        }

        // Records the failure and leaves the cursor where it is; reading continues as though the
        // text had been there.
        void Expect(const std::string& strText) {
            if (!Accept(strText))
                ADD_FAILURE() << "expected '" << strText << "' at " << i << " in " << s;
        }

        // A number must start with a digit, so ".5" is not one. The cast is needed because isdigit
        // is undefined for negative char values.
        bool AtNumber() {
            Skip();
            return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
        }

        // Letters, digits, '_' and '.' are taken as one run, so "1.5" is a single word. A dotted
        // name is likewise looked up whole. The result is empty, with the cursor unmoved apart
        // from blanks, when the next character is something else.
        std::string Word() {
            Skip();
            size_t j = i;
            while (j < s.size() &&
                   (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '.'))
                ++j;
            std::string strWord = s.substr(i, j - i);
            i = j;
            return strWord;
        }

        // A minimum of 1 admits all operators that join operands, assignments included.
        CExpression* Expression() { return Binary(Unary(), 1); }

        // Extends pLeft with operators of at least nMinimum. For "a + b * c", b is read as the
        // right side of +, then * with 12 beats 11 and the inner call turns b into b * c. For "a -
        // b - c", the second - does not beat the first, so a - b is built and becomes the left
        // side of the next round.
        CExpression* Binary(CExpression* pLeft, int nMinimum) {
            for (;;) {
                const Op* pOp = PeekOp();
                // A null left side means that the operand could not be read. Stopping here leaves
                // the operator unread, so ReadAll() reports it.
                if (!pOp || pOp->nPrecedence == 0 || pOp->nPrecedence < nMinimum || !pLeft)
                    return pLeft;
                i += std::strlen(pOp->pszText);
                if (pOp->nCode == tokQuestion) {
                    // Both branches are read as full expressions, so "a ? b : c ? d : e" puts the
                    // second conditional into the else branch. The else branch also takes
                    // operators that follow it, down to assignments.
                    CExpression* pThen = Expression();
                    Expect(":");
                    CExpression* pElse = Expression();
                    pLeft = new CConditionalExpr(pLeft, pThen, pElse);
                    continue;
                }
                CExpression* pRight = Unary();
                for (;;) {
                    const Op* pNext = PeekOp();
                    if (!pNext || pNext->nPrecedence == 0)
                        break;
                    // Assignments group to the right, everything else to the left.
                    const bool bTighter = pNext->nPrecedence > pOp->nPrecedence ||
                                          (pNext->nPrecedence == 1 && pOp->nPrecedence == 1);
                    if (!bTighter)
                        break;
                    // Passing the precedence of the next operator lets the inner call take the
                    // whole run at that level or above. In "a = b = c" both have 1, so b = c is
                    // built first and becomes the right side.
                    pRight = Binary(pRight, pNext->nPrecedence);
                }
                pLeft = new CBinaryExpr(pLeft, pOp->nCode, pRight);
            }
        }

        // nSign is 1 or -1. The source text stays with the constant only when the value is what
        // was written: "3" and "+3" keep "3", while "-3" and "!3" get an empty text.
        CExpression* Number(int nSign, bool bNot) {
            std::string strWord = Word();
            const bool bFloat = strWord.find('.') != std::string::npos;
            if (bFloat) {
                float f = std::stof(strWord);
                if (bNot)
                    f = f == 0.0f ? 1.0f : 0.0f;
                return new CNumericConstExpr(nSign * f, g_typeFloat, nSign == 1 && !bNot ? strWord : "");
            }
            CToken token;
            // The digits take the route through a token, so the constant holds the value that the
            // token class gives back for them.
            token.SetInt(std::stoll(strWord));
            int64_t v = token.GetIntValue();
            if (bNot)
                v = v == 0 ? 1 : 0;
            // The sign is applied before the value is cut to 32 bits, and the range is tested on
            // the result. A v of 4294967295 becomes -1 and counts as g_typeInt. "-32768" is still
            // g_typeInt, while "32768" is g_typeLong.
            v = static_cast<int32_t>(static_cast<uint32_t>(nSign * v));
            const bool bShort = v >= -32768 && v <= 32767;
            return new CNumericConstExpr(int32_t(v), bShort ? g_typeInt : g_typeLong,
                                         nSign == 1 && !bNot ? strWord : "");
        }

        // Reads one operand. Prefix operators and casts call it again for what follows them, so
        // they bind tighter than any binary operator: "-a * b" multiplies -a by b, and "(int)a +
        // b" casts a alone.
        CExpression* Unary() {
            Skip();
            if (i >= s.size())
                return nullptr;
            if (AtNumber())
                return Number(1, false);
            if (s[i] == '"') {
                // The string runs to the next quote; a backslash has no special meaning. The
                // node's position counts lines from 0, hence kLine - 1.
                size_t j = s.find('"', i + 1);
                std::string strText = s.substr(i + 1, j - i - 1);
                i = j + 1;
                return new CStringConstExpr(CSourcePosition(0, kLine - 1), strText, g_typeString);
            }
            if (s[i] == '{') {
                ++i;
                // In "{a + b} * c" the sum becomes the direct left child of the product, with no
                // CParenExpr between them.
                CExpression* pInner = Expression();
                Expect("}");
                return pInner;
            }
            if (s[i] == '(') {
                ++i;
                static const std::map<std::string, CTypeDescriptor> casts = {
                    {"int", g_typeInt},          {"short", g_typeInt},   {"long", g_typeLong},
                    {"byte", g_typeNumericByte}, {"float", g_typeFloat}, {"string", g_typeString},
                    {"bool", g_typeBoolByte}};
                // The cursor is remembered because a word after "(" may be a cast or the start of
                // an inner expression. "(int)x" matches a cast name followed by ")"; for "(a + b)"
                // the word a is no cast, so reading restarts just after the parenthesis.
                const size_t nSaved = i;
                std::string strWord = Word();
                if (casts.count(strWord) && Accept(")")) {
                    CDeclarationType decl = MakeDeclarationOfType(casts.at(strWord));
                    return new CCastExpr(decl, Unary());
                }
                i = nSaved;
                CExpression* pInner = Expression();
                Expect(")");
                return new CParenExpr(pInner);
            }
            const Op* pOp = PeekOp();
            if (pOp) {
                const int nCode = pOp->nCode;
                if (nCode == tokPlus || nCode == tokMinus || nCode == tokNot || nCode == tokTilde ||
                    nCode == tokAmpersand || nCode == tokIncrement || nCode == tokDecrement) {
                    i += std::strlen(pOp->pszText);
                    // Folding needs the number next, though blanks may stand between: "- 3" gives
                    // one constant. "~3" is not folded and stays a unary node over 3, and "--3" is
                    // a decrement, since "--" is matched before "-".
                    if ((nCode == tokPlus || nCode == tokMinus || nCode == tokNot) && AtNumber())
                        return Number(nCode == tokMinus ? -1 : 1, nCode == tokNot);
                    return new CUnaryExpr(Unary(), nCode);
                }
                // The operator cannot start an operand. It is left unread, so a text such as "* a"
                // ends as an unread rest.
                return nullptr;
            }
            std::string strName = Word();
            // sizeof, true and false are tested before the symbol lookup, so a symbol with one of
            // these names cannot be reached. The parentheses of sizeof make no CParenExpr.
            if (strName == "sizeof") {
                Expect("(");
                CExpression* pInner = Expression();
                Expect(")");
                return new CUnaryExpr(pInner, tokSizeof);
            }
            if (strName == "true" || strName == "false")
                return new CNumericConstExpr(strName == "true" ? 1 : 0, GetBoolType(), strName);
            auto it = fixture.symbols.find(strName);
            if (it == fixture.symbols.end()) {
                ADD_FAILURE() << "unknown name '" << strName << "' in " << s;
                return nullptr;
            }
            CVariableSymbol* pSymbol = it->second;
            CExpression* pExpr = nullptr;
            // The parenthesis is tried only for procedures. A procedure name without one falls
            // through to the plain symbol reference below.
            if (pSymbol->IsProcedure() && Accept("(")) {
                auto* pCall = new CProcedureCallExpr(static_cast<CProcedureSymbol*>(pSymbol));
                // An immediate ")" means no arguments. Otherwise commas separate full expressions;
                // the operator table has no comma, so an argument ends there.
                if (!Accept(")")) {
                    do
                        pCall->AddArgument(Expression());
                    while (Accept(","));
                    Expect(")");
                }
                pExpr = pCall;
            } else {
                // Indices that are not written stay null: a[i] passes i and null. A third "[" is
                // not taken and ends up as unread text.
                CExpression* pIndices[2] = {nullptr, nullptr};
                for (int n = 0; n < 2 && Accept("["); ++n) {
                    pIndices[n] = Expression();
                    Expect("]");
                }
                pExpr = MakeSymbolReference(pSymbol, pIndices[0], pIndices[1]);
            }
            // A postfix is looked for after names, indexed names and calls. It is applied before
            // any prefix, so "-a++" negates the result of a++. Constants, parentheses and groups
            // have returned earlier.
            if (Accept("++"))
                return new CUnaryExpr(pExpr, tokIncrement, true);
            if (Accept("--"))
                return new CUnaryExpr(pExpr, tokDecrement, true);
            return pExpr;
        }

        // Needed for the symbol map; the text is the reader's own copy, and i never moves back
        // except to undo a failed cast.
        TreeFixture& fixture;
        std::string s;
        size_t i = 0;
    };
};
