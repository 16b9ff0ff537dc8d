// The process-wide colour adjustment that images and colours marked to follow it are drawn with.
#pragma once

#include "base/UIDefines.h"

namespace SkinUI {

// Hue 0..360, saturation and lightness 0..200; (180, 100, 100) is neutral. Set on the UI thread.
class CColorAdjustment {
public:
    CColorAdjustment() = delete;

    // Switches the adjustment on or off and stores the values clamped. False when the images that
    // follow the adjustment need not change: it stays off, or the values are the current ones.
    static bool Set(bool bUse, short H, short S, short L);
    // The values; returns whether the adjustment is on.
    static bool Get(short* H, short* S, short* L);
    static bool IsOn();

private:
    static short s_H;
    static short s_S;
    static short s_L;
    static bool s_bUse;
};

}  // namespace SkinUI
