#include "control/AccessibleHostUI.h"

#include "control/AccessibleUI.h"
#include "control/ControlHost.h"

#include <oleacc.h>

namespace SkinUI {

CAccessibleHostUI::CAccessibleHostUI(CControlHost* pManager) : m_pManager(pManager) {}

CAccessibleHostUI::~CAccessibleHostUI()
{
    for (CAccessibleUI* pNode : m_aPendingActions) {
        pNode->Release();
    }
    for (auto& entry : m_mNodes) {
        entry.second->Disconnect();
        entry.second->Release();
    }
    if (m_pClient != nullptr) {
        m_pClient->Disconnect();
        m_pClient->Release();
    }
}

CAccessibleUI* CAccessibleHostUI::Get(CControlUI* pControl)
{
    if (pControl == nullptr) {
        if (m_pClient == nullptr) m_pClient = new CAccessibleUI(m_pManager, nullptr, CHILDID_SELF);
        return m_pClient;
    }
    const auto it = m_mNodes.find(pControl);
    if (it != m_mNodes.end()) return it->second;
    auto* pNode = new CAccessibleUI(m_pManager, pControl, m_lNextId--);
    m_mNodes.emplace(pControl, pNode);
    return pNode;
}

CAccessibleUI* CAccessibleHostUI::FindById(LONG lId) const
{
    for (const auto& entry : m_mNodes) {
        if (entry.second->GetId() == lId) return entry.second;
    }
    return nullptr;
}

void CAccessibleHostUI::Forget(CControlUI* pControl)
{
    const auto it = m_mNodes.find(pControl);
    if (it == m_mNodes.end()) return;
    it->second->Disconnect();
    it->second->Release();
    m_mNodes.erase(it);
}

bool CAccessibleHostUI::OnGetObject(WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) return false;
    lRes = ::LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(Get(nullptr)));
    return true;
}

void CAccessibleHostUI::NotifyEvent(DWORD dwEvent, CControlUI* pControl)
{
    const HWND hWnd = m_pManager->GetPaintWindow();
    if (hWnd == nullptr || !::IsWinEventHookInstalled(dwEvent)) return;
    ::NotifyWinEvent(dwEvent, hWnd, OBJID_CLIENT, Get(pControl)->GetId());
}

void CAccessibleHostUI::QueueDefaultAction(CAccessibleUI* pNode)
{
    pNode->AddRef();
    m_aPendingActions.push_back(pNode);
    ::PostMessageW(m_pManager->GetPaintWindow(), UIMSG_ACCESSIBLE_ACTION, 0, 0);
}

std::vector<CAccessibleUI*> CAccessibleHostUI::TakeDefaultActions()
{
    std::vector<CAccessibleUI*> aActions;
    aActions.swap(m_aPendingActions);
    return aActions;
}

}  // namespace SkinUI
