// A window's display scale and the conversion of skin values (written for 96 DPI) to device pixels.
#pragma once

#include "core/UIDefines.h"

namespace SkinUI {

// Holds the scale factor in percent and converts values with it. A new object is at 100 %, where every
// conversion is the identity. The process-awareness and monitor queries arrive with DPI support.
class SKINUI_API CDPI {
public:
    CDPI();

    // Scale = dpi * 100 / 96; the first scale ever set is kept as well.
    void SetScale(UINT uDPI);
    // The effective scale: 100 when the process is DPI-unaware, the first scale when it is only
    // system aware, the current scale when it is per-monitor aware.
    int GetScale() const;
    int GetDPI() const;

    // Rounded to nearest.
    int Scale(int iValue) const;
    int ScaleBack(int iValue) const;
    // Left and top are scaled; right and bottom follow from the separately scaled width and height.
    RECT Scale(RECT rc) const;
    void Scale(RECT* pRect) const;
    void ScaleBack(RECT* pRect) const;
    SIZE Scale(SIZE sz) const;
    void Scale(SIZE* pSize) const;

private:
    enum {
        AWARENESS_UNAWARE = 0,
        AWARENESS_SYSTEM = 1,
        AWARENESS_PER_MONITOR = 2,
    };

    int m_nScale = 100;
    int m_nScaleFirst = 0;                     // 0 until the first SetScale
    int m_nAwareness = AWARENESS_PER_MONITOR;  // what the object believes the process to be
};

}  // namespace SkinUI
