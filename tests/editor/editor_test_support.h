// Shared pieces of the editor's logic tests: a plain edit target over a document (caret, anchor,
// the editing steps the view would take), and a fixture with settings at their defaults, a
// profile store of the test's own, no last search and a scripted modal hook.
#pragma once
#include "core/profile_store.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "core/text_line.h"
#include "editor/edit_target.h"
#include "editor/search_engine.h"
#include "platform/modal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFakeEditTarget : public IEditTarget {
  public:
    explicit CFakeEditTarget(const std::vector<std::string>& lines = {""}) { SetLines(lines); }

    void SetLines(const std::vector<std::string>& lines) {
        document.DeleteContents();
        for (const std::string& strLine : lines)
            document.AddLine(g_posNone, 0, strLine.c_str());
        caret = anchor = TextPosition{0, 0};
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int n = 0; n < document.GetLineCount(); ++n)
            lines.push_back(document.GetLineString(n));
        return lines;
    }
    // Typing as the editable view does it: one undo step per character that may merge with the
    // typing before it; fnAfterInsert runs where the view asks for completion.
    void Type(const std::string& strText, const std::function<void()>& fnAfterInsert = nullptr) {
        for (char c : strText) {
            document.PrepareUndoRecord(true);
            DeleteSelection();
            TextPosition end;
            document.InsertText(caret, end, std::string(1, c), undoTyping);
            caret = anchor = end;
            if (fnAfterInsert)
                fnAfterInsert();
            document.BeginEndUndoGroup();
        }
    }
    void PlaceCaret(const TextPosition& pos) { caret = anchor = document.ClampPosition(pos); }

    CDocumentTextFile* GetTextDocument() override { return bHasDocument ? &document : nullptr; }
    TextPosition GetCaret() const override { return caret; }
    bool GetSelection(TextPosition& start, TextPosition& end) const override {
        if (caret == anchor)
            return false;
        bool bCaretFirst =
            caret.nLine < anchor.nLine || (caret.nLine == anchor.nLine && caret.nColumn < anchor.nColumn);
        start = bCaretFirst ? caret : anchor;
        end = bCaretFirst ? anchor : caret;
        return true;
    }
    void SelectRange(const TextPosition& pos, int nLength) override {
        anchor = document.ClampPosition(pos);
        caret = document.ClampPosition(TextPosition{anchor.nColumn + nLength, anchor.nLine});
    }
    void SetSelection(const TextPosition& start, const TextPosition& end) override {
        anchor = document.ClampPosition(start);
        caret = document.ClampPosition(end);
    }
    bool ReplaceSelection(const std::string& strText) override {
        TextPosition start, end;
        if (!GetSelection(start, end))
            return false;
        document.DeleteTextRange(undoReplace, start, end);
        TextPosition newEnd;
        document.InsertText(start, newEnd, strText, undoReplace);
        anchor = start;
        caret = newEnd;
        return true;
    }
    void DeleteSelection() override {
        TextPosition start, end;
        if (!GetSelection(start, end))
            return;
        document.DeleteTextRange(undoDeleteSelection, start, end);
        caret = anchor = start;
    }
    void GoToPosition(const TextPosition& pos) override {
        caret = anchor = document.ClampPosition(pos);
        if (fnCaretMoved)
            fnCaretMoved();
    }
    void BeginUndoAction() override { document.BeginEndUndoGroup(); }
    bool CanEdit() const override { return bCanEdit; }
    void MessageBeep() override { ++nBeeps; }
    void SetReplaceInSelection(bool bOn, const TextPosition& start, const TextPosition& end) override {
        bReplaceInSelection = bOn;
        replaceStart = start;
        replaceEnd = end;
    }
    void SetHasBookmarks(bool bHas) override { bHasBookmarks = bHas; }
    bool IsInCommentOrString(const TextPosition& pos) const override {
        // The line lexer the editable view uses, over the caret's line alone.
        const std::string strLine = document.GetLineString(pos.nLine);
        const uint32_t nFlags = ScanLineLexerFlags(strLine.data(), int(strLine.size()),
                                                   std::min(pos.nColumn, int(strLine.size())), 0);
        return (nFlags &
                (lexLineComment | lexPreprocessor | lexBlockComment | lexString | lexCharConstant)) != 0;
    }

    CDocumentTextFile document;
    TextPosition caret;
    TextPosition anchor;
    bool bHasDocument = true;
    bool bCanEdit = true;
    int nBeeps = 0;
    bool bReplaceInSelection = false;
    TextPosition replaceStart;
    TextPosition replaceEnd;
    bool bHasBookmarks = false;
    std::function<void()> fnCaretMoved;
};

// Settings at their defaults, an ini profile store in a temporary folder (so that a "restart"
// can read what the last run wrote), no last search, and every box answered by a script.
class EditorFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string strTemplate = (std::filesystem::temp_directory_path() / "veltra-editor-XXXXXX").string();
        char* psz = ::mkdtemp(strTemplate.data());
        ASSERT_NE(psz, nullptr);
        strFolder = psz;
        ResetSettingsForTests();
        Restart();
    }
    void TearDown() override {
        SetProfileStoreForTests(nullptr);
        ResetLastFind();
        std::error_code ec;
        std::filesystem::remove_all(strFolder, ec);
    }
    // A new run: the profile store read again from its file, no last search.
    void Restart() {
        TheProfileStore().Flush();
        SetProfileStoreForTests(nullptr);
        SetProfileStoreForTests(MakeIniProfileStore(strFolder + "/VELTRA.ini"));
        ResetLastFind();
    }

    std::string strFolder;
    platform::CScriptedModalHook hook;
};
