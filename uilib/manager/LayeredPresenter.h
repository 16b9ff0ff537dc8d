// Hands a layered window's finished off-screen picture to the compositor.
#pragma once

#include <windows.h>

namespace SkinUI {

// Presents the off-screen surface of a per-pixel-alpha layered window. Only the dirty rectangle is
// passed on, so the compositor copies and blends that part alone: after a hover over a small button the
// rest of the window is neither copied nor blended again. The surface must hold the whole current
// picture (the dirty part freshly painted, the rest from earlier paints). The compositor keeps the rest
// only while the window keeps its size and stays shown: the first presentation, one at another size and
// one while the window is hidden pass the whole surface, since the system makes the window's picture anew
// then and would leave everything outside the dirty rectangle empty (clicks go through empty pixels).
class CLayeredPresenter {
public:
    // Shows the surface selected into hdcSurface, of the window's client size szClient, where the window
    // is, with constant alpha byOpacity. rcDirty (client coordinates) is what changed since the last
    // presentation; it is clipped to the surface, and an empty one presents nothing unless the whole
    // surface is due. Returns false when the system refused the picture.
    bool Present(HWND hWnd, HDC hdcScreen, HDC hdcSurface, SIZE szClient, const RECT& rcDirty, BYTE byOpacity);
    // The next presentation passes the whole surface (the surface was made anew).
    void Reset() { m_bWholeShown = false; }
    // The rectangle the last presentation handed to the system, empty before the first: what the rules
    // above decided, for the tests.
    const RECT& GetLastPresented() const { return m_rcPresented; }

private:
    SIZE m_szShown = {};
    RECT m_rcPresented = {};
    bool m_bWholeShown = false;  // the compositor holds a whole picture of m_szShown, on a shown window
};

}  // namespace SkinUI
