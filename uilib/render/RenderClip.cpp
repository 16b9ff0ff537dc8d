/*
 * Implements CRenderClip: Begin saves the current clip box as a region and builds its intersection
 * with the given rectangle, the Generate calls select that region, and the destructor selects the
 * saved box back once a context has been set.
 */
#include "render/RenderClip.h"

namespace SkinUI {

CRenderClip::~CRenderClip()
{
    // hDC stays null until Begin runs, so an object that was never used restores nothing.
    if (hDC != nullptr && m_hOldRgn) ::SelectClipRgn(hDC, m_hOldRgn.Get());
}

void CRenderClip::Begin(HDC hDC, const RECT& rc, CRenderClip& clip)
{
    RECT rcClip = {};
    ::GetClipBox(hDC, &rcClip);
    clip.m_hOldRgn.Reset(::CreateRectRgnIndirect(&rcClip));
    clip.m_hRgn.Reset(::CreateRectRgnIndirect(&rc));
    ::CombineRgn(clip.m_hRgn.Get(), clip.m_hRgn.Get(), clip.m_hOldRgn.Get(), RGN_AND);
    clip.hDC = hDC;
    clip.rcItem = rc;
}

void CRenderClip::GenerateClip(HDC hDC, RECT rc, CRenderClip& clip)
{
    Begin(hDC, rc, clip);
    ::SelectClipRgn(hDC, clip.m_hRgn.Get());
}

void CRenderClip::GenerateRoundClip(HDC hDC, RECT rc, RECT rcItem, int width, int height, CRenderClip& clip)
{
    Begin(hDC, rc, clip);
    const CRegionHandle hRgnRound(
        ::CreateRoundRectRgn(rcItem.left, rcItem.top, rcItem.right + 1, rcItem.bottom + 1, width, height));
    ::CombineRgn(clip.m_hRgn.Get(), clip.m_hRgn.Get(), hRgnRound.Get(), RGN_AND);
    ::SelectClipRgn(hDC, clip.m_hRgn.Get());
}

void CRenderClip::UseOldClipBegin(HDC hDC, CRenderClip& clip)
{
    ::SelectClipRgn(hDC, clip.m_hOldRgn.Get());
}

void CRenderClip::UseOldClipEnd(HDC hDC, CRenderClip& clip)
{
    ::SelectClipRgn(hDC, clip.m_hRgn.Get());
}

}  // namespace SkinUI
