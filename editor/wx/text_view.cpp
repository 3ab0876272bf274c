// The text view window: its making, the font and its measures, painting, the caret, the scroll
// bars, the clipboard and the drag source (its mouse and keys are text_view_mouse_keys.cpp's, its
// search and print commands text_view_commands.cpp's). Painting goes row by row through one bitmap
// one row high, so nothing flickers and no full-size bitmap is needed; only the rows inside the
// update region are drawn.
#include "editor/wx/text_view.h"

#include "core/colour_scanner.h"
#include "core/settings.h"
#include "editor/print_layout.h"
#include "editor/wx/clipboard_watch.h"
#include "editor/wx/wx_text.h"
#include "platform/named_lock.h"

#include <wx/caret.h>
#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <thread>
#include <vector>

namespace {

uint32_t ToColourRef(const wxColour& c) {
    return uint32_t(c.Red()) | (uint32_t(c.Green()) << 8) | (uint32_t(c.Blue()) << 16);
}

// The desktop colours the palette takes, as GTK reports them.
class CWxSystemColours : public ISystemColours {
  public:
    uint32_t GetSystemColour(int nWhich) override {
        switch (nWhich) {
        case sysWindow:
            return ToColourRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
        case sysScrollBar:
            return ToColourRef(wxSystemSettings::GetColour(wxSYS_COLOUR_SCROLLBAR));
        case sysHighlight:
            return ToColourRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        case sysHighlightText:
            return ToColourRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        default:
            return ToColourRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        }
    }
};

void InstallSystemColours() {
    static CWxSystemColours s_colours;
    static bool s_bInstalled = false;
    if (!s_bInstalled) {
        SetSystemColours(&s_colours);
        InitPaletteColors();
        s_bInstalled = true;
    }
}

// The marker icons, drawn from the bits each stands for: bookmark, breakpoint, message badge,
// execution arrow, in that order from back to front. White is transparent.
wxBitmap MakeMarkerIcon(uint32_t nBits) {
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    if (nBits & markerBookmark) {
        dc.SetBrush(wxBrush(wxColour(0, 160, 230)));
        dc.DrawRoundedRectangle(1, 2, 12, 12, 3);
    }
    if (nBits & markerBreakpointSlots) {
        dc.SetBrush(wxBrush(wxColour(200, 0, 0)));
        dc.DrawCircle(7, 8, 5);
    }
    // A message alone fills the icon; beside other markers it is a badge in the lower right.
    const bool bAlone = (nBits & ~markerMessages) == 0;
    const int c = bAlone ? 8 : 12, r = bAlone ? 6 : 3;
    if (nBits & markerMessageError) {
        dc.SetPen(wxPen(wxColour(200, 0, 0), bAlone ? 3 : 2));
        dc.DrawLine(c - r, c - r, c + r, c + r);
        dc.DrawLine(c + r, c - r, c - r, c + r);
    } else if (nBits & markerMessageWarning) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(wxColour(255, 200, 0)));
        wxPoint tri[] = {{c, c - r - 1}, {c + r + 1, c + r}, {c - r - 1, c + r}};
        dc.DrawPolygon(3, tri);
    } else if (nBits & markerMessageInfo) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(wxColour(0, 90, 200)));
        dc.DrawCircle(c, c, r);
    }
    if (nBits & 0xC0000000u) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(
            wxBrush((nBits & kStoppedProgramCounterMarker) ? wxColour(255, 230, 0) : wxColour(51, 202, 51)));
        wxPoint arrow[] = {{2, 6}, {8, 6}, {8, 3}, {14, 8}, {8, 13}, {8, 10}, {2, 10}};
        dc.DrawPolygon(7, arrow);
    }
    dc.SelectObject(wxNullBitmap);
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
    return bitmap;
}

class CTextViewDropTarget : public wxDropTarget {
  public:
    explicit CTextViewDropTarget(CTextView* pView) : wxDropTarget(new wxTextDataObject), m_pView(pView) {}

    wxDragResult OnEnter(wxCoord, wxCoord, wxDragResult) override {
        return ToResult(Engine().OnDragEnter(wxGetKeyState(WXK_CONTROL), true));
    }
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
        if (Engine().OnDragScroll(x, y))
            return def;
        return ToResult(Engine().OnDragOver(x, y, wxGetKeyState(WXK_CONTROL), true));
    }
    void OnLeave() override { Engine().OnDragLeave(); }
    bool OnDrop(wxCoord, wxCoord) override { return true; }
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override {
        std::string strText;
        bool bHasText = GetData();
        if (bHasText)
            strText = static_cast<wxTextDataObject*>(GetDataObject())->GetText().utf8_string();
        int nEffect = def == wxDragCopy   ? dropEffectCopy
                      : def == wxDragMove ? dropEffectMove
                                          : dropEffectNone;
        bool bInserted = Engine().OnDrop(x, y, nEffect, bHasText, strText);
        return bInserted ? def : wxDragNone;
    }

  private:
    static wxDragResult ToResult(int nEffect) {
        return nEffect == dropEffectCopy ? wxDragCopy : nEffect == dropEffectMove ? wxDragMove : wxDragNone;
    }
    EditEngine& Engine() { return *m_pView->Editor(); }
    CTextView* m_pView;
};

// The toolkit's overlay scroll bars lie over the text and fade in and out after every scroll; each
// step of the fade redraws the text under them, a storm of paints after a jump through a long
// file. The view keeps plain scroll bars beside its text instead.
void UsePlainScrollBars(wxWindow* pWindow) {
    using PfnGetType = unsigned long (*)();
    using PfnIsA = int (*)(void*, unsigned long);
    using PfnSetOverlay = void (*)(void*, int);
    static auto pfnGetType =
        reinterpret_cast<PfnGetType>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    static auto pfnIsA = reinterpret_cast<PfnIsA>(::dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static auto pfnSetOverlay =
        reinterpret_cast<PfnSetOverlay>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    void* pWidget = pWindow->GetHandle();
    if (pWidget && pfnGetType && pfnIsA && pfnSetOverlay && pfnIsA(pWidget, pfnGetType()))
        pfnSetOverlay(pWidget, 0);
}

platform::CNamedMutex& DcUpdateLock() {
    static platform::CNamedMutex s_lock("DC Update");
    return s_lock;
}

} // namespace

// ---- construction ----

CTextView::CTextView(wxWindow* pParent, CDocumentWithText* pDocument, std::unique_ptr<TextViewModel> pModel,
                     wxWindowID nId)
    : m_pModel(pModel ? std::move(pModel) : std::make_unique<TextViewModel>()),
      m_scrollTimer(this, kDragScrollTimer) {
    InstallSystemColours();
    SetBackgroundStyle(wxBG_STYLE_PAINT); // the background is never erased separately
    Create(pParent, nId, wxDefaultPosition, wxDefaultSize,
           wxWANTS_CHARS | wxVSCROLL | wxHSCROLL | wxBORDER_NONE);
    UsePlainScrollBars(this);
    RecreateFont();
    if (auto* pSource = dynamic_cast<CSourceFileEditModel*>(m_pModel.get())) {
        m_pCompletionMetrics = std::make_unique<CCompletionListMetrics>(this);
        pSource->SetCompletionMetrics(m_pCompletionMetrics.get());
    }
    m_pModel->SetHost(this);
    m_pModel->SetDocument(pDocument);
    const wxSize size = GetClientSize();
    m_pModel->OnSize(size.x, size.y);

    Bind(wxEVT_PAINT, &CTextView::OnPaint, this);
    Bind(wxEVT_SIZE, &CTextView::OnSize, this);
    Bind(wxEVT_SET_FOCUS, &CTextView::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CTextView::OnKillFocus, this);
    Bind(wxEVT_MOUSEWHEEL, &CTextView::OnMouseWheel, this);
    Bind(wxEVT_SCROLLWIN_TOP, &CTextView::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_BOTTOM, &CTextView::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &CTextView::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &CTextView::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &CTextView::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CTextView::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CTextView::OnScrollWin, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CTextView::OnScrollWin, this);
    Bind(wxEVT_LEFT_DOWN, &CTextView::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CTextView::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &CTextView::OnLeftDClick, this);
    Bind(wxEVT_MOTION, &CTextView::OnMotion, this);
    Bind(wxEVT_RIGHT_DOWN, &CTextView::OnRightDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CTextView::OnCaptureLost, this);
    Bind(wxEVT_SET_CURSOR, &CTextView::OnSetCursor, this);
    Bind(wxEVT_KEY_DOWN, &CTextView::OnKeyDown, this);
    Bind(wxEVT_CHAR, &CTextView::OnChar, this);
    Bind(wxEVT_TIMER, &CTextView::OnTimer, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CTextView::OnSysColourChanged, this);
    Bind(wxEVT_MENU, &CTextView::OnMenuCommand, this, 32800, 33300);
    Bind(wxEVT_MENU, &CTextView::OnMenuCommand, this, 57600, 57700);
    Bind(wxEVT_UPDATE_UI, &CTextView::OnUpdateCommand, this, 32800, 33300);
    Bind(wxEVT_UPDATE_UI, &CTextView::OnUpdateCommand, this, 57600, 57700);
    Bind(wxEVT_MENU, &CTextView::OnMenuCommand, this, ID_FIND_IN_ALL_FILES);
    Bind(wxEVT_UPDATE_UI, &CTextView::OnUpdateCommand, this, ID_FIND_IN_ALL_FILES);
}

CTextView::~CTextView() {
    if (m_pCompletionList)
        m_pCompletionList->Destroy(); // it draws from this view's list
    if (m_pPreviewFrame)
        m_pPreviewFrame->Destroy(); // its printouts draw this view
    m_scrollTimer.Stop();
    if (HasCapture())
        ReleaseMouse();
    m_pModel->SetHost(nullptr);
    m_pModel->SetDocument(nullptr);
}

CEditTextView::CEditTextView(wxWindow* pParent, CDocumentWithText* pDocument,
                             std::unique_ptr<EditEngine> pEngine, wxWindowID nId)
    : CTextView(pParent, pDocument, pEngine ? std::move(pEngine) : std::make_unique<EditEngine>(), nId) {
    SetDropTarget(new CTextViewDropTarget(this));
}

CEditTextView* CreateSourceTextView(wxWindow* pParent, CDocumentWithText* pDocument) {
    return new CEditTextView(pParent, pDocument, std::make_unique<CSourceFileEditModel>());
}

CTextView* CreateReadOnlyTextView(wxWindow* pParent, CDocumentWithText* pDocument) {
    auto pEngine = std::make_unique<EditEngine>();
    pEngine->bReadOnlyView = true; // typing beeps instead of changing the text
    return new CEditTextView(pParent, pDocument, std::move(pEngine));
}

bool CTextView::DoCommand(int nId) {
    return m_pModel->OnCommand(nId);
}

// ---- font and metrics ----

void CTextView::RecreateFont() {
    const int nPpi = std::max(wxGetDisplayPPI().y, 1);
    const FontDescription font = MakeViewFontDescription(
        theSettings.FontName, theSettings.FontSize > 0 ? theSettings.FontSize : 10, nPpi);
    // A font of a pixel height is found by trying point sizes, each measured: every view of the
    // run takes the one found for its face and height.
    static std::map<std::pair<std::string, int>, wxFont> s_fonts;
    const int nPixels = std::max(std::abs(font.nHeight), 1);
    wxFont& found = s_fonts[{font.strFaceName, nPixels}];
    if (!found.IsOk()) {
        wxString strFace = wxString::FromUTF8(font.strFaceName);
        // A face this desktop lacks would fall back to a proportional font: keep the fixed pitch.
        if (strFace.empty() || !wxFontEnumerator::IsValidFacename(strFace))
            strFace = "Monospace";
        const wxSize pixels(0, nPixels);
        found = wxFont(wxFontInfo(pixels).Family(wxFONTFAMILY_TELETYPE).FaceName(strFace));
        if (!found.IsOk() || !found.IsFixedWidth())
            found = wxFont(wxFontInfo(pixels).Family(wxFONTFAMILY_TELETYPE));
    }
    m_font = found;
    SetFont(m_font);
    m_rowBitmap = wxBitmap();
    m_pModel->ForgetFontMetrics();
    if (HasFocus() && GetCaret()) {
        DestroyCaret();
        MakeCaret(m_pModel->IsDropCaret());
    }
    Refresh(false);
}

void CTextView::MakeFont() {
    RecreateFont();
}

namespace {
constexpr int kPrintables = '~' - '!' + 1;
} // namespace

// What the view measures of its font: the cell, the line, and the printable pairs that a run drawn
// whole puts off their cells, measured for each first character when a run first holds it.
struct CTextCellMetrics {
    int nCharWidth = 1;
    int nLineHeight = 1;
    bool bRunsFitCells = false;       // the font's characters end on the cells' edges
    std::vector<bool> strayPairs;     // printable pairs the font draws off their cells (joined, kerned)
    std::vector<bool> measuredFirsts; // the first characters whose pairs are measured
};

namespace {

std::shared_ptr<CTextCellMetrics> MeasureCells(wxDC& dc) {
    auto pCells = std::make_shared<CTextCellMetrics>();
    CTextCellMetrics& cells = *pCells;
    // The cell is what the font advances over the characters the view draws: the font's average
    // character width differs from it in some fixed-pitch fonts (Nimbus Mono PS), and an advance
    // of a fraction of a pixel adds up along a run.
    static const wxString kSample = [] {
        wxString strSample;
        for (wxChar c = '!'; c <= '~'; ++c)
            strSample += c;
        return strSample;
    }();
    wxCoord w = 0, h = 0, descent = 0, leading = 0;
    dc.GetTextExtent(kSample, &w, &h, &descent, &leading);
    const int nCount = int(kSample.length());
    cells.nCharWidth = std::max<int>((w + nCount / 2) / nCount, 1);
    cells.nLineHeight = std::max<int>(h + leading, 1);
    cells.strayPairs.assign(size_t(kPrintables * kPrintables), false);
    cells.measuredFirsts.assign(size_t(kPrintables), false);
    cells.bRunsFitCells = w == nCount * cells.nCharWidth;
    return pCells;
}

// Runs drawn whole land on their cells only when every character ends on its cell's edge, also
// next to any other character: a font may join two characters into one glyph (Nimbus Mono PS
// draws "fi" in one cell) or kern them. The pairs of a first character are measured together (a
// blank between pairs joins nothing), and one by one when they stray together; a run holding a
// pair that strays is drawn a character at a time.
void MeasurePairsOf(wxDC& dc, wxChar a, CTextCellMetrics& cells) {
    cells.measuredFirsts[size_t(a - '!')] = true;
    wxString strPairs;
    for (wxChar b = '!'; b <= '~'; ++b)
        strPairs << a << b << ' ';
    if (dc.GetTextExtent(strPairs).GetWidth() == 3 * kPrintables * cells.nCharWidth)
        return;
    for (wxChar b = '!'; b <= '~'; ++b)
        if (dc.GetTextExtent(wxString() << a << b).GetWidth() != 2 * cells.nCharWidth)
            cells.strayPairs[size_t((a - '!') * kPrintables + (b - '!'))] = true;
}

} // namespace

void CTextView::MeasureFont(int& nCharWidth, int& nLineHeight) {
    // Measured where the rows are drawn: in a bitmap of the row's kind. The screen's measures of a
    // font are kept for the next view with it (every document opens one).
    static std::map<wxString, std::shared_ptr<CTextCellMetrics>> s_screenCells;
    const wxString strFont = m_font.GetNativeFontInfoDesc();
    if (auto it = s_screenCells.find(strFont); !m_pMeasureDC && it != s_screenCells.end()) {
        m_pCells = it->second;
    } else {
        wxBitmap row(8, 8, 24);
        wxMemoryDC rows(row);
        wxDC& dc = m_pMeasureDC ? *m_pMeasureDC : static_cast<wxDC&>(rows);
        dc.SetFont(m_font);
        m_pCells = MeasureCells(dc);
        if (!m_pMeasureDC)
            s_screenCells[strFont] = m_pCells;
    }
    nCharWidth = m_pCells->nCharWidth;
    nLineHeight = m_pCells->nLineHeight;
}

bool CTextView::RunFitsCells(wxDC& dc, const wxString& strText) {
    if (!m_pCells || !m_pCells->bRunsFitCells || !strText.IsAscii())
        return false;
    CTextCellMetrics& cells = *m_pCells;
    for (size_t i = 1; i < strText.length(); ++i) {
        const int a = int(strText[i - 1]) - '!', b = int(strText[i]) - '!';
        if (a < 0 || a >= kPrintables || b < 0 || b >= kPrintables)
            continue;
        if (!cells.measuredFirsts[size_t(a)])
            MeasurePairsOf(dc, wxChar('!' + a), cells);
        if (cells.strayPairs[size_t(a * kPrintables + b)])
            return false;
    }
    return true;
}

// ---- painting ----

void CTextView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!m_pModel->GetDocument())
        return;
    platform::CNamedLockGuard lock(DcUpdateLock());
    const wxRect box = GetUpdateRegion().GetBox();
    const int nHeight = m_pModel->GetLineHeight();
    PaintRows(dc, box.GetTop() / nHeight, box.GetBottom() / nHeight);
    m_invalid = wxRect();
}

int CTextView::PaintInvalidRows(wxDC& dc) {
    if (!m_pModel->GetDocument() || m_invalid.IsEmpty())
        return 0;
    platform::CNamedLockGuard lock(DcUpdateLock());
    const int nHeight = m_pModel->GetLineHeight();
    const int nFirst = m_invalid.GetTop() / nHeight, nLast = m_invalid.GetBottom() / nHeight;
    m_invalid = wxRect();
    PaintRows(dc, nFirst, nLast);
    return nLast - nFirst + 1;
}

void CTextView::PaintRows(wxDC& dc, int nFirstRow, int nLastRow) {
    const wxSize size = GetClientSize();
    const int nHeight = m_pModel->GetLineHeight();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (!m_rowBitmap.IsOk() || m_rowBitmap.GetWidth() != size.x || m_rowBitmap.GetHeight() != nHeight)
        m_rowBitmap = wxBitmap(size.x, nHeight, 24);
    wxMemoryDC mem(m_rowBitmap);
    mem.SetFont(m_font);
    const int nCount = m_pModel->GetLineCount();
    m_pModel->RefreshPaintSelection();
    for (int nRow = std::max(nFirstRow, 0); nRow <= nLastRow && nRow * nHeight < size.y; ++nRow) {
        int nLine = m_pModel->GetTopLine() + nRow;
        DrawRow(mem, nLine < nCount ? nLine : -1, nHeight);
        if (!dc.Blit(0, nRow * nHeight, size.x, nHeight, &mem, 0, 0)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            dc.Blit(0, nRow * nHeight, size.x, nHeight, &mem, 0, 0); // a second failure is ignored
        }
    }
    mem.SelectObject(wxNullBitmap);
}

void CTextView::DrawRow(wxDC& dc, int nLine, int nHeight) {
    m_pModel->BuildRow(nLine, m_ops);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    for (const RowPaintOp& op : m_ops) {
        switch (op.kind) {
        case RowPaintOp::Fill:
            dc.SetBrush(wxBrush(ToColour(op.nBack)));
            dc.DrawRectangle(op.x, 0, op.nWidth, nHeight);
            break;
        case RowPaintOp::Text: {
            dc.SetTextBackground(ToColour(op.nBack));
            dc.SetTextForeground(ToColour(op.nFore));
            const int nCharWidth = m_pModel->GetCharWidth();
            // Only a run that crosses an edge of the text area needs a clip rectangle.
            const bool bInside = op.nCells > 0 && op.x >= op.nClipLeft &&
                                 op.x + op.nCells * nCharWidth <= op.nClipLeft + op.nWidth;
            if (bInside) {
                DrawRunAtCells(dc, op, nCharWidth, nHeight);
            } else {
                wxDCClipper clip(dc, op.nClipLeft, 0, op.nWidth, nHeight);
                DrawRunAtCells(dc, op, nCharWidth, nHeight);
            }
            break;
        }
        case RowPaintOp::Icon:
            MarkerImages().Draw(op.nIcon, dc, op.x, (nHeight - 16) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
            break;
        }
    }
}

// A run covers its cells with its background first: the text's own background covers only what
// the font measures the text to be, which leaves the ends of some cells showing what the row
// bitmap held before. A run whose characters the font places on their cells is then drawn whole;
// otherwise (an advance of a fraction of a pixel, a character from another font) every character
// is drawn at its own cell, so that nothing drifts off its cell or over its neighbour's.
void CTextView::DrawRunAtCells(wxDC& dc, const RowPaintOp& op, int nCharWidth, int nHeight) {
    const wxString strText = FromUtf8OrLatin1(op.strText);
    dc.SetBrush(wxBrush(ToColour(op.nBack)));
    dc.DrawRectangle(op.x, 0, op.nCells * nCharWidth, nHeight);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (RunFitsCells(dc, strText)) {
        dc.DrawText(strText, op.x, 0);
    } else {
        int x = op.x;
        for (wxUniChar c : strText) {
            if (c != ' ')
                dc.DrawText(wxString(c), x, 0);
            x += nCharWidth;
        }
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
}

wxImageList& CTextView::MarkerImages() {
    if (!m_pMarkerImages) {
        m_pMarkerImages = std::make_unique<wxImageList>(16, 16, true, kMarkerIconCount);
        for (int i = 0; i < kMarkerIconCount; ++i)
            m_pMarkerImages->Add(MakeMarkerIcon(GetMarkerIconBits(i)));
    }
    return *m_pMarkerImages;
}

wxBitmap CTextView::RenderToBitmap() {
    const wxSize size = GetClientSize();
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (m_pModel->GetDocument()) {
        platform::CNamedLockGuard lock(DcUpdateLock());
        PaintRows(dc, 0, size.y / m_pModel->GetLineHeight() + 1);
    }
    if (m_pModel->HasFocus()) { // the caret, which the screen shows on top
        int x = 0, y = 0;
        m_pModel->PositionToPoint(m_pModel->GetCaret(), x, y);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(x, y, 2, m_pModel->GetLineHeight());
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CTextView::InvalidateRect(int x0, int y0, int x1, int y1) {
    const wxRect rect(x0, y0, x1 - x0, y1 - y0);
    // A Replace All asks for the same rows thousands of times before the next paint; the toolkit
    // is told once. What it is told is the whole box the rows asked for so far span, so every row
    // inside the box is one it repaints, also a row asked for after the box grew past it.
    if (!m_invalid.IsEmpty() && m_invalid.Contains(rect))
        return;
    m_invalid = m_invalid.IsEmpty() ? rect : m_invalid.Union(rect);
    RefreshRect(m_invalid, false);
}

void CTextView::InvalidateAll() {
    const wxRect all(wxPoint(0, 0), GetClientSize());
    if (!m_invalid.IsEmpty() && m_invalid.Contains(all))
        return; // told already, and not painted since
    m_invalid = all;
    Refresh(false);
}

void CTextView::ScrollContents(int dx, int dy, int nLeftEdge) {
    if (dx == 0 && dy == 0)
        return;
    const wxSize size = GetClientSize();
    if (nLeftEdge > 0)
        InvalidateRect(nLeftEdge, 0, size.x, size.y);
    else
        InvalidateAll();
}

// ---- caret ----

void CTextView::PlaceCaret(int x, int y) {
    if (wxCaret* pCaret = GetCaret())
        pCaret->Move(x, y);
}

void CTextView::MakeCaret(bool bDropShape) {
    // A caret change never waits for the link: no lock is taken here.
    auto* pCaret = new wxCaret(this, bDropShape ? 3 : 2, m_pModel->GetLineHeight());
    SetCaret(pCaret);
    pCaret->Show();
}

void CTextView::DestroyCaret() {
    SetCaret(nullptr);
}

// ---- scroll bars ----

void CTextView::SetScrollBar(bool bVertical, bool bShow, int nRange, int nPage, int nPos) {
    const int nOrient = bVertical ? wxVERTICAL : wxHORIZONTAL;
    const int nThumb = bShow ? std::max(nPage, 1) : 0;
    const int nMax = bShow ? std::max(nRange, nPos + nPage) : 0;
    const int nAt = bShow ? nPos : 0;
    // Every edit asks; the toolkit's bar is only touched when something changed.
    ScrollBarValues& last = m_lastScrollBar[bVertical ? 1 : 0];
    if (last.bSet && last.nPos == nAt && last.nThumb == nThumb && last.nRange == nMax)
        return;
    last = ScrollBarValues{true, nAt, nThumb, nMax};
    SetScrollbar(nOrient, nAt, nThumb, nMax);
}

void CTextView::SetScrollPos(bool bVertical, int nPos) {
    ScrollBarValues& last = m_lastScrollBar[bVertical ? 1 : 0];
    if (last.bSet && last.nPos == nPos)
        return;
    last.nPos = nPos;
    wxWindow::SetScrollPos(bVertical ? wxVERTICAL : wxHORIZONTAL, nPos);
}

void CTextView::OnScrollWin(wxScrollWinEvent& event) {
    // The user moved a bar: what it shows is no longer what was set.
    m_lastScrollBar[0].bSet = m_lastScrollBar[1].bSet = false;
    const wxEventType type = event.GetEventType();
    TextViewModel::ScrollCode code = TextViewModel::EndScroll;
    if (type == wxEVT_SCROLLWIN_TOP)
        code = TextViewModel::Top;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        code = TextViewModel::Bottom;
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        code = TextViewModel::LineUp;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        code = TextViewModel::LineDown;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        code = TextViewModel::PageUp;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        code = TextViewModel::PageDown;
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK)
        code = TextViewModel::ThumbTrack;
    else if (type == wxEVT_SCROLLWIN_THUMBRELEASE)
        code = TextViewModel::ThumbPosition;
    if (event.GetOrientation() == wxVERTICAL)
        m_pModel->OnVScroll(code, event.GetPosition());
    else
        m_pModel->OnHScroll(code, event.GetPosition());
    SyncCompletionList();
}

void CTextView::OnSize(wxSizeEvent& event) {
    m_rowBitmap = wxBitmap();
    const wxSize size = GetClientSize();
    m_pModel->OnSize(size.x, size.y);
    Refresh(false);
    event.Skip();
}

void CTextView::OnSysColourChanged(wxSysColourChangedEvent& event) {
    InitPaletteColors();
    Refresh(false);
    event.Skip();
}

// ---- clipboard and drag source ----

bool CTextView::PutClipboardText(const std::string& strText) {
    wxBusyCursor wait;
    if (!wxTheClipboard->Open())
        return false;
    bool bOk = wxTheClipboard->SetData(new wxTextDataObject(FromUtf8OrLatin1(strText)));
    wxTheClipboard->Close();
    if (bOk)
        NoteClipboardText();
    return bOk;
}

bool CTextView::GetClipboardText(std::string& strText) {
    if (!wxTheClipboard->Open())
        return false;
    bool bOk = false;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject data;
        bOk = wxTheClipboard->GetData(data);
        if (bOk)
            strText = data.GetText().utf8_string();
    }
    wxTheClipboard->Close();
    return bOk;
}

// Asked by the Paste update handlers in every idle pass: answered from the clipboard watch,
// never by asking the clipboard and waiting.
bool CTextView::ClipboardHasText() {
    return ClipboardHoldsText();
}

int CTextView::RunDragLoop(const std::string& strText, int nEffects) {
    wxTextDataObject data(FromUtf8OrLatin1(strText));
    wxDropSource source(data, this);
    wxDragResult result = source.DoDragDrop((nEffects & dropEffectMove) ? wxDrag_AllowMove : wxDrag_CopyOnly);
    return result == wxDragCopy ? dropEffectCopy : result == wxDragMove ? dropEffectMove : dropEffectNone;
}

void CTextView::Beep() {
    ++m_nBeeps;
    wxBell();
}
