// Shared pieces of the editor tests: a host that records what the model asks of the window, and
// a fixture with a text document, a view model on it, 8 x 16 pixel cells and 20 visible rows.
#pragma once
#include "core/colour_scanner.h"
#include "core/settings.h"
#include "core/text_document.h"
#include "editor/edit_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Takes the place of the window: calls from the model are written down in public fields for the
// tests to read, and the clipboard is a plain string that tests may also fill themselves.
class CRecordingHost : public ITextViewHost {
  public:
    void ScrollContents(int dx, int dy, int) override { scrolls.push_back({dx, dy}); }
    void UpdateWindow() override {
        if (pModel)
            tops.push_back(pModel->GetTopLine());
    }
    void InvalidateRect(int, int y0, int, int y1) override { invalidated.push_back({y0, y1}); }
    void SetScrollBar(bool bVertical, bool bShow, int, int, int) override {
        (bVertical ? bVertShown : bHorzShown) = bShow;
    }
    void Beep() override { ++nBeeps; }
    bool PutClipboardText(const std::string& strText) override {
        strClipboard = strText;
        return true;
    }
    // An empty string counts as no text, in agreement with ClipboardHasText.
    bool GetClipboardText(std::string& strText) override {
        strText = strClipboard;
        return !strClipboard.empty();
    }
    bool ClipboardHasText() override { return !strClipboard.empty(); }
    // Text and effects are stored before the loop runs, so they can be checked whatever it
    // returns. With no loop set, the drag ends without effect.
    int RunDragLoop(const std::string& strText, int nEffects) override {
        strDragged = strText;
        nOfferedEffects = nEffects;
        return dragLoop ? dragLoop(strText) : dropEffectNone;
    }

    TextViewModel* pModel = nullptr;
    std::vector<std::pair<int, int>> scrolls;
    std::vector<int> tops;
    std::vector<std::pair<int, int>> invalidated;
    int nBeeps = 0;
    bool bVertShown = false, bHorzShown = false;
    std::string strClipboard;
    std::string strDragged;
    int nOfferedEffects = 0;
    std::function<int(const std::string&)> dragLoop;
};

class EditorTest : public ::testing::Test {
  protected:
    static constexpr int kCharWidth = 8;
    static constexpr int kLineHeight = 16;

    // Settings and tab width are globals, so each test sets them again. The host is connected
    // before SetLines attaches and sizes the document, so that calls to the window are recorded
    // from the start.
    void SetUp() override {
        theSettings.TabStops = 2;
        theSettings.UseSpacesForTabs = 0;
        theSettings.SmartIndenting = 1;
        g_nTabWidth = 2;
        RegisterColourScanner();
        engine.SetHost(&host);
        host.pModel = &engine;
        SetLines({""});
    }
    // Members are destroyed in reverse order, the host before the engine, so the engine lets go of
    // the document while all three still exist.
    void TearDown() override { engine.SetDocument(nullptr); }

    // The engine is detached while the lines are replaced, so it holds no position in a text that
    // is gone. Attaching comes before OnSize, which gives it 320 pixels, or 20 rows.
    void SetLines(const std::vector<std::string>& lines) {
        engine.SetDocument(nullptr);
        document.DeleteContents();
        for (const std::string& s : lines)
            document.AddLine(g_posNone, 0, s.c_str(), int(s.size()));
        engine.SetDocument(&document);
        engine.OnSize(800, 20 * kLineHeight);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int n = 0; n < document.GetLineCount(); ++n)
            lines.push_back(document.GetLineString(n));
        return lines;
    }
    void Type(const std::string& strKeys) {
        // The cast keeps bytes from 0x80 up as codes 128 to 255 where char is signed.
        for (char c : strKeys) {
            if (c == '\n')
                engine.OnEnterKey();
            else
                engine.OnChar((unsigned char)c);
        }
    }
    // The pixel x of a display column's left edge.
    int ColumnX(int nColumn) { return engine.GetTextLeft() + nColumn * kCharWidth; }
    // Two pixels below the row's top edge: row 1 covers 16 to 31 and gives 18.
    int RowY(int nRow) { return nRow * kLineHeight + 2; }

    CDocumentTextFile document;
    EditEngine engine;
    CRecordingHost host;
};

inline std::ostream& operator<<(std::ostream& os, const TextPosition& p) {
    return os << "{" << p.nColumn << ", " << p.nLine << "}";
}
