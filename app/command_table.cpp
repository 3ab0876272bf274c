/*
 * Looks up handlers by id range and passes a command or an update question along the route until
 * one target answers. Both questions go through the same search, which skips entries that lack the
 * wanted kind of handler, so an update-only entry never hides one that runs the command.
 */
#include "app/command_table.h"

void CCommandTable::Add(int nFirst, int nLast, Handler fnRun, UpdateHandler fnUpdate) {
    m_entries.emplace(nFirst, Entry{nLast, std::move(fnRun), std::move(fnUpdate)});
}

// Entries are few and ranges short; the first matching entry in insertion order wins.
const CCommandTable::Entry* CCommandTable::Find(int nID, bool bRun) const {
    // The map is sorted by first id, so the scan can stop once a range starts above nID. With
    // ranges 100 to 200 and 150 to 150, id 150 finds the first; equal first ids keep their
    // insertion order.
    for (auto it = m_entries.begin(); it != m_entries.end() && it->first <= nID; ++it)
        if (nID <= it->second.nLast && (bRun ? bool(it->second.fnRun) : bool(it->second.fnUpdate)))
            return &it->second;
    return nullptr;
}

bool CCommandTable::Run(int nID) const {
    const Entry* pEntry = Find(nID, true);
    if (!pEntry)
        return false;
    pEntry->fnRun(nID);
    return true;
}

bool CCommandTable::Update(CCmdUI& cmdUI) const {
    const Entry* pEntry = Find(cmdUI.nID, false);
    if (!pEntry)
        return false;
    pEntry->fnUpdate(cmdUI);
    return true;
}

bool CCommandTable::HasCommand(int nID) const {
    return Find(nID, true) != nullptr;
}

bool RouteCommand(int nID, const CCommandTable& app, ICommandTarget* pView, const CCommandTable& frame) {
    if (app.Run(nID))
        return true;
    if (pView && pView->OnCommand(nID))
        return true;
    return frame.Run(nID);
}

void RouteUpdate(CCmdUI& cmdUI, const CCommandTable& app, ICommandTarget* pView, const CCommandTable& frame) {
    if (app.Update(cmdUI))
        return;
    if (pView && pView->OnUpdateCommand(cmdUI))
        return;
    if (frame.Update(cmdUI))
        return;
    // Only the two tables are asked here, so a command that the view alone runs stays enabled only
    // if its OnUpdateCommand answers.
    cmdUI.Enable(app.HasCommand(cmdUI.nID) || frame.HasCommand(cmdUI.nID));
}
