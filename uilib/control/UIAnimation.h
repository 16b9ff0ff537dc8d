// Timer-driven frame animations of a control.
#pragma once

#include "base/UIDefines.h"

#include <vector>

namespace SkinUI {

class CControlUI;

// The root of the control hierarchy's animation support.
class SKINUI_API IUIAnimation {
public:
    virtual ~IUIAnimation() = default;
};

// One running animation.
struct SKINUI_API CAnimationData {
    int m_nAnimationID = 0;
    int m_nElapse = 0;  // timer interval in milliseconds
    int m_nTotalFrame = 0;
    int m_nCurFrame = 0;
    bool m_bLoop = false;
    bool m_bFirstLoop = true;  // OnAnimationStart has not run yet
};

// Runs animations on the owning control's paint-manager timers: the timer id is the animation id, and
// each EVENT_TIMER the control receives for it advances one frame (OnAnimationElapse). A run of n frames
// calls OnAnimationStart at frame 0, OnAnimationStep for frames 0 to n, then OnAnimationStop.
class SKINUI_API CUIAnimation : public IUIAnimation {
public:
    explicit CUIAnimation(CControlUI* pOwner);
    CUIAnimation(const CUIAnimation&) = delete;
    CUIAnimation& operator=(const CUIAnimation&) = delete;

    // False when the id already runs, nElapse or nTotalFrame is not positive, or the owner has no manager
    // whose timer can be started.
    virtual bool StartAnimation(int nElapse, int nTotalFrame, int nAnimationID = 0, bool bLoop = false);
    // Id 0 stops every animation.
    virtual void StopAnimation(int nAnimationID = 0);
    virtual bool IsAnimationRunning(int nAnimationID) const;
    // -1 when the id does not run.
    virtual int GetCurrentFrame(int nAnimationID = 0) const;
    // False unless the id runs and 0 <= nFrame <= its total.
    virtual bool SetCurrentFrame(int nFrame, int nAnimationID = 0);

    virtual void OnAnimationStep(int nTotalFrame, int nCurFrame, int nAnimationID);
    virtual void OnAnimationStart(int nAnimationID, bool bFirstLoop);
    virtual void OnAnimationStop(int nAnimationID);
    // Advances the animation by one frame; called for every timer tick of that id.
    virtual void OnAnimationElapse(int nAnimationID);

private:
    // The running record of the id, or end().
    std::vector<CAnimationData>::iterator Find(int nAnimationID);
    std::vector<CAnimationData>::const_iterator Find(int nAnimationID) const;
    void KillTimer(int nAnimationID);

    CControlUI* m_pControl;
    std::vector<CAnimationData> m_arAnimations;
};

}  // namespace SkinUI
