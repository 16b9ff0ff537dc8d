// Hosting, layout and painting of one window's control tree, behind the paint manager's front.
#pragma once

#include "base/Handles.h"
#include "base/SkinString.h"
#include "base/StdPtrArray.h"
#include "manager/LayeredPresenter.h"
#include "render/GdiplusSession.h"

#include <functional>

namespace SkinUI {

class CControlUI;
class CPaintManagerUI;

// The window's paint DC, its off-screen and layered background surfaces, the window settings of the
// skin, the layout pass before a paint and the paint itself, native child windows, post-paint controls
// and the focus mark. The paint manager forwards its hosting and painting names here; the window
// supplies its handle, the tree, the focus and the notifications.
//
// The tree is laid out before a paint when something asked for an update (only the topmost controls
// that did, unless the root itself did) and painted through a client-sized 32-bit off-screen bitmap,
// only where the window was invalidated. A layered window is presented with UpdateLayeredWindow and
// per-pixel alpha: pixels no control touched stay transparent.
class CWindowSurface {
public:
    // Where the last paint on this thread spent its time, in performance-counter ticks: the layout
    // check before it, the painting of the invalid area into the off-screen surface, and handing that
    // area to the screen. For measuring the library's share of a repaint against the platform's.
    struct TPaintTimes {
        LONGLONG llLayout = 0;
        LONGLONG llPaint = 0;
        LONGLONG llPresent = 0;
        RECT rcPaint = {};
    };
    static const TPaintTimes& GetLastPaintTimes();

    explicit CWindowSurface(CPaintManagerUI& window);
    ~CWindowSurface();
    CWindowSurface(const CWindowSurface&) = delete;
    CWindowSurface& operator=(const CWindowSurface&) = delete;

    // Binds the paint DC to hWnd (none for null) and drops the surfaces made for the old window.
    void Attach(HWND hWnd);
    // Drops the surfaces and the paint DC.
    void Detach();
    // A tree is being replaced: its post-paint controls are forgotten.
    void ForgetPostPaints();
    // A new tree is laid out, and "windowinit" sent, on the next paint.
    void StartTree();
    // The hosting messages (paint, size, print, frame of a layered window, messages reflected to child
    // windows); true when consumed, with lRes.
    bool HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    // A 32-bit DIB section of the given size, drawn by draw(hDC); null when it cannot be made.
    static HBITMAP DrawIntoBitmap(int cx, int cy, const std::function<void(HDC)>& draw);
    // The control painted alone into a bitmap of its size.
    static HBITMAP GenerateControlBitmap(CControlUI* pControl);

    HDC GetPaintDC() const;
    // The client-sized 32-bit bottom-up DIB section the window is painted through (premultiplied alpha
    // in a layered window); null before the first paint.
    HBITMAP GetOffscreenBitmap() const;

    // Window settings, most of them from the skin's Window element.
    SIZE GetClientSize() const;
    SIZE GetInitSize() const;
    // Also resizes the window while no tree is attached.
    void SetInitSize(int cx, int cy);
    // Widths of the resize borders, read by the frame window's hit test.
    const RECT& GetSizeBox() const;
    void SetSizeBox(const RECT& rcSizeBox);
    // The caption area, read by the frame window's hit test.
    const RECT& GetCaptionRect() const;
    void SetCaptionRect(const RECT& rcCaption);
    SIZE GetRoundCorner() const;
    void SetRoundCorner(int cx, int cy);
    // Tracking limits applied on WM_GETMINMAXINFO; 0 means none.
    SIZE GetMinInfo() const;
    void SetMinInfo(int cx, int cy);
    SIZE GetMaxInfo() const;
    void SetMaxInfo(int cx, int cy);
    // Frames every painted area in red (non-layered windows only).
    bool IsShowUpdateRect() const;
    void SetShowUpdateRect(bool bShow);
    // Constant alpha of the whole window through SetLayeredWindowAttributes.
    BYTE GetOpacity() const;
    void SetOpacity(BYTE nOpacity);
    // Per-pixel-alpha mode. Ignored without a window, for child windows and when unchanged.
    bool IsLayered() const;
    void SetLayered(bool bLayered);
    // Margins between the window edge and the root in layered mode.
    const RECT& GetLayeredInset() const;
    void SetLayeredInset(const RECT& rcLayeredInset);
    // Constant alpha applied when a layered window is presented.
    BYTE GetLayeredOpacity() const;
    void SetLayeredOpacity(BYTE nOpacity);
    // An image descriptor whose alpha shapes the layered window.
    LPCTSTR GetLayeredImage() const;
    void SetLayeredImage(LPCTSTR pstrImage);
    // Text drawing through GDI+ and its rendering hint.
    bool IsUseGdiplusText() const;
    void SetUseGdiplusText(bool bUse);
    int GetGdiplusTextRenderingHint() const;
    void SetGdiplusTextRenderingHint(int trh);
    // Whether the skin's Window attributes were applied already; the builder applies them once.
    bool IsInitWindowParameter() const;
    void SetInitWindowParameter(bool bInit);

    // The next paint lays out the controls that asked for an update.
    void NeedUpdate();
    bool IsUpdateNeeded() const;
    // Marks the whole client area for repainting.
    void Invalidate();
    // Clamps rcItem in place (left and top to at least 0, right and bottom to at least left and top)
    // and marks it for repainting.
    void Invalidate(RECT& rcItem);
    // While locked, paints skip the layout.
    void LockUpdate(bool bLock);
    bool IsLockUpdate() const;
    bool IsPainting() const;
    void SetPainting(bool bIsPainting);

    // Controls whose DoPostPaint runs after the tree has been painted, in list order.
    bool AddPostPaint(CControlUI* pControl);
    bool RemovePostPaint(CControlUI* pControl);
    bool IsPostPaint(CControlUI* pControl) const;
    bool SetPostPaintIndex(CControlUI* pControl, int iIndex);
    int GetPostPaintCount() const;

    // Native child windows hosted by controls; a layered window paints them itself.
    bool AddNativeWindow(CControlUI* pControl, HWND hChildWnd);
    bool RemoveNativeWindow(HWND hChildWnd);
    int GetNativeWindowCount() const;
    // The child's window rectangle in client coordinates.
    RECT GetNativeWindowRect(HWND hChildWnd) const;

private:
    // Makes the process-wide drawing objects once.
    static void InitSharedObjects();
    // Drops the off-screen and background surfaces; the next paint makes them at the client size.
    void ReleaseOffscreen();
    void OnPaint();
    void PaintWithoutRoot();
    // Lays out what asked for an update; false when the paint must stop here (see OnPaint).
    bool LayoutForPaint(const RECT& rcClient, bool& bSizeChanged);
    // The client rectangle shrunk by the layered inset in layered mode.
    RECT GetRootRect(const RECT& rcClient) const;
    // Makes the off-screen surface at the client size when it is missing or of another size.
    void EnsureOffscreen(const RECT& rcClient);
    void PaintNativeWindows(const RECT& rcPaint);
    void FinishLayeredAlpha(const RECT& rcPaint, const RECT& rcClient);
    // Draws the layered image into the background surface when it is missing or outdated.
    void UpdateLayeredBackground(const RECT& rcClient);
    void OnPrintClient(HDC hDC, LPARAM lParam);
    // Dots the edge of the focused control inside rcPaint, unless it has a focused look of its own.
    void PaintFocusMark(const RECT& rcPaint);
    // Calls visit(pixel) for every off-screen pixel of rcArea (clipped to the surface).
    template <class Visit>
    void ForEachPixel(const RECT& rcArea, Visit visit);
    // Keeps the system from drawing a frame over a layered window; true when consumed, with lRes.
    bool HandleLayeredFrame(UINT uMsg, WPARAM wParam, LRESULT& lRes) const;
    void OnSize();
    // WM_DPICHANGED: the new DPI, then the suggested window rectangle.
    void OnDpiChanged(int iDPI, const RECT* prcSuggested);

    CPaintManagerUI& m_window;
    CWindowDC m_dcPaint;
    CMemoryDCHandle m_hDcOffscreen;
    CMemoryDCHandle m_hDcBackground;
    CBitmapHandle m_hbmpOffscreen;
    DWORD* m_pOffscreenBits = nullptr;
    SIZE m_szOffscreen = {};
    CBitmapHandle m_hbmpBackground;
    DWORD* m_pBackgroundBits = nullptr;
    CLayeredPresenter m_presenter;
    bool m_bShowUpdateRect = false;

    SIZE m_szMinWindow = {};
    SIZE m_szMaxWindow = {};
    SIZE m_szInitWindowSize = {};
    RECT m_rcSizeBox = {};
    SIZE m_szRoundCorner = {};
    RECT m_rcCaption = {};
    bool m_bFirstLayout = true;
    bool m_bUpdateNeeded = false;
    bool m_bLockUpdate = false;
    BYTE m_nOpacity = 0xFF;
    bool m_bLayered = false;
    RECT m_rcLayeredInset = {};
    bool m_bLayeredChanged = false;
    RECT m_rcLayeredUpdate = {};  // everything invalidated since the last paint
    CSkinString m_sLayeredImage;
    bool m_bIsPainting = false;

    CStdPtrArray m_aPostPaintControls;
    CStdPtrArray m_aNativeWindow;         // child window handles
    CStdPtrArray m_aNativeWindowControl;  // the control hosting the child at the same index
    bool m_bUseGdiplusText = false;
    int m_trh = 0;
    CGdiplusSession m_gdiplus;  // GDI+ may run while the manager lives
    bool m_bInitWindowParameter = false;
};

}  // namespace SkinUI
