/*
 * Finds handlers in per-class tables, following each map's link to its base until an entry
 * matches, so a derived class's entry wins over its base's. This class ends the chain with an
 * empty table, and OnCmdMsg runs what the search finds for a command.
 */
#include "CmdTarget.h"

static const AFX_MSGMAP_ENTRY s_noEntries[] = { { 0, 0, 0, 0, nullptr } };

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP messageMap = { nullptr, &s_noEntries[0] };
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID)
{
    for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* p = pMap->lpEntries; p->pfn != nullptr; ++p) {
            if (p->nMessage != nMessage)
                continue;
            // Other messages match by number alone; a WM_COMMAND also needs the same code and an
            // id within the range, both ends included.
            if (nMessage != WM_COMMAND || (p->nCode == nCode && nID >= p->nID && nID <= p->nLastID))
                return p;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, UINT nCode, WPARAM wParam, LPARAM lParam)
{
    const AFX_MSGMAP_ENTRY* pEntry = FindEntry(GetMessageMap(), WM_COMMAND, nCode, nID);
    if (pEntry == nullptr)
        return FALSE;
    pEntry->pfn(this, wParam, lParam);
    return TRUE;
}
