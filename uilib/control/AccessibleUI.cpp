/*
 * Answers IAccessible for one control, or for the window's client area when built with a null
 * control. Each property reads the live control through the manager, so nothing is cached apart
 * from the id. The tree is logical: a node's children are the exposed controls found below it,
 * lifted through layers that are not exposed. Its parent is the nearest exposed pane, or the
 * client node when there is none. Every call first checks the connection, and returns
 * CO_E_OBJNOTCONNECTED once the host has disconnected the node. A default action is only queued
 * here; the host runs it later through DoDefaultActionNow.
 */
#include "control/AccessibleUI.h"

#include "control/AccessibleHostUI.h"
#include "control/ContainerUI.h"
#include "control/ControlHost.h"
#include "control/ControlUI.h"
#include "control/OptionUI.h"
#include "control/ProgressUI.h"
#include "control/RichEditUI.h"

#include <algorithm>
#include <atomic>

namespace SkinUI {

namespace {

// Counts the nodes alive in all hosts. The constructor raises it, the destructor lowers it, and
// GetLiveCount reads it. It is atomic so that concurrent construction and destruction still keep
// it exact.
std::atomic<LONG> g_nLiveNodes{0};

bool Is(CControlUI* pControl, LPCTSTR pstrInterface)
{
    return pControl->GetInterface(pstrInterface) != nullptr;
}

COptionUI* AsOption(CControlUI* pControl)
{
    // GetInterface returns null for a control that is not an option, so this is also the test for
    // one.
    return static_cast<COptionUI*>(pControl->GetInterface(L"Option"));
}

// S_FALSE with a null string for an empty text, as clients expect for "no value".
HRESULT ReturnText(const CSkinString& sText, BSTR* pbstr)
{
    // The out string is set to null before anything else, so every failure and the empty case
    // leave it null.
    if (pbstr == nullptr) return E_POINTER;
    *pbstr = nullptr;
    if (sText.IsEmpty()) return S_FALSE;
    *pbstr = ::SysAllocString(sText.GetData());
    // A null result from SysAllocString is reported as out of memory.
    return *pbstr != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReturnEmpty(BSTR* pbstr)
{
    return ReturnText(CSkinString(), pbstr);
}

}  // namespace

CAccessibleUI::CAccessibleUI(CControlHost* pManager, CControlUI* pControl, LONG lId)
    : m_pManager(pManager), m_pControl(pControl), m_bClient(pControl == nullptr), m_lId(lId)
{
    ++g_nLiveNodes;
}

CAccessibleUI::~CAccessibleUI()
{
    --g_nLiveNodes;
}

LONG CAccessibleUI::GetLiveCount()
{
    return g_nLiveNodes;
}

void CAccessibleUI::Disconnect()
{
    // A null manager is what IsConnected tests. Clearing the control as well means a disconnected
    // node holds no pointer into a destroyed tree.
    m_pManager = nullptr;
    m_pControl = nullptr;
}

bool CAccessibleUI::IsConnected() const
{
    return m_pManager != nullptr;
}

CControlUI* CAccessibleUI::GetControl() const
{
    return m_pControl;
}

LONG CAccessibleUI::GetId() const
{
    return m_lId;
}

bool CAccessibleUI::IsExposed(CControlUI* pControl)
{
    // Scroll bars are never exposed.
    if (pControl == nullptr || Is(pControl, L"ScrollBar")) return false;
    // Any role other than client is exposed. A plain control or an unnamed layout shows only when
    // it has a text or a tooltip.
    if (RoleOf(pControl) != ROLE_SYSTEM_CLIENT) return true;
    return !pControl->GetText().IsEmpty() || !pControl->GetToolTip().IsEmpty();
}

LONG CAccessibleUI::RoleOf(CControlUI* pControl)
{
    if (COptionUI* pOption = AsOption(pControl)) {
        // An option with a group name is a radio button. One with an empty group is a check box.
        return pOption->GetGroup()[0] != L'\0' ? ROLE_SYSTEM_RADIOBUTTON : ROLE_SYSTEM_CHECKBUTTON;
    }
    // The tests run in this order, so the first interface a control answers decides its role, and
    // an option is classified before the Button test.
    if (Is(pControl, L"Button")) return ROLE_SYSTEM_PUSHBUTTON;
    if (Is(pControl, L"Progress")) return ROLE_SYSTEM_PROGRESSBAR;
    if (Is(pControl, L"RichEdit")) return ROLE_SYSTEM_TEXT;
    if (Is(pControl, L"Label")) return ROLE_SYSTEM_STATICTEXT;
    // Only named containers become panes. An unnamed container falls through to the client role.
    if (Is(pControl, L"Container") && !pControl->GetName().IsEmpty()) return ROLE_SYSTEM_PANE;
    // A plain control (or an unnamed layout) shows only when it has a text.
    return ROLE_SYSTEM_CLIENT;
}

std::vector<CControlUI*> CAccessibleUI::ExposedChildren(CControlUI* pContainer)
{
    std::vector<CControlUI*> aChildren;
    // A null or non-container control has no children.
    auto* pItems = pContainer != nullptr ? static_cast<CContainerUI*>(pContainer->GetInterface(L"Container")) : nullptr;
    if (pItems == nullptr) return aChildren;
    for (int i = 0; i < pItems->GetCount(); ++i) {
        CControlUI* pChild = pItems->GetItemAt(i);
        if (IsExposed(pChild)) {
            aChildren.push_back(pChild);
        } else if (pChild != nullptr && !Is(pChild, L"ScrollBar")) {
            // A hidden child's exposed descendants are lifted into this level. For example, pane P
            // holding an unnamed layout L with buttons A and B reports A and B as its children.
            // Scroll bars are skipped with their subtrees.
            const std::vector<CControlUI*> aInner = ExposedChildren(pChild);
            aChildren.insert(aChildren.end(), aInner.begin(), aInner.end());
        }
    }
    return aChildren;
}

HRESULT CAccessibleUI::CheckSelf(const VARIANT& varChild) const
{
    if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
    // Children are separate objects, so each node answers only for itself. Any other child id, or
    // a variant that is not VT_I4, is rejected.
    if (varChild.vt != VT_I4 || varChild.lVal != CHILDID_SELF) return E_INVALIDARG;
    return S_OK;
}

CControlUI* CAccessibleUI::ContainerControl() const
{
    // The client node's container is the root. A control node has children only when it is a pane.
    if (m_bClient) return m_pManager->GetRoot();
    return RoleOf(m_pControl) == ROLE_SYSTEM_PANE ? m_pControl : nullptr;
}

std::vector<CControlUI*> CAccessibleUI::Children() const
{
    CControlUI* pContainer = ContainerControl();
    if (pContainer == nullptr) return {};
    // The root itself is shown by the client node unless it is a pane of its own.
    if (m_bClient && IsExposed(pContainer) && RoleOf(pContainer) == ROLE_SYSTEM_PANE) return {pContainer};
    return ExposedChildren(pContainer);
}

IDispatch* CAccessibleUI::DispatchOf(CControlUI* pControl) const
{
    // The host creates the node if needed. Its Get does not add a reference, so one is added here
    // for the caller. A null control yields the client node.
    CAccessibleHostUI* pHost = m_pManager->GetAccessibleHost();
    CAccessibleUI* pNode = pHost != nullptr ? pHost->Get(pControl) : nullptr;
    if (pNode == nullptr) return nullptr;
    pNode->AddRef();
    return pNode;
}

CSkinString CAccessibleUI::NameText() const
{
    if (m_bClient) {
        wchar_t szTitle[256] = {};
        ::GetWindowTextW(m_pManager->GetPaintWindow(), szTitle, 256);
        // The window title is read into a fixed buffer and is cut at 255 characters.
        return szTitle;
    }
    const CSkinString sText = m_pControl->GetText();
    // The text is used when there is one, otherwise the tooltip.
    return !sText.IsEmpty() ? sText : m_pControl->GetToolTip();
}

CSkinString CAccessibleUI::DefaultActionText() const
{
    if (m_bClient) return CSkinString();
    if (COptionUI* pOption = AsOption(m_pControl)) {
        // Only a selected option without a group offers Uncheck. A radio button, or an unselected
        // option, offers Check.
        return pOption->IsSelected() && pOption->GetGroup()[0] == L'\0' ? L"Uncheck" : L"Check";
    }
    if (Is(m_pControl, L"Button")) return L"Press";
    return CSkinString();
}

LONG CAccessibleUI::StateBits() const
{
    const HWND hWnd = m_pManager->GetPaintWindow();
    if (m_bClient) {
        LONG lState = STATE_SYSTEM_FOCUSABLE;
        if (!::IsWindowVisible(hWnd)) lState |= STATE_SYSTEM_INVISIBLE;
        // The client node is focused when the window has keyboard focus and no control inside it
        // does.
        if (::GetFocus() == hWnd && m_pManager->GetFocus() == nullptr) lState |= STATE_SYSTEM_FOCUSED;
        return lState;
    }
    LONG lState = 0;
    if (!m_pControl->IsVisible()) lState |= STATE_SYSTEM_INVISIBLE;
    if (!m_pControl->IsEnabled()) lState |= STATE_SYSTEM_UNAVAILABLE;
    // A control is focusable only when its flags allow tab stops and its tab stop is turned on.
    if ((m_pControl->GetControlFlags() & FLAG_TABSTOP) != 0 && m_pControl->IsTabStop()) {
        lState |= STATE_SYSTEM_FOCUSABLE;
    }
    if (m_pManager->GetFocus() == m_pControl) lState |= STATE_SYSTEM_FOCUSED;
    if (COptionUI* pOption = AsOption(m_pControl)) {
        if (pOption->IsSelected()) lState |= STATE_SYSTEM_CHECKED;
    }
    if (auto* pEdit = static_cast<CRichEditUI*>(m_pControl->GetInterface(L"RichEdit"))) {
        if (pEdit->IsReadOnly()) lState |= STATE_SYSTEM_READONLY;
    } else if (RoleOf(m_pControl) == ROLE_SYSTEM_STATICTEXT || RoleOf(m_pControl) == ROLE_SYSTEM_PROGRESSBAR) {
        lState |= STATE_SYSTEM_READONLY;
    }
    return lState;
}

void CAccessibleUI::DoDefaultActionNow()
{
    // The connection is checked again because the node may have been disconnected between queueing
    // and running.
    if (IsConnected() && m_pControl != nullptr && !DefaultActionText().IsEmpty()) m_pControl->Activate();
}

HRESULT CAccessibleUI::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr) return E_POINTER;
    // All three interface ids get the same IAccessible pointer, since IAccessible derives from
    // IDispatch.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
        *ppvObject = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG CAccessibleUI::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_cRef));
}

ULONG CAccessibleUI::Release()
{
    const LONG cRef = ::InterlockedDecrement(&m_cRef);
    // The object deletes itself when the last reference goes, whether that reference was held by
    // the host, the action queue or a client.
    if (cRef == 0) delete this;
    return static_cast<ULONG>(cRef);
}

HRESULT CAccessibleUI::GetTypeInfoCount(UINT* pctinfo)
{
    // No type information is offered, so clients use the IAccessible methods directly.
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT CAccessibleUI::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo != nullptr) *ppTInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT CAccessibleUI::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT CAccessibleUI::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

HRESULT CAccessibleUI::get_accParent(IDispatch** ppdispParent)
{
    if (ppdispParent == nullptr) return E_POINTER;
    *ppdispParent = nullptr;
    if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
    if (m_bClient) {
        // The client node's parent is the system's standard window object for the paint window.
        return ::AccessibleObjectFromWindow(m_pManager->GetPaintWindow(), static_cast<DWORD>(OBJID_WINDOW),
                                            IID_IDispatch, reinterpret_cast<void**>(ppdispParent));
    }
    // The nearest pane above holds this node; without one the client node does.
    CControlUI* pParent = m_pControl->GetParent();
    while (pParent != nullptr && !(IsExposed(pParent) && RoleOf(pParent) == ROLE_SYSTEM_PANE)) {
        pParent = pParent->GetParent();
    }
    *ppdispParent = DispatchOf(pParent);
    return *ppdispParent != nullptr ? S_OK : E_FAIL;
}

HRESULT CAccessibleUI::get_accChildCount(long* pcountChildren)
{
    if (pcountChildren == nullptr) return E_POINTER;
    *pcountChildren = 0;
    if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
    *pcountChildren = static_cast<long>(Children().size());
    return S_OK;
}

HRESULT CAccessibleUI::get_accChild(VARIANT varChild, IDispatch** ppdispChild)
{
    if (ppdispChild == nullptr) return E_POINTER;
    *ppdispChild = nullptr;
    if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
    if (varChild.vt != VT_I4) return E_INVALIDARG;
    // Negative ids are the event child ids raised by NotifyEvent. Only the client node resolves
    // them, because events are raised against OBJID_CLIENT.
    if (varChild.lVal < 0 && m_bClient) {
        CAccessibleHostUI* pHost = m_pManager->GetAccessibleHost();
        CAccessibleUI* pNode = pHost != nullptr ? pHost->FindById(varChild.lVal) : nullptr;
        if (pNode == nullptr) return E_INVALIDARG;
        pNode->AddRef();
        *ppdispChild = pNode;
        return S_OK;
    }
    const std::vector<CControlUI*> aChildren = Children();
    // Child ids are 1-based indices. With three children, id 3 maps to index 2, while ids 0 and 4
    // are rejected.
    if (varChild.lVal < 1 || static_cast<size_t>(varChild.lVal) > aChildren.size()) return E_INVALIDARG;
    *ppdispChild = DispatchOf(aChildren[static_cast<size_t>(varChild.lVal) - 1]);
    return *ppdispChild != nullptr ? S_OK : E_FAIL;
}

HRESULT CAccessibleUI::get_accName(VARIANT varChild, BSTR* pszName)
{
    if (pszName != nullptr) *pszName = nullptr;
    const HRESULT hr = CheckSelf(varChild);
    if (FAILED(hr)) return hr;
    return ReturnText(NameText(), pszName);
}

HRESULT CAccessibleUI::get_accValue(VARIANT varChild, BSTR* pszValue)
{
    if (pszValue != nullptr) *pszValue = nullptr;
    const HRESULT hr = CheckSelf(varChild);
    if (FAILED(hr)) return hr;
    if (m_bClient) return ReturnEmpty(pszValue);
    if (auto* pProgress = static_cast<CProgressUI*>(m_pControl->GetInterface(L"Progress"))) {
        const int nRange = pProgress->GetMaxValue() - pProgress->GetMinValue();
        // For example, min 0, max 200 and value 50 give (50-0)*100/200 = 25, shown as "25%". A
        // range of zero or less gives 0.
        const int nPercent = nRange > 0 ? (pProgress->GetValue() - pProgress->GetMinValue()) * 100 / nRange : 0;
        CSkinString sValue;
        sValue.Format(L"%d%%", nPercent);
        return ReturnText(sValue, pszValue);
    }
    if (Is(m_pControl, L"RichEdit")) return ReturnText(m_pControl->GetText(), pszValue);
    return ReturnEmpty(pszValue);
}

HRESULT CAccessibleUI::get_accDescription(VARIANT varChild, BSTR* pszDescription)
{
    if (pszDescription != nullptr) *pszDescription = nullptr;
    const HRESULT hr = CheckSelf(varChild);
    if (FAILED(hr)) return hr;
    // The tooltip describes a control that has a text of its own.
    if (m_bClient || m_pControl->GetText().IsEmpty()) return ReturnEmpty(pszDescription);
    return ReturnText(m_pControl->GetToolTip(), pszDescription);
}

HRESULT CAccessibleUI::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (pvarRole == nullptr) return E_POINTER;
    ::VariantInit(pvarRole);
    const HRESULT hr = CheckSelf(varChild);
    if (FAILED(hr)) return hr;
    pvarRole->vt = VT_I4;
    pvarRole->lVal = m_bClient ? ROLE_SYSTEM_CLIENT : RoleOf(m_pControl);
    return S_OK;
}

HRESULT CAccessibleUI::get_accState(VARIANT varChild, VARIANT* pvarState)
{
    if (pvarState == nullptr) return E_POINTER;
    ::VariantInit(pvarState);
    const HRESULT hr = CheckSelf(varChild);
    if (FAILED(hr)) return hr;
    pvarState->vt = VT_I4;
    pvarState->lVal = StateBits();
    return S_OK;
}

HRESULT CAccessibleUI::get_accHelp(VARIANT varChild, BSTR* pszHelp)
{
    if (pszHelp != nullptr) *pszHelp = nullptr;
    const HRESULT hr = CheckSelf(varChild);
    return FAILED(hr) ? hr : ReturnEmpty(pszHelp);
}

HRESULT CAccessibleUI::get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic)
{
    if (pszHelpFile != nullptr) *pszHelpFile = nullptr;
    if (pidTopic != nullptr) *pidTopic = 0;
    const HRESULT hr = CheckSelf(varChild);
    return FAILED(hr) ? hr : S_FALSE;
}

HRESULT CAccessibleUI::get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut)
{
    if (pszKeyboardShortcut != nullptr) *pszKeyboardShortcut = nullptr;
    const HRESULT hr = CheckSelf(varChild);
    if (FAILED(hr)) return hr;
    // The client node has no shortcut. For a control, a shortcut 'S' is reported as "Alt+S".
    const TCHAR chShortcut = m_bClient ? 0 : m_pControl->GetShortcut();
    if (chShortcut == 0) return ReturnEmpty(pszKeyboardShortcut);
    CSkinString sShortcut;
    sShortcut.Format(L"Alt+%c", chShortcut);
    return ReturnText(sShortcut, pszKeyboardShortcut);
}

HRESULT CAccessibleUI::get_accFocus(VARIANT* pvarChild)
{
    if (pvarChild == nullptr) return E_POINTER;
    ::VariantInit(pvarChild);
    if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
    // No node reports focus while another window has the keyboard.
    if (::GetFocus() != m_pManager->GetPaintWindow()) return S_FALSE;
    CControlUI* pFocus = m_pManager->GetFocus();
    if (!m_bClient) {
        // A control node answers only for itself, so it reports CHILDID_SELF when it holds the
        // focus and S_FALSE otherwise.
        if (pFocus != m_pControl) return S_FALSE;
        pvarChild->vt = VT_I4;
        pvarChild->lVal = CHILDID_SELF;
        return S_OK;
    }
    // The client node reports itself when no control has focus, and otherwise returns the focused
    // control's node as a dispatch.
    if (pFocus == nullptr) {
        pvarChild->vt = VT_I4;
        pvarChild->lVal = CHILDID_SELF;
        return S_OK;
    }
    pvarChild->pdispVal = DispatchOf(pFocus);
    if (pvarChild->pdispVal == nullptr) return E_FAIL;
    pvarChild->vt = VT_DISPATCH;
    return S_OK;
}

HRESULT CAccessibleUI::get_accSelection(VARIANT* pvarChildren)
{
    if (pvarChildren == nullptr) return E_POINTER;
    ::VariantInit(pvarChildren);
    // No node ever reports a selection.
    return IsConnected() ? S_FALSE : CO_E_OBJNOTCONNECTED;
}

HRESULT CAccessibleUI::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    if (pszDefaultAction != nullptr) *pszDefaultAction = nullptr;
    const HRESULT hr = CheckSelf(varChild);
    return FAILED(hr) ? hr : ReturnText(DefaultActionText(), pszDefaultAction);
}

HRESULT CAccessibleUI::accSelect(long flagsSelect, VARIANT varChild)
{
    const HRESULT hr = CheckSelf(varChild);
    if (FAILED(hr)) return hr;
    // Only SELFLAG_TAKEFOCUS is accepted, and only on control nodes.
    if (flagsSelect != SELFLAG_TAKEFOCUS || m_bClient) return E_INVALIDARG;
    // The mask must come out as FOCUSABLE alone. A node that is focusable but invisible gives
    // FOCUSABLE|INVISIBLE, which does not equal FOCUSABLE, so the call returns S_FALSE.
    if ((StateBits() & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE)) !=
        STATE_SYSTEM_FOCUSABLE) {
        return S_FALSE;
    }
    m_pManager->SetFocus(m_pControl);
    return S_OK;
}

HRESULT CAccessibleUI::accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild)
{
    if (pxLeft == nullptr || pyTop == nullptr || pcxWidth == nullptr || pcyHeight == nullptr) return E_POINTER;
    *pxLeft = *pyTop = *pcxWidth = *pcyHeight = 0;
    const HRESULT hr = CheckSelf(varChild);
    if (FAILED(hr)) return hr;
    const HWND hWnd = m_pManager->GetPaintWindow();
    RECT rc = {};
    if (m_bClient) {
        ::GetClientRect(hWnd, &rc);
    } else {
        // Control positions are in client coordinates, so below only the origin is converted to
        // screen coordinates; width and height stay the same.
        rc = m_pControl->GetPos();
    }
    POINT ptOrigin = {rc.left, rc.top};
    ::ClientToScreen(hWnd, &ptOrigin);
    *pxLeft = ptOrigin.x;
    *pyTop = ptOrigin.y;
    *pcxWidth = rc.right - rc.left;
    *pcyHeight = rc.bottom - rc.top;
    return S_OK;
}

HRESULT CAccessibleUI::accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt)
{
    if (pvarEndUpAt == nullptr) return E_POINTER;
    ::VariantInit(pvarEndUpAt);
    const HRESULT hr = CheckSelf(varStart);
    if (FAILED(hr)) return hr;
    CControlUI* pTarget = nullptr;
    if (navDir == NAVDIR_FIRSTCHILD || navDir == NAVDIR_LASTCHILD) {
        const std::vector<CControlUI*> aChildren = Children();
        if (!aChildren.empty()) pTarget = navDir == NAVDIR_FIRSTCHILD ? aChildren.front() : aChildren.back();
    } else if ((navDir == NAVDIR_NEXT || navDir == NAVDIR_PREVIOUS) && !m_bClient) {
        IDispatch* pParentDispatch = nullptr;
        if (FAILED(get_accParent(&pParentDispatch)) || pParentDispatch == nullptr) return S_FALSE;
        // The parent is one of this host's nodes unless this is the client node (handled above).
        auto* pParent = static_cast<CAccessibleUI*>(static_cast<IAccessible*>(pParentDispatch));
        const std::vector<CControlUI*> aSiblings =
            pParent->IsConnected() ? pParent->Children() : std::vector<CControlUI*>();
        // The parent's reference is released once the sibling list is copied.
        pParentDispatch->Release();
        const auto it = std::find(aSiblings.begin(), aSiblings.end(), m_pControl);
        if (it != aSiblings.end()) {
            if (navDir == NAVDIR_NEXT && it + 1 != aSiblings.end()) pTarget = *(it + 1);
            if (navDir == NAVDIR_PREVIOUS && it != aSiblings.begin()) pTarget = *(it - 1);
        }
    } else if (navDir < NAVDIR_UP || navDir > NAVDIR_LASTCHILD) {
        return E_INVALIDARG;
    }
    if (pTarget == nullptr) return S_FALSE;
    pvarEndUpAt->pdispVal = DispatchOf(pTarget);
    if (pvarEndUpAt->pdispVal == nullptr) return E_FAIL;
    pvarEndUpAt->vt = VT_DISPATCH;
    return S_OK;
}

HRESULT CAccessibleUI::accHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    if (pvarChild == nullptr) return E_POINTER;
    ::VariantInit(pvarChild);
    if (!IsConnected()) return CO_E_OBJNOTCONNECTED;
    const HWND hWnd = m_pManager->GetPaintWindow();
    POINT pt = {xLeft, yTop};
    ::ScreenToClient(hWnd, &pt);
    // The client node tests the whole client rectangle, and a control node tests its own position.
    const RECT rcSelf = m_bClient ? RECT{} : m_pControl->GetPos();
    RECT rcClient = {};
    ::GetClientRect(hWnd, &rcClient);
    if (!::PtInRect(m_bClient ? &rcClient : &rcSelf, pt)) return S_FALSE;
    CControlUI* pHit = m_pManager->FindControl(pt);
    // Walks up from the hit control to the first exposed one other than the root, or until it
    // reaches this node's own control. The root is skipped because the client node stands for it.
    while (pHit != nullptr && (!IsExposed(pHit) || pHit == m_pManager->GetRoot()) && pHit != m_pControl) {
        pHit = pHit->GetParent();
    }
    // When nothing exposed lies between the hit and this node, the point belongs to this node
    // itself.
    if (pHit == nullptr || pHit == m_pControl) {
        pvarChild->vt = VT_I4;
        pvarChild->lVal = CHILDID_SELF;
        return S_OK;
    }
    pvarChild->pdispVal = DispatchOf(pHit);
    if (pvarChild->pdispVal == nullptr) return E_FAIL;
    pvarChild->vt = VT_DISPATCH;
    return S_OK;
}

HRESULT CAccessibleUI::accDoDefaultAction(VARIANT varChild)
{
    const HRESULT hr = CheckSelf(varChild);
    if (FAILED(hr)) return hr;
    // Nodes with no action text get DISP_E_MEMBERNOTFOUND; this covers the client node, so
    // m_pControl is non-null past this line.
    if (DefaultActionText().IsEmpty()) return DISP_E_MEMBERNOTFOUND;
    if (!m_pControl->IsEnabled() || !m_pControl->IsVisible()) return E_FAIL;
    CAccessibleHostUI* pHost = m_pManager->GetAccessibleHost();
    if (pHost == nullptr) return E_FAIL;
    // The action runs later from the posted message, so it returns S_OK as soon as the action is
    // queued, not after it runs.
    pHost->QueueDefaultAction(this);
    return S_OK;
}

HRESULT CAccessibleUI::put_accName(VARIANT, BSTR)
{
    // Name and value cannot be set through accessibility; the reply differs only in whether the
    // node is still connected.
    return IsConnected() ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}

HRESULT CAccessibleUI::put_accValue(VARIANT, BSTR)
{
    return IsConnected() ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}

}  // namespace SkinUI
