// Command routing by the system's command ids. A command runs in the first of these that has an
// entry for its id: the application's table, the active view, the main frame's own table. The same
// order answers the update questions (enabled, checked, text) that menus and toolbars ask while idle.
#pragma once
#include <functional>
#include <map>
#include <string>

// What an update handler may change of a menu item or button (the framework's command-UI object).
struct CCmdUI {
    int nID = 0;
    bool bEnabled = true;
    bool bCheckable = false;
    bool bChecked = false;
    bool bRadio = false;
    std::string strText; // empty: keep the item's text
    void Enable(bool bOn = true) { bEnabled = bOn; }
    void SetCheck(bool bOn = true) {
        bCheckable = true;
        bChecked = bOn;
    }
    void SetRadio(bool bOn = true) {
        bRadio = true;
        SetCheck(bOn);
    }
    void SetText(const std::string& strNew) { strText = strNew; }
};

class CCommandTable {
  public:
    using Handler = std::function<void(int nID)>;
    using UpdateHandler = std::function<void(CCmdUI& cmdUI)>;

    // One entry per id or id range; a second entry for an id does not replace the first, as the
    // first entry of a message map is the one that runs.
    void Add(int nFirst, int nLast, Handler fnRun, UpdateHandler fnUpdate = nullptr);
    void Add(int nID, Handler fnRun, UpdateHandler fnUpdate = nullptr) {
        Add(nID, nID, std::move(fnRun), std::move(fnUpdate));
    }
    void AddUpdate(int nFirst, int nLast, UpdateHandler fnUpdate) {
        Add(nFirst, nLast, nullptr, std::move(fnUpdate));
    }
    void Clear() { m_entries.clear(); }

    // True when an entry ran the command.
    bool Run(int nID) const;
    // True when an entry answered the update question.
    bool Update(CCmdUI& cmdUI) const;
    bool HasCommand(int nID) const;

  private:
    struct Entry {
        int nLast;
        Handler fnRun;
        UpdateHandler fnUpdate;
    };
    const Entry* Find(int nID, bool bRun) const;
    std::multimap<int, Entry> m_entries; // keyed by the first id of the range
};

// A window that takes part in routing: the active view answers between the application and the frame.
class ICommandTarget {
  public:
    virtual ~ICommandTarget() = default;
    virtual bool OnCommand(int /*nID*/) { return false; }
    virtual bool OnUpdateCommand(CCmdUI& /*cmdUI*/) { return false; }
};

// The route: application table, then the view (may be null), then the frame's table.
bool RouteCommand(int nID, const CCommandTable& app, ICommandTarget* pView, const CCommandTable& frame);
// Without any answer an item with a handler somewhere stays enabled; one nobody handles is disabled.
void RouteUpdate(CCmdUI& cmdUI, const CCommandTable& app, ICommandTarget* pView, const CCommandTable& frame);
