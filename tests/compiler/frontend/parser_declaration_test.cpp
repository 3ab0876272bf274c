// Declarations: variables, qualifiers and their notes, procedures with prototypes and bodies,
// intrinsic procedures and variables, the old sub form, and the limits on tasks and subroutines.
#include "tests/compiler/frontend/parser_test_support.h"

#include "core/platform_model.h"

using ParserDeclarationTest = ParserFixture;

namespace {

// A row gives the declarations alone; the loop that uses it appends task main. The message is the
// full text, compared exactly, together with its severity.
struct MessageCase {
    const char* pszProgram;
    const char* pszMessage;
    int nSeverity;
};

} // namespace

TEST_F(ParserDeclarationTest, QualifierAndTypeMessages) {
    // The order of qualifiers matters: compileConst after const is an incompatibility of severity
    // 4, while const after compileConst is merely reported as a repeat with severity 3. Types
    // appear in messages under their internal name, so the missing type in "static x;" is reported
    // as 'short'.
    const MessageCase rows[] = {
        {"const int k;", "Constant variable 'k' must have initialization expression", 4},
        {"int long x;", "Variable type already specified. 'long' is ignored", 3},
        {"inline inline void f() { }", "'inline' has already been specified. Ignored", 3},
        {"deprecated deprecated int x;", "'deprecated' already specified", 3},
        {"const const int x = 1;", "'const' has already been specified. Ignored", 3},
        {"const compileConst int x = 1;", "'compileConst' and 'const' are incompatible. Ignored", 4},
        {"compileConst const int x = 1;", "'const' has already been specified. Ignored", 3},
        {"signed unsigned byte x;", "Signed/Unsigned already specified. Last value used", 3},
        {"extern int x;", "'extern' ignored. Not supported.", 3},
        {"volatile int x;", "'volatile' may be ignored", 3},
        {"volatile volatile int x;", "'volatile' is specified twice", 3},
        {"noinit noinit int x;", "'noinit' is specified twice", 3},
        {"static x;", "Variable 'x' declaration must be qualified with type. Type 'short' used.", 3},
        {"const void f() { }", "'const' qualifier not applicable to procedure 'f' declaration", 4},
        {"unsigned float f;", "'signed' / 'unsigned' keywords invalid for 'float' variable. Ignored.", 3},
        {"signed string s;", "'signed' / 'unsigned' keywords invalid for 'string' variable. Ignored.", 3},
        {"inline int x;", "'inline' qualifier not applicable to variable 'x' declaration", 4},
        {"int *p;", "Pointer variables may not be properly supported.", 3},
        {"int &r;", "'&' is only valid on procedure parameters. Ignored.", 4},
        {"int x = ;", "Invalid declaration initializer", 4},
        {"int x = x + 1;", "Variable 'x' is defined recursively.", 4},
        {"int a[];", "Empty array bounds ('[]') are not allowed for 'a'", 4},
        {"string f() { }", "Invalid function return type.", 4},
        {"int task t() { }", "Only 'void' type allowed for tasks", 4},
        {"intrinsic task t() { }", "'intrinsic' qualifier ignored on tasks", 3},
        {"void f(int a, ...) { }",
         "Variable Argument list (i.e. '...') only supported for intrinsic functions", 4},
        {"void f()\nint x;", "No body declared for procedure", 4},
        {"intrinsic void g() { }", "internal 'intrinsic' qualifier must be paired with 'asm' definition", 4},
        {"intrinsic void g() x", "No 'asm' instructions declared for intrinsic", 4},
        {"typedef struct { int a = 1; } TS;",
         "Initializing expressions not allowed within 'struct' definition.", 4},
        {"const int k = 3;\nconst int k = 4;",
         "Variable 'k' has been previously defined with a different value.", 4},
        {"int x;\nint x;", "Duplicate variable declaration of 'x'", 4},
    };
    for (const MessageCase& row : rows) {
        Restart();
        // Parse returns true even for rows that produce errors of severity 4, so its result says
        // nothing about whether the program was accepted. The messages have to be checked for
        // that. The leading newline keeps task main off the row's last line.
        ASSERT_TRUE(Parse(std::string(row.pszProgram) + "\ntask main() { }\n"));
        const MessageRow message = Message(row.pszMessage);
        EXPECT_EQ(message.strText, row.pszMessage) << row.pszProgram << DescribeMessages();
        EXPECT_EQ(message.nSeverity, row.nSeverity) << row.pszProgram << DescribeMessages();
    }
}

TEST_F(ParserDeclarationTest, UnimplementedKeywordsAreNotedUnlessIgnored) {
    theSettings.IgnoreUnimplementedKeywords = 0;
    // Each keyword gets its own note, in source order, so "near rom" on one declaration yields
    // two. Comparing the whole list also shows that nothing else was reported.
    ASSERT_TRUE(Parse("far int x;\nnear rom int y;\ntask main() { }\n"));
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"'far' is ignored", "'near' is ignored", "'rom' is ignored"}))
        << DescribeMessages();
    Restart();
    // With the setting at 1 the same 'far' declaration must leave no message at all.
    theSettings.IgnoreUnimplementedKeywords = 1;
    ASSERT_TRUE(Parse("far int x;\ntask main() { }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}

TEST_F(ParserDeclarationTest, SameConstantTwiceIsAccepted) {
    // The repeat is accepted because the values agree; a second k with the value 4 is an error in
    // the message table above.
    ASSERT_TRUE(Parse("const int k = 3;\nconst int k = 3;\ntask main() { }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    EXPECT_EQ(Variable("k")->GetConstantValue(), 3);
    // The value 3 is held by the symbol as its constant value, and no initializer expression stays
    // attached to it.
    EXPECT_EQ(Variable("k")->pInitializer, nullptr);
}

TEST_F(ParserDeclarationTest, NotesAreGivenOncePerCompile) {
    // Three unsigned declarations share one note and two doubles share another, so five
    // declarations give two messages, in the order in which their first causes appear.
    ASSERT_TRUE(Parse(
        "unsigned long a;\nunsigned long b;\nunsigned int c;\ndouble d;\ndouble e;\ntask main() { }\n"));
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "VELTRA only supports 'unsigned' qualifier on 'byte' / 'char' sized variables. "
                           "Ignored for other type.",
                           "VELTRA converted 'double' to 'float'. 'double' not supported in VELTRA"}))
        << DescribeMessages();
    // The conversion is real and not just a note: the symbol itself carries the float type.
    EXPECT_EQ(Variable("d")->GetDataType(), dtFloat);

    // The record of notes already given has to be cleared for a new compile. After these two calls
    // a single double must produce its note again, and only that one.
    ResetParserState();
    Restart();
    ASSERT_TRUE(Parse("double d;\ntask main() { }\n"));
    EXPECT_EQ(Messages().size(), 1u) << "a new compile gives the note again";
}

TEST_F(ParserDeclarationTest, CompileConstAfterConstLeavesAConstParameter) {
    // The later compileConst is refused as incompatible with the const before it, so the parameter
    // keeps the plain const and does not become a compile-time constant.
    ASSERT_TRUE(Parse("void f(const compileConst int x) { }\ntask main() { }\n"));
    auto* pParameter = GetFirstParameter(Procedures("f")[0]);
    ASSERT_NE(pParameter, nullptr);
    EXPECT_TRUE(pParameter->bConst);
    EXPECT_FALSE(pParameter->IsCompileConst());
}

// Every declarator of a list has its own bounds and pointer kind.
TEST_F(ParserDeclarationTest, BoundsAndPointerKindPerDeclarator) {
    // Each line pairs a declarator that has bounds or a pointer with a plainer one after it, so
    // anything carried over from the first would show up in the second.
    ASSERT_TRUE(Parse("int a[10], b;\nint *p, q;\nint c[2][3], d[4];\ntask main() { }\n"));
    EXPECT_EQ(Variable("a")->dimensions.dims[0].nElementCount, 10);
    EXPECT_FALSE(Variable("b")->IsArray());
    EXPECT_EQ(Variable("p")->nIndirection, indPointer);
    EXPECT_EQ(Variable("q")->nIndirection, indNone);
    EXPECT_EQ(Variable("c")->dimensions.dims[1].nElementCount, 3);
    EXPECT_EQ(Variable("d")->dimensions.dims[0].nElementCount, 4);
    // The count 0 marks an unused dimension. If the 3 of c[2][3] were left behind, d would look
    // like a 4 by 3 array.
    EXPECT_EQ(Variable("d")->dimensions.dims[1].nElementCount, 0);
}

TEST_F(ParserDeclarationTest, StructAndArrayParametersBecomeReferences) {
    // Both parameters are written as passed by value, one with a struct type and one with an array
    // typedef, so this one program covers both conversions.
    const char* pszProgram = "typedef struct { int a; } TS;\ntypedef int TA[4];\n"
                             "void f(TS s, TA v) { }\ntask main() { }\n";
    // With the setting at 0 the conversions are reported as messages of severity 2, and no modal
    // box may be requested.
    theSettings.AutoConversionInfo = 0;
    ASSERT_TRUE(Parse(pszProgram));
    EXPECT_TRUE(HasMessage("'struct' variable 's' automatically converted to call by reference"))
        << DescribeMessages();
    EXPECT_TRUE(HasMessage("'array' variable 'v' automatically converted to call by reference"))
        << DescribeMessages();
    EXPECT_EQ(Message("'struct' variable 's' automatically converted to call by reference").nSeverity, 2);
    CIntrinsicParameterSymbol* pFirst = GetFirstParameter(Procedures("f")[0]);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->nIndirection, indReference);
    EXPECT_EQ(GetNextParameter(pFirst)->nIndirection, indReference);
    EXPECT_TRUE(modal.Requests().empty());

    // With "AutoConversionInfo" on the explanation is shown; ticking its box turns the setting off.
    Restart();
    theSettings.AutoConversionInfo = 1;
    // The answer has to be queued before Parse, because the box is raised while the parameter is
    // being parsed.
    platform::ModalAnswer ticked;
    ticked.nResult = 1; // IDOK
    ticked.bChecked = true;
    modal.Push(ticked);
    ASSERT_TRUE(Parse(pszProgram));
    ASSERT_FALSE(modal.Texts().empty());
    EXPECT_EQ(modal.Texts()[0].rfind("Automatic Call by Reference Conversion of variable 's':", 0), 0u)
        << modal.Texts()[0];
    EXPECT_EQ(theSettings.AutoConversionInfo, 0);
    // The program converts two parameters, s and then v. The tick given for s must already be in
    // force when v is reached, otherwise there would be a second box.
    EXPECT_EQ(modal.Texts().size(), 1u) << "once off, the box is not shown again";
}

TEST_F(ParserDeclarationTest, PrototypeAndBodyMakeOneProcedure) {
    ASSERT_TRUE(
        Parse("void f(int a, long b);\nvoid f(int a, long b) { a = 1; }\ntask main()\n{\n  f(1, 2);\n}\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    std::vector<CProcedureSymbol*> procedures = Procedures("f");
    // The body has to complete the prototype's symbol. The code segment, the call in main and the
    // lookup by name must then all lead to that one object.
    ASSERT_EQ(procedures.size(), 1u);
    EXPECT_EQ(procedures[0]->nDeclarationState, declBodyAndPrototype);
    EXPECT_EQ(Segment("f")->pProcedureSymbol, procedures[0]);
    EXPECT_EQ(procedures[0]->GetParameterCount(), 2);
    EXPECT_TRUE(procedures[0]->bRead);
    auto* pCall = dynamic_cast<CProcedureCallExpr*>(MainExpression());
    ASSERT_NE(pCall, nullptr);
    EXPECT_EQ(pCall->pProcedure, procedures[0]);
}

// A name declared in one place and defined in another keeps both places (0-based lines): a
// procedure's body takes the prototype's symbol, which keeps the prototype's line as its second
// place; a variable defined after its extern declaration keeps the definition's line.
TEST_F(ParserDeclarationTest, DeclarationAndDefinitionPlaces) {
    const struct {
        const char* pszProgram;
        const char* pszName;
        int nDeclaredLine;
        int nDefinedLine;
    } kCases[] = {
        {"void f(int a);\nint pad;\nvoid f(int a) { a = 1; }\n", "f", 2, 0},
        {"void f(int a)\n{\n  a = 1;\n}\n", "f", 0, 0},
        {"extern int g;\nint pad;\nint g;\n", "g", 0, 2},
        {"extern int g[5];\nint g[5];\n", "g", 0, 1},
        {"extern int g;\n", "g", 0, 0},
        {"int g;\n", "g", 0, 0},
        // A definition that does not match the extern declaration is a symbol of its own.
        {"extern int g;\nlong g;\n", "g", 0, 0},
    };
    for (const auto& c : kCases) {
        Restart();
        ASSERT_TRUE(Parse(std::string(c.pszProgram) + "task main() { }\n"));
        CSymbol* pSymbol = FindSymbolByName(TheCompilation().pGlobalSymbolTable, c.pszName);
        // The lookup by name may return a procedure symbol that another has superseded. The one in
        // force is then taken from Procedures, where at(0) throws if the list is empty instead of
        // reading past its end.
        if (auto* pProcedure = dynamic_cast<CProcedureSymbol*>(pSymbol);
            pProcedure && pProcedure->bSuperseded)
            pSymbol = Procedures(c.pszName).at(0);
        ASSERT_NE(pSymbol, nullptr) << c.pszProgram;
        EXPECT_EQ(pSymbol->posDeclared, CSourcePosition(0, c.nDeclaredLine)) << c.pszProgram;
        EXPECT_EQ(pSymbol->GetDefinitionPosition(), CSourcePosition(0, c.nDefinedLine)) << c.pszProgram;
    }
}

TEST_F(ParserDeclarationTest, BodyParameterNamesDifferingFromThePrototype) {
    // The difference is reported from both sides, once for the body's parameter and once for the
    // prototype's. The merged symbol ends up with the body's name b.
    ASSERT_TRUE(Parse("void f(int a);\nvoid f(int b) { b = 1; }\ntask main() { }\n"));
    EXPECT_TRUE(HasMessage("Parameter 'b' has different name 'a' in prototype declaration"))
        << DescribeMessages();
    EXPECT_TRUE(HasMessage("Parameter 'a' has different name 'b' in procedure body declaration"))
        << DescribeMessages();
    EXPECT_EQ(GetFirstParameter(Procedures("f")[0])->GetName(), "b");
}

TEST_F(ParserDeclarationTest, SecondBodyIsRefused) {
    ASSERT_TRUE(Parse("void f(int v) { }\nvoid f(int v) { }\ntask main() { }\n"));
    bool bFound = false;
    // The message is found by its fixed ending, because the part before it is the procedure's
    // signature. The full text is then built from GetSignatureText and compared.
    for (const MessageRow& row : Messages())
        if (row.strText.find("' already has a body") != std::string::npos) {
            bFound = true;
            EXPECT_EQ(row.nSeverity, 4);
            EXPECT_EQ(row.strText,
                      "Procedure '" + Procedures("f")[0]->GetSignatureText() + "' already has a body");
        }
    // Without this flag the test would pass when the message never came, since the loop would
    // simply match nothing.
    EXPECT_TRUE(bFound) << DescribeMessages();

    // Different parameter lists are overloads, not second bodies.
    Restart();
    // The bodies differ in parameter type, int against long, so they count as two procedures and
    // nothing is reported.
    ASSERT_TRUE(Parse("void f(int v) { }\nvoid f(long v) { }\ntask main() { }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
}

TEST_F(ParserDeclarationTest, DeprecatedOnlyOnTheDefinition) {
    ASSERT_TRUE(Parse("void f();\ndeprecated void f() { }\ntask main() { }\n"));
    // The two spaces before "prototype" belong to the message text and have to stay for the match
    // to succeed.
    EXPECT_TRUE(
        HasMessage("'deprecated' attribute found on procedure definition but not on  prototype declaration"))
        << DescribeMessages();
}

// Whatever form a procedure takes, the scopes it entered are left.
TEST_F(ParserDeclarationTest, ProceduresLeaveTheirScopes) {
    // The list mixes complete procedures with ones cut short by a stray x, since the paths that
    // give up early must also leave the parameter and body scopes.
    const char* const apszPrograms[] = {
        "void f(int a);",
        "void f(int a) { int b; }",
        "void f(int a) x",
        "intrinsic void g(int a) asm(0x12, variable(a));",
        "intrinsic void g(int a) { }",
        "intrinsic void g(int a) x",
        "inline void h() { }",
        "sub s { }",
        "sub s() { }",
    };
    for (const char* pszProgram : apszPrograms) {
        Restart();
        // The variable after is declared right behind the procedure, so a scope left open would
        // put it at a deeper level than a global.
        ASSERT_TRUE(Parse(std::string(pszProgram) + "\nint after;\ntask main() { after = 1; }\n"));
        EXPECT_EQ(TheCompilation().pGlobalSymbolTable->nScopeLevel, 0) << pszProgram;
        ASSERT_NE(Variable("after"), nullptr) << pszProgram;
        // Only the size of the level is compared, as the sign may differ. A global variable has
        // level 1, although the global table itself is at level 0.
        EXPECT_EQ(std::abs(Variable("after")->nScopeLevel), 1) << pszProgram << DescribeMessages();
    }
}

TEST_F(ParserDeclarationTest, IntrinsicProcedureKeepsItsAsmList) {
    ASSERT_TRUE(
        Parse("intrinsic void g(int a) asm(0x12, variable(a), functionReturn, byte(3));\ntask main() { }\n"));
    auto* pSegment = dynamic_cast<CIntrinsicProcedureCodeSegment*>(Segment("g"));
    ASSERT_NE(pSegment, nullptr) << DescribeMessages();
    EXPECT_EQ(pSegment->pProcedureSymbol->nProcedureKind, procBuiltIn);
    CAsmStatement* pList = pSegment->pAsmList;
    // The four items keep their source order. Plain numbers and byte(3) have kind 0, variable(a)
    // has kind 7 and functionReturn has kind 2. The last of these stands for itself and therefore
    // has no expression.
    ASSERT_EQ(pList->nOperandCount, 4);
    EXPECT_EQ(pList->nOperandKinds[0], 0);
    EXPECT_EQ(pList->nOperandKinds[1], 7);
    EXPECT_EQ(pList->nOperandKinds[2], 2);
    EXPECT_EQ(pList->pOperandExpressions[2], nullptr);
    EXPECT_EQ(pList->nOperandKinds[3], 0);
    EXPECT_EQ(pList->pOperandExpressions[3]->GetIntegerValue(), 3);
}

TEST_F(ParserDeclarationTest, SixteenthAsmItemIsRefused) {
    // The string becomes "1, 2, ..., 16", one item more than the list can take.
    std::string strItems = "1";
    for (int i = 2; i <= 16; ++i)
        strItems += ", " + std::to_string(i);
    ASSERT_TRUE(Parse("intrinsic void g() asm(" + strItems + ");\ntask main() { }\n"));
    EXPECT_EQ(Message("Too many code generation commands in 'asm' statement").nSeverity, 5)
        << DescribeMessages();
    // The first 15 items are kept and only the sixteenth is dropped, so the list is still usable
    // after the error.
    EXPECT_EQ(dynamic_cast<CIntrinsicProcedureCodeSegment*>(Segment("g"))->pAsmList->nOperandCount, 15);
}

TEST_F(ParserDeclarationTest, IntrinsicVariables) {
    // For motor, 4 is the source type, 3 the number of elements and TMotor the type of the index,
    // so the variable is an array indexed by that enum.
    ASSERT_TRUE(Parse("typedef enum { m0, m1, m2 } TMotor;\n"
                      "intrinsic int variable(motor, 4, 3, TMotor);\n"
                      "intrinsic int function(sensorValue, 5, 4);\n"
                      "task main() { }\n"));
    CVariableSymbol* pMotor = Variable("motor");
    ASSERT_NE(pMotor, nullptr) << DescribeMessages();
    EXPECT_EQ(pMotor->dimensions.dims[0].nElementCount, 3);
    EXPECT_EQ(pMotor->dimensions.dims[0].indexType.pTypedef,
              FindSymbolByName(TheCompilation().pGlobalSymbolTable, "TMotor"));
    EXPECT_TRUE(pMotor->GetConstructorFlag());
    EXPECT_TRUE(pMotor->bNotInVariableMemory);
    EXPECT_EQ(pMotor->opValue.GetSourceType(), 4);
    // The program never touches motor, yet it counts as both read and assigned from its
    // declaration on.
    EXPECT_TRUE(pMotor->bRead && pMotor->bAssigned);
    EXPECT_TRUE(Variable("sensorValue")->GetDimensions().bIsFunction);

    Restart();
    // A source that denotes a memory variable is not accepted silently for an intrinsic one, and
    // the message names the variable.
    ASSERT_TRUE(Parse("intrinsic int variable(motor, 43);\ntask main() { }\n"));
    EXPECT_TRUE(HasMessage("Internal: Intrinsic variable declaration 'motor' is memory variable"))
        << DescribeMessages();
}

TEST_F(ParserDeclarationTest, SubIsASubroutine) {
    // The old form has no parameter list, yet blink() is called like any function and must resolve
    // to an ordinary subroutine.
    ASSERT_TRUE(Parse("sub blink\n{\n}\ntask main() { blink(); }\n"));
    ASSERT_NE(Segment("blink"), nullptr) << DescribeMessages();
    EXPECT_EQ(Segment("blink")->pProcedureSymbol->nProcedureKind, procSubroutine);
}

// The task limit admits exactly the platform's number of tasks, main included.
TEST_F(ParserDeclarationTest, TaskLimit) {
    const int nLimit = GetPlatformDescriptor().nMaxTasks;
    // The loop below starts at 1, so a limit of 1 would create no task and the name looked up
    // later would not exist.
    ASSERT_GT(nLimit, 1);
    std::string strTasks;
    // This makes nLimit - 1 tasks, and main fills the last place. With a limit of 10 they are t1
    // to t9, and t9 gets the index 9.
    for (int i = 1; i < nLimit; ++i)
        strTasks += "task t" + std::to_string(i) + "() { }\n";
    ASSERT_TRUE(Parse(strTasks + "task main() { }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    EXPECT_EQ(Procedures("t" + std::to_string(nLimit - 1))[0]->nProcedureIndex, nLimit - 1);

    Restart();
    // The task extra is one too many even though main is declared after it. The single message
    // names extra and not main, so main keeps its place wherever it is declared.
    ASSERT_TRUE(Parse(strTasks + "task extra() { }\ntask main() { }\n"));
    const std::string strMessage =
        "Exceeded task limit (" + std::to_string(nLimit) + " entries). Procedure/task 'extra'.";
    EXPECT_EQ(Message(strMessage).nSeverity, 6) << DescribeMessages();
    EXPECT_EQ(Messages().size(), 1u) << DescribeMessages();
}

// The subroutine limit admits exactly its number of subroutines, each with a number of its own.
TEST_F(ParserDeclarationTest, SubroutineLimit) {
    const int nLimit = GetPlatformDescriptor().nMaxSubroutines;
    ASSERT_GT(nLimit, 0);
    std::string strProcedures;
    // Here the loop starts at 0, because main is a task and takes no subroutine number. With a
    // limit of 3 the procedures are s0, s1 and s2, with indexes 0, 1 and 2.
    for (int i = 0; i < nLimit; ++i)
        strProcedures += "void s" + std::to_string(i) + "() { }\n";
    ASSERT_TRUE(Parse(strProcedures + "task main() { }\n"));
    EXPECT_TRUE(Messages().empty()) << DescribeMessages();
    for (int i = 0; i < nLimit; ++i)
        EXPECT_EQ(Procedures("s" + std::to_string(i))[0]->nProcedureIndex, i);

    Restart();
    ASSERT_TRUE(Parse(strProcedures + "void extra() { }\ntask main() { }\n"));
    const std::string strMessage =
        "Exceeded subroutine limit (" + std::to_string(nLimit) + " entries). Procedure/task 'extra'.";
    EXPECT_EQ(Message(strMessage).nSeverity, 6) << DescribeMessages();
    // The refused procedure still has a symbol, but its index stays at -1, so it never shares a
    // number with one that was admitted.
    EXPECT_EQ(Procedures("extra")[0]->nProcedureIndex, -1);
}
