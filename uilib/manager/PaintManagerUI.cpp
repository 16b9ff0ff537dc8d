// The paint manager's front: life cycle, the control tree and its searches, option groups, DPI, the
// dispatch of window messages and the message loop, plug-ins, and the names of hosting and painting,
// which CWindowSurface holds. The input names are forwarded in PaintManagerInput.cpp, the resource
// names in PaintManagerResources.cpp.
#include "manager/PaintManagerUI.h"

#include "control/ControlUI.h"
#include "skin/LangManagerUI.h"

#include <cstring>

namespace SkinUI {

namespace {

struct TFindClass {
    LPCTSTR pstrClass;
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

CPaintManagerUI::CPaintManagerUI() : m_pLangManager(std::make_unique<CLangManagerUI>())
{
    CShadowUI::Initialize(GetInstance());
    for (const auto& format : {std::pair<CLIPFORMAT, DWORD>{CF_BITMAP, TYMED_GDI},
                               {CF_DIB, TYMED_HGLOBAL},
                               {CF_HDROP, TYMED_HGLOBAL},
                               {CF_ENHMETAFILE, TYMED_ENHMF}}) {
        AddSupportedFormat(FORMATETC{format.first, nullptr, DVASPECT_CONTENT, -1, format.second});
    }
}

CPaintManagerUI::~CPaintManagerUI()
{
    m_input.ReleaseAccessible();
    RevokeDragDrop();
    m_pLangManager.reset();
    m_input.DeleteDelayedCleanup();
    m_input.DeleteAsyncNotifyQueue();
    m_mNameHash.RemoveAll();
    delete m_pRoot;
    m_pRoot = nullptr;
    RemoveWindowResources();
    m_input.Detach();
    m_surface.Detach();
    const int iIndex = m_aPreMessages.Find(this);
    if (iIndex >= 0) m_aPreMessages.Remove(iIndex);
}

// What controls and drawing see of the manager is CControlHost; this is the way back.
CPaintManagerUI* CPaintManagerUI::AsPaintManager()
{
    return this;
}

// Forgets the window's resources, timers and names and binds the manager to hWnd (its DC, the message
// loop's list, OLE drops). pstrName names the manager for GetPaintManager.
void CPaintManagerUI::Init(HWND hWnd, LPCTSTR pstrName)
{
    m_mNameHash.Resize(83);
    RemoveWindowResources();
    m_sName = pstrName != nullptr ? pstrName : L"";
    if (m_hWndPaint != hWnd) {
        m_hWndPaint = hWnd;
        m_surface.Attach(hWnd);
        // Listed once however often Init runs: a manager listed twice would stay listed after its death.
        if (hWnd != nullptr && m_aPreMessages.Find(this) < 0) m_aPreMessages.Add(this);
        if (hWnd != nullptr) GetDPIObj()->UseWindow(hWnd);
    }
    SetTargetWnd(hWnd);
    m_bDropTargetWaits = hWnd != nullptr;
}

void CPaintManagerUI::PostAfterFirstPaint()
{
    if (!m_bDropTargetWaits) return;
    m_bDropTargetWaits = false;
    if (!::PostMessageW(m_hWndPaint, UIMSG_AFTER_FIRST_PAINT, 0, 0)) InitDragDrop();
}

void CPaintManagerUI::RemoveWindowResources()
{
    m_resources.RemoveWindowTables();
    RemoveAllOptionGroups();
    RemoveAllTimers();
}

LPCTSTR CPaintManagerUI::GetName() const
{
    return m_sName;
}

HWND CPaintManagerUI::GetPaintWindow() const
{
    return m_hWndPaint;
}

CLangManagerUI* CPaintManagerUI::GetLangManager() const
{
    return m_pLangManager.get();
}

CShadowUI* CPaintManagerUI::GetShadow()
{
    return &m_shadow;
}

// The first manager of the process whose name equals pstrName (case-sensitive); null for none.
CPaintManagerUI* CPaintManagerUI::GetPaintManager(LPCTSTR pstrName)
{
    if (pstrName == nullptr || *pstrName == L'\0') return nullptr;
    for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
        auto* pManager = static_cast<CPaintManagerUI*>(m_aPreMessages.GetAt(i));
        if (pManager->m_sName == pstrName) return pManager;
    }
    return nullptr;
}

// Every manager that has a window, in Init order.
CStdPtrArray* CPaintManagerUI::GetPaintManagers()
{
    return &m_aPreMessages;
}

HDC CPaintManagerUI::GetPaintDC() const
{
    return m_surface.GetPaintDC();
}

HBITMAP CPaintManagerUI::GetOffscreenBitmap() const
{
    return m_surface.GetOffscreenBitmap();
}

SIZE CPaintManagerUI::GetClientSize() const
{
    return m_surface.GetClientSize();
}

SIZE CPaintManagerUI::GetInitSize() const
{
    return m_surface.GetInitSize();
}

void CPaintManagerUI::SetInitSize(int cx, int cy)
{
    m_surface.SetInitSize(cx, cy);
}

const RECT& CPaintManagerUI::GetSizeBox() const
{
    return m_surface.GetSizeBox();
}

void CPaintManagerUI::SetSizeBox(const RECT& rcSizeBox)
{
    m_surface.SetSizeBox(rcSizeBox);
}

const RECT& CPaintManagerUI::GetCaptionRect() const
{
    return m_surface.GetCaptionRect();
}

void CPaintManagerUI::SetCaptionRect(const RECT& rcCaption)
{
    m_surface.SetCaptionRect(rcCaption);
}

SIZE CPaintManagerUI::GetRoundCorner() const
{
    return m_surface.GetRoundCorner();
}

void CPaintManagerUI::SetRoundCorner(int cx, int cy)
{
    m_surface.SetRoundCorner(cx, cy);
}

SIZE CPaintManagerUI::GetMinInfo() const
{
    return m_surface.GetMinInfo();
}

void CPaintManagerUI::SetMinInfo(int cx, int cy)
{
    m_surface.SetMinInfo(cx, cy);
}

SIZE CPaintManagerUI::GetMaxInfo() const
{
    return m_surface.GetMaxInfo();
}

void CPaintManagerUI::SetMaxInfo(int cx, int cy)
{
    m_surface.SetMaxInfo(cx, cy);
}

bool CPaintManagerUI::IsShowUpdateRect() const
{
    return m_surface.IsShowUpdateRect();
}

void CPaintManagerUI::SetShowUpdateRect(bool bShow)
{
    m_surface.SetShowUpdateRect(bShow);
}

BYTE CPaintManagerUI::GetOpacity() const
{
    return m_surface.GetOpacity();
}

void CPaintManagerUI::SetOpacity(BYTE nOpacity)
{
    m_surface.SetOpacity(nOpacity);
}

bool CPaintManagerUI::IsLayered() const
{
    return m_surface.IsLayered();
}

void CPaintManagerUI::SetLayered(bool bLayered)
{
    m_surface.SetLayered(bLayered);
}

const RECT& CPaintManagerUI::GetLayeredInset() const
{
    return m_surface.GetLayeredInset();
}

void CPaintManagerUI::SetLayeredInset(const RECT& rcLayeredInset)
{
    m_surface.SetLayeredInset(rcLayeredInset);
}

BYTE CPaintManagerUI::GetLayeredOpacity() const
{
    return m_surface.GetLayeredOpacity();
}

void CPaintManagerUI::SetLayeredOpacity(BYTE nOpacity)
{
    m_surface.SetLayeredOpacity(nOpacity);
}

LPCTSTR CPaintManagerUI::GetLayeredImage() const
{
    return m_surface.GetLayeredImage();
}

void CPaintManagerUI::SetLayeredImage(LPCTSTR pstrImage)
{
    m_surface.SetLayeredImage(pstrImage);
}

bool CPaintManagerUI::IsUseGdiplusText() const
{
    return m_surface.IsUseGdiplusText();
}

void CPaintManagerUI::SetUseGdiplusText(bool bUse)
{
    m_surface.SetUseGdiplusText(bUse);
}

int CPaintManagerUI::GetGdiplusTextRenderingHint() const
{
    return m_surface.GetGdiplusTextRenderingHint();
}

void CPaintManagerUI::SetGdiplusTextRenderingHint(int trh)
{
    m_surface.SetGdiplusTextRenderingHint(trh);
}

bool CPaintManagerUI::IsInitWindowParameter() const
{
    return m_surface.IsInitWindowParameter();
}

void CPaintManagerUI::SetInitWindowParameter(bool bInit)
{
    m_surface.SetInitWindowParameter(bInit);
}

void CPaintManagerUI::NeedUpdate()
{
    m_surface.NeedUpdate();
}

bool CPaintManagerUI::IsUpdateNeeded() const
{
    return m_surface.IsUpdateNeeded();
}

void CPaintManagerUI::Invalidate()
{
    m_surface.Invalidate();
}

void CPaintManagerUI::Invalidate(RECT& rcItem)
{
    m_surface.Invalidate(rcItem);
}

void CPaintManagerUI::LockUpdate(bool bLock)
{
    m_surface.LockUpdate(bLock);
}

bool CPaintManagerUI::IsLockUpdate() const
{
    return m_surface.IsLockUpdate();
}

bool CPaintManagerUI::IsPainting() const
{
    return m_surface.IsPainting();
}

void CPaintManagerUI::SetPainting(bool bIsPainting)
{
    m_surface.SetPainting(bIsPainting);
}

bool CPaintManagerUI::AddPostPaint(CControlUI* pControl)
{
    return m_surface.AddPostPaint(pControl);
}

bool CPaintManagerUI::RemovePostPaint(CControlUI* pControl)
{
    return m_surface.RemovePostPaint(pControl);
}

bool CPaintManagerUI::IsPostPaint(CControlUI* pControl) const
{
    return m_surface.IsPostPaint(pControl);
}

bool CPaintManagerUI::SetPostPaintIndex(CControlUI* pControl, int iIndex)
{
    return m_surface.SetPostPaintIndex(pControl, iIndex);
}

int CPaintManagerUI::GetPostPaintCount() const
{
    return m_surface.GetPostPaintCount();
}

bool CPaintManagerUI::AddNativeWindow(CControlUI* pControl, HWND hChildWnd)
{
    return m_surface.AddNativeWindow(pControl, hChildWnd);
}

bool CPaintManagerUI::RemoveNativeWindow(HWND hChildWnd)
{
    return m_surface.RemoveNativeWindow(hChildWnd);
}

int CPaintManagerUI::GetNativeWindowCount() const
{
    return m_surface.GetNativeWindowCount();
}

RECT CPaintManagerUI::GetNativeWindowRect(HWND hChildWnd) const
{
    return m_surface.GetNativeWindowRect(hChildWnd);
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl)
{
    m_shadow.Create(this);
    m_input.ForgetTree();
    if (m_pRoot != nullptr) {
        m_surface.ForgetPostPaints();
        AddDelayedCleanup(m_pRoot);
    }
    m_pRoot = pControl;
    m_surface.StartTree();
    m_input.StartTree();
    return InitControls(pControl, nullptr);
}

// Attaches pControl's subtree to this manager under pParent (pControl's own parent when null) and
// files its named controls in the name index. False for a null control.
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

// Forgets a control that is being destroyed: input state, timers, name, post-paint entry, queued senders.
void CPaintManagerUI::ReapObjects(CControlUI* pControl)
{
    if (pControl == m_pRoot) m_pRoot = nullptr;
    const CSkinString sName = pControl->GetName();
    if (!sName.IsEmpty() && m_mNameHash.Find(sName) == pControl) m_mNameHash.Remove(sName);
    // The lists that are walked on later events must not keep a dead control.
    m_surface.RemovePostPaint(pControl);
    m_input.ReapObjects(pControl);
}

// The topmost visible, mouse-enabled control under the point.
CControlUI* CPaintManagerUI::FindControl(POINT pt) const
{
    return FindSubControlByPoint(nullptr, pt);
}

// Exact, case-sensitive lookup in the name index; the control filed last under a name wins.
CControlUI* CPaintManagerUI::FindControl(LPCTSTR pstrName) const
{
    if (m_pRoot == nullptr) return nullptr;
    return static_cast<CControlUI*>(m_mNameHash.Find(pstrName));
}

// The same searches below pParent (the root when null); names compare ignoring case there and the
// first control met wins.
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

// The iIndex-th control (0-based, containers before their children) of that class name ("*": any).
CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* pParent, LPCTSTR pstrClass, int iIndex)
{
    if (pParent == nullptr) pParent = m_pRoot;
    if (pParent == nullptr || pstrClass == nullptr || iIndex < 0) return nullptr;
    m_aFoundControls.Resize(iIndex + 1);
    TFindClass search = {pstrClass, &m_aFoundControls};
    // Containers count before their children, as the index is documented.
    return pParent->FindControl(__FindControlFromClass, &search, FIND_SELF_FIRST);
}

// Every control of that class name ("*": any); the list is reused by the next search.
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

// The window's scale, created on first use at 100 %; Init takes the window's awareness and monitor DPI.
CDPI* CPaintManagerUI::GetDPIObj()
{
    if (!m_pDPI) m_pDPI = std::make_unique<CDPI>();
    return m_pDPI.get();
}

// Switches the window to another DPI: assets reset, the window resized in proportion (unless
// maximised, top-left kept), the tree laid out again and UIMSG_SET_DPI posted. WM_DPICHANGED does this
// with the system's DPI and then takes the system's suggested rectangle.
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

// SetDPI on every manager that has a window.
void CPaintManagerUI::SetAllDPI(int iDPI)
{
    for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
        static_cast<CPaintManagerUI*>(m_aPreMessages.GetAt(i))->SetDPI(iDPI);
    }
}

// The window's messages, offered before the window's own handling; true when consumed, with lRes.
bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    if (m_hWndPaint == nullptr) return false;
    if (m_input.OfferToMessageFilters(uMsg, wParam, lParam, lRes)) return true;
    if (uMsg == UIMSG_AFTER_FIRST_PAINT) {
        InitDragDrop();
        lRes = 0;
        return true;
    }
    if (m_surface.HandleMessage(uMsg, wParam, lParam, lRes)) return true;
    if (uMsg == WM_DESTROY) RevokeDragDrop();
    return m_input.HandleInput(uMsg, wParam, lParam, lRes);
}

// Runs the UI thread's message loop until WM_QUIT; every message is offered to TranslateMessage first.
void CPaintManagerUI::MessageLoop()
{
    MSG msg = {};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (CPaintManagerUI::TranslateMessage(&msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Offers a message to the managers' accelerator hooks and pre-message handling; true when consumed.
bool CPaintManagerUI::TranslateMessage(const LPMSG pMsg)
{
    LRESULT lRes = 0;
    if ((::GetWindowLongPtrW(pMsg->hwnd, GWL_STYLE) & WS_CHILD) != 0) {
        for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
            auto* pManager = static_cast<CPaintManagerUI*>(m_aPreMessages.GetAt(i));
            // Offered once per manager: a manager of the child window itself meets itself at every step.
            for (HWND hAncestor = ::GetParent(pMsg->hwnd); hAncestor != nullptr; hAncestor = ::GetParent(hAncestor)) {
                if (pMsg->hwnd != pManager->m_hWndPaint && hAncestor != pManager->m_hWndPaint) continue;
                if (pManager->TranslateAccelerator(pMsg)) return true;
                pManager->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam, lRes);
                break;
            }
        }
        return false;
    }
    for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
        auto* pManager = static_cast<CPaintManagerUI*>(m_aPreMessages.GetAt(i));
        if (pMsg->hwnd != pManager->m_hWndPaint) continue;
        if (pManager->TranslateAccelerator(pMsg)) return true;
        return pManager->PreMessageHandler(pMsg->message, pMsg->wParam, pMsg->lParam, lRes);
    }
    return false;
}

// Loads a module and keeps its "CreateControl" export; false when the module or export is missing.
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

// The process's script engine, created on demand; null without a registered factory.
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

// The script function of that name; null without a script engine.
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

// Matches a control whose rectangle holds the POINT.
CControlUI* CALLBACK CPaintManagerUI::__FindControlFromPoint(CControlUI* pThis, LPVOID pData)
{
    return ::PtInRect(&pThis->GetPos(), *static_cast<const POINT*>(pData)) ? pThis : nullptr;
}

// Matches a named control whose name equals the text, ignoring case.
CControlUI* CALLBACK CPaintManagerUI::__FindControlFromName(CControlUI* pThis, LPVOID pData)
{
    const CSkinString sName = pThis->GetName();
    if (sName.IsEmpty()) return nullptr;
    return sName.CompareNoCase(static_cast<LPCTSTR>(pData)) == 0 ? pThis : nullptr;
}

// Fills the free slots of the found list with controls of the class; matches on the last slot.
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

// Adds every control of the class to the found list; never matches.
CControlUI* CALLBACK CPaintManagerUI::__FindControlsFromClass(CControlUI* pThis, LPVOID pData)
{
    const auto* pSearch = static_cast<const TFindClass*>(pData);
    if (IsSameClass(pThis, pSearch->pstrClass)) pSearch->pFound->Add(pThis);
    return nullptr;
}

// Files the control in the name index; never matches.
CControlUI* CALLBACK CPaintManagerUI::__FindControlFromNameHash(CControlUI* pThis, LPVOID pData)
{
    auto* pManager = static_cast<CPaintManagerUI*>(pData);
    const CSkinString sName = pThis->GetName();
    if (!sName.IsEmpty()) pManager->m_mNameHash.Set(sName, pThis);
    return nullptr;
}

// False when the control is in the group already.
bool CPaintManagerUI::AddOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl)
{
    auto* pGroup = static_cast<CStdPtrArray*>(m_mOptionGroup.Find(pStrGroupName));
    if (pGroup != nullptr) {
        if (pGroup->Find(pControl) >= 0) return false;
        return pGroup->Add(pControl);
    }
    pGroup = new CStdPtrArray(6);
    pGroup->Add(pControl);
    if (m_mOptionGroup.Insert(pStrGroupName, pGroup)) return true;
    delete pGroup;
    return false;
}

CStdPtrArray* CPaintManagerUI::GetOptionGroup(LPCTSTR pStrGroupName)
{
    return static_cast<CStdPtrArray*>(m_mOptionGroup.Find(pStrGroupName));
}

// A group that becomes empty is deleted.
void CPaintManagerUI::RemoveOptionGroup(LPCTSTR pStrGroupName, CControlUI* pControl)
{
    auto* pGroup = static_cast<CStdPtrArray*>(m_mOptionGroup.Find(pStrGroupName));
    if (pGroup == nullptr) return;
    pGroup->Remove(pControl);
    if (!pGroup->IsEmpty()) return;
    delete pGroup;
    m_mOptionGroup.Remove(pStrGroupName);
}

void CPaintManagerUI::RemoveAllOptionGroups()
{
    for (int i = 0; i < m_mOptionGroup.GetSize(); ++i) {
        delete static_cast<CStdPtrArray*>(m_mOptionGroup.Find(m_mOptionGroup.GetAt(i), false));
    }
    m_mOptionGroup.RemoveAll();
}

}  // namespace SkinUI
