/*
 * Draws a drop shadow for a parent window in a separate layered popup that follows the parent by
 * subclassing its window procedure. A process-wide map from parent handle to hook lets the static
 * ParentProc find the shadow, pass the parent's messages to FollowParent and then to the saved
 * procedure. The picture is either a skin image stretched over the parent's rectangle grown by the
 * size, or a blur computed from the parent's window region. Update renders it into a 32-bit bitmap
 * and presents it with UpdateLayeredWindow. Initialize must register the window class, and
 * ShowShadow(true) must be set, before Create can hook a parent.
 */
#include "manager/ShadowUI.h"

#include "manager/PaintManagerUI.h"
#include "render/RenderEngine.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace SkinUI {

namespace {

constexpr wchar_t kShadowClassName[] = L"KelboShadowWnd";
// Bound for size, sharpness and both offsets; size and offsets may also go down to its negative,
// and all of them fit the signed char or BYTE they are stored in.
constexpr int kMaxOffset = 35;

// A hooked parent: its shadow (null once the shadow died under another hook) and its own procedure.
struct TParentHook {
    CShadowUI* pShadow;
    WNDPROC oriProc;
};

// Parent window -> hook; the replacement procedure finds its shadow here.
std::map<HWND, TParentHook>& ParentHooks()
{
    // One map for every shadow in the process, so each parent window holds at most one hook entry.
    static std::map<HWND, TParentHook> s_hooks;
    return s_hooks;
}

bool IsInOffsetRange(int n)
{
    return n >= -kMaxOffset && n <= kMaxOffset;
}

}  // namespace

bool CShadowUI::s_bRegistered = false;
HINSTANCE CShadowUI::s_hInstance = nullptr;

CShadowUI::~CShadowUI()
{
    Detach();
}

// Registers the class once per process and returns false on later calls, keeping the first
// instance; a null instance falls back to the executable's module. DefWindowProcW is the procedure
// because the shadow window handles no messages itself.
bool CShadowUI::Initialize(HINSTANCE hInstance)
{
    if (s_bRegistered) return false;
    s_hInstance = hInstance != nullptr ? hInstance : ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wcex = {};
    wcex.cbSize = sizeof(wcex);
    wcex.style = CS_HREDRAW | CS_VREDRAW;
    wcex.lpfnWndProc = ::DefWindowProcW;
    wcex.hInstance = s_hInstance;
    wcex.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wcex.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wcex.lpszClassName = kShadowClassName;
    ::RegisterClassExW(&wcex);
    s_bRegistered = true;
    return true;
}

// Only a flag read by Create and Update; it neither shows nor hides an existing shadow window.
void CShadowUI::ShowShadow(bool bShow)
{
    m_bIsShowShadow = bShow;
}

bool CShadowUI::IsShowShadow() const
{
    return m_bIsShowShadow;
}

// Disabling hides the window at once, and ParentProc stops following the parent; enabling derives
// the status from the parent's current style again, which may draw and show at once.
void CShadowUI::DisableShadow(bool bDisable)
{
    m_bIsDisableShadow = bDisable;
    if (!m_hWnd) return;
    if (bDisable) {
        ShowWindowNoActivate(false);
        return;
    }
    TakeStatusFromParent(m_hParent);
}

bool CShadowUI::IsDisableShadow() const
{
    return m_bIsDisableShadow;
}

// Negative sizes are accepted and make the shadow smaller than the parent: size -5 on a 100x80
// parent gives a 90x70 shadow.
bool CShadowUI::SetSize(int NewSize)
{
    if (!IsInOffsetRange(NewSize)) return false;
    m_nSize = static_cast<signed char>(NewSize);
    UpdateIfShown();
    return true;
}

int CShadowUI::GetSize() const
{
    return m_nSize;
}

bool CShadowUI::SetSharpness(unsigned int NewSharpness)
{
    if (NewSharpness > kMaxOffset) return false;
    m_nSharpness = static_cast<BYTE>(NewSharpness);
    UpdateIfShown();
    return true;
}

unsigned int CShadowUI::GetSharpness() const
{
    return m_nSharpness;
}

bool CShadowUI::SetDarkness(unsigned int NewDarkness)
{
    if (NewDarkness > 255) return false;
    m_nDarkness = static_cast<BYTE>(NewDarkness);
    UpdateIfShown();
    return true;
}

unsigned int CShadowUI::GetDarkness() const
{
    return m_nDarkness;
}

// Both offsets are checked before either is stored, so a rejected call changes nothing.
bool CShadowUI::SetPosition(int NewXOffset, int NewYOffset)
{
    if (!IsInOffsetRange(NewXOffset) || !IsInOffsetRange(NewYOffset)) return false;
    m_nxOffset = static_cast<signed char>(NewXOffset);
    m_nyOffset = static_cast<signed char>(NewYOffset);
    UpdateIfShown();
    return true;
}

// The alpha byte is dropped, because darkness supplies the alpha: 0x80FF0000 is stored as
// 0x00FF0000.
bool CShadowUI::SetColor(DWORD NewColor)
{
    m_Color = NewColor & 0x00FFFFFF;
    UpdateIfShown();
    return true;
}

DWORD CShadowUI::GetColor() const
{
    return m_Color;
}

// Switches to image mode; nothing here switches back. An empty string is accepted, but Update then
// draws nothing.
bool CShadowUI::SetImage(LPCTSTR szImage)
{
    if (szImage == nullptr) return false;
    m_bIsImageMode = true;
    m_sShadowImage = szImage;
    UpdateIfShown();
    return true;
}

bool CShadowUI::IsImageMode() const
{
    return m_bIsImageMode;
}

bool CShadowUI::SetShadowCorner(RECT rcCorner)
{
    if (rcCorner.left < 0 || rcCorner.top < 0 || rcCorner.right < 0 || rcCorner.bottom < 0) return false;
    m_rcShadowCorner = rcCorner;
    UpdateIfShown();
    return true;
}

// Copies only the settings the current mode uses, through the setters, so a target that is shown
// redraws; pShadow must not be null. Image mode skips the offsets because ShadowOrigin ignores
// them there.
bool CShadowUI::CopyShadow(CShadowUI* pShadow) const
{
    if (m_bIsImageMode) {
        pShadow->SetImage(m_sShadowImage.GetData());
        pShadow->SetShadowCorner(m_rcShadowCorner);
        pShadow->SetSize(m_nSize);
    } else {
        pShadow->SetSize(m_nSize);
        pShadow->SetSharpness(m_nSharpness);
        pShadow->SetDarkness(m_nDarkness);
        pShadow->SetColor(m_Color);
        pShadow->SetPosition(m_nxOffset, m_nyOffset);
    }
    pShadow->ShowShadow(m_bIsShowShadow);
    return true;
}

HWND CShadowUI::GetShadowWindow() const
{
    return m_hWnd.Get();
}

HBITMAP CShadowUI::GetShadowBitmap() const
{
    return m_hbmpShadow.Get();
}

// Does nothing unless the shadow is switched on and the manager has a window. A repeated call for
// the same parent with a live shadow window keeps the existing hook; a different parent is
// unhooked first by Detach.
void CShadowUI::Create(CPaintManagerUI* pPaintManager)
{
    if (!m_bIsShowShadow || pPaintManager == nullptr) return;
    const HWND hParent = pPaintManager->GetPaintWindow();
    if (hParent == nullptr) return;
    m_pManager = pPaintManager;
    // Hooking a parent twice would make its procedure call itself.
    if (hParent == m_hParent && m_hWnd) return;
    Detach();

    m_hParent = hParent;
    // A popup: an overlapped window would get a caption of its own, and window managers would manage it.
    const LONG_PTR lParentStyle = ::GetWindowLongPtrW(hParent, GWL_STYLE);
    // Layered so UpdateLayeredWindow can present per-pixel alpha, and WS_EX_TRANSPARENT lets mouse
    // input pass through. It starts at 0x0; Update gives it its real size.
    m_hWnd.Reset(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClassName, nullptr,
                                   WS_POPUP | static_cast<DWORD>(lParentStyle & WS_CAPTION), CW_USEDEFAULT, 0, 0, 0,
                                   hParent, nullptr, s_hInstance, nullptr));
    // The size the parent's last WM_SIZE (sent before the hook) gave, so its next one compares against it.
    RECT rcClient = {};
    ::GetClientRect(hParent, &rcClient);
    m_WndSize = MAKELPARAM(rcClient.right, rcClient.bottom);
    // Subclasses the parent; the procedure it replaced is kept in the map, where ParentProc looks
    // it up for every message.
    const auto oriProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CShadowUI::ParentProc)));
    m_OriParentProc = oriProc;
    ParentHooks()[hParent] = TParentHook{this, oriProc};
    TakeStatusFromParent(hParent);
}

// The status always becomes enabled, gains parent-visible only with WS_VISIBLE, and is shown and
// drawn only when the parent is also neither maximised nor minimised.
void CShadowUI::TakeStatusFromParent(HWND hParent)
{
    const LONG_PTR lStyle = ::GetWindowLongPtrW(hParent, GWL_STYLE);
    m_Status = SS_ENABLED;
    if ((lStyle & WS_VISIBLE) == 0) return;
    m_Status |= SS_PARENTVISIBLE;
    if ((lStyle & (WS_MAXIMIZE | WS_MINIMIZE)) != 0) return;
    m_Status |= SS_VISIBLE;
    Update(hParent);
    ShowWindowNoActivate(true);
}

// The parent's procedure is restored only while ParentProc is still the outermost one. If another
// subclass was installed later, restoring would cut it out, so the entry stays with a null shadow
// and ParentProc keeps passing messages to the saved procedure.
void CShadowUI::Detach()
{
    if (m_hParent == nullptr) return;
    auto& hooks = ParentHooks();
    const auto it = hooks.find(m_hParent);
    if (it != hooks.end() && it->second.pShadow == this) {
        const auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hParent, GWLP_WNDPROC));
        if (current == &CShadowUI::ParentProc) {
            ::SetWindowLongPtrW(m_hParent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.oriProc));
            hooks.erase(it);
        } else {
            it->second.pShadow = nullptr;
        }
    }
    m_hWnd.Reset();
    m_hParent = nullptr;
    m_OriParentProc = nullptr;
    m_Status = 0;
}

// Windows missing from the map go to DefWindowProcW. The hook is copied before WM_NCDESTROY, the
// parent's last message, erases its entry, so the saved procedure is still called for that
// message.
LRESULT CALLBACK CShadowUI::ParentProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept
{
    auto& hooks = ParentHooks();
    const auto it = hooks.find(hwnd);
    if (it == hooks.end()) return ::DefWindowProcW(hwnd, uMsg, wParam, lParam);
    const TParentHook hook = it->second;
    if (uMsg == WM_NCDESTROY) hooks.erase(it);
    if (hook.pShadow != nullptr && !hook.pShadow->m_bIsDisableShadow) {
        // The shadow is decoration: whatever goes wrong with it, the parent still gets its message.
        try {
            hook.pShadow->FollowParent(hwnd, uMsg, wParam, lParam);
        } catch (...) {
        }
    }
    // The parent is gone, so the shadow forgets it, and a later Detach has nothing to unhook.
    if (hook.pShadow != nullptr && uMsg == WM_NCDESTROY) {
        hook.pShadow->m_hParent = nullptr;
        hook.pShadow->m_Status = 0;
    }
    const LRESULT lRes = ::CallWindowProcW(hook.oriProc, hwnd, uMsg, wParam, lParam);
    // A waiting picture is drawn once the parent has painted, so the window's own picture comes first.
    if (uMsg == WM_PAINT) UpdateAfterParentPaint(hwnd);
    return lRes;
}

// The shadow is looked up again because the original procedure may have detached it or destroyed
// it while painting, which would leave the copied pointer stale.
void CShadowUI::UpdateAfterParentPaint(HWND hParent)
{
    auto& hooks = ParentHooks();
    const auto it = hooks.find(hParent);
    if (it == hooks.end()) return;
    CShadowUI* pShadow = it->second.pShadow;
    if (pShadow == nullptr || pShadow->m_bIsDisableShadow || !pShadow->m_bUpdate) return;
    pShadow->m_bUpdate = false;
    try {
        pShadow->Update(hParent);
    } catch (...) {
    }
}

void CShadowUI::FollowParent(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
        // Lets go of the shadow window while the parent is being destroyed.
        case WM_DESTROY:
            m_hWnd.Reset();
            break;
        case WM_MOVE:
            if (m_Status & SS_VISIBLE) PlaceBelowParent(hwnd);
            break;
        // Repositions after any change to the parent's position or z-order, whatever the status;
        // PlaceBelowParent does nothing without a window.
        case WM_WINDOWPOSCHANGED:
            PlaceBelowParent(hwnd);
            break;
        case WM_SIZE:
            if (m_Status & SS_ENABLED) OnParentSize(hwnd, wParam, lParam);
            break;
        case WM_SHOWWINDOW:
            if (m_Status & SS_ENABLED) OnParentShow(wParam != FALSE);
            break;
        case WM_ACTIVATEAPP:
        // Activation changes the stacking, so the shadow is put right after the parent again
        // without moving or activating it.
        case WM_NCACTIVATE:
            if (m_hWnd) {
                ::SetWindowPos(m_hWnd.Get(), hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
            }
            break;
        // Draws once when a move or resize drag ends.
        case WM_EXITSIZEMOVE:
            if (m_Status & SS_VISIBLE) Update(hwnd);
            break;
        default:
            break;
    }
}

// Example: growing from 400x300 to 410x300 waits for the next paint, while shrinking to 390x300
// draws at once. A maximised or minimised parent hides the shadow; the following restore shows it
// again because it was marked not shown.
void CShadowUI::OnParentSize(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED) {
        ShowWindowNoActivate(false);
        m_Status &= ~SS_VISIBLE;
    } else if (m_Status & SS_PARENTVISIBLE) {
        // Marked shown before drawing: a shadow coming back from a maximised parent gets a fresh picture.
        const bool bWasShown = (m_Status & SS_VISIBLE) != 0;
        m_Status |= SS_VISIBLE;
        // A bigger picture waits for the parent's next paint, so a resize drag computes fewer of them; so
        // does any picture while one already waits (a window being shown paints before its shadow).
        if (m_bUpdate || LOWORD(lParam) > LOWORD(m_WndSize) || HIWORD(lParam) > HIWORD(m_WndSize)) {
            m_bUpdate = true;
        } else {
            Update(hwnd);
        }
        if (!bWasShown) ShowWindowNoActivate(true);
    }
    // Stored in every case, hidden ones too, so the next WM_SIZE compares against the latest size.
    m_WndSize = lParam;
}

// A repeated show while already parent-visible is ignored. A fresh show waits for the parent's
// first paint to draw; hiding clears both visibility bits.
void CShadowUI::OnParentShow(bool bShow)
{
    if (bShow) {
        if (m_Status & SS_PARENTVISIBLE) return;
        m_bUpdate = true;
        ShowWindowNoActivate(true);
        m_Status |= SS_VISIBLE | SS_PARENTVISIBLE;
    } else {
        ShowWindowNoActivate(false);
        m_Status &= ~(SS_VISIBLE | SS_PARENTVISIBLE);
    }
}

// Example: a parent at (100,100) with size 10 and offsets (3,5) gives (93,95); image mode ignores
// the offsets.
POINT CShadowUI::ShadowOrigin(const RECT& rcParent) const
{
    POINT pt = {rcParent.left - m_nSize, rcParent.top - m_nSize};
    if (!m_bIsImageMode) {
        pt.x += m_nxOffset;
        pt.y += m_nyOffset;
    }
    return pt;
}

void CShadowUI::PlaceBelowParent(HWND hParent)
{
    if (!m_hWnd) return;
    RECT rcParent = {};
    ::GetWindowRect(hParent, &rcParent);
    const POINT pt = ShadowOrigin(rcParent);
    ::SetWindowPos(m_hWnd.Get(), hParent, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void CShadowUI::ShowWindowNoActivate(bool bShow) const
{
    if (m_hWnd) ::ShowWindow(m_hWnd.Get(), bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CShadowUI::UpdateAfterPaint()
{
    m_bUpdate = true;
}

// Lets the setters redraw at once, but only while the shadow window exists and is shown.
void CShadowUI::UpdateIfShown()
{
    if (m_hWnd && (m_Status & SS_VISIBLE)) Update(m_hParent);
}

// Leaves the old picture when the shadow is off or hidden, has no window, has size 0 in blur mode
// or an empty image name, or its image cannot be loaded. Only a successful draw replaces
// m_hbmpShadow.
void CShadowUI::Update(HWND hParent)
{
    if (!m_bIsShowShadow || !(m_Status & SS_VISIBLE) || !m_hWnd) return;
    RECT rcParent = {};
    ::GetWindowRect(hParent, &rcParent);
    if (m_bIsImageMode ? m_sShadowImage.IsEmpty() : m_nSize == 0) return;
    // Example: a 200x100 parent with size 10 gives a 220x120 shadow.
    const int nShadWndWid = rcParent.right - rcParent.left + m_nSize * 2;
    const int nShadWndHei = rcParent.bottom - rcParent.top + m_nSize * 2;
    // A negative size can eat a small parent completely.
    if (nShadWndWid <= 0 || nShadWndHei <= 0) return;

    const TImageInfo* pImage = nullptr;
    if (m_bIsImageMode) {
        pImage = m_pManager != nullptr ? m_pManager->GetImageEx(m_sShadowImage.GetData()) : nullptr;
        if (pImage == nullptr) return;
    }

    CMemoryDCHandle hMemDC(::CreateCompatibleDC(nullptr));
    BYTE* pBits = nullptr;
    CBitmapHandle hbmp(CRenderEngine::CreateARGB32Bitmap(hMemDC.Get(), nShadWndWid, nShadWndHei, &pBits));
    // Nothing useful could be presented; the old picture stays.
    if (!hMemDC || !hbmp || pBits == nullptr) return;
    {
        const CSelectObject select(hMemDC.Get(), hbmp.Get());
        auto* pShadBits = reinterpret_cast<DWORD*>(pBits);
        // Starts fully transparent; both branches then write only the pixels that need alpha.
        std::fill(pShadBits, pShadBits + nShadWndWid * nShadWndHei, 0);
        if (pImage != nullptr) {
            const RECT rcDest = {0, 0, nShadWndWid, nShadWndHei};
            const RECT rcSource = {0, 0, pImage->nX, pImage->nY};
            // Stretches the whole image over the shadow, passing m_rcShadowCorner as the corner
            // margins.
            CRenderEngine::DrawImage(hMemDC.Get(), pImage->hBitmap, rcDest, rcDest, rcSource, m_rcShadowCorner,
                                     pImage->bAlpha, 255, true);
        } else {
            MakeShadow(pShadBits, hParent, rcParent);
        }
        ::GdiFlush();

        POINT ptDst = ShadowOrigin(rcParent);
        ::MoveWindow(m_hWnd.Get(), ptDst.x, ptDst.y, nShadWndWid, nShadWndHei, FALSE);
        POINT ptSrc = {0, 0};
        SIZE szWnd = {nShadWndWid, nShadWndHei};
        // Per-pixel alpha with constant alpha 255, which needs premultiplied pixels;
        // PremultipliedColor makes them.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::UpdateLayeredWindow(m_hWnd.Get(), nullptr, &ptDst, &szWnd, hMemDC.Get(), &ptSrc, 0, &blend, ULW_ALPHA);
    }
    m_hbmpShadow = std::move(hbmp);
}

// For each parent row, the first column and one past the last column inside the parent's window
// region; without a region every row spans the full width. A row with no region pixel becomes
// {nWidth, 0}, which later loops treat as empty because start >= end. Holes inside a row are not
// recorded.
std::vector<CShadowUI::TRowExtent> CShadowUI::ParentRowExtents(HWND hParent, int nWidth, int nHeight)
{
    std::vector<TRowExtent> rows(nHeight, TRowExtent{0, nWidth});
    CRegionHandle hParentRgn(::CreateRectRgn(0, 0, 0, 0));
    if (!hParentRgn || ::GetWindowRgn(hParent, hParentRgn.Get()) == ERROR) return rows;
    for (int y = 0; y < nHeight; ++y) {
        int nStart = 0;
        while (nStart < nWidth && !::PtInRegion(hParentRgn.Get(), nStart, y))
            ++nStart;
        if (nStart == nWidth) {
            rows[y] = TRowExtent{nWidth, 0};
            continue;
        }
        int nEnd = nWidth;
        while (nEnd > nStart && !::PtInRegion(hParentRgn.Get(), nEnd - 1, y))
            --nEnd;
        rows[y] = TRowExtent{nStart, nEnd};
    }
    return rows;
}

// Example: colour 0x00FF8000 at alpha 128 gives r 128, g 64 and b 0, so 0x80804000.
DWORD CShadowUI::PremultipliedColor(BYTE nAlpha) const
{
    const DWORD r = ((m_Color >> 16) & 0xFF) * nAlpha / 255;
    const DWORD g = ((m_Color >> 8) & 0xFF) * nAlpha / 255;
    const DWORD b = (m_Color & 0xFF) * nAlpha / 255;
    return (static_cast<DWORD>(nAlpha) << 24) | (r << 16) | (g << 8) | b;
}

// A square of side 2k+1 holding a disc of radius k. Inside nCenterSize the disc has full darkness;
// past it alpha falls by darkness/(sharpness+1) per pixel. Example: size 10, sharpness 5, darkness
// 200 give k 10 and centre 5, so distance 8 gets 100.
std::vector<DWORD> CShadowUI::MakeKernel(int nKernelSize) const
{
    const int nSide = nKernelSize * 2 + 1;
    const int nCenterSize = m_nSize > m_nSharpness ? m_nSize - m_nSharpness : 0;
    std::vector<DWORD> kernel(static_cast<size_t>(nSide) * nSide, 0);
    for (int dy = -nKernelSize; dy <= nKernelSize; ++dy) {
        for (int dx = -nKernelSize; dx <= nKernelSize; ++dx) {
            const double dLength = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            if (dLength > nKernelSize) continue;
            BYTE nAlpha = m_nDarkness;
            if (dLength >= nCenterSize) {
                // The factor stays above zero because dLength never exceeds nCenterSize +
                // m_nSharpness.
                nAlpha = static_cast<BYTE>((1.0 - (dLength - nCenterSize) / (m_nSharpness + 1)) * m_nDarkness);
            }
            kernel[(dy + nKernelSize) * nSide + dx + nKernelSize] = PremultipliedColor(nAlpha);
        }
    }
    return kernel;
}

// Moves the parent's row extents into shadow coordinates, erodes them, stamps the kernel along the
// shape's edges, then fills the inside solid and clears the columns the parent itself covers.
void CShadowUI::MakeShadow(DWORD* pShadBits, HWND hParent, const RECT& rcParent) const
{
    const int nWidth = rcParent.right - rcParent.left;
    const int nHeight = rcParent.bottom - rcParent.top;
    const int nSize = m_nSize;
    const int nShadWndWid = nWidth + nSize * 2;
    const int nShadWndHei = nHeight + nSize * 2;
    const std::vector<TRowExtent> parentRows = ParentRowExtents(hParent, nWidth, nHeight);

    // Working extents in shadow rows, one empty guard row before and after: row i is at index i + 1.
    const TRowExtent empty = {nWidth, 0};
    // Sized for the larger of parent and shadow, since a negative size makes the shadow shorter;
    // the guard rows let the erosion read rows i-1 and i+1 without bounds checks.
    std::vector<TRowExtent> rows(std::max(nHeight, nShadWndHei) + 2, empty);
    for (int y = 0; y < nHeight; ++y) {
        const int i = y + nSize;
        // Skips empty rows and, with a negative size, parent rows that fall outside the shadow.
        if (i < 0 || i >= nShadWndHei || parentRows[y].start >= parentRows[y].end) continue;
        rows[i + 1] = TRowExtent{parentRows[y].start + nSize, parentRows[y].end + nSize};
    }

    // Shrink the shape so that the blur grows it back to its final size.
    for (int n = 0; n < m_nSharpness - nSize; ++n) {
        std::vector<TRowExtent> eroded = rows;
        for (size_t i = 1; i + 1 < rows.size(); ++i) {
            // The neighbours above and below count too, so a row also shrinks where a shorter row
            // lies next to it.
            eroded[i].start = 1 + std::max({rows[i - 1].start, rows[i].start, rows[i + 1].start});
            eroded[i].end = std::min({rows[i - 1].end, rows[i].end, rows[i + 1].end}) - 1;
        }
        rows = std::move(eroded);
    }

    const int nKernelSize = std::max(nSize, static_cast<int>(m_nSharpness));
    const int nSide = nKernelSize * 2 + 1;
    const std::vector<DWORD> kernel = MakeKernel(nKernelSize);
    // Bitmap rows are bottom-up.
    auto pixel = [&](int x, int i) -> DWORD* {
        if (x < 0 || x >= nShadWndWid || i < 0 || i >= nShadWndHei) return nullptr;
        return pShadBits + (nShadWndHei - 1 - i) * nShadWndWid + x;
    };
    // Each pixel keeps the larger of its old and the kernel value, so overlapping stamps do not
    // add up.
    auto stamp = [&](int j, int i) {
        for (int k = 0; k < nSide; ++k) {
            for (int c = 0; c < nSide; ++c) {
                DWORD* p = pixel(j - nKernelSize + c, i - nKernelSize + k);
                if (p != nullptr) *p = std::max(*p, kernel[k * nSide + c]);
            }
        }
    };
    for (int i = nKernelSize; i < nShadWndHei - nKernelSize; ++i) {
        const TRowExtent& row = rows[i + 1];
        if (row.start >= row.end) continue;
        const TRowExtent& above = rows[i];
        const TRowExtent& below = rows[i + 2];
        // Only edge pixels are stamped, since the fill below makes the inside solid. Example: row
        // 5..50 with an upper start of 7 and a lower start of 6 stamps columns 5 to 7 here.
        int j = row.start;
        for (; j < std::min(row.end, 1 + std::max(above.start, below.start)); ++j)
            stamp(j, i);
        for (j = std::max(j, std::min(above.end, below.end) - 1); j < row.end; ++j)
            stamp(j, i);
    }

    const DWORD dwSolid = PremultipliedColor(m_nDarkness);
    auto fill = [&](int i, int from, int to, DWORD value) {
        for (int x = std::max(from, 0); x < std::min(to, nShadWndWid); ++x)
            *pixel(x, i) = value;
    };
    const int nFirst = std::min(nKernelSize, std::max(nSize - m_nyOffset, 0));
    const int nLast = std::max(nShadWndHei - nKernelSize, std::min(nHeight + nSize - m_nyOffset, nHeight + 2 * nSize));
    for (int i = std::max(nFirst, 0); i < std::min(nLast, nShadWndHei); ++i) {
        const TRowExtent& row = rows[i + 1];
        // The parent row seen through shadow row i, taking the vertical offset into account.
        const int y = i - nSize + m_nyOffset;
        // Rows above or below the parent are solid from the shape's start to its end.
        if (y < 0 || y >= nHeight) {
            fill(i, row.start, row.end, dwSolid);
            continue;
        }
        // The parent's own columns, seen from the shadow.
        const int nShift = nSize - m_nxOffset;
        // Example: size 10, x offset 3 and parent columns 0..200 clear shadow columns 7..207.
        const int a = parentRows[y].start + nShift;
        const int b = parentRows[y].end + nShift;
        fill(i, row.start, std::min(a, row.end), dwSolid);
        // Not clamped to the row, so kernel stamps under the parent are cleared as well.
        fill(i, a, b, 0);
        fill(i, std::max(b, row.start), row.end, dwSolid);
    }
}

}  // namespace SkinUI
