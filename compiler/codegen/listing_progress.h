// The progress window that long listings move while they write (the assembly listing, the
// system defines). The application shell registers its window while one is shown; without one
// the listings run silently, as they do in tests and in the probe.
#pragma once
#include <string>

class IListingProgress {
  public:
    virtual ~IListingProgress() = default;
    virtual void SetText(const std::string& strText) = 0;
    virtual void SetRange(int nLow, int nHigh) = 0;
    virtual void SetPosition(int nPosition) = 0;
    // Whether the user asked to stop (the window pumps its messages here).
    virtual bool IsCancelled() = 0;
};

// Null: no progress window. Answers the one replaced.
IListingProgress* SetListingProgress(IListingProgress* pProgress);
IListingProgress* GetListingProgress();
