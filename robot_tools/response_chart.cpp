/*
 * Keeps the latest response samples in a ring with one slot per chart column and paints them into
 * a pixel buffer. AddSample drives everything: it stores the sample, lets Rescale choose a new
 * range and repaint the older columns when needed, draws the new column, advances the count and
 * puts the cursor ahead of it. A sample's number modulo the chart width gives both its array slot
 * and its pixel column, so new samples overwrite the oldest.
 */
#include "robot_tools/response_chart.h"

#include "core/colour_scanner.h"
#include "core/elapsed_time.h"

#include <algorithm>
#include <limits>

namespace {
uint32_t Palette(int nIndex) {
    return GetPaletteColor(nIndex);
}
} // namespace

CChartButton::CChartButton() {
    Reset();
}

CChartButton::~CChartButton() {
    Reset();
}

void CChartButton::SetClientSize(int nWidth, int nHeight) {
    // Dropping the bitmap makes the next AddSample allocate one of the new size. Pixels are
    // addressed by the current client width, so an old buffer would no longer match.
    m_nClientWidth = std::max(nWidth, 0);
    m_nClientHeight = std::max(nHeight, 0);
    m_bitmap.clear();
}

int CChartButton::ChartWidth() const {
    return std::min(m_nClientWidth, kSamples - 1);
}

void CChartButton::Reset() {
    m_nCount = 0;
    m_nLargest = 0;
    // A smallest value at the integer maximum differs from the 0 that Rescale sets, so the first
    // Rescale after a reset reports a change.
    m_nSmallest = std::numeric_limits<int64_t>::max();
    m_nScaleStartMs = m_nScaleSpanMs = 0;
    std::fill(std::begin(m_anResponse), std::end(m_anResponse), 0);
    std::fill(std::begin(m_anTime), std::end(m_anTime), 0);
    m_bitmap.clear();
}

// Paints rows nTop up to but excluding nBottom, clipped to the client area. The bitmap must
// already be allocated.
void CChartButton::FillColumn(int x, int nTop, int nBottom, uint32_t nColour) {
    nTop = std::max(nTop, 0);
    nBottom = std::min(nBottom, m_nClientHeight);
    if (x < 0 || x >= m_nClientWidth)
        return;
    for (int y = nTop; y < nBottom; ++y)
        m_bitmap[size_t(y) * size_t(m_nClientWidth) + size_t(x)] = nColour;
}

bool CChartButton::AddSample(bool bSuccess, int64_t nElapsedTicks, int& nScaleStartMs, int& nScaleEndMs) {
    const int nWidth = ChartWidth();
    // With no room for a chart the sample is dropped: the count stays, no callback runs, and the
    // caller gets the present scale.
    if (nWidth <= 0 || ChartHeight() <= 0) {
        nScaleStartMs = m_nScaleStartMs;
        nScaleEndMs = m_nScaleStartMs + m_nScaleSpanMs;
        return false;
    }
    if (m_bitmap.empty())
        m_bitmap.assign(size_t(m_nClientWidth) * size_t(m_nClientHeight), Palette(19));
    const int nColumn = m_nCount % nWidth;
    m_anTime[nColumn] = fnNow ? fnNow() : ElapsedTime();
    bool bRescaled = false;
    if (bSuccess) {
        m_anResponse[nColumn] = nElapsedTicks;
        // The sample is stored first so that Rescale can take it into account. Column 0 forces a
        // recheck once per sweep, which lets the scale shrink after old peaks are overwritten.
        if (nElapsedTicks > m_nLargest || nElapsedTicks < m_nSmallest || nColumn == 0)
            bRescaled = Rescale();
        DrawSample(m_nCount, kSuccess);
    } else {
        if (nColumn == 0)
            bRescaled = Rescale();
        // A negative response marks a failed ping, which is how Rescale later picks the kind when
        // it repaints.
        m_anResponse[nColumn] = -1;
        DrawSample(m_nCount, kFailure);
    }
    ++m_nCount;
    DrawSample(m_nCount, kCursor);
    if (fnCopyToScreen)
        fnCopyToScreen();
    nScaleStartMs = m_nScaleStartMs;
    nScaleEndMs = m_nScaleStartMs + m_nScaleSpanMs;
    return bRescaled;
}

bool CChartButton::Rescale() {
    const int nWidth = ChartWidth();
    const int64_t nOldLargest = m_nLargest, nOldSmallest = m_nSmallest;
    int64_t nLargest = 0;
    for (int i = 0; i < nWidth; ++i)
        if (m_anResponse[i] > 0)
            nLargest = std::max(nLargest, m_anResponse[i]);
    const int64_t nFrequency = std::max<int64_t>(GetCounterFrequency(), 1);
    const int64_t nTicksPerMs = std::max<int64_t>(nFrequency / 1000, 1);
    // Rounds up to whole milliseconds: with 1000 ticks per ms, a largest response of 2300 gives 3
    // ms and a range of 3000 ticks. The span is capped at the chart height in pixels, so longer
    // responses get a full-height bar.
    int64_t nSpan = (nLargest + nTicksPerMs - 1) / nTicksPerMs;
    nSpan = std::clamp<int64_t>(nSpan, 1, std::max(ChartHeight(), 1));
    m_nScaleStartMs = 0;
    m_nScaleSpanMs = int(nSpan);
    m_nSmallest = 0;
    m_nLargest = nSpan * nTicksPerMs;
    if (m_nLargest == nOldLargest && m_nSmallest == nOldSmallest)
        return false;
    // Newest first, the last chart-width samples.
    for (int n = m_nCount; n >= 0 && n > m_nCount - nWidth; --n) {
        const int x = n % nWidth;
        if (n == m_nCount)
            continue; // the sample being added is drawn by the caller
        DrawSample(n, m_anResponse[x] >= 0 ? kSuccess : kFailure);
    }
    return true;
}

void CChartButton::DrawSample(int n, EKind eKind) {
    const int nWidth = ChartWidth();
    const int nHeight = ChartHeight();
    const int x = n % nWidth;
    if (eKind == kCursor) {
        FillColumn(x, 0, nHeight, Palette(33));
        FillColumn((x + 1) % nWidth, 0, nHeight, Palette(33));
        FillColumn(x, nHeight, m_nClientHeight, Palette(33));
        return;
    }
    if (eKind == kFailure) {
        FillColumn(x, 0, nHeight, Palette(20));
    } else {
        static const int kBackgrounds[4] = {28, 24, 21, 31};
        // Backgrounds change with each sweep and within every 100 columns: on sweep 0, x = 30
        // gives k = 0 and x = 60 gives k = 2; on sweep 1 they give 1 and 3.
        int k = n / nWidth + (x % 100 > 50 ? 2 : 0);
        FillColumn(x, 0, nHeight, Palette(kBackgrounds[k % 4]));
        const int64_t nRange = m_nLargest - m_nSmallest;
        int64_t nBar = nRange > 0 ? int64_t(nHeight) * (m_anResponse[x] - m_nSmallest) / nRange : nHeight;
        // At least one pixel is drawn, so a very quick response still shows.
        nBar = std::clamp<int64_t>(nBar, 1, nHeight);
        FillColumn(x, nHeight - int(nBar), nHeight, kBarColour);
    }
    const int64_t nFrequency = std::max<int64_t>(GetCounterFrequency(), 1);
    const int nPrevious = (x + nWidth - 1) % nWidth;
    // The strip changes colour where the whole second differs from the column to the left,
    // wrapping at column 0. At 1000 ticks per second, 1990 and 2010 fall in seconds 1 and 2.
    const bool bSameSecond = m_anTime[x] / nFrequency == m_anTime[nPrevious] / nFrequency;
    FillColumn(x, nHeight, m_nClientHeight, Palette(bSameSecond ? 19 : 15));
}
