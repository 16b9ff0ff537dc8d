/*
 * Keeps the process-wide hue, saturation and lightness in statics that start neutral, and has Set
 * report whether a change should redraw the images that follow them.
 */
#include "render/ColorAdjustment.h"

#include <algorithm>

namespace SkinUI {

short CColorAdjustment::s_H = 180;
short CColorAdjustment::s_S = 100;
short CColorAdjustment::s_L = 100;
bool CColorAdjustment::s_bUse = false;

bool CColorAdjustment::Set(bool bUse, short H, short S, short L)
{
    if (!s_bUse && !bUse) return false;
    s_bUse = bUse;
    // The switch is stored before this check, so turning on with unchanged values returns false.
    if (H == s_H && S == s_S && L == s_L) return false;
    s_H = std::clamp<short>(H, 0, 360);
    s_S = std::clamp<short>(S, 0, 200);
    s_L = std::clamp<short>(L, 0, 200);
    return true;
}

bool CColorAdjustment::Get(short* H, short* S, short* L)
{
    *H = s_H;
    *S = s_S;
    *L = s_L;
    return s_bUse;
}

bool CColorAdjustment::IsOn()
{
    return s_bUse;
}

}  // namespace SkinUI
