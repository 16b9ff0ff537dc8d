// The control base's drawing: the seven paint steps and the decoration they read.
#include "control/ControlUI.h"

#include "control/ControlHost.h"
#include "render/ColorAdjustment.h"
#include "render/RenderClip.h"
#include "render/RenderEngine.h"

namespace SkinUI {

void CControlUI::SetGradient(LPCTSTR pStrImage)
{
    m_sGradient = pStrImage;
    Invalidate();
}

void CControlUI::SetBkImage(LPCTSTR pStrImage)
{
    if (m_pManager != nullptr) m_pManager->RemoveImage(pStrImage);
    if (m_sBkImage == pStrImage) return;
    m_sBkImage = pStrImage;
    Invalidate();
}

// Paint stores the overlap of rcPaint and the item rectangle in m_rcPaint, and DoPaint,
// PaintBkColor and DrawImage draw into that rectangle. Paint must therefore run before them:
// calling DoPaint directly leaves the rectangle from the last paint. Reaching pStopControl returns
// false so the caller stops painting the rest of the tree. A control outside the paint area
// returns true, so painting goes on with the next control.
bool CControlUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    if (pStopControl == this) return false;
    if (!::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem)) return true;
    // An OnPaint handler that returns false skips this control's drawing, but Paint still reports
    // true, so painting of the tree is not stopped.
    if (OnPaint && !OnPaint(hDC)) return true;
    return DoPaint(hDC, m_rcPaint, pStopControl);
}

bool CControlUI::DoPaint(HDC hDC, const RECT&, CControlUI*)
{
    const SIZE cxyRound = GetBorderRound();
    // roundClip is declared outside the if, so it stays alive through all seven steps below and is
    // then destroyed at the end of DoPaint.
    CRenderClip roundClip;
    if (cxyRound.cx > 0 || cxyRound.cy > 0) {
        CRenderClip::GenerateRoundClip(hDC, m_rcPaint, m_rcItem, cxyRound.cx, cxyRound.cy, roundClip);
    }
    // The steps run in a fixed order, and each one paints over the ones before it: background
    // colour, background image, status image, fore colour, fore image, text, and the border last
    // on top.
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintForeColor(hDC);
    PaintForeImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
    return true;
}

void CControlUI::PaintBkColor(HDC hDC)
{
    // A background colour of 0 means no background, and then no gradient is drawn either, even
    // when the second and third colours are set.
    if (m_dwBackColor == 0) return;
    // Any gradient string other than "hor", the empty string included, gives a vertical gradient.
    const bool bVertical = m_sGradient.CompareNoCase(L"hor") != 0;
    const DWORD dwColor1 = GetAdjustColor(m_dwBackColor);
    if (m_dwBackColor2 == 0) {
        // A translucent colour is blended over the whole item; clipping keeps it inside the paint area.
        CRenderEngine::DrawColor(hDC, m_dwBackColor >= 0xFF000000 ? m_rcPaint : m_rcItem, dwColor1);
        return;
    }
    // With two colours, a single gradient covers the whole item rectangle in 16 steps. The third
    // colour is read only when the second one is non-zero.
    const DWORD dwColor2 = GetAdjustColor(m_dwBackColor2);
    if (m_dwBackColor3 == 0) {
        CRenderEngine::DrawGradient(hDC, m_rcItem, dwColor1, dwColor2, bVertical, 16);
        return;
    }
    // The item is split at its vertical midpoint, whatever the gradient direction. For example,
    // top 10 and bottom 31 give a midpoint of 41 / 2 = 20, so the upper half is rows 10..20 and
    // the lower half is rows 20..31. Each half gets 8 steps, and the second colour ends the upper
    // gradient and starts the lower one, so the two halves join.
    RECT rcUpper = m_rcItem;
    rcUpper.bottom = (m_rcItem.top + m_rcItem.bottom) / 2;
    RECT rcLower = m_rcItem;
    rcLower.top = rcUpper.bottom;
    CRenderEngine::DrawGradient(hDC, rcUpper, dwColor1, dwColor2, bVertical, 8);
    CRenderEngine::DrawGradient(hDC, rcLower, dwColor2, GetAdjustColor(m_dwBackColor3), bVertical, 8);
}

void CControlUI::PaintBkImage(HDC hDC)
{
    if (!m_sBkImage.IsEmpty()) DrawImage(hDC, m_sBkImage);
}

// The base draws no status image; controls with states override this step.
void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintForeColor(HDC hDC)
{
    // This fill has no zero test, unlike the background. It covers the whole item rectangle with
    // the adjusted fore colour, whatever that colour's value is.
    CRenderEngine::DrawColor(hDC, m_rcItem, GetAdjustColor(m_dwForeColor));
}

void CControlUI::PaintForeImage(HDC hDC)
{
    if (!m_sForeImage.IsEmpty()) DrawImage(hDC, m_sForeImage);
}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC)
{
    // Without any border colour nothing is drawn, even when border sizes or a round are set.
    if (m_dwBorderColor == 0 && m_dwFocusBorderColor == 0 && m_dwHotBorderColor == 0) return;
    const int nBorderSize = GetBorderSize();
    const SIZE cxyRound = GetBorderRound();
    // A rounded border uses only the uniform size and ignores the per-side sizes. Its colour is
    // the focus colour, then the hot colour, then the normal colour, and a state colour counts
    // only when it is non-zero.
    if (nBorderSize > 0 && (cxyRound.cx > 0 || cxyRound.cy > 0)) {
        DWORD dwColor = m_dwBorderColor;
        if (IsFocused() && m_dwFocusBorderColor != 0) {
            dwColor = m_dwFocusBorderColor;
        } else if (IsHot() && m_dwHotBorderColor != 0) {
            dwColor = m_dwHotBorderColor;
        }
        CRenderEngine::DrawRoundRect(hDC, m_rcItem, nBorderSize, cxyRound.cx, cxyRound.cy, GetAdjustColor(dwColor),
                                     m_nBorderStyle);
        return;
    }
    // A square state border also needs a uniform size above 0. The focus colour wins over the hot
    // colour, and the per-side sizes are never used for either.
    if (IsFocused() && m_dwFocusBorderColor != 0 && nBorderSize > 0) {
        CRenderEngine::DrawRect(hDC, m_rcItem, nBorderSize, GetAdjustColor(m_dwFocusBorderColor), m_nBorderStyle);
        return;
    }
    if (IsHot() && m_dwHotBorderColor != 0 && nBorderSize > 0) {
        CRenderEngine::DrawRect(hDC, m_rcItem, nBorderSize, GetAdjustColor(m_dwHotBorderColor), m_nBorderStyle);
        return;
    }
    // Per-side sizes take precedence over the uniform size and always use the normal colour. Right
    // and bottom lines sit one pixel inside, because a RECT's right and bottom edges are
    // exclusive: for rc {0,0,100,50}, the right line is drawn at x = 99.
    const RECT rcBorderSize = GetBorderRectSize();
    const DWORD dwColor = GetAdjustColor(m_dwBorderColor);
    if (rcBorderSize.left > 0 || rcBorderSize.top > 0 || rcBorderSize.right > 0 || rcBorderSize.bottom > 0) {
        const RECT& rc = m_rcItem;
        if (rcBorderSize.left > 0) {
            CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.top, rc.left, rc.bottom}, rcBorderSize.left, dwColor,
                                    m_nBorderStyle);
        }
        if (rcBorderSize.top > 0) {
            CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.top, rc.right, rc.top}, rcBorderSize.top, dwColor,
                                    m_nBorderStyle);
        }
        if (rcBorderSize.right > 0) {
            CRenderEngine::DrawLine(hDC, RECT{rc.right - 1, rc.top, rc.right - 1, rc.bottom}, rcBorderSize.right,
                                    dwColor, m_nBorderStyle);
        }
        if (rcBorderSize.bottom > 0) {
            CRenderEngine::DrawLine(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom - 1}, rcBorderSize.bottom,
                                    dwColor, m_nBorderStyle);
        }
        return;
    }
    // The uniform square border is reached only when no per-side size is above 0.
    if (nBorderSize > 0) CRenderEngine::DrawRect(hDC, m_rcItem, nBorderSize, dwColor, m_nBorderStyle);
}

void CControlUI::DoPostPaint(HDC, const RECT&) {}

DWORD CControlUI::GetBkColor() const
{
    return m_dwBackColor;
}

void CControlUI::SetBkColor(DWORD dwBackColor)
{
    if (m_dwBackColor == dwBackColor) return;
    m_dwBackColor = dwBackColor;
    Invalidate();
}

DWORD CControlUI::GetHotBkColor() const
{
    return m_dwHotBkColor;
}

// Unlike most setters, this has no equality check, so it always repaints. The base paint steps
// above never read this colour.
void CControlUI::SetHotBkColor(DWORD dwColor)
{
    m_dwHotBkColor = dwColor;
    Invalidate();
}

DWORD CControlUI::GetFocusBkColor() const
{
    return m_dwFocusBkColor;
}

void CControlUI::SetFocusBkColor(DWORD dwColor)
{
    m_dwFocusBkColor = dwColor;
    Invalidate();
}

DWORD CControlUI::GetForeColor() const
{
    return m_dwForeColor;
}

void CControlUI::SetForeColor(DWORD dwForeColor)
{
    if (m_dwForeColor == dwForeColor) return;
    m_dwForeColor = dwForeColor;
    Invalidate();
}

LPCTSTR CControlUI::GetBkImage() const
{
    return m_sBkImage;
}

LPCTSTR CControlUI::GetForeImage() const
{
    return m_sForeImage;
}

void CControlUI::SetForeImage(LPCTSTR pStrImage)
{
    if (m_sForeImage == pStrImage) return;
    m_sForeImage = pStrImage;
    Invalidate();
}

LPCTSTR CControlUI::GetGradient() const
{
    return m_sGradient;
}

DWORD CControlUI::GetBorderColor() const
{
    return m_dwBorderColor;
}

void CControlUI::SetBorderColor(DWORD dwBorderColor)
{
    if (m_dwBorderColor == dwBorderColor) return;
    m_dwBorderColor = dwBorderColor;
    Invalidate();
}

DWORD CControlUI::GetFocusBorderColor() const
{
    return m_dwFocusBorderColor;
}

void CControlUI::SetFocusBorderColor(DWORD dwBorderColor)
{
    if (m_dwFocusBorderColor == dwBorderColor) return;
    m_dwFocusBorderColor = dwBorderColor;
    Invalidate();
}

DWORD CControlUI::GetHotBorderColor() const
{
    return m_dwHotBorderColor;
}

void CControlUI::SetHotBorderColor(DWORD dwColor)
{
    if (m_dwHotBorderColor == dwColor) return;
    m_dwHotBorderColor = dwColor;
    Invalidate();
}

bool CControlUI::IsColorHSL() const
{
    return m_bColorHSL;
}

void CControlUI::SetColorHSL(bool bColorHSL)
{
    if (m_bColorHSL == bColorHSL) return;
    m_bColorHSL = bColorHSL;
    Invalidate();
}

int CControlUI::GetBorderSize() const
{
    // The width is scaled at each call, while the setter stores and compares the unscaled value.
    return ScaleValue(m_nBorderSize);
}

void CControlUI::SetBorderSize(int nSize)
{
    if (m_nBorderSize == nSize) return;
    m_nBorderSize = nSize;
    Invalidate();
}

RECT CControlUI::GetBorderRectSize() const
{
    return ScaleRect(m_rcBorderSize);
}

void CControlUI::SetBorderSize(RECT rc)
{
    m_rcBorderSize = rc;
    Invalidate();
}

int CControlUI::GetLeftBorderSize() const
{
    return ScaleValue(m_rcBorderSize.left);
}

void CControlUI::SetLeftBorderSize(int nSize)
{
    m_rcBorderSize.left = nSize;
    Invalidate();
}

int CControlUI::GetTopBorderSize() const
{
    return ScaleValue(m_rcBorderSize.top);
}

void CControlUI::SetTopBorderSize(int nSize)
{
    m_rcBorderSize.top = nSize;
    Invalidate();
}

int CControlUI::GetRightBorderSize() const
{
    return ScaleValue(m_rcBorderSize.right);
}

void CControlUI::SetRightBorderSize(int nSize)
{
    m_rcBorderSize.right = nSize;
    Invalidate();
}

int CControlUI::GetBottomBorderSize() const
{
    return ScaleValue(m_rcBorderSize.bottom);
}

void CControlUI::SetBottomBorderSize(int nSize)
{
    m_rcBorderSize.bottom = nSize;
    Invalidate();
}

int CControlUI::GetBorderStyle() const
{
    return m_nBorderStyle;
}

void CControlUI::SetBorderStyle(int nStyle)
{
    m_nBorderStyle = nStyle;
    Invalidate();
}

SIZE CControlUI::GetBorderRound() const
{
    return ScaleSize(m_cxyBorderRound);
}

void CControlUI::SetBorderRound(SIZE cxyRound)
{
    m_cxyBorderRound = cxyRound;
    Invalidate();
}

DWORD CControlUI::GetAdjustColor(DWORD dwColor) const
{
    // With HSL off, colours pass through unchanged. Otherwise the global hue, saturation and
    // lightness are read at each call and applied to the colour.
    if (!m_bColorHSL) return dwColor;
    short H = 0;
    short S = 0;
    short L = 0;
    CColorAdjustment::Get(&H, &S, &L);
    return CRenderEngine::AdjustColor(dwColor, H, S, L);
}

bool CControlUI::DrawImage(HDC hDC, LPCTSTR pStrImage, LPCTSTR pStrModify)
{
    // The image is placed in the item rectangle and limited to m_rcPaint from the last Paint call,
    // so this is meant to be called from within the paint steps.
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, pStrImage, pStrModify, m_instance);
}

HINSTANCE CControlUI::GetResourceInstance() const
{
    return m_instance;
}

void CControlUI::SetResourceInstance(HINSTANCE instance)
{
    m_instance = instance;
}

}  // namespace SkinUI
