// Hands a layered window's finished off-screen picture to the compositor.
#pragma once

#include <windows.h>

namespace SkinUI {

// Presents the off-screen surface of a per-pixel-alpha layered window. Only the dirty rectangle is
// passed on, so the compositor copies and blends that part alone: after a hover over a small button the
// rest of the window is neither copied nor blended again. The surface must hold the whole current
// picture (the dirty part freshly painted, the rest from earlier paints), since the system may take
// any of it when the window's size changes.
class CLayeredPresenter {
public:
    // Shows the surface selected into hdcSurface, of the window's client size szClient, where the window
    // is, with constant alpha byOpacity. rcDirty (client coordinates) is what changed since
    // the last presentation; it is clipped to the surface, and an empty one presents nothing. Returns
    // false when the system refused the picture.
    static bool Present(HWND hWnd, HDC hdcScreen, HDC hdcSurface, SIZE szClient, const RECT& rcDirty,
                        BYTE byOpacity);
};

}  // namespace SkinUI
