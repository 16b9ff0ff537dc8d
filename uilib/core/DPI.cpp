/*
 * Converts between 96-DPI skin values and device pixels using a scale in percent and MulDiv, which
 * multiplies in 64 bits and rounds to nearest. GetScale picks the current scale, the first scale
 * or 100 according to the awareness mode, and every conversion goes through it.
 */
#include "core/DPI.h"

namespace SkinUI {

CDPI::CDPI()
{
    // Starts at 100 % (96 DPI); this call also records 100 as the first scale.
    SetScale(96);
}

void CDPI::SetScale(UINT uDPI)
{
    // For example, 144 DPI gives 150 and 120 DPI gives 125.
    m_nScale = ::MulDiv(static_cast<int>(uDPI), 100, 96);
    if (m_nScaleFirst == 0) m_nScaleFirst = m_nScale;
}

int CDPI::GetScale() const
{
    if (m_nAwareness == AWARENESS_UNAWARE) return 100;
    if (m_nAwareness == AWARENESS_SYSTEM) return m_nScaleFirst;
    return m_nScale;
}

int CDPI::GetDPI() const
{
    if (m_nAwareness == AWARENESS_UNAWARE) return 96;
    return ::MulDiv(GetScale(), 96, 100);
}

int CDPI::Scale(int iValue) const
{
    if (m_nAwareness == AWARENESS_UNAWARE) return iValue;
    // At 150 %, 10 becomes 15.
    return ::MulDiv(iValue, GetScale(), 100);
}

int CDPI::ScaleBack(int iValue) const
{
    if (m_nAwareness == AWARENESS_UNAWARE) return iValue;
    // At 150 %, 15 maps back to 10.
    return ::MulDiv(iValue, 100, GetScale());
}

RECT CDPI::Scale(RECT rc) const
{
    Scale(&rc);
    return rc;
}

void CDPI::Scale(RECT* pRect) const
{
    // Width and height are taken before left and top change, so the scaled size does not depend on
    // where the rectangle sits.
    const int cx = pRect->right - pRect->left;
    const int cy = pRect->bottom - pRect->top;
    pRect->left = Scale(pRect->left);
    pRect->top = Scale(pRect->top);
    pRect->right = pRect->left + Scale(cx);
    pRect->bottom = pRect->top + Scale(cy);
}

void CDPI::ScaleBack(RECT* pRect) const
{
    const int cx = pRect->right - pRect->left;
    const int cy = pRect->bottom - pRect->top;
    pRect->left = ScaleBack(pRect->left);
    pRect->top = ScaleBack(pRect->top);
    pRect->right = pRect->left + ScaleBack(cx);
    pRect->bottom = pRect->top + ScaleBack(cy);
}

SIZE CDPI::Scale(SIZE sz) const
{
    Scale(&sz);
    return sz;
}

void CDPI::Scale(SIZE* pSize) const
{
    pSize->cx = Scale(pSize->cx);
    pSize->cy = Scale(pSize->cy);
}

}  // namespace SkinUI
