// Code completion against a compiled program: what the list offers for a typed fragment, how
// typing on filters it, the argument values after "(" and "[", Escape, the shown-list limit,
// and insertion with its undo step.
#include "compiler/frontend/symbol_table.h"
#include "editor/completion.h"
#include "editor_test_support.h"
#include "support/compile_helper.h"

namespace {

const char kProgram[] = "typedef enum { portA, portB } tMotor;\n"
                        "intrinsic int variable(motor, 4, 2, tMotor);\n"
                        "typedef enum { red, green, blue } color;\n"
                        "#define MOTOR_X 3\n"
                        "#define MOTOR 1\n"
                        "#define Green 7\n"
                        "int motorA;\n"
                        "color paint;\n"
                        "color wall;\n"
                        "tMotor chosen;\n"
                        "int count;\n"
                        "int levels[4];\n"
                        "void f(color c) { count = c; }\n"
                        "#include \"lib.h\"\n"
                        "void g(int n) { count = n; }\n"
                        "task main()\n"
                        "{\n"
                        "  f(red); g(1); h(blue); levels[1] = 2;\n"
                        "  motor[portA] = MOTOR_X + MOTOR + Green + paint + wall + count + chosen + motorA;\n"
                        "}\n";

class CCompletionMetrics : public IListMetrics {
  public:
    int GetItemHeight() const override { return 14; }
    int GetTextWidth(const std::string& strText) const override { return 7 * int(strText.size()); }
};

} // namespace

class CompletionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        helper.AddFile("lib.h", "void h(color k) { count = k; }\n");
        helper.AddFile("main.c", kProgram);
        CompileResult result = helper.Compile("main.c");
        ASSERT_EQ(result.nErrors, 0) << DescribeMessages(result.messages);
        view.fnCaretMoved = [this] { completion.OnCaretMoved(); };
    }

    // Types the text on a line of its own, asking for completion after every character as the
    // editable view does.
    void TypeOnNewLine(const std::string& strText) {
        view.SetLines({""});
        completion.TriggerCompletion(2); // the caret moved to the new line
        Type(strText);
    }
    void Type(const std::string& strText) {
        view.Type(strText, [this] { completion.TriggerCompletion(0); });
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        const CCodeCompletionListModel* pList = completion.GetList();
        for (int i = 0; pList && i < pList->GetCount(); ++i)
            entries.push_back(pList->GetItemText(i));
        return entries;
    }
    bool Visible() const { return completion.GetList() && completion.GetList()->IsVisible(); }

    CCompileHelper helper;
    CFakeEditTarget view;
    CCompilerCompletionSymbols symbols;
    CCompletionMetrics metrics;
    CCodeCompletion completion{view, symbols, &metrics};
};

TEST_F(CompletionTest, OffersNamesOfTheFragmentAndFiltersAsTypingGoesOn) {
    struct Row {
        const char* pszTyped;
        std::vector<std::string> entries;
        bool bVisible;
    };
    const Row rows[] = {
        {"mot", {"motor", "MOTOR_X", "motorA"}, true},
        {"MOT", {"motor", "MOTOR_X", "motorA"}, true},   // case-blind, names in their own case
        {"motor", {"motor", "MOTOR_X", "motorA"}, true}, // typing on keeps what still fits
        {"motorA", {}, false},                           // the only match, typed in full: hidden
        {"motora", {"motorA"}, true},                    // another letter case: still offered
        {"gr", {"green"}, true},                         // the macro "Green" shows once, as the symbol
        {"c", {"c", "chosen", "color", "count"}, true},  // a parameter of the main file counts too
        {"co", {"color", "count"}, true},
        {"k", {}, false}, // a parameter declared in an include file is not offered
        {"zz", {}, false},
    };
    for (const Row& row : rows) {
        TypeOnNewLine(row.pszTyped);
        EXPECT_EQ(Entries(), row.entries) << row.pszTyped;
        EXPECT_EQ(Visible(), row.bVisible) << row.pszTyped;
        if (row.bVisible) {
            EXPECT_EQ(completion.GetList()->GetSelection(), 0) << row.pszTyped;
            EXPECT_EQ(completion.GetList()->anchor, (TextPosition{0, 0}));
            EXPECT_EQ(completion.GetList()->GetSize().nHeight, int(row.entries.size()) * 14 + 2);
        }
    }
}

TEST_F(CompletionTest, ArgumentValuesAfterParenthesisAndBracket) {
    struct Row {
        const char* pszTyped;
        std::vector<std::string> entries;
    };
    const Row rows[] = {
        {"f(", {"blue", "c", "green", "paint", "red", "wall"}}, // the enum's values and its variables
        {"h(", {"blue", "c", "green", "paint", "red", "wall"}}, // not the include file's parameter
        {"g(", {}},                                             // a plain number: nothing
        {"motor[", {"chosen", "portA", "portB"}},               // an array indexed by an enum
        {"levels[", {}},
        {"nothing(", {}},
        {"count(", {}},
    };
    for (const Row& row : rows) {
        TypeOnNewLine(row.pszTyped);
        EXPECT_EQ(Entries(), row.entries) << row.pszTyped;
        EXPECT_EQ(Visible(), !row.entries.empty()) << row.pszTyped;
    }
    // Typing a letter after "(" keeps to the values of the type.
    TypeOnNewLine("f(");
    Type("g");
    EXPECT_EQ(Entries(), std::vector<std::string>{"green"});
    // Moving the caret right behind a "(" offers the values too.
    view.SetLines({"x = f(", "y"});
    view.GoToPosition({6, 0});
    EXPECT_EQ(Entries().size(), 6u);
    EXPECT_EQ(completion.GetList()->anchor, (TextPosition{4, 0}));
    view.GoToPosition({0, 1});
    EXPECT_FALSE(Visible()) << "moving away, even into a word, hides the list";
}

TEST_F(CompletionTest, InsertionReplacesTheFragmentAndUndoesWithTheTyping) {
    TypeOnNewLine("MOTOR_");
    ASSERT_TRUE(Visible());
    EXPECT_TRUE(completion.OnChar(EListKey::Enter, false));
    EXPECT_EQ(view.Lines(), std::vector<std::string>{"MOTOR_X"});
    EXPECT_EQ(view.caret, (TextPosition{7, 0}));
    EXPECT_FALSE(Visible());
    TextPosition start, end;
    view.document.Undo(start, end);
    EXPECT_EQ(view.Lines(), std::vector<std::string>{""})
        << "one Undo removes the fragment and the insertion";
    EXPECT_FALSE(view.document.CanUndo());

    // Down moves the selection; Tab inserts it; the typed case gives way to the symbol's.
    TypeOnNewLine("Mot");
    EXPECT_TRUE(completion.OnKeyDown(EListKey::Down, false));
    EXPECT_TRUE(completion.OnKeyDown(EListKey::Down, false));
    EXPECT_EQ(completion.GetList()->GetSelection(), 2);
    EXPECT_TRUE(completion.OnChar(EListKey::Tab, false));
    EXPECT_EQ(view.Lines(), std::vector<std::string>{"motorA"});

    // A read-only view beeps and changes nothing.
    TypeOnNewLine("mot");
    view.bCanEdit = false;
    completion.InsertCompletion();
    EXPECT_EQ(view.nBeeps, 1);
    EXPECT_EQ(view.Lines(), std::vector<std::string>{"mot"});
}

TEST_F(CompletionTest, KeysEscapeAndPlacesWhereNoListOpens) {
    TypeOnNewLine("mot");
    EXPECT_TRUE(completion.OnChar(EListKey::Escape, false));
    EXPECT_FALSE(Visible());
    EXPECT_FALSE(completion.OnChar(EListKey::Escape, false)) << "the second Escape reaches the view";
    EXPECT_FALSE(completion.OnKeyDown(EListKey::Down, false))
        << "a hidden list leaves the arrows to the view";

    TypeOnNewLine("gree");
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_FALSE(completion.OnKeyDown(EListKey::Down, false)) << "one entry: Down moves the caret";
    EXPECT_EQ(completion.GetList(), nullptr) << "and dismisses the list";

    // Typing inside a word, in a comment or in a string never opens the list.
    view.SetLines({"motorX"});
    view.PlaceCaret({3, 0});
    completion.TriggerCompletion(0);
    EXPECT_FALSE(Visible());
    for (const char* pszLine : {"// mot", "s = \"mot", "/* mot", "c = 'mot", "s = \"a\\\"mot"}) {
        view.SetLines({pszLine});
        view.PlaceCaret({int(std::string(pszLine).size()), 0});
        completion.TriggerCompletion(0);
        EXPECT_FALSE(Visible()) << pszLine;
    }
    // "$" right of the caret counts as part of a word.
    view.SetLines({"mot$"});
    view.PlaceCaret({3, 0});
    completion.TriggerCompletion(0);
    EXPECT_FALSE(Visible());

    theSettings.CodeCompletion = 0;
    TypeOnNewLine("mot");
    EXPECT_FALSE(Visible());
}

TEST_F(CompletionTest, ShownWhileAtMostTheLimitMatch) {
    theSettings.MaxItemsInAutoCompleteList = 3;
    TypeOnNewLine("m");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"main", "motor", "MOTOR_X", "motorA"}));
    EXPECT_FALSE(Visible()) << "more than the limit: filled, not shown";
    Type("o");
    EXPECT_EQ(Entries().size(), 3u);
    EXPECT_TRUE(Visible()) << "as many as the limit: shown";
}
