// Hosting, layout and painting: the window's surfaces, the layout before a paint and the paint itself.
#include "manager/WindowSurface.h"

#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"
#include "render/PixelTarget.h"
#include "render/RenderClip.h"
#include "render/RenderEngine.h"

#include <algorithm>
#include <vector>

namespace SkinUI {

namespace {

// Frames the painted areas when the update rectangle is shown.
CPenHandle g_hUpdateRectPen;

// Base of the messages a host reflects back to the child window that sent them.
constexpr UINT kReflectBase = WM_USER + 0x1C00;

struct TFindUpdate {
    CStdPtrArray* pFound;
};

// Timings of the last paint this thread finished, handed out by GetLastPaintTimes; a paint that
// returns early leaves the previous value in place.
thread_local CWindowSurface::TPaintTimes t_lastPaint;

// BeginPaint and EndPaint of one WM_PAINT: ended by End or when it goes.
class CPaintBracket {
public:
    // BeginPaint at construction and EndPaint at destruction, so every early return in OnPaint
    // still ends the paint.
    explicit CPaintBracket(HWND hWnd) : m_hWnd(hWnd) { ::BeginPaint(hWnd, &m_ps); }
    ~CPaintBracket() { End(); }
    CPaintBracket(const CPaintBracket&) = delete;
    CPaintBracket& operator=(const CPaintBracket&) = delete;

    // Safe to call more than once: the first call ends the paint and clears m_hWnd, so the
    // destructor's later call does nothing.
    void End()
    {
        if (m_hWnd == nullptr) return;
        ::EndPaint(m_hWnd, &m_ps);
        m_hWnd = nullptr;
    }

private:
    HWND m_hWnd;
    PAINTSTRUCT m_ps = {};
};

// Raw performance-counter ticks; the paint times are differences of these ticks, not converted to
// any time unit.
LONGLONG Now()
{
    LARGE_INTEGER now = {};
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

// The pen shared by all surfaces is created by the first surface only.
CWindowSurface::CWindowSurface(CPaintManagerUI& window) : m_window(window)
{
    InitSharedObjects();
}

CWindowSurface::~CWindowSurface()
{
    // The fills must not find the surface's handle once the bitmap is gone.
    CPixelTarget::Unregister(m_hbmpOffscreen.Get());
}

// A new window gets its own window DC; the off-screen surface of any earlier window is dropped and
// rebuilt by EnsureOffscreen at the next paint.
void CWindowSurface::Attach(HWND hWnd)
{
    m_dcPaint = hWnd != nullptr ? CWindowDC(hWnd) : CWindowDC();
    ReleaseOffscreen();
}

// The surface is released while the paint DC it was made compatible with still exists.
void CWindowSurface::Detach()
{
    ReleaseOffscreen();
    m_dcPaint.Reset();
}

void CWindowSurface::ForgetPostPaints()
{
    m_aPostPaintControls.Empty();
}

// A new root means the next layout is a first one: it sends NOTIFY_WINDOWINIT and may hand the
// shadow its first picture.
void CWindowSurface::StartTree()
{
    m_bFirstLayout = true;
    m_bUpdateNeeded = true;
}

// Returns true when the message is fully handled, with its result in lRes; false lets the caller
// go on processing it. A layered window's non-client messages are taken before anything else.
bool CWindowSurface::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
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
        // Claims the background as erased: each paint covers its area from the off-screen surface,
        // so an erase would only flicker.
        case WM_ERASEBKGND:
            lRes = 1;
            return true;
        // Paints into the given DC but returns false, so the caller still processes the message.
        case WM_PRINTCLIENT:
            OnPrintClient(reinterpret_cast<HDC>(wParam), lParam);
            return false;
        case WM_GETMINMAXINFO: {
            auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
            // The limits come from the skin, in pixels at 100 %.
            const SIZE szMin = m_window.GetDPIObj()->Scale(m_szMinWindow);
            const SIZE szMax = m_window.GetDPIObj()->Scale(m_szMaxWindow);
            // A limit of zero or less leaves the system's value; a maximum also becomes the size
            // of the maximised window.
            if (szMin.cx > 0) pInfo->ptMinTrackSize.x = szMin.cx;
            if (szMin.cy > 0) pInfo->ptMinTrackSize.y = szMin.cy;
            if (szMax.cx > 0) pInfo->ptMaxTrackSize.x = pInfo->ptMaxSize.x = szMax.cx;
            if (szMax.cy > 0) pInfo->ptMaxTrackSize.y = pInfo->ptMaxSize.y = szMax.cy;
            return false;
        }
        case WM_DPICHANGED:
            // The low word of wParam is the new horizontal DPI; the suggested rectangle is applied
            // as given.
            OnDpiChanged(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            lRes = 0;
            return true;
        case WM_NOTIFY: {
            const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
            if (pHeader == nullptr) return false;
            // Reflected to the child that sent it, at kReflectBase plus the message; the child's
            // answer becomes the result.
            lRes = ::SendMessageW(pHeader->hwndFrom, kReflectBase + uMsg, wParam, lParam);
            return true;
        }
        case WM_COMMAND:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            // A WM_COMMAND from a menu or an accelerator has no control window in lParam, so
            // nothing is reflected.
            if (lParam == 0) return false;
            lRes = ::SendMessageW(reinterpret_cast<HWND>(lParam), kReflectBase + uMsg, wParam, lParam);
            // Counts as handled only when the child answered with a non-zero value; otherwise the
            // caller's processing continues.
            return lRes != 0;
        default:
            return false;
    }
}

void CWindowSurface::InitSharedObjects()
{
    if (g_hUpdateRectPen) return;
    g_hUpdateRectPen.Reset(::CreatePen(PS_SOLID, 1, RGB(220, 0, 0)));
}

void CWindowSurface::ReleaseOffscreen()
{
    // Unregistered first, while the bitmap handle is still valid; the zero size makes
    // EnsureOffscreen build a new surface.
    CPixelTarget::Unregister(m_hbmpOffscreen.Get());
    m_hDcOffscreen.Reset();
    m_hDcBackground.Reset();
    m_hbmpOffscreen.Reset();
    m_hbmpBackground.Reset();
    m_pOffscreenBits = nullptr;
    m_pBackgroundBits = nullptr;
    m_szOffscreen = SIZE{};
    m_presenter.Reset();
}

HDC CWindowSurface::GetPaintDC() const
{
    return m_dcPaint.Get();
}

HBITMAP CWindowSurface::GetOffscreenBitmap() const
{
    return m_hbmpOffscreen.Get();
}

SIZE CWindowSurface::GetClientSize() const
{
    RECT rcClient = {};
    ::GetClientRect(m_window.m_hWndPaint, &rcClient);
    return SIZE{rcClient.right - rcClient.left, rcClient.bottom - rcClient.top};
}

SIZE CWindowSurface::GetInitSize() const
{
    return m_szInitWindowSize;
}

void CWindowSurface::SetInitSize(int cx, int cy)
{
    m_szInitWindowSize = SIZE{cx, cy};
    // Before a root exists the window is resized at once; afterwards the size is only stored.
    if (m_window.m_pRoot == nullptr && m_window.m_hWndPaint != nullptr) {
        ::SetWindowPos(m_window.m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
}

const RECT& CWindowSurface::GetSizeBox() const
{
    return m_rcSizeBox;
}

void CWindowSurface::SetSizeBox(const RECT& rcSizeBox)
{
    m_rcSizeBox = rcSizeBox;
}

const RECT& CWindowSurface::GetCaptionRect() const
{
    return m_rcCaption;
}

void CWindowSurface::SetCaptionRect(const RECT& rcCaption)
{
    m_rcCaption = rcCaption;
}

SIZE CWindowSurface::GetRoundCorner() const
{
    return m_szRoundCorner;
}

void CWindowSurface::SetRoundCorner(int cx, int cy)
{
    m_szRoundCorner = SIZE{cx, cy};
}

SIZE CWindowSurface::GetMinInfo() const
{
    return m_szMinWindow;
}

void CWindowSurface::SetMinInfo(int cx, int cy)
{
    m_szMinWindow = SIZE{cx, cy};
}

SIZE CWindowSurface::GetMaxInfo() const
{
    return m_szMaxWindow;
}

void CWindowSurface::SetMaxInfo(int cx, int cy)
{
    m_szMaxWindow = SIZE{cx, cy};
}

bool CWindowSurface::IsShowUpdateRect() const
{
    return m_bShowUpdateRect;
}

void CWindowSurface::SetShowUpdateRect(bool bShow)
{
    m_bShowUpdateRect = bShow;
}

BYTE CWindowSurface::GetOpacity() const
{
    return m_nOpacity;
}

void CWindowSurface::SetOpacity(BYTE nOpacity)
{
    m_nOpacity = nOpacity;
    // Without a window the value is only stored. With one, WS_EX_LAYERED is added when missing and
    // the whole window gets this alpha. The field is the same one SetLayeredOpacity sets and
    // Present uses.
    if (m_window.m_hWndPaint == nullptr) return;
    const LONG_PTR dwExStyle = ::GetWindowLongPtrW(m_window.m_hWndPaint, GWL_EXSTYLE);
    if ((dwExStyle & WS_EX_LAYERED) == 0)
        ::SetWindowLongPtrW(m_window.m_hWndPaint, GWL_EXSTYLE, dwExStyle | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_window.m_hWndPaint, 0, nOpacity, LWA_ALPHA);
}

bool CWindowSurface::IsLayered() const
{
    return m_bLayered;
}

void CWindowSurface::SetLayered(bool bLayered)
{
    // Ignored without a window, without a change, or for a child window.
    if (m_window.m_hWndPaint == nullptr || bLayered == m_bLayered) return;
    if ((::GetWindowLongPtrW(m_window.m_hWndPaint, GWL_STYLE) & WS_CHILD) != 0) return;
    m_bLayered = bLayered;
    // The root rectangle depends on the layered inset, so the root is laid out again at the next
    // paint.
    if (m_window.m_pRoot != nullptr) m_window.m_pRoot->NeedUpdate();
    Invalidate();
}

const RECT& CWindowSurface::GetLayeredInset() const
{
    return m_rcLayeredInset;
}

void CWindowSurface::SetLayeredInset(const RECT& rcLayeredInset)
{
    m_rcLayeredInset = rcLayeredInset;
    // m_bLayeredChanged makes the next paint clear the surface, lay out the root within the new
    // inset and redraw the background image.
    m_bLayeredChanged = true;
    Invalidate();
}

BYTE CWindowSurface::GetLayeredOpacity() const
{
    return m_nOpacity;
}

void CWindowSurface::SetLayeredOpacity(BYTE nOpacity)
{
    m_nOpacity = nOpacity;
    m_bLayeredChanged = true;
    Invalidate();
}

LPCTSTR CWindowSurface::GetLayeredImage() const
{
    return m_sLayeredImage;
}

void CWindowSurface::SetLayeredImage(LPCTSTR pstrImage)
{
    // Null becomes an empty name, which FinishLayeredAlpha treats as having no background image.
    m_sLayeredImage = pstrImage != nullptr ? pstrImage : L"";
    m_bLayeredChanged = true;
    Invalidate();
}

bool CWindowSurface::IsUseGdiplusText() const
{
    return m_bUseGdiplusText;
}

void CWindowSurface::SetUseGdiplusText(bool bUse)
{
    m_bUseGdiplusText = bUse;
}

int CWindowSurface::GetGdiplusTextRenderingHint() const
{
    return m_trh;
}

void CWindowSurface::SetGdiplusTextRenderingHint(int trh)
{
    m_trh = trh;
}

bool CWindowSurface::IsInitWindowParameter() const
{
    return m_bInitWindowParameter;
}

void CWindowSurface::SetInitWindowParameter(bool bInit)
{
    m_bInitWindowParameter = bInit;
}

void CWindowSurface::NeedUpdate()
{
    m_bUpdateNeeded = true;
}

bool CWindowSurface::IsUpdateNeeded() const
{
    return m_bUpdateNeeded;
}

void CWindowSurface::Invalidate()
{
    if (m_window.m_hWndPaint == nullptr) return;
    // The whole client area is also added to m_rcLayeredUpdate, the area a layered paint draws,
    // because BeginPaint gives a layered window no area of its own.
    RECT rcClient = {};
    ::GetClientRect(m_window.m_hWndPaint, &rcClient);
    ::UnionRect(&m_rcLayeredUpdate, &m_rcLayeredUpdate, &rcClient);
    ::InvalidateRect(m_window.m_hWndPaint, nullptr, FALSE);
}

void CWindowSurface::Invalidate(RECT& rcItem)
{
    // Clamps the caller's rectangle in place so that it is neither negative nor inverted: {-5, 10,
    // -8, 20} becomes {0, 10, 0, 20}, an empty rectangle that UnionRect ignores.
    if (rcItem.left < 0) rcItem.left = 0;
    if (rcItem.top < 0) rcItem.top = 0;
    if (rcItem.right < rcItem.left) rcItem.right = rcItem.left;
    if (rcItem.bottom < rcItem.top) rcItem.bottom = rcItem.top;
    ::UnionRect(&m_rcLayeredUpdate, &m_rcLayeredUpdate, &rcItem);
    if (m_window.m_hWndPaint != nullptr) ::InvalidateRect(m_window.m_hWndPaint, &rcItem, FALSE);
}

void CWindowSurface::LockUpdate(bool bLock)
{
    // While updates are locked, OnPaint neither lays out nor invalidates again after painting.
    m_bLockUpdate = bLock;
}

bool CWindowSurface::IsLockUpdate() const
{
    return m_bLockUpdate;
}

bool CWindowSurface::IsPainting() const
{
    return m_bIsPainting;
}

void CWindowSurface::SetPainting(bool bIsPainting)
{
    m_bIsPainting = bIsPainting;
}

bool CWindowSurface::AddPostPaint(CControlUI* pControl)
{
    // Post-paint controls draw onto the off-screen surface after the root, in list order.
    return m_aPostPaintControls.Add(pControl);
}

bool CWindowSurface::RemovePostPaint(CControlUI* pControl)
{
    const int iIndex = m_aPostPaintControls.Find(pControl);
    return iIndex >= 0 && m_aPostPaintControls.Remove(iIndex);
}

bool CWindowSurface::IsPostPaint(CControlUI* pControl) const
{
    return m_aPostPaintControls.Find(pControl) >= 0;
}

bool CWindowSurface::SetPostPaintIndex(CControlUI* pControl, int iIndex)
{
    // The index applies to the list after the control has been taken out of it; a control not in
    // the list is simply inserted.
    RemovePostPaint(pControl);
    return m_aPostPaintControls.InsertAt(iIndex, pControl);
}

int CWindowSurface::GetPostPaintCount() const
{
    return m_aPostPaintControls.GetSize();
}

bool CWindowSurface::AddNativeWindow(CControlUI* pControl, HWND hChildWnd)
{
    if (pControl == nullptr || hChildWnd == nullptr) return false;
    // The child's area is invalidated even when the child is registered already.
    RECT rcChildWnd = GetNativeWindowRect(hChildWnd);
    Invalidate(rcChildWnd);
    if (m_aNativeWindow.Find(hChildWnd) >= 0) return false;
    if (!m_aNativeWindow.Add(hChildWnd)) return false;
    // The window and control arrays stay parallel, entry for entry; when the second Add fails, the
    // window added first is removed again.
    if (m_aNativeWindowControl.Add(pControl)) return true;
    m_aNativeWindow.Remove(m_aNativeWindow.GetSize() - 1);
    return false;
}

bool CWindowSurface::RemoveNativeWindow(HWND hChildWnd)
{
    const int iIndex = m_aNativeWindow.Find(hChildWnd);
    if (iIndex < 0) return false;
    m_aNativeWindow.Remove(iIndex);
    // The same index is removed from both parallel arrays.
    m_aNativeWindowControl.Remove(iIndex);
    return true;
}

int CWindowSurface::GetNativeWindowCount() const
{
    return m_aNativeWindow.GetSize();
}

RECT CWindowSurface::GetNativeWindowRect(HWND hChildWnd) const
{
    RECT rcChildWnd = {};
    ::GetWindowRect(hChildWnd, &rcChildWnd);
    ::MapWindowPoints(nullptr, m_window.m_hWndPaint, reinterpret_cast<POINT*>(&rcChildWnd), 2);
    return rcChildWnd;
}

void CWindowSurface::OnDpiChanged(int iDPI, const RECT* prcSuggested)
{
    m_window.SetDPI(iDPI);
    if (prcSuggested == nullptr) return;
    ::SetWindowPos(m_window.m_hWndPaint, nullptr, prcSuggested->left, prcSuggested->top,
                   prcSuggested->right - prcSuggested->left, prcSuggested->bottom - prcSuggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// Keeps the system from drawing a frame over a layered window.
bool CWindowSurface::HandleLayeredFrame(UINT uMsg, WPARAM wParam, LRESULT& lRes) const
{
    // A zero WM_NCCALCSIZE result makes the whole window client area, and WM_NCPAINT draws
    // nothing. WM_NCACTIVATE gets its answer here without default drawing, except for a minimised
    // window, which gets the default handling.
    switch (uMsg) {
        case WM_NCCALCSIZE:
        case WM_NCPAINT:
            lRes = 0;
            return true;
        case WM_NCACTIVATE:
            if (::IsIconic(m_window.m_hWndPaint)) return false;
            lRes = wParam == 0 ? TRUE : FALSE;
            return true;
        default:
            return false;
    }
}

// The focused control hears of the resize, and the root is marked for layout; the layout and
// painting happen at the next WM_PAINT.
void CWindowSurface::OnSize()
{
    CControlUI* const pFocus = m_window.GetFocus();
    if (pFocus != nullptr) {
        TEventUI event = m_window.m_input.MakeEvent(EVENT_WINDOWSIZE, pFocus);
        pFocus->Event(event);
    }
    if (m_window.m_pRoot != nullptr) m_window.m_pRoot->NeedUpdate();
}

const CWindowSurface::TPaintTimes& CWindowSurface::GetLastPaintTimes()
{
    return t_lastPaint;
}

// Lays out what needs it, paints the update area into the off-screen surface and presents it:
// through the layered presenter for a layered window, else by BitBlt to the window DC.
void CWindowSurface::OnPaint()
{
    if (m_window.m_pRoot == nullptr) {
        PaintWithoutRoot();
        return;
    }
    // The area to paint is the update region's, asked for before BeginPaint: BeginPaint's own area may be
    // clipped to what the screen shows (always empty for a layered window; empty for a window placed off
    // the screen on some systems), and the off-screen surface, which GetOffscreenBitmap hands out and a
    // layered window presents whole, must hold all of it.
    RECT rcPaint = {};
    const LONGLONG llAsk = Now();
    const bool bUpdate = ::GetUpdateRect(m_window.m_hWndPaint, &rcPaint, FALSE) != FALSE;
    const LONGLONG llAsked = Now();
    CPaintBracket paint(m_window.m_hWndPaint);
    // The library's time counts the question, not BeginPaint.
    const LONGLONG llStart = Now() - (llAsked - llAsk);
    // Nothing to paint: the bracket's destructor ends the paint, the painting flag is never set
    // and t_lastPaint keeps the previous paint.
    if (!bUpdate || ::IsRectEmpty(&rcPaint)) return;
    RECT rcClient = {};
    ::GetClientRect(m_window.m_hWndPaint, &rcClient);
    const bool bFocusNeeded = m_window.m_input.IsFocusNeeded();
    // Focus moves before the layout, so what the move invalidates is part of this paint.
    if (bFocusNeeded && !m_window.m_input.FocusDefaultControl()) m_window.SetNextTabControl(true);
    SetPainting(true);
    bool bSizeChanged = false;
    bool bLaidOut = false;
    if (m_bUpdateNeeded && !m_bLockUpdate) {
        // A first layout of a layered window that changed cancels this paint; LayoutForPaint has
        // then invalidated the window and reset the painting flag.
        if (!LayoutForPaint(rcClient, bSizeChanged)) return;
        bLaidOut = true;
    } else if (m_bLayered && m_bLayeredChanged) {
        // A layered change without a pending layout: the whole surface is cleared and the root is
        // placed within the current inset.
        ForEachPixel(rcClient, [](DWORD& pixel, int) { pixel = 0; });
        m_window.m_pRoot->SetPos(GetRootRect(rcClient), true);
        bLaidOut = true;
    }
    // What the focus move and the layout invalidated inside the area is painted now; the rest waits.
    if (bFocusNeeded || bLaidOut) ::ValidateRect(m_window.m_hWndPaint, &rcPaint);
    if (m_bLayered) {
        const LONG_PTR dwExStyle = ::GetWindowLongPtrW(m_window.m_hWndPaint, GWL_EXSTYLE);
        if ((dwExStyle & WS_EX_LAYERED) == 0)
            ::SetWindowLongPtrW(m_window.m_hWndPaint, GWL_EXSTYLE, dwExStyle | WS_EX_LAYERED);
        ::UnionRect(&rcPaint, &rcPaint, &m_rcLayeredUpdate);
        // Clipped to the client's right and bottom, then the accumulated area is reset, so each
        // invalidated area is drawn once.
        rcPaint.right = std::min(rcPaint.right, rcClient.right);
        rcPaint.bottom = std::min(rcPaint.bottom, rcClient.bottom);
        m_rcLayeredUpdate = RECT{};
    }
    // The surface is checked after the layout, since a full layout releases it.
    EnsureOffscreen(rcClient);
    TPaintTimes times;
    times.rcPaint = rcPaint;
    times.llLayout = Now() - llStart;

    if (m_hbmpOffscreen) {
        const LONGLONG llPaint = Now();
        // SaveDC and RestoreDC keep what the root and post-paint controls set in the DC out of
        // later paints.
        const HGDIOBJ hOldBitmap = ::SelectObject(m_hDcOffscreen.Get(), m_hbmpOffscreen.Get());
        const int iSaveDC = ::SaveDC(m_hDcOffscreen.Get());
        // A layered paint area starts fully transparent, so FinishLayeredAlpha can tell drawn
        // pixels from untouched ones.
        if (m_bLayered) ForEachPixel(rcPaint, [](DWORD& pixel, int) { pixel = 0; });
        m_window.m_pRoot->Paint(m_hDcOffscreen.Get(), rcPaint, nullptr);
        if (m_bLayered) PaintNativeWindows(rcPaint);
        for (int i = 0; i < m_aPostPaintControls.GetSize(); ++i) {
            static_cast<CControlUI*>(m_aPostPaintControls.GetAt(i))->DoPostPaint(m_hDcOffscreen.Get(), rcPaint);
        }
        // The focus mark goes after the post-paint controls, straight into the pixels.
        PaintFocusMark(rcPaint);
        ::RestoreDC(m_hDcOffscreen.Get(), iSaveDC);
        // Alpha is settled before the flush and the present, which read the finished pixels.
        if (m_bLayered) FinishLayeredAlpha(rcPaint, rcClient);
        ::GdiFlush();
        const LONGLONG llPresent = Now();
        times.llPaint = llPresent - llPaint;
        if (m_bLayered) {
            m_presenter.Present(m_window.m_hWndPaint, m_dcPaint.Get(), m_hDcOffscreen.Get(), m_szOffscreen, rcPaint,
                                m_nOpacity);
        } else {
            ::BitBlt(m_dcPaint.Get(), rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left,
                     rcPaint.bottom - rcPaint.top, m_hDcOffscreen.Get(), rcPaint.left, rcPaint.top, SRCCOPY);
        }
        ::GdiFlush();
        times.llPresent = Now() - llPresent;
        ::SelectObject(m_hDcOffscreen.Get(), hOldBitmap);
    }
    // The frame goes onto the window DC after the present and not into the surface, so the next
    // paint of that area draws over it.
    if (m_bShowUpdateRect && !m_bLayered) {
        const CSelectObject selectPen(m_dcPaint.Get(), g_hUpdateRectPen.Get());
        const CSelectObject selectBrush(m_dcPaint.Get(), ::GetStockObject(HOLLOW_BRUSH));
        ::Rectangle(m_dcPaint.Get(), rcPaint.left, rcPaint.top, rcPaint.right, rcPaint.bottom);
    }
    // The paint is ended before notifications, so their handlers run outside BeginPaint and
    // EndPaint.
    paint.End();
    t_lastPaint = times;
    SetPainting(false);
    m_window.PostAfterFirstPaint();
    // The layered change has been drawn by now; later paints no longer clear the whole surface.
    m_bLayeredChanged = false;
    // A focus move that waited for this layout needs one more paint, after it. While updates are locked
    // both wait, without a paint loop.
    if (!m_bLockUpdate && (m_bUpdateNeeded || m_window.m_input.IsFocusNeeded())) Invalidate();
    // Sent after every layout that ran, whether or not the size changed.
    if (bSizeChanged) m_window.SendNotify(m_window.m_pRoot, NOTIFY_WINDOWSIZE, 0, 0, true);
}

void CWindowSurface::PaintFocusMark(const RECT& rcPaint)
{
    const CControlUI* const pFocus = m_window.GetFocus();
    // No mark when marks are off, when there is no focused control, when it is hidden or when it
    // has a focused look of its own.
    if (!m_window.IsFocusMarkShown() || pFocus == nullptr || !pFocus->IsVisible() || pFocus->HasFocusedLook()) return;
    const RECT rc = pFocus->GetPos();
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
            // iIndex % cx is x and iIndex / cx is the buffer row cy - 1 - y; with cy = 4, pixel
            // (1, 0) gives 1 + 3 = 4, even, and is drawn as opaque black.
            if ((iIndex % cx + iIndex / cx) % 2 == 0) pixel = 0xFF000000;
        });
    }
}

void CWindowSurface::PaintWithoutRoot()
{
    PAINTSTRUCT ps = {};
    ::BeginPaint(m_window.m_hWndPaint, &ps);
    // Without a root the update area is filled with 0xFF000000.
    CRenderEngine::DrawColor(ps.hdc, ps.rcPaint, 0xFF000000);
    ::EndPaint(m_window.m_hWndPaint, &ps);
}

bool CWindowSurface::LayoutForPaint(const RECT& rcClient, bool& bSizeChanged)
{
    // The flag is cleared first, so a layout that asks for another update is seen by the check at
    // the end of OnPaint.
    m_bUpdateNeeded = false;
    // An empty or minimised client counts as success without a layout, and bSizeChanged stays
    // false.
    if (::IsRectEmpty(&rcClient) || ::IsIconic(m_window.m_hWndPaint)) return true;
    if (m_window.m_pRoot->IsUpdateNeeded()) {
        // A full layout may change the client size, so the surface is dropped and rebuilt at the
        // size in use when painting.
        ReleaseOffscreen();
        m_window.m_pRoot->SetPos(GetRootRect(rcClient), true);
    } else {
        m_window.m_aFoundControls.Empty();
        TFindUpdate search = {&m_window.m_aFoundControls};
        // FIND_SELF_FIRST tests a container before its children, so __FindControlsFromUpdate can
        // keep the container's subtree out of the walk.
        m_window.m_pRoot->FindControl(CPaintManagerUI::__FindControlsFromUpdate, &search,
                                      FIND_VISIBLE | FIND_UPDATETEST | FIND_SELF_FIRST);
        // Placing a control may run code that searches again with the same list.
        std::vector<CControlUI*> aControls;
        for (int i = 0; i < m_window.m_aFoundControls.GetSize(); ++i) {
            aControls.push_back(static_cast<CControlUI*>(m_window.m_aFoundControls.GetAt(i)));
        }
        // A floating control is placed where it is, like any other: its own rectangle is absolute.
        for (CControlUI* pControl : aControls) {
            pControl->SetPos(pControl->GetPos(), true);
        }
    }
    // Set on every layout that ran, first or not.
    bSizeChanged = true;
    if (m_bFirstLayout) {
        m_bFirstLayout = false;
        m_window.SendNotify(m_window.m_pRoot, NOTIFY_WINDOWINIT, 0, 0, false);
        // The first paint of a layered window that changed is abandoned; the next paint does the
        // cleared-surface layout of the layered change, and the shadow is not asked for a picture.
        if (m_bLayered && m_bLayeredChanged) {
            Invalidate();
            SetPainting(false);
            return false;
        }
        m_window.m_shadow.UpdateAfterPaint();
    }
    return true;
}

RECT CWindowSurface::GetRootRect(const RECT& rcClient) const
{
    RECT rc = rcClient;
    // Example: client {0, 0, 400, 300} with an inset of 10 on every side gives {10, 10, 390, 290};
    // a window that is not layered uses the whole client area.
    if (m_bLayered) {
        rc.left += m_rcLayeredInset.left;
        rc.top += m_rcLayeredInset.top;
        rc.right -= m_rcLayeredInset.right;
        rc.bottom -= m_rcLayeredInset.bottom;
    }
    return rc;
}

void CWindowSurface::EnsureOffscreen(const RECT& rcClient)
{
    const SIZE szClient = {rcClient.right - rcClient.left, rcClient.bottom - rcClient.top};
    // A surface of another size (a resize while the layout was skipped) would be addressed out of range.
    if (m_hbmpOffscreen && szClient.cx == m_szOffscreen.cx && szClient.cy == m_szOffscreen.cy) return;
    ReleaseOffscreen();
    // A zero-sized client gets no surface; OnPaint then paints nothing but still ends the paint.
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
    // Registered so the fills can find the bits behind this bitmap handle.
    CPixelTarget::Register(m_hbmpOffscreen.Get(), m_pOffscreenBits, m_szOffscreen);
}

// Visits each surface pixel inside rcArea, clipped to the surface, with its buffer index.
template <class Visit>
void CWindowSurface::ForEachPixel(const RECT& rcArea, Visit visit)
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
        // The DIB is bottom-up: row y is stored at (cy - 1 - y) * cx. With cx = 4 and cy = 3,
        // pixel (1, 0) is at index 9.
        const int iRow = (cy - 1 - y) * cx;
        for (int x = left; x < right; ++x) {
            visit(m_pOffscreenBits[iRow + x], iRow + x);
        }
    }
}

// Child windows do not draw into the off-screen surface by themselves: they are printed into it.
void CWindowSurface::PaintNativeWindows(const RECT& rcPaint)
{
    // i advances only past a kept entry; a destroyed child is removed from both parallel arrays in
    // place.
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
        // Each child is printed into its own zeroed bitmap; when a DC or bitmap cannot be made the
        // child is skipped, and the handles are freed by their destructors.
        if (!hChildDC || !hChildBitmap) continue;
        auto* pPixels = reinterpret_cast<DWORD*>(pBits);
        std::fill(pPixels, pPixels + static_cast<size_t>(cx) * static_cast<size_t>(cy), 0u);
        const CSelectObject select(hChildDC.Get(), hChildBitmap.Get());
        ::SendMessageW(hChildWnd, WM_PRINT, reinterpret_cast<WPARAM>(hChildDC.Get()),
                       PRF_CHECKVISIBLE | PRF_CLIENT | PRF_CHILDREN | PRF_OWNED);
        ::GdiFlush();
        for (size_t n = 0; n < static_cast<size_t>(cx) * static_cast<size_t>(cy); ++n) {
            // The printed pixels come with alpha 0; every non-zero pixel becomes opaque, and a
            // pixel the print left at 0 stays fully transparent.
            if (pPixels[n] != 0) pPixels[n] |= 0xFF000000;
        }
        ::BitBlt(m_hDcOffscreen.Get(), rcChildWnd.left, rcChildWnd.top, cx, cy, hChildDC.Get(), 0, 0, SRCCOPY);
    }
}

// With no layered image, drawn pixels become opaque. With one, each pixel takes the alpha of the
// background image at the same index (both surfaces share a size), and its colour is premultiplied
// by it; the image's own colours are not used.
void CWindowSurface::FinishLayeredAlpha(const RECT& rcPaint, const RECT& rcClient)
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
        // Example: 0x00C08040 over background alpha 128 gives 192 * 128 / 255 = 96, 64 and 32, so
        // 0x80604020.
        pixel = (a << 24) | (r << 16) | (g << 8) | b;
    });
}

void CWindowSurface::UpdateLayeredBackground(const RECT& rcClient)
{
    const size_t nPixels = static_cast<size_t>(m_szOffscreen.cx) * static_cast<size_t>(m_szOffscreen.cy);
    // The background is made once for the current surface and dropped with it by ReleaseOffscreen;
    // it is drawn again only when it was just made or the layered settings changed.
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
    // The image is clipped to the root rectangle and stretched over it, so the inset stays
    // transparent.
    CRenderClip::GenerateClip(m_hDcBackground.Get(), rcLayered, clip);
    CRenderEngine::DrawImageString(m_hDcBackground.Get(), &m_window, rcLayered, rcLayered, m_sLayeredImage);
    ::GdiFlush();
}

void CWindowSurface::OnPrintClient(HDC hDC, LPARAM lParam)
{
    // Paints the root into the caller's DC at client coordinates, then, when asked, prints each
    // child window. Moving the window origin puts each child's 0, 0 at its position; RestoreDC
    // undoes the origin moves.
    if (m_window.m_pRoot == nullptr) return;
    RECT rcClient = {};
    ::GetClientRect(m_window.m_hWndPaint, &rcClient);
    const int iSaveDC = ::SaveDC(hDC);
    m_window.m_pRoot->Paint(hDC, rcClient, nullptr);
    if ((lParam & PRF_CHILDREN) != 0) {
        for (HWND hWndChild = ::GetWindow(m_window.m_hWndPaint, GW_CHILD); hWndChild != nullptr;
             hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
            const RECT rcPos = GetNativeWindowRect(hWndChild);
            ::SetWindowOrgEx(hDC, -rcPos.left, -rcPos.top, nullptr);
            ::SendMessageW(hWndChild, WM_PRINT, reinterpret_cast<WPARAM>(hDC), lParam | PRF_NONCLIENT);
        }
    }
    ::RestoreDC(hDC, iSaveDC);
}

// Collects a visible control that needs an update and stops the descent below it.
CControlUI* CALLBACK CPaintManagerUI::__FindControlsFromUpdate(CControlUI* pThis, LPVOID pData)
{
    // A control that needs no update returns null, so the walk goes on into its children.
    if (!pThis->IsUpdateNeeded()) return nullptr;
    static_cast<TFindUpdate*>(pData)->pFound->Add(pThis);
    // A match keeps a container's subtree out of the walk (placing the container places it); a leaf
    // must not match, as a match there would end the whole walk.
    return pThis->GetInterface(L"IContainer") != nullptr ? pThis : nullptr;
}

// Returns a 32-bit bitmap the caller owns, or null for a size of zero or less or a failed
// creation. The select ends before Release, so the returned bitmap is no longer selected into the
// DC.
HBITMAP CWindowSurface::DrawIntoBitmap(int cx, int cy, const std::function<void(HDC)>& draw)
{
    if (cx <= 0 || cy <= 0) return nullptr;
    const CMemoryDCHandle hMemDC(::CreateCompatibleDC(nullptr));
    BYTE* pBits = nullptr;
    CBitmapHandle hBitmap(CRenderEngine::CreateARGB32Bitmap(hMemDC.Get(), cx, cy, &pBits));
    if (!hMemDC || !hBitmap) return nullptr;
    {
        const CSelectObject select(hMemDC.Get(), hBitmap.Get());
        draw(hMemDC.Get());
    }
    return hBitmap.Release();
}

HBITMAP CWindowSurface::GenerateControlBitmap(CControlUI* pControl)
{
    const RECT rc = pControl->GetPos();
    const int cx = rc.right - rc.left;
    const int cy = rc.bottom - rc.top;
    // The control paints at its window position, so it is painted into a surface that reaches there.
    const HBITMAP hWhole = DrawIntoBitmap(rc.right, rc.bottom, [&](HDC hDC) { pControl->Paint(hDC, rc, nullptr); });
    // Null also when the control's right or bottom edge is zero or less; the caller owns the
    // bitmap returned at the end.
    if (hWhole == nullptr) return nullptr;
    const CBitmapHandle hWholeBitmap(hWhole);
    return DrawIntoBitmap(cx, cy, [&](HDC hDC) {
        const CMemoryDCHandle hSourceDC(::CreateCompatibleDC(hDC));
        const CSelectObject select(hSourceDC.Get(), hWholeBitmap.Get());
        ::BitBlt(hDC, 0, 0, cx, cy, hSourceDC.Get(), rc.left, rc.top, SRCCOPY);
    });
}

}  // namespace SkinUI
