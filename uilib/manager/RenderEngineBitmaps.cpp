// Off-screen snapshots of controls, colour adjustment of kept image pixels, and images drawn as icons.
// The snapshots paint controls, so this part of the render engine is built in the paint manager's layer.
#include "base/Handles.h"
#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"
#include "render/RenderEngine.h"

#include <algorithm>
#include <cwchar>

namespace SkinUI {

namespace {

// Paints rc of the client area into a bitmap of (rc.right, rc.bottom) with paint, then copies rc into a
// bitmap of its own size and lays the filter colour over it.
template <class Paint>
HBITMAP Snapshot(CPaintManagerUI* pManager, const RECT& rc, DWORD dwFilterColor, Paint paint)
{
    if (rc.left < 0 || rc.top < 0 || rc.right <= rc.left || rc.bottom <= rc.top) return nullptr;
    const HDC hScreen = pManager->GetPaintDC();
    const CMemoryDCHandle hPaintDC(::CreateCompatibleDC(hScreen));
    const CMemoryDCHandle hCopyDC(::CreateCompatibleDC(hScreen));
    if (!hPaintDC || !hCopyDC) return nullptr;
    BYTE* pBits = nullptr;
    const CBitmapHandle hPainted(CRenderEngine::CreateARGB32Bitmap(hScreen, rc.right, rc.bottom, &pBits));
    CBitmapHandle hCopy(CRenderEngine::CreateARGB32Bitmap(hScreen, rc.right - rc.left, rc.bottom - rc.top, &pBits));
    if (!hPainted || !hCopy) return nullptr;
    const CSelectObject selectPainted(hPaintDC.Get(), hPainted.Get());
    paint(hPaintDC.Get());
    const CSelectObject selectCopy(hCopyDC.Get(), hCopy.Get());
    const RECT rcCopy = {0, 0, rc.right - rc.left, rc.bottom - rc.top};
    ::BitBlt(hCopyDC.Get(), 0, 0, rcCopy.right, rcCopy.bottom, hPaintDC.Get(), rc.left, rc.top, SRCCOPY);
    if ((dwFilterColor >> 24) != 0) CRenderEngine::DrawColor(hCopyDC.Get(), rcCopy, dwFilterColor);
    ::GdiFlush();
    return hCopy.Release();
}

}  // namespace

HBITMAP CRenderEngine::GenerateBitmap(CPaintManagerUI* pManager, CControlUI* pControl, RECT rc, DWORD dwFilterColor)
{
    if (!pManager || !pControl) return nullptr;
    return Snapshot(pManager, rc, dwFilterColor, [&](HDC hDC) { pControl->Paint(hDC, rc, nullptr); });
}

HBITMAP CRenderEngine::GenerateBitmap(CPaintManagerUI* pManager, RECT rc, CControlUI* pStopControl, DWORD dwFilterColor)
{
    if (!pManager || !pManager->GetRoot()) return nullptr;
    CControlUI* pRoot = pManager->GetRoot();
    return Snapshot(pManager, rc, dwFilterColor, [&](HDC hDC) { pRoot->Paint(hDC, rc, pStopControl); });
}

void CRenderEngine::AdjustImage(bool bUseHSL, TImageInfo* pInfo, short H, short S, short L)
{
    if (!pInfo || !pInfo->bUseHSL || !pInfo->pBits || !pInfo->pSrcBits || pInfo->nX <= 0 || pInfo->nY <= 0) return;
    const size_t nPixels = static_cast<size_t>(pInfo->nX) * static_cast<size_t>(pInfo->nY);
    const auto* pSource = reinterpret_cast<const DWORD*>(pInfo->pSrcBits);
    auto* pTarget = reinterpret_cast<DWORD*>(pInfo->pBits);
    for (size_t i = 0; i < nPixels; ++i)
        pTarget[i] = bUseHSL ? AdjustColor(pSource[i], H, S, L) : pSource[i];
}

RECT CRenderEngine::MakeFitIconDest(const RECT& rcControl, SIZE szIcon, LPCTSTR pstrAlign)
{
    const LONG cxControl = std::max<LONG>(rcControl.right - rcControl.left, 0);
    const LONG cyControl = std::max<LONG>(rcControl.bottom - rcControl.top, 0);
    const LONG cx = std::clamp<LONG>(szIcon.cx, 0, cxControl);
    const LONG cy = std::clamp<LONG>(szIcon.cy, 0, cyControl);
    LONG x = 0;
    LONG y = 0;
    const auto is = [pstrAlign](LPCTSTR pstrName) { return pstrAlign && ::lstrcmpiW(pstrAlign, pstrName) == 0; };
    if (is(L"center") || is(L"hcenter")) x = (cxControl - cx) / 2;
    if (is(L"center") || is(L"vcenter")) y = (cyControl - cy) / 2;
    return RECT{x, y, x + cx, y + cy};
}

bool CRenderEngine::DrawIconImageString(HDC hDC, CRenderHost* pManager, const RECT& rcItem, const RECT& rcPaint,
                                        LPCTSTR pStrImage, LPCTSTR pstrAlign, LPCTSTR pStrModify, HINSTANCE instance)
{
    if (!hDC || !pManager) return false;
    const TDrawInfo* pCached = pManager->GetDrawInfo(pStrImage, pStrModify);
    if (!pCached || pCached->sImageName.IsEmpty()) return false;
    const TImageInfo* pImage =
        pManager->GetImageEx(pCached->sImageName, pCached->sResType.IsEmpty() ? nullptr : pCached->sResType.GetData(),
                             pCached->dwMask, pCached->width, pCached->height, pCached->dwFillColor, false, instance);
    if (!pImage) return false;
    const RECT& rcSource = pCached->rcSource;
    const bool bWhole = rcSource.left == 0 && rcSource.top == 0 && rcSource.right == 0 && rcSource.bottom == 0;
    const SIZE szIcon =
        bWhole ? SIZE{pImage->nX, pImage->nY} : SIZE{rcSource.right - rcSource.left, rcSource.bottom - rcSource.top};
    // The cached record is shared by every control drawing this descriptor: place a copy.
    TDrawInfo icon = *pCached;
    icon.rcDest = MakeFitIconDest(rcItem, szIcon, pstrAlign);
    icon.uAlign = 0;
    // An icon cut to nothing would otherwise count as "no destination" and be stretched.
    if (::IsRectEmpty(&icon.rcDest)) return true;
    return DrawImageInfo(hDC, pManager, rcItem, rcPaint, &icon, instance);
}

}  // namespace SkinUI
