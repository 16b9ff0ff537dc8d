// The paint manager's life cycle, tree hosting, layout and painting, window settings and window messages.
// Input, focus, timers and notifications are in PaintManagerInput.cpp, the resource names in
// PaintManagerResources.cpp.
#include "manager/PaintManagerUI.h"

#include "control/AccessibleHostUI.h"
#include "control/ControlUI.h"
#include "render/RenderClip.h"
#include "render/RenderEngine.h"
#include "skin/LangManagerUI.h"

// gdiplus.h needs IStream, which WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace SkinUI {

namespace {

// Frames the painted areas when the update rectangle is shown.
CPenHandle g_hUpdateRectPen;

// Base of the messages a host reflects back to the child window that sent them.
constexpr UINT kReflectBase = WM_USER + 0x1C00;

struct TFindClass {
    LPCTSTR pstrClass;
    CStdPtrArray* pFound;
};

struct TFindUpdate {
    CStdPtrArray* pFound;
};

bool IsSameClass(CControlUI* pControl, LPCTSTR pstrClass)
{
    return std::wcscmp(pstrClass, L"*") == 0 || std::wcscmp(pControl->GetClass(), pstrClass) == 0;
}

}  // namespace

CStdPtrArray CPaintManagerUI::m_aPreMessages;
CStdPtrArray CPaintManagerUI::m_aPlugins;
IScriptManager* CPaintManagerUI::m_pSharedScriptEngine = nullptr;
CREATESCRIPTENGINE CPaintManagerUI::m_funCreateScriptEngine = nullptr;
DELETESCRIPTENGINE CPaintManagerUI::m_funDeleteScriptEngine = nullptr;
int CPaintManagerUI::UIDESIGNMODE = 0;
int CPaintManagerUI::UIDESIGNPREVIEW = 0;

CPaintManagerUI::CGdiplusSession::CGdiplusSession()
{
    const Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
}

CPaintManagerUI::CGdiplusSession::~CGdiplusSession()
{
    if (m_token != 0) Gdiplus::GdiplusShutdown(m_token);
}

CPaintManagerUI::CPaintManagerUI() : m_pLangManager(std::make_unique<CLangManagerUI>())
{
    InitSharedObjects();
    CShadowUI::Initialize(GetInstance());
    for (const auto& format : {std::pair<CLIPFORMAT, DWORD>{CF_BITMAP, TYMED_GDI},
                               {CF_DIB, TYMED_HGLOBAL},
                               {CF_HDROP, TYMED_HGLOBAL},
                               {CF_ENHMETAFILE, TYMED_ENHMF}}) {
        AddSupportedFormat(FORMATETC{format.first, nullptr, DVASPECT_CONTENT, -1, format.second});
    }
}

void CPaintManagerUI::InitSharedObjects()
{
    if (g_hUpdateRectPen) return;
    g_hUpdateRectPen.Reset(::CreatePen(PS_SOLID, 1, RGB(220, 0, 0)));
    ::InitCommonControls();
}

CPaintManagerUI::~CPaintManagerUI()
{
    m_pAccessible.reset();
    RevokeDragDrop();
    m_pLangManager.reset();
    DeleteDelayedCleanup();
    DeleteAsyncNotifyQueue();
    m_mNameHash.RemoveAll();
    delete m_pRoot;
    m_pRoot = nullptr;
    RemoveWindowResources();
    m_hwndTooltip.Reset();
    ReleaseOffscreen();
    m_dcPaint.Reset();
    const int iIndex = m_aPreMessages.Find(this);
    if (iIndex >= 0) m_aPreMessages.Remove(iIndex);
}

CPaintManagerUI* CPaintManagerUI::AsPaintManager()
{
    return this;
}

void CPaintManagerUI::Init(HWND hWnd, LPCTSTR pstrName)
{
    m_mNameHash.Resize(83);
    RemoveWindowResources();
    m_sName = pstrName != nullptr ? pstrName : L"";
    if (m_hWndPaint != hWnd) {
        m_hWndPaint = hWnd;
        m_dcPaint = hWnd != nullptr ? CWindowDC(hWnd) : CWindowDC();
        ReleaseOffscreen();
        // Listed once however often Init runs: a manager listed twice would stay listed after its death.
        if (hWnd != nullptr && m_aPreMessages.Find(this) < 0) m_aPreMessages.Add(this);
        if (hWnd != nullptr) GetDPIObj()->UseWindow(hWnd);
    }
    SetTargetWnd(hWnd);
    InitDragDrop();
}

void CPaintManagerUI::RemoveWindowResources()
{
    m_resources.RemoveWindowTables();
    RemoveAllOptionGroups();
    RemoveAllTimers();
}

void CPaintManagerUI::DeleteDelayedCleanup()
{
    // Deleting may queue further controls; they wait for the next queue message.
    std::vector<CControlUI*> aControls;
    for (int i = 0; i < m_aDelayedCleanup.GetSize(); ++i) {
        aControls.push_back(static_cast<CControlUI*>(m_aDelayedCleanup.GetAt(i)));
    }
    m_aDelayedCleanup.Empty();
    for (CControlUI* pControl : aControls) {
        delete pControl;
    }
}

void CPaintManagerUI::ReleaseOffscreen()
{
    m_hDcOffscreen.Reset();
    m_hDcBackground.Reset();
    m_hbmpOffscreen.Reset();
    m_hbmpBackground.Reset();
    m_pOffscreenBits = nullptr;
    m_pBackgroundBits = nullptr;
    m_szOffscreen = SIZE{};
    m_presenter.Reset();
}

LPCTSTR CPaintManagerUI::GetName() const
{
    return m_sName;
}

HWND CPaintManagerUI::GetPaintWindow() const
{
    return m_hWndPaint;
}

HDC CPaintManagerUI::GetPaintDC() const
{
    return m_dcPaint.Get();
}

HWND CPaintManagerUI::GetTooltipWindow() const
{
    return m_hwndTooltip.Get();
}

HBITMAP CPaintManagerUI::GetOffscreenBitmap() const
{
    return m_hbmpOffscreen.Get();
}

CLangManagerUI* CPaintManagerUI::GetLangManager() const
{
    return m_pLangManager.get();
}

CShadowUI* CPaintManagerUI::GetShadow()
{
    return &m_shadow;
}

CPaintManagerUI* CPaintManagerUI::GetPaintManager(LPCTSTR pstrName)
{
    if (pstrName == nullptr || *pstrName == L'\0') return nullptr;
    for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
        auto* pManager = static_cast<CPaintManagerUI*>(m_aPreMessages.GetAt(i));
        if (pManager->m_sName == pstrName) return pManager;
    }
    return nullptr;
}

CStdPtrArray* CPaintManagerUI::GetPaintManagers()
{
    return &m_aPreMessages;
}

SIZE CPaintManagerUI::GetClientSize() const
{
    RECT rcClient = {};
    ::GetClientRect(m_hWndPaint, &rcClient);
    return SIZE{rcClient.right - rcClient.left, rcClient.bottom - rcClient.top};
}

SIZE CPaintManagerUI::GetInitSize() const
{
    return m_szInitWindowSize;
}

void CPaintManagerUI::SetInitSize(int cx, int cy)
{
    m_szInitWindowSize = SIZE{cx, cy};
    if (m_pRoot == nullptr && m_hWndPaint != nullptr) {
        ::SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
}

const RECT& CPaintManagerUI::GetSizeBox() const
{
    return m_rcSizeBox;
}

void CPaintManagerUI::SetSizeBox(const RECT& rcSizeBox)
{
    m_rcSizeBox = rcSizeBox;
}

const RECT& CPaintManagerUI::GetCaptionRect() const
{
    return m_rcCaption;
}

void CPaintManagerUI::SetCaptionRect(const RECT& rcCaption)
{
    m_rcCaption = rcCaption;
}

SIZE CPaintManagerUI::GetRoundCorner() const
{
    return m_szRoundCorner;
}

void CPaintManagerUI::SetRoundCorner(int cx, int cy)
{
    m_szRoundCorner = SIZE{cx, cy};
}

SIZE CPaintManagerUI::GetMinInfo() const
{
    return m_szMinWindow;
}

void CPaintManagerUI::SetMinInfo(int cx, int cy)
{
    m_szMinWindow = SIZE{cx, cy};
}

SIZE CPaintManagerUI::GetMaxInfo() const
{
    return m_szMaxWindow;
}

void CPaintManagerUI::SetMaxInfo(int cx, int cy)
{
    m_szMaxWindow = SIZE{cx, cy};
}

bool CPaintManagerUI::IsShowUpdateRect() const
{
    return m_bShowUpdateRect;
}

void CPaintManagerUI::SetShowUpdateRect(bool bShow)
{
    m_bShowUpdateRect = bShow;
}

bool CPaintManagerUI::IsNoActivate() const
{
    return m_bNoActivate;
}

void CPaintManagerUI::SetNoActivate(bool bNoActivate)
{
    m_bNoActivate = bNoActivate;
}

BYTE CPaintManagerUI::GetOpacity() const
{
    return m_nOpacity;
}

void CPaintManagerUI::SetOpacity(BYTE nOpacity)
{
    m_nOpacity = nOpacity;
    if (m_hWndPaint == nullptr) return;
    const LONG_PTR dwExStyle = ::GetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE);
    if ((dwExStyle & WS_EX_LAYERED) == 0) ::SetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE, dwExStyle | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWndPaint, 0, nOpacity, LWA_ALPHA);
}

bool CPaintManagerUI::IsLayered() const
{
    return m_bLayered;
}

void CPaintManagerUI::SetLayered(bool bLayered)
{
    if (m_hWndPaint == nullptr || bLayered == m_bLayered) return;
    if ((::GetWindowLongPtrW(m_hWndPaint, GWL_STYLE) & WS_CHILD) != 0) return;
    m_bLayered = bLayered;
    if (m_pRoot != nullptr) m_pRoot->NeedUpdate();
    Invalidate();
}

const RECT& CPaintManagerUI::GetLayeredInset() const
{
    return m_rcLayeredInset;
}

void CPaintManagerUI::SetLayeredInset(const RECT& rcLayeredInset)
{
    m_rcLayeredInset = rcLayeredInset;
    m_bLayeredChanged = true;
    Invalidate();
}

BYTE CPaintManagerUI::GetLayeredOpacity() const
{
    return m_nOpacity;
}

void CPaintManagerUI::SetLayeredOpacity(BYTE nOpacity)
{
    m_nOpacity = nOpacity;
    m_bLayeredChanged = true;
    Invalidate();
}

LPCTSTR CPaintManagerUI::GetLayeredImage() const
{
    return m_sLayeredImage;
}

void CPaintManagerUI::SetLayeredImage(LPCTSTR pstrImage)
{
    m_sLayeredImage = pstrImage != nullptr ? pstrImage : L"";
    m_bLayeredChanged = true;
    Invalidate();
}

bool CPaintManagerUI::IsUseGdiplusText() const
{
    return m_bUseGdiplusText;
}

void CPaintManagerUI::SetUseGdiplusText(bool bUse)
{
    m_bUseGdiplusText = bUse;
}

int CPaintManagerUI::GetGdiplusTextRenderingHint() const
{
    return m_trh;
}

void CPaintManagerUI::SetGdiplusTextRenderingHint(int trh)
{
    m_trh = trh;
}

bool CPaintManagerUI::IsInitWindowParameter() const
{
    return m_bInitWindowParameter;
}

void CPaintManagerUI::SetInitWindowParameter(bool bInit)
{
    m_bInitWindowParameter = bInit;
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl)
{
    m_shadow.Create(this);
    SetFocus(nullptr);
    m_pEventKey = nullptr;
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
    if (m_pRoot != nullptr) {
        m_aPostPaintControls.Empty();
        AddDelayedCleanup(m_pRoot);
    }
    m_pRoot = pControl;
    m_bFirstLayout = true;
    m_bUpdateNeeded = true;
    m_bFocusNeeded = true;
    return InitControls(pControl, nullptr);
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent)
{
    if (pControl == nullptr) return false;
    pControl->SetManager(this, pParent != nullptr ? pParent : pControl->GetParent(), true);
    pControl->FindControl(__FindControlFromNameHash, this, FIND_ALL);
    return true;
}

CControlUI* CPaintManagerUI::GetRoot() const
{
    return m_pRoot;
}

void CPaintManagerUI::ReapObjects(CControlUI* pControl)
{
    if (pControl == m_pRoot) m_pRoot = nullptr;
    if (pControl == m_pEventKey) m_pEventKey = nullptr;
    if (pControl == m_pEventHover) m_pEventHover = nullptr;
    if (pControl == m_pEventClick) m_pEventClick = nullptr;
    if (pControl == m_pFocus) m_pFocus = nullptr;
    if (pControl == m_pLastFocus) m_pLastFocus = nullptr;
    KillTimer(pControl);
    if (m_pAccessible) m_pAccessible->Forget(pControl);
    const CSkinString sName = pControl->GetName();
    if (!sName.IsEmpty() && m_mNameHash.Find(sName) == pControl) m_mNameHash.Remove(sName);
    // The lists that are walked on later events must not keep a dead control.
    RemovePostPaint(pControl);
    RemoveMouseLeaveNeeded(pControl);
    const std::lock_guard<CQueueLock> lock(m_lockAsyncNotify);
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
        auto* pMsg = static_cast<TNotifyUI*>(m_aAsyncNotify.GetAt(i));
        if (pMsg->pSource == pControl) pMsg->pSource = nullptr;
    }
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* pControl)
{
    if (pControl == nullptr) return;
    pControl->SetManager(this, nullptr, false);
    m_aDelayedCleanup.Add(pControl);
    PostAsyncNotify();
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const
{
    return FindSubControlByPoint(nullptr, pt);
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const
{
    if (m_pRoot == nullptr) return nullptr;
    return static_cast<CControlUI*>(m_mNameHash.Find(pstrName));
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* pParent, POINT pt) const
{
    if (pParent == nullptr) pParent = m_pRoot;
    if (pParent == nullptr) return nullptr;
    return pParent->FindControl(__FindControlFromPoint, &pt, FIND_VISIBLE | FIND_HITTEST | FIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCTSTR pstrName) const
{
    if (pParent == nullptr) pParent = m_pRoot;
    if (pParent == nullptr || pstrName == nullptr) return nullptr;
    return pParent->FindControl(__FindControlFromName, const_cast<LPTSTR>(pstrName), FIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* pParent, LPCTSTR pstrClass, int iIndex)
{
    if (pParent == nullptr) pParent = m_pRoot;
    if (pParent == nullptr || pstrClass == nullptr || iIndex < 0) return nullptr;
    m_aFoundControls.Resize(iIndex + 1);
    TFindClass search = {pstrClass, &m_aFoundControls};
    // Containers count before their children, as the index is documented.
    return pParent->FindControl(__FindControlFromClass, &search, FIND_SELF_FIRST);
}

CStdPtrArray* CPaintManagerUI::FindSubControlsByClass(CControlUI* pParent, LPCTSTR pstrClass)
{
    m_aFoundControls.Empty();
    if (pParent == nullptr) pParent = m_pRoot;
    if (pParent == nullptr || pstrClass == nullptr) return &m_aFoundControls;
    TFindClass search = {pstrClass, &m_aFoundControls};
    pParent->FindControl(__FindControlsFromClass, &search, FIND_SELF_FIRST);
    return &m_aFoundControls;
}

CStdPtrArray* CPaintManagerUI::GetFoundControls()
{
    return &m_aFoundControls;
}

void CPaintManagerUI::NeedUpdate()
{
    m_bUpdateNeeded = true;
}

bool CPaintManagerUI::IsUpdateNeeded() const
{
    return m_bUpdateNeeded;
}

void CPaintManagerUI::Invalidate()
{
    if (m_hWndPaint == nullptr) return;
    RECT rcClient = {};
    ::GetClientRect(m_hWndPaint, &rcClient);
    ::UnionRect(&m_rcLayeredUpdate, &m_rcLayeredUpdate, &rcClient);
    ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::Invalidate(RECT& rcItem)
{
    if (rcItem.left < 0) rcItem.left = 0;
    if (rcItem.top < 0) rcItem.top = 0;
    if (rcItem.right < rcItem.left) rcItem.right = rcItem.left;
    if (rcItem.bottom < rcItem.top) rcItem.bottom = rcItem.top;
    ::UnionRect(&m_rcLayeredUpdate, &m_rcLayeredUpdate, &rcItem);
    if (m_hWndPaint != nullptr) ::InvalidateRect(m_hWndPaint, &rcItem, FALSE);
}

void CPaintManagerUI::LockUpdate(bool bLock)
{
    m_bLockUpdate = bLock;
}

bool CPaintManagerUI::IsLockUpdate() const
{
    return m_bLockUpdate;
}

bool CPaintManagerUI::IsPainting() const
{
    return m_bIsPainting;
}

void CPaintManagerUI::SetPainting(bool bIsPainting)
{
    m_bIsPainting = bIsPainting;
}

bool CPaintManagerUI::AddPostPaint(CControlUI* pControl)
{
    return m_aPostPaintControls.Add(pControl);
}

bool CPaintManagerUI::RemovePostPaint(CControlUI* pControl)
{
    const int iIndex = m_aPostPaintControls.Find(pControl);
    return iIndex >= 0 && m_aPostPaintControls.Remove(iIndex);
}

bool CPaintManagerUI::IsPostPaint(CControlUI* pControl) const
{
    return m_aPostPaintControls.Find(pControl) >= 0;
}

bool CPaintManagerUI::SetPostPaintIndex(CControlUI* pControl, int iIndex)
{
    RemovePostPaint(pControl);
    return m_aPostPaintControls.InsertAt(iIndex, pControl);
}

int CPaintManagerUI::GetPostPaintCount() const
{
    return m_aPostPaintControls.GetSize();
}

bool CPaintManagerUI::AddNativeWindow(CControlUI* pControl, HWND hChildWnd)
{
    if (pControl == nullptr || hChildWnd == nullptr) return false;
    RECT rcChildWnd = GetNativeWindowRect(hChildWnd);
    Invalidate(rcChildWnd);
    if (m_aNativeWindow.Find(hChildWnd) >= 0) return false;
    if (!m_aNativeWindow.Add(hChildWnd)) return false;
    if (m_aNativeWindowControl.Add(pControl)) return true;
    m_aNativeWindow.Remove(m_aNativeWindow.GetSize() - 1);
    return false;
}

bool CPaintManagerUI::RemoveNativeWindow(HWND hChildWnd)
{
    const int iIndex = m_aNativeWindow.Find(hChildWnd);
    if (iIndex < 0) return false;
    m_aNativeWindow.Remove(iIndex);
    m_aNativeWindowControl.Remove(iIndex);
    return true;
}

int CPaintManagerUI::GetNativeWindowCount() const
{
    return m_aNativeWindow.GetSize();
}

RECT CPaintManagerUI::GetNativeWindowRect(HWND hChildWnd) const
{
    RECT rcChildWnd = {};
    ::GetWindowRect(hChildWnd, &rcChildWnd);
    ::MapWindowPoints(nullptr, m_hWndPaint, reinterpret_cast<POINT*>(&rcChildWnd), 2);
    return rcChildWnd;
}

CDPI* CPaintManagerUI::GetDPIObj()
{
    if (!m_pDPI) m_pDPI = std::make_unique<CDPI>();
    return m_pDPI.get();
}

void CPaintManagerUI::SetDPI(int iDPI)
{
    const int nOldScale = GetDPIObj()->GetScale();
    GetDPIObj()->SetScale(static_cast<UINT>(iDPI));
    const int nNewScale = GetDPIObj()->GetScale();
    ResetDPIAssets();
    if (m_hWndPaint != nullptr && !::IsZoomed(m_hWndPaint)) {
        RECT rcWnd = {};
        ::GetWindowRect(m_hWndPaint, &rcWnd);
        const int cx = (rcWnd.right - rcWnd.left) * nNewScale / nOldScale;
        const int cy = (rcWnd.bottom - rcWnd.top) * nNewScale / nOldScale;
        ::SetWindowPos(m_hWndPaint, nullptr, rcWnd.left, rcWnd.top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_pRoot != nullptr) m_pRoot->NeedUpdate();
    if (m_hWndPaint != nullptr) ::PostMessageW(m_hWndPaint, UIMSG_SET_DPI, 0, 0);
}

void CPaintManagerUI::SetAllDPI(int iDPI)
{
    for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
        static_cast<CPaintManagerUI*>(m_aPreMessages.GetAt(i))->SetDPI(iDPI);
    }
}

void CPaintManagerUI::OnDpiChanged(int iDPI, const RECT* prcSuggested)
{
    SetDPI(iDPI);
    if (prcSuggested == nullptr) return;
    ::SetWindowPos(m_hWndPaint, nullptr, prcSuggested->left, prcSuggested->top,
                   prcSuggested->right - prcSuggested->left, prcSuggested->bottom - prcSuggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    if (m_hWndPaint == nullptr) return false;
    if (OfferToMessageFilters(uMsg, wParam, lParam, lRes)) return true;
    if (m_bLayered && HandleLayeredFrame(uMsg, wParam, lRes)) return true;
    switch (uMsg) {
        case WM_PAINT:
            OnPaint();
            lRes = 0;
            return true;
        case WM_SIZE:
            OnSize();
            lRes = 0;
            return true;
        case WM_ERASEBKGND:
            lRes = 1;
            return true;
        case WM_PRINTCLIENT:
            OnPrintClient(reinterpret_cast<HDC>(wParam), lParam);
            return false;
        case WM_GETMINMAXINFO: {
            auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
            // The limits come from the skin, in pixels at 100 %.
            const SIZE szMin = GetDPIObj()->Scale(m_szMinWindow);
            const SIZE szMax = GetDPIObj()->Scale(m_szMaxWindow);
            if (szMin.cx > 0) pInfo->ptMinTrackSize.x = szMin.cx;
            if (szMin.cy > 0) pInfo->ptMinTrackSize.y = szMin.cy;
            if (szMax.cx > 0) pInfo->ptMaxTrackSize.x = pInfo->ptMaxSize.x = szMax.cx;
            if (szMax.cy > 0) pInfo->ptMaxTrackSize.y = pInfo->ptMaxSize.y = szMax.cy;
            return false;
        }
        case WM_DPICHANGED:
            OnDpiChanged(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            lRes = 0;
            return true;
        case WM_NOTIFY: {
            const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
            if (pHeader == nullptr) return false;
            lRes = ::SendMessageW(pHeader->hwndFrom, kReflectBase + uMsg, wParam, lParam);
            return true;
        }
        case WM_COMMAND:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            if (lParam == 0) return false;
            lRes = ::SendMessageW(reinterpret_cast<HWND>(lParam), kReflectBase + uMsg, wParam, lParam);
            return lRes != 0;
        case UIMSG_ASYNC_NOTIFY:
            OnAsyncNotify();
            return false;
        case WM_DESTROY:
            RevokeDragDrop();
            m_pAccessible.reset();
            return false;
        case WM_GETOBJECT: {
            CAccessibleHostUI* pHost = GetAccessibleHost();
            return pHost != nullptr && pHost->OnGetObject(wParam, lParam, lRes);
        }
        case UIMSG_ACCESSIBLE_ACTION:
            OnAccessibleAction();
            lRes = 0;
            return true;
        default:
            return HandleInput(uMsg, wParam, lParam, lRes);
    }
}

bool CPaintManagerUI::OfferToMessageFilters(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    for (int i = 0; i < m_aMessageFilters.GetSize(); ++i) {
        bool bHandled = false;
        const LRESULT lResult =
            static_cast<IMessageFilterUI*>(m_aMessageFilters.GetAt(i))->MessageHandler(uMsg, wParam, lParam, bHandled);
        if (!bHandled) continue;
        lRes = lResult;
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        switch (uMsg) {
            case WM_CONTEXTMENU:
            case WM_MOUSEWHEEL:
                ::ScreenToClient(m_hWndPaint, &pt);
                m_ptLastMousePos = pt;
                break;
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_LBUTTONDBLCLK:
                m_ptLastMousePos = pt;
                break;
            default:
                break;
        }
        return true;
    }
    return false;
}

// Keeps the system from drawing a frame over a layered window.
bool CPaintManagerUI::HandleLayeredFrame(UINT uMsg, WPARAM wParam, LRESULT& lRes) const
{
    switch (uMsg) {
        case WM_NCCALCSIZE:
        case WM_NCPAINT:
            lRes = 0;
            return true;
        case WM_NCACTIVATE:
            if (::IsIconic(m_hWndPaint)) return false;
            lRes = wParam == 0 ? TRUE : FALSE;
            return true;
        default:
            return false;
    }
}

void CPaintManagerUI::OnSize()
{
    if (m_pFocus != nullptr) {
        TEventUI event = MakeEvent(EVENT_WINDOWSIZE, m_pFocus);
        m_pFocus->Event(event);
    }
    if (m_pRoot != nullptr) m_pRoot->NeedUpdate();
}

void CPaintManagerUI::OnPaint()
{
    if (m_pRoot == nullptr) {
        PaintWithoutRoot();
        return;
    }
    RECT rcClient = {};
    ::GetClientRect(m_hWndPaint, &rcClient);
    RECT rcPaint = {};
    if (!::GetUpdateRect(m_hWndPaint, &rcPaint, FALSE)) return;
    if (m_bFocusNeeded && !FocusDefaultControl()) SetNextTabControl(true);
    SetPainting(true);
    bool bSizeChanged = false;
    if (m_bUpdateNeeded && !m_bLockUpdate) {
        if (!LayoutForPaint(rcClient, bSizeChanged)) return;
    } else if (m_bLayered && m_bLayeredChanged) {
        ForEachPixel(rcClient, [](DWORD& pixel, int) { pixel = 0; });
        m_pRoot->SetPos(GetRootRect(rcClient), true);
    }
    if (m_bLayered) {
        const LONG_PTR dwExStyle = ::GetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE);
        if ((dwExStyle & WS_EX_LAYERED) == 0) ::SetWindowLongPtrW(m_hWndPaint, GWL_EXSTYLE, dwExStyle | WS_EX_LAYERED);
        ::UnionRect(&rcPaint, &rcPaint, &m_rcLayeredUpdate);
        rcPaint.right = std::min(rcPaint.right, rcClient.right);
        rcPaint.bottom = std::min(rcPaint.bottom, rcClient.bottom);
        m_rcLayeredUpdate = RECT{};
    }
    EnsureOffscreen(rcClient);

    PAINTSTRUCT ps = {};
    ::BeginPaint(m_hWndPaint, &ps);
    if (m_hbmpOffscreen) {
        const HGDIOBJ hOldBitmap = ::SelectObject(m_hDcOffscreen.Get(), m_hbmpOffscreen.Get());
        const int iSaveDC = ::SaveDC(m_hDcOffscreen.Get());
        if (m_bLayered) ForEachPixel(rcPaint, [](DWORD& pixel, int) { pixel = 0; });
        m_pRoot->Paint(m_hDcOffscreen.Get(), rcPaint, nullptr);
        if (m_bLayered) PaintNativeWindows(rcPaint);
        for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i) {
            static_cast<CControlUI*>(m_aPostPaintControls.GetAt(i))->DoPostPaint(m_hDcOffscreen.Get(), rcPaint);
        }
        PaintFocusMark(rcPaint);
        ::RestoreDC(m_hDcOffscreen.Get(), iSaveDC);
        if (m_bLayered) {
            FinishLayeredAlpha(rcPaint, rcClient);
            m_presenter.Present(m_hWndPaint, m_dcPaint.Get(), m_hDcOffscreen.Get(), m_szOffscreen, rcPaint,
                                m_nOpacity);
        } else {
            ::BitBlt(m_dcPaint.Get(), rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left,
                     rcPaint.bottom - rcPaint.top, m_hDcOffscreen.Get(), rcPaint.left, rcPaint.top, SRCCOPY);
        }
        ::SelectObject(m_hDcOffscreen.Get(), hOldBitmap);
    }
    if (m_bShowUpdateRect && !m_bLayered) {
        const CSelectObject selectPen(m_dcPaint.Get(), g_hUpdateRectPen.Get());
        const CSelectObject selectBrush(m_dcPaint.Get(), ::GetStockObject(HOLLOW_BRUSH));
        ::Rectangle(m_dcPaint.Get(), rcPaint.left, rcPaint.top, rcPaint.right, rcPaint.bottom);
    }
    ::EndPaint(m_hWndPaint, &ps);
    SetPainting(false);
    m_bLayeredChanged = false;
    // A focus move that waited for this layout needs one more paint: the invalidation it made before
    // BeginPaint was validated by it. While updates are locked both wait, without a paint loop.
    if (!m_bLockUpdate && (m_bUpdateNeeded || m_bFocusNeeded)) Invalidate();
    if (bSizeChanged) SendNotify(m_pRoot, NOTIFY_WINDOWSIZE, 0, 0, true);
}

void CPaintManagerUI::PaintFocusMark(const RECT& rcPaint)
{
    if (!m_bFocusMarkShown || m_pFocus == nullptr || !m_pFocus->IsVisible() || m_pFocus->HasFocusedLook()) return;
    const RECT rc = m_pFocus->GetPos();
    if (::IsRectEmpty(&rc)) return;
    const RECT aEdges[] = {{rc.left, rc.top, rc.right, rc.top + 1},
                           {rc.left, rc.bottom - 1, rc.right, rc.bottom},
                           {rc.left, rc.top, rc.left + 1, rc.bottom},
                           {rc.right - 1, rc.top, rc.right, rc.bottom}};
    const int cx = m_szOffscreen.cx;
    for (const RECT& rcEdge : aEdges) {
        RECT rcDraw = {};
        if (!::IntersectRect(&rcDraw, &rcEdge, &rcPaint)) continue;
        // Every other pixel in both directions, so the dots of two edges meet at the corners.
        ForEachPixel(rcDraw, [cx](DWORD& pixel, int iIndex) {
            if ((iIndex % cx + iIndex / cx) % 2 == 0) pixel = 0xFF000000;
        });
    }
}

void CPaintManagerUI::PaintWithoutRoot()
{
    PAINTSTRUCT ps = {};
    ::BeginPaint(m_hWndPaint, &ps);
    CRenderEngine::DrawColor(ps.hdc, ps.rcPaint, 0xFF000000);
    ::EndPaint(m_hWndPaint, &ps);
}

bool CPaintManagerUI::LayoutForPaint(const RECT& rcClient, bool& bSizeChanged)
{
    m_bUpdateNeeded = false;
    if (::IsRectEmpty(&rcClient) || ::IsIconic(m_hWndPaint)) return true;
    if (m_pRoot->IsUpdateNeeded()) {
        ReleaseOffscreen();
        m_pRoot->SetPos(GetRootRect(rcClient), true);
    } else {
        m_aFoundControls.Empty();
        TFindUpdate search = {&m_aFoundControls};
        m_pRoot->FindControl(__FindControlsFromUpdate, &search, FIND_VISIBLE | FIND_UPDATETEST | FIND_SELF_FIRST);
        // Placing a control may run code that searches again with the same list.
        std::vector<CControlUI*> aControls;
        for (int i = 0; i < m_aFoundControls.GetSize(); ++i) {
            aControls.push_back(static_cast<CControlUI*>(m_aFoundControls.GetAt(i)));
        }
        // A floating control is placed where it is, like any other: its own rectangle is absolute.
        for (CControlUI* pControl : aControls) {
            pControl->SetPos(pControl->GetPos(), true);
        }
    }
    bSizeChanged = true;
    if (m_bFirstLayout) {
        m_bFirstLayout = false;
        SendNotify(m_pRoot, NOTIFY_WINDOWINIT, 0, 0, false);
        if (m_bLayered && m_bLayeredChanged) {
            Invalidate();
            SetPainting(false);
            return false;
        }
        m_shadow.Update(m_hWndPaint);
    }
    return true;
}

RECT CPaintManagerUI::GetRootRect(const RECT& rcClient) const
{
    RECT rc = rcClient;
    if (m_bLayered) {
        rc.left += m_rcLayeredInset.left;
        rc.top += m_rcLayeredInset.top;
        rc.right -= m_rcLayeredInset.right;
        rc.bottom -= m_rcLayeredInset.bottom;
    }
    return rc;
}

void CPaintManagerUI::EnsureOffscreen(const RECT& rcClient)
{
    const SIZE szClient = {rcClient.right - rcClient.left, rcClient.bottom - rcClient.top};
    // A surface of another size (a resize while the layout was skipped) would be addressed out of range.
    if (m_hbmpOffscreen && szClient.cx == m_szOffscreen.cx && szClient.cy == m_szOffscreen.cy) return;
    ReleaseOffscreen();
    if (szClient.cx <= 0 || szClient.cy <= 0) return;
    m_hDcOffscreen.Reset(::CreateCompatibleDC(m_dcPaint.Get()));
    BYTE* pBits = nullptr;
    m_hbmpOffscreen.Reset(CRenderEngine::CreateARGB32Bitmap(m_dcPaint.Get(), szClient.cx, szClient.cy, &pBits));
    if (!m_hDcOffscreen || !m_hbmpOffscreen) {
        ReleaseOffscreen();
        return;
    }
    m_pOffscreenBits = reinterpret_cast<DWORD*>(pBits);
    m_szOffscreen = szClient;
}

template <class Visit>
void CPaintManagerUI::ForEachPixel(const RECT& rcArea, Visit visit)
{
    if (m_pOffscreenBits == nullptr) return;
    ::GdiFlush();
    const int cx = m_szOffscreen.cx;
    const int cy = m_szOffscreen.cy;
    const int left = std::max<int>(rcArea.left, 0);
    const int right = std::min<int>(rcArea.right, cx);
    const int top = std::max<int>(rcArea.top, 0);
    const int bottom = std::min<int>(rcArea.bottom, cy);
    for (int y = top; y < bottom; ++y) {
        const int iRow = (cy - 1 - y) * cx;
        for (int x = left; x < right; ++x) {
            visit(m_pOffscreenBits[iRow + x], iRow + x);
        }
    }
}

// Child windows do not draw into the off-screen surface by themselves: they are printed into it.
void CPaintManagerUI::PaintNativeWindows(const RECT& rcPaint)
{
    for (int i = 0; i < m_aNativeWindow.GetSize();) {
        const auto hChildWnd = static_cast<HWND>(m_aNativeWindow.GetAt(i));
        if (!::IsWindow(hChildWnd)) {
            m_aNativeWindow.Remove(i);
            m_aNativeWindowControl.Remove(i);
            continue;
        }
        ++i;
        if (!::IsWindowVisible(hChildWnd)) continue;
        const RECT rcChildWnd = GetNativeWindowRect(hChildWnd);
        RECT rcTemp = {};
        if (!::IntersectRect(&rcTemp, &rcPaint, &rcChildWnd)) continue;
        const int cx = rcChildWnd.right - rcChildWnd.left;
        const int cy = rcChildWnd.bottom - rcChildWnd.top;
        const CMemoryDCHandle hChildDC(::CreateCompatibleDC(m_hDcOffscreen.Get()));
        BYTE* pBits = nullptr;
        const CBitmapHandle hChildBitmap(CRenderEngine::CreateARGB32Bitmap(m_hDcOffscreen.Get(), cx, cy, &pBits));
        if (!hChildDC || !hChildBitmap) continue;
        auto* pPixels = reinterpret_cast<DWORD*>(pBits);
        std::fill(pPixels, pPixels + static_cast<size_t>(cx) * static_cast<size_t>(cy), 0u);
        const CSelectObject select(hChildDC.Get(), hChildBitmap.Get());
        ::SendMessageW(hChildWnd, WM_PRINT, reinterpret_cast<WPARAM>(hChildDC.Get()),
                       PRF_CHECKVISIBLE | PRF_CLIENT | PRF_CHILDREN | PRF_OWNED);
        ::GdiFlush();
        for (size_t n = 0; n < static_cast<size_t>(cx) * static_cast<size_t>(cy); ++n) {
            if (pPixels[n] != 0) pPixels[n] |= 0xFF000000;
        }
        ::BitBlt(m_hDcOffscreen.Get(), rcChildWnd.left, rcChildWnd.top, cx, cy, hChildDC.Get(), 0, 0, SRCCOPY);
    }
}

void CPaintManagerUI::FinishLayeredAlpha(const RECT& rcPaint, const RECT& rcClient)
{
    if (m_sLayeredImage.IsEmpty()) {
        // Plain GDI leaves alpha at 0: what it drew becomes opaque, untouched pixels stay transparent.
        ForEachPixel(rcPaint, [](DWORD& pixel, int) {
            if ((pixel & 0xFF000000) == 0 && (pixel & 0x00FFFFFF) != 0) pixel |= 0xFF000000;
        });
        return;
    }
    UpdateLayeredBackground(rcClient);
    if (m_pBackgroundBits == nullptr) return;
    const DWORD* pBackground = m_pBackgroundBits;
    ForEachPixel(rcPaint, [pBackground](DWORD& pixel, int iIndex) {
        const DWORD a = pBackground[iIndex] >> 24;
        const DWORD r = ((pixel >> 16) & 0xFF) * a / 255;
        const DWORD g = ((pixel >> 8) & 0xFF) * a / 255;
        const DWORD b = (pixel & 0xFF) * a / 255;
        pixel = (a << 24) | (r << 16) | (g << 8) | b;
    });
}

void CPaintManagerUI::UpdateLayeredBackground(const RECT& rcClient)
{
    const size_t nPixels = static_cast<size_t>(m_szOffscreen.cx) * static_cast<size_t>(m_szOffscreen.cy);
    if (!m_hbmpBackground) {
        m_hDcBackground.Reset(::CreateCompatibleDC(m_dcPaint.Get()));
        BYTE* pBits = nullptr;
        m_hbmpBackground.Reset(
            CRenderEngine::CreateARGB32Bitmap(m_dcPaint.Get(), m_szOffscreen.cx, m_szOffscreen.cy, &pBits));
        if (!m_hDcBackground || !m_hbmpBackground) {
            m_hDcBackground.Reset();
            m_hbmpBackground.Reset();
            return;
        }
        m_pBackgroundBits = reinterpret_cast<DWORD*>(pBits);
    } else if (!m_bLayeredChanged) {
        return;
    }
    std::fill(m_pBackgroundBits, m_pBackgroundBits + nPixels, 0u);
    const CSelectObject select(m_hDcBackground.Get(), m_hbmpBackground.Get());
    const RECT rcLayered = GetRootRect(rcClient);
    CRenderClip clip;
    CRenderClip::GenerateClip(m_hDcBackground.Get(), rcLayered, clip);
    CRenderEngine::DrawImageString(m_hDcBackground.Get(), this, rcLayered, rcLayered, m_sLayeredImage);
    ::GdiFlush();
}

void CPaintManagerUI::OnPrintClient(HDC hDC, LPARAM lParam)
{
    if (m_pRoot == nullptr) return;
    RECT rcClient = {};
    ::GetClientRect(m_hWndPaint, &rcClient);
    const int iSaveDC = ::SaveDC(hDC);
    m_pRoot->Paint(hDC, rcClient, nullptr);
    if ((lParam & PRF_CHILDREN) != 0) {
        for (HWND hWndChild = ::GetWindow(m_hWndPaint, GW_CHILD); hWndChild != nullptr;
             hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
            const RECT rcPos = GetNativeWindowRect(hWndChild);
            ::SetWindowOrgEx(hDC, -rcPos.left, -rcPos.top, nullptr);
            ::SendMessageW(hWndChild, WM_PRINT, reinterpret_cast<WPARAM>(hDC), lParam | PRF_NONCLIENT);
        }
    }
    ::RestoreDC(hDC, iSaveDC);
}

bool CPaintManagerUI::LoadPlugin(LPCTSTR pstrModuleName)
{
    if (pstrModuleName == nullptr) return false;
    const HMODULE hModule = ::LoadLibraryW(pstrModuleName);
    if (hModule == nullptr) return false;
    const auto lpCreateControl =
        reinterpret_cast<LPCREATECONTROL>(reinterpret_cast<void*>(::GetProcAddress(hModule, "CreateControl")));
    if (lpCreateControl == nullptr) return false;
    const auto pFunction = reinterpret_cast<LPVOID>(lpCreateControl);
    if (m_aPlugins.Find(pFunction) < 0) m_aPlugins.Add(pFunction);
    return true;
}

CStdPtrArray* CPaintManagerUI::GetPlugins()
{
    return &m_aPlugins;
}

void CPaintManagerUI::LoadScriptPlugin(CREATESCRIPTENGINE pFunCreate, DELETESCRIPTENGINE pFunDelete)
{
    m_funCreateScriptEngine = pFunCreate;
    m_funDeleteScriptEngine = pFunDelete;
    // Controls find their script hooks through the control layer, which cannot see the manager.
    CControlHost::SetScriptLookup(&CPaintManagerUI::GetScriptFunAddress);
}

IScriptManager* CPaintManagerUI::GetScriptEngine(bool bCreate)
{
    if (m_pSharedScriptEngine == nullptr && bCreate && m_funCreateScriptEngine != nullptr) {
        m_pSharedScriptEngine = m_funCreateScriptEngine();
    }
    return m_pSharedScriptEngine;
}

bool CPaintManagerUI::AddScriptFile(LPCTSTR pstrFileName, LPCTSTR pstrLanguageType)
{
    IScriptManager* pEngine = GetScriptEngine();
    return pEngine != nullptr && pEngine->AddScriptFile(pstrFileName, pstrLanguageType);
}

bool CPaintManagerUI::CompileScript()
{
    IScriptManager* pEngine = GetScriptEngine();
    return pEngine != nullptr && pEngine->CompileScript();
}

LPVOID CPaintManagerUI::GetScriptFunAddress(LPCTSTR lpFunName)
{
    IScriptManager* pEngine = GetScriptEngine();
    return pEngine != nullptr ? pEngine->GetFunAddress(lpFunName) : nullptr;
}

bool CPaintManagerUI::ExecuteScript(LPVOID pFun, CControlUI* pControl)
{
    IScriptManager* pEngine = GetScriptEngine();
    return pEngine != nullptr && pEngine->ExecuteScript(pFun, pControl);
}

bool CPaintManagerUI::ExecuteScript(LPVOID pFun, CControlUI* pControl, HDC hDC, const RECT& rcPaint)
{
    IScriptManager* pEngine = GetScriptEngine();
    return pEngine != nullptr && pEngine->ExecuteScript(pFun, pControl, hDC, rcPaint);
}

bool CPaintManagerUI::ExecuteScript(LPVOID pFun, CControlUI* pControl, TEventUI& event)
{
    IScriptManager* pEngine = GetScriptEngine();
    return pEngine != nullptr && pEngine->ExecuteScript(pFun, pControl, event);
}

bool CPaintManagerUI::ExecuteScript(LPVOID pFun, CControlUI* pControl, TNotifyUI& msg)
{
    IScriptManager* pEngine = GetScriptEngine();
    return pEngine != nullptr && pEngine->ExecuteScript(pFun, pControl, msg);
}

CControlUI* CALLBACK CPaintManagerUI::__FindControlFromPoint(CControlUI* pThis, LPVOID pData)
{
    return ::PtInRect(&pThis->GetPos(), *static_cast<const POINT*>(pData)) ? pThis : nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::__FindControlFromName(CControlUI* pThis, LPVOID pData)
{
    const CSkinString sName = pThis->GetName();
    if (sName.IsEmpty()) return nullptr;
    return sName.CompareNoCase(static_cast<LPCTSTR>(pData)) == 0 ? pThis : nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::__FindControlFromClass(CControlUI* pThis, LPVOID pData)
{
    const auto* pSearch = static_cast<const TFindClass*>(pData);
    if (!IsSameClass(pThis, pSearch->pstrClass)) return nullptr;
    CStdPtrArray* pFound = pSearch->pFound;
    const int nCount = pFound->GetSize();
    for (int i = 0; i < nCount; ++i) {
        if (pFound->GetAt(i) != nullptr) continue;
        pFound->SetAt(i, pThis);
        return i == nCount - 1 ? pThis : nullptr;
    }
    return nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::__FindControlsFromClass(CControlUI* pThis, LPVOID pData)
{
    const auto* pSearch = static_cast<const TFindClass*>(pData);
    if (IsSameClass(pThis, pSearch->pstrClass)) pSearch->pFound->Add(pThis);
    return nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::__FindControlFromNameHash(CControlUI* pThis, LPVOID pData)
{
    auto* pManager = static_cast<CPaintManagerUI*>(pData);
    const CSkinString sName = pThis->GetName();
    if (!sName.IsEmpty()) pManager->m_mNameHash.Set(sName, pThis);
    return nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::__FindControlsFromUpdate(CControlUI* pThis, LPVOID pData)
{
    if (!pThis->IsUpdateNeeded()) return nullptr;
    static_cast<TFindUpdate*>(pData)->pFound->Add(pThis);
    // A match keeps a container's subtree out of the walk (placing the container places it); a leaf
    // must not match, as a match there would end the whole walk.
    return pThis->GetInterface(L"IContainer") != nullptr ? pThis : nullptr;
}

}  // namespace SkinUI
