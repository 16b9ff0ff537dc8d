/*
 * Routes a UI notification to a handler row in a class's message-map chain, first offering it to
 * named pumps registered as virtual windows. LoopDispatch walks the tables from the most derived
 * class towards the root through each map's base-map getter.
 */
#include "window/NotifyPump.h"

#include "control/ControlUI.h"

namespace SkinUI {

namespace {

// The row for the notification in one table: a row naming the sender wins at once, otherwise the last
// row for the type alone.
const SKIN_MSGMAP_ENTRY* FindMessageEntry(const SKIN_MSGMAP_ENTRY* pEntry, const TNotifyUI& msg)
{
    // A notification with no source gets an empty name, which equals no non-empty control name, so
    // only rows for the type alone can match.
    const CSkinString senderName = msg.pSource != nullptr ? msg.pSource->GetName() : CSkinString();
    const SKIN_MSGMAP_ENTRY* pFallback = nullptr;
    for (; pEntry->nSignature != SIG_END; ++pEntry) {
        if (pEntry->sMsgType != msg.sMsgType) continue;
        if (pEntry->sControlName.IsEmpty()) {
            pFallback = pEntry;
        } else if (pEntry->sControlName == senderName) {
            return pEntry;
        }
    }
    return pFallback;
}

}  // namespace

CNotifyPump::CNotifyPump() : m_VirtualWndMap(83) {}

const SKIN_MSGMAP* CNotifyPump::GetThisMessageMap()
{
    static const SKIN_MSGMAP_ENTRY entries[] = {{L"", L"", SIG_END, nullptr}};
    static const SKIN_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const SKIN_MSGMAP* CNotifyPump::GetMessageMap() const
{
    return GetThisMessageMap();
}

bool CNotifyPump::AddVirtualWnd(CSkinString strName, CNotifyPump* pObject)
{
    return m_VirtualWndMap.Insert(strName, pObject);
}

bool CNotifyPump::RemoveVirtualWnd(CSkinString strName)
{
    return m_VirtualWndMap.Remove(strName);
}

bool CNotifyPump::LoopDispatch(TNotifyUI& msg)
{
    // The root map has no base getter, which ends the walk.
    for (const SKIN_MSGMAP* pMap = GetMessageMap(); pMap != nullptr;
         pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        const SKIN_MSGMAP_ENTRY* pEntry = FindMessageEntry(pMap->lpEntries, msg);
        if (pEntry == nullptr) continue;
        // A matching row with another signature stops the search with false instead of trying base
        // tables.
        if (pEntry->nSignature != SIG_NOTIFY && pEntry->nSignature != SIG_WPARAM_LPARAM) return false;
        pEntry->pfnHandler(this, msg);
        return true;
    }
    return false;
}

void CNotifyPump::NotifyPump(TNotifyUI& msg)
{
    if (!msg.sVirtualWindow.IsEmpty()) {
        for (int i = 0; i < m_VirtualWndMap.GetSize(); ++i) {
            const LPCTSTR key = m_VirtualWndMap.GetAt(i);
            // Every key is compared, so several registered names may match; the first pump that
            // handles the notification ends the loop.
            if (key == nullptr || msg.sVirtualWindow.CompareNoCase(key) != 0) continue;
            auto* pObject = static_cast<CNotifyPump*>(m_VirtualWndMap.Find(key, false));
            if (pObject != nullptr && pObject->LoopDispatch(msg)) return;
        }
    }
    // Reached when no virtual window is named or none handled the notification.
    LoopDispatch(msg);
}

}  // namespace SkinUI
