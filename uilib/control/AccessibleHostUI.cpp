/*
 * Keeps the accessible objects of one window. There is a client node with CHILDID_SELF, plus one
 * node per control, made on first request and held in a map under a CComPointer. Control nodes get
 * event child ids that count down from -1, so FindById can resolve the ids that WinEvents carry.
 * Default actions are not run inside the accessibility call. QueueDefaultAction keeps a reference
 * and posts UIMSG_ACCESSIBLE_ACTION, and whoever handles that message drains the queue with
 * TakeDefaultActions.
 */
#include "control/AccessibleHostUI.h"

#include "control/AccessibleUI.h"
#include "control/ControlHost.h"

#include <oleacc.h>

#include <utility>

namespace SkinUI {

CAccessibleHostUI::CAccessibleHostUI(CControlHost* pManager) : m_pManager(pManager) {}

// The owners release the references afterwards; clients still holding a node then find it disconnected.
CAccessibleHostUI::~CAccessibleHostUI()
{
    for (auto& entry : m_mNodes) {
        entry.second->Disconnect();
    }
    // The client node is disconnected like the control nodes, so a client that still holds it gets
    // CO_E_OBJNOTCONNECTED.
    if (m_pClient) m_pClient->Disconnect();
}

CAccessibleUI* CAccessibleHostUI::Get(CControlUI* pControl)
{
    if (pControl == nullptr) {
        // The client node is the one with no control and the id CHILDID_SELF. It is made once and
        // reused.
        if (!m_pClient) m_pClient.Reset(new CAccessibleUI(m_pManager, nullptr, CHILDID_SELF));
        return m_pClient.Get();
    }
    const auto it = m_mNodes.find(pControl);
    if (it != m_mNodes.end()) return it->second.Get();
    // The id is post-decremented: the first node gets -1, the next -2. Negative ids stay apart
    // from the 1-based child indices used by get_accChild.
    CComPointer<CAccessibleUI> pNode(new CAccessibleUI(m_pManager, pControl, m_lNextId--));
    return m_mNodes.emplace(pControl, std::move(pNode)).first->second.Get();
}

CAccessibleUI* CAccessibleHostUI::FindById(LONG lId) const
{
    for (const auto& entry : m_mNodes) {
        if (entry.second->GetId() == lId) return entry.second.Get();
    }
    return nullptr;
}

void CAccessibleHostUI::Forget(CControlUI* pControl)
{
    const auto it = m_mNodes.find(pControl);
    // Returns quietly when the control never got a node.
    if (it == m_mNodes.end()) return;
    it->second->Disconnect();
    m_mNodes.erase(it);
}

bool CAccessibleHostUI::OnGetObject(WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    // Both sides are compared as DWORD because OBJID_CLIENT is a negative LONG and the object id
    // arrives in the low 32 bits of lParam.
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) return false;
    lRes = ::LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(Get(nullptr)));
    return true;
}

void CAccessibleHostUI::NotifyEvent(DWORD dwEvent, CControlUI* pControl)
{
    const HWND hWnd = m_pManager->GetPaintWindow();
    // With no window or no hook listening for this event, it returns before Get, so no node is
    // created just to raise the event.
    if (hWnd == nullptr || !::IsWinEventHookInstalled(dwEvent)) return;
    ::NotifyWinEvent(dwEvent, hWnd, OBJID_CLIENT, Get(pControl)->GetId());
}

void CAccessibleHostUI::QueueDefaultAction(CAccessibleUI* pNode)
{
    // The queue keeps this reference so the node survives until its action runs, even if the host
    // forgets its control first.
    pNode->AddRef();
    m_aPendingActions.emplace_back(pNode);
    ::PostMessageW(m_pManager->GetPaintWindow(), UIMSG_ACCESSIBLE_ACTION, 0, 0);
}

std::vector<CAccessibleUI*> CAccessibleHostUI::TakeDefaultActions()
{
    std::vector<CAccessibleUI*> aActions;
    aActions.reserve(m_aPendingActions.size());
    for (CComPointer<CAccessibleUI>& pNode : m_aPendingActions) {
        // Release gives up the pointer without dropping its reference. That reference passes to
        // the caller, who must release it.
        aActions.push_back(pNode.Release());
    }
    m_aPendingActions.clear();
    return aActions;
}

}  // namespace SkinUI
