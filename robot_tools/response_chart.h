// The link test windows' strip chart of response times: one pixel column per ping, a bar as high
// as the response time, a distinct column for a failed ping, a moving cursor and a thin strip
// below that marks the seconds. It draws into an off-screen bitmap (COLORREF pixels, red in the
// low byte) that the window copies to the screen, so a repaint never recomputes the chart.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class CChartButton {
  public:
    static constexpr int kSamples = 800;
    static constexpr int kStripHeight = 6;
    static constexpr uint32_t kBarColour = 15; // RGB(15, 0, 0)

    CChartButton();
    ~CChartButton();
    // The button's client area; the bitmap is made with this size on the first sample.
    void SetClientSize(int nWidth, int nHeight);
    void Reset();
    // Adds one column; answers the scale (start, start + span, in ms) and true when the scale
    // changed and the whole chart was redrawn, so the caller relabels its axis.
    bool AddSample(bool bSuccess, int64_t nElapsedTicks, int& nScaleStartMs, int& nScaleEndMs);

    int ChartWidth() const;
    int ChartHeight() const { return m_nClientHeight - kStripHeight; }
    bool HasBitmap() const { return !m_bitmap.empty(); }
    int BitmapWidth() const { return m_nClientWidth; }
    int BitmapHeight() const { return m_nClientHeight; }
    uint32_t Pixel(int x, int y) const { return m_bitmap[size_t(y) * size_t(m_nClientWidth) + size_t(x)]; }
    const std::vector<uint32_t>& Bitmap() const { return m_bitmap; }
    int SampleCount() const { return m_nCount; }

    // The moment a sample is added, in counter ticks (tests give their own clock).
    std::function<int64_t()> fnNow;
    // Called after every sample so the window copies the bitmap to the screen.
    std::function<void()> fnCopyToScreen;

  private:
    enum EKind { kCursor, kSuccess, kFailure };
    bool Rescale();
    void DrawSample(int n, EKind eKind);
    void FillColumn(int x, int nTop, int nBottom, uint32_t nColour);

    std::vector<uint32_t> m_bitmap;
    int m_nClientWidth = 0, m_nClientHeight = 0;
    int64_t m_anResponse[kSamples] = {};
    int64_t m_anTime[kSamples] = {};
    int64_t m_nLargest = 0, m_nSmallest = 0;
    int m_nScaleStartMs = 0, m_nScaleSpanMs = 0;
    int m_nCount = 0;
};
