// The accessible nodes of one skinned window, and its answers to screen readers.
#pragma once

#include "base/Handles.h"
#include "base/UIDefines.h"

#include <map>
#include <vector>

namespace SkinUI {

class CAccessibleUI;
class CControlUI;
class CControlHost;

// The window message that runs the queued default actions of accessible nodes (wParam and lParam 0).
constexpr UINT UIMSG_ACCESSIBLE_ACTION = WM_APP + 2;

// Owns one node per control that a client or an event asked about, made on first use, and the client
// node. The manager forgets a control's node when the control is destroyed and every node when its
// window goes; the nodes are disconnected then, so that clients holding them fail safely.
class SKINUI_API CAccessibleHostUI {
public:
    explicit CAccessibleHostUI(CControlHost* pManager);
    ~CAccessibleHostUI();
    CAccessibleHostUI(const CAccessibleHostUI&) = delete;
    CAccessibleHostUI& operator=(const CAccessibleHostUI&) = delete;

    // The node of the control (null: the client area), kept by the host; not AddRef'ed.
    CAccessibleUI* Get(CControlUI* pControl);
    // The node carrying that event child id; null when there is none.
    CAccessibleUI* FindById(LONG lId) const;
    // Disconnects and releases the control's node, if it has one.
    void Forget(CControlUI* pControl);

    // WM_GETOBJECT: the client node for OBJID_CLIENT through LresultFromObject; false for other objects.
    bool OnGetObject(WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // Raises a WinEvent for the control's node (the client node for null), when someone listens.
    void NotifyEvent(DWORD dwEvent, CControlUI* pControl);
    // Queues the node's default action and posts UIMSG_ACCESSIBLE_ACTION.
    void QueueDefaultAction(CAccessibleUI* pNode);
    // Hands the queued nodes over, each with the reference the queue held. The caller runs them after
    // this call: an action may destroy the window and with it the host.
    std::vector<CAccessibleUI*> TakeDefaultActions();

private:
    CControlHost* m_pManager;
    CComPointer<CAccessibleUI> m_pClient;
    std::map<CControlUI*, CComPointer<CAccessibleUI>> m_mNodes;
    std::vector<CComPointer<CAccessibleUI>> m_aPendingActions;
    LONG m_lNextId = -1;                             // event child ids count down from -1
};

}  // namespace SkinUI
