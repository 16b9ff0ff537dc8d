// Temporary clipping of a device context to a rectangle or a rounded rectangle.
#pragma once

#include "base/Handles.h"
#include "base/UIDefines.h"

namespace SkinUI {

// Intersects a device context's clip with a rectangle (optionally rounded) for the object's lifetime.
// The clip box that was current before is kept as a region and selected back by the destructor, so
// clips nest as long as the objects do. Only the clip box of the previous clip is restored, not its shape.
class SKINUI_API CRenderClip {
public:
    CRenderClip() = default;
    ~CRenderClip();
    CRenderClip(const CRenderClip&) = delete;
    CRenderClip& operator=(const CRenderClip&) = delete;

    // Clips hDC to the current clip box intersected with rc.
    static void GenerateClip(HDC hDC, RECT rc, CRenderClip& clip);
    // Also intersects with a rounded rectangle over rcItem (right and bottom extended by 1) whose corner
    // ellipse is width x height.
    static void GenerateRoundClip(HDC hDC, RECT rc, RECT rcItem, int width, int height, CRenderClip& clip);
    // Selects the clip that was current before GenerateClip, until UseOldClipEnd selects this one again.
    static void UseOldClipBegin(HDC hDC, CRenderClip& clip);
    static void UseOldClipEnd(HDC hDC, CRenderClip& clip);

    RECT rcItem = {};
    HDC hDC = nullptr;

private:
    // Remembers the current clip box of hDC and builds the region of rc within it (not yet selected).
    static void Begin(HDC hDC, const RECT& rc, CRenderClip& clip);

    CRegionHandle m_hRgn;     // the clip installed
    CRegionHandle m_hOldRgn;  // the clip box that was current before
};

}  // namespace SkinUI
