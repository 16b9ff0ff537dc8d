// The soft drop shadow around a top-level skinned window.
#pragma once

#include "base/Handles.h"
#include "base/SkinString.h"
#include "base/UIDefines.h"

#include <vector>

namespace SkinUI {

class CPaintManagerUI;

// A click-through layered popup that sits directly below its parent in z-order, reaches Size pixels
// beyond it on every side and follows it: the parent's window procedure is replaced so that moves,
// resizes, showing, hiding, maximising and re-activation reach the shadow first.
//
// The picture is either computed from the parent's shape (its window region, else its rectangle): a
// halo of the colour whose alpha falls from Darkness to 0 over Sharpness pixels, displaced by the
// position offsets; or a nine-grid image (SetImage) whose corners keep their size and whose centre
// stays empty. No shadow is ever drawn under the parent itself, whose own pixels may be transparent.
//
//   +--------------------------------+  <- shadow window: parent rectangle grown by Size
//   |  blurred edge (Sharpness)      |     (then moved by the x and y offsets, computed mode)
//   |   +------------------------+   |
//   |   |   parent: alpha 0      |   |
//   |   +------------------------+   |
//   +--------------------------------+
//
// Every paint manager owns one; the skin's Window attributes configure it and AttachDialog creates it.
// UI thread only.
class SKINUI_API CShadowUI {
public:
    CShadowUI() = default;
    // Destroys the shadow window and gives the parent its own window procedure back.
    virtual ~CShadowUI();
    CShadowUI(const CShadowUI&) = delete;
    CShadowUI& operator=(const CShadowUI&) = delete;

    // Registers the shadow window class the first time; true then, false on later calls.
    static bool Initialize(HINSTANCE hInstance);

    // Whether the window wants a shadow; consulted by Create and Update.
    void ShowShadow(bool bShow);
    bool IsShowShadow() const;
    // Hides the shadow and lets every parent message pass untouched; switching back shows and redraws
    // it when the parent is visible and neither minimised nor maximised.
    void DisableShadow(bool bDisable);
    bool IsDisableShadow() const;

    // Setters return false and change nothing for values out of range; accepted values redraw a shown
    // shadow at once.
    // -35 ... 35 pixels beyond the parent on every side.
    bool SetSize(int NewSize);
    int GetSize() const;
    // 0 ... 35: width of the blurred edge.
    bool SetSharpness(unsigned int NewSharpness);
    unsigned int GetSharpness() const;
    // 0 ... 255: alpha of the shadow's darkest part.
    bool SetDarkness(unsigned int NewDarkness);
    unsigned int GetDarkness() const;
    // -35 ... 35 each: displacement of the computed shadow.
    bool SetPosition(int NewXOffset, int NewYOffset);
    // 0x00RRGGBB; the top byte is ignored.
    bool SetColor(DWORD NewColor);
    DWORD GetColor() const;
    // Switches to the nine-grid image of that name (a manager image); false for null.
    bool SetImage(LPCTSTR szImage);
    bool IsImageMode() const;
    // Corner widths of the nine-grid; false when one is negative.
    bool SetShadowCorner(RECT rcCorner);
    // Gives pShadow this shadow's settings through its setters.
    bool CopyShadow(CShadowUI* pShadow) const;

    // Creates the shadow window for the manager's window and hooks the window's procedure; does nothing
    // unless a shadow is wanted or when the window has its shadow already.
    void Create(CPaintManagerUI* pPaintManager);
    // Redraws and places the shadow around hParent when it is wanted and shown.
    void Update(HWND hParent);
    // Redraws the shadow once the parent's current or next WM_PAINT has been handled.
    void UpdateAfterPaint();

    // The shadow window; null before Create and after the parent's destruction.
    HWND GetShadowWindow() const;
    // The last picture presented: a 32-bit bottom-up DIB section of the shadow window's size with
    // premultiplied alpha; null before the first update.
    HBITMAP GetShadowBitmap() const;

private:
    enum : BYTE {
        SS_ENABLED = 0x1,        // the parent is hooked and messages are followed
        SS_VISIBLE = 0x2,        // the shadow window is shown
        SS_PARENTVISIBLE = 0x4,  // the parent is visible
    };

    // One row of the shape: columns [start, end); start >= end for an empty row.
    struct TRowExtent {
        int start;
        int end;
    };

    // The parent's procedure replacement: follows the parent, calls the parent's own procedure, then draws
    // a picture that waited for the parent's paint.
    static LRESULT CALLBACK ParentProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) noexcept;
    // Draws the picture that waits for the parent's paint, once that paint is done.
    static void UpdateAfterParentPaint(HWND hParent);
    // Reacts to one parent message (before the parent's own procedure sees it).
    void FollowParent(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnParentSize(HWND hwnd, WPARAM wParam, LPARAM lParam);
    void OnParentShow(bool bShow);
    // The status flags a parent of that style gives; shows and redraws the shadow for a normal visible one.
    void TakeStatusFromParent(HWND hParent);
    // Moves the shadow next to the parent, keeping its size, directly below it in z-order.
    void PlaceBelowParent(HWND hParent);
    void ShowWindowNoActivate(bool bShow) const;
    // Redraws when an accepted setter changed the picture.
    void UpdateIfShown();
    // Unhooks the parent (or, when another hook sits on top of ours, only stops following it).
    void Detach();
    // Where the shadow's top-left corner goes for a parent at rcParent.
    POINT ShadowOrigin(const RECT& rcParent) const;

    // The blurred, cut-out picture of the parent's shape into the zeroed pixels.
    void MakeShadow(DWORD* pShadBits, HWND hParent, const RECT& rcParent) const;
    // Each parent row's first column inside its shape and one past the last.
    static std::vector<TRowExtent> ParentRowExtents(HWND hParent, int nWidth, int nHeight);
    // The (2K + 1)^2 premultiplied kernel, K = max(size, sharpness).
    std::vector<DWORD> MakeKernel(int nKernelSize) const;
    // The colour premultiplied by alpha with alpha on top.
    DWORD PremultipliedColor(BYTE nAlpha) const;

    CPaintManagerUI* m_pManager = nullptr;
    CWindowHandle m_hWnd;               // the layered popup
    HWND m_hParent = nullptr;           // the hooked parent
    WNDPROC m_OriParentProc = nullptr;  // the parent's procedure before the hook
    BYTE m_Status = 0;                  // SS_* flags
    bool m_bIsImageMode = false;        // draw m_sShadowImage instead of computing
    bool m_bIsShowShadow = false;       // the window wants a shadow at all
    bool m_bIsDisableShadow = false;    // switched off for a while
    BYTE m_nDarkness = 150;             // alpha of the darkest part
    BYTE m_nSharpness = 5;              // width of the blurred edge
    signed char m_nSize = 0;            // 0: no computed shadow
    signed char m_nxOffset = 0;         // displacement of the computed shadow
    signed char m_nyOffset = 0;         // displacement of the computed shadow
    LPARAM m_WndSize = 0;               // parent width (low word) and height (high word) at the last WM_SIZE
    bool m_bUpdate = false;             // redraw at the parent's next WM_PAINT
    DWORD m_Color = 0;                  // 0x00RRGGBB
    CSkinString m_sShadowImage;         // image mode's image name
    RECT m_rcShadowCorner = {};         // image mode's nine-grid corners
    CBitmapHandle m_hbmpShadow;         // the last picture presented

    static bool s_bRegistered;
    static HINSTANCE s_hInstance;  // the module the class was registered for
};

}  // namespace SkinUI
