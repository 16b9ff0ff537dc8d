/*
 * Keeps a list of animation records for one control, each driven by a host timer whose id is the
 * animation id. StartAnimation starts the timer and appends a record. Each tick reaches
 * OnAnimationElapse, which runs the start, step and stop hooks and advances the frame.
 * StopAnimation, or the end of a run that does not loop, kills the timer and erases the record.
 * Every lookup relies on ids being unique within the list.
 */
#include "control/UIAnimation.h"

#include "control/ControlHost.h"
#include "control/ControlUI.h"

#include <algorithm>

namespace SkinUI {

CUIAnimation::CUIAnimation(CControlUI* pOwner) : m_pControl(pOwner) {}

bool CUIAnimation::StartAnimation(int nElapse, int nTotalFrame, int nAnimationID, bool bLoop)
{
    // Refusing an id that already runs keeps ids unique, so Find always meets at most one record.
    if (IsAnimationRunning(nAnimationID) || nElapse <= 0 || nTotalFrame <= 0 || m_pControl == nullptr) return false;
    CControlHost* pManager = m_pControl->GetHost();
    // The record is added only after the timer starts, so a failed SetTimer leaves nothing behind.
    if (pManager == nullptr || !pManager->SetTimer(m_pControl, nAnimationID, nElapse)) return false;
    CAnimationData data;
    data.m_nAnimationID = nAnimationID;
    data.m_nElapse = nElapse;
    data.m_nTotalFrame = nTotalFrame;
    data.m_bLoop = bLoop;
    m_arAnimations.push_back(data);
    return true;
}

void CUIAnimation::StopAnimation(int nAnimationID)
{
    // A nonzero id stops only that animation, and an unknown id is ignored. An animation started
    // with id 0 can therefore only be stopped together with all the others.
    if (nAnimationID != 0) {
        const auto it = Find(nAnimationID);
        if (it == m_arAnimations.end()) return;
        KillTimer(nAnimationID);
        m_arAnimations.erase(it);
        return;
    }
    for (const CAnimationData& data : m_arAnimations) {
        KillTimer(data.m_nAnimationID);
    }
    m_arAnimations.clear();
}

bool CUIAnimation::IsAnimationRunning(int nAnimationID) const
{
    return Find(nAnimationID) != m_arAnimations.end();
}

int CUIAnimation::GetCurrentFrame(int nAnimationID) const
{
    const auto it = Find(nAnimationID);
    return it == m_arAnimations.end() ? -1 : it->m_nCurFrame;
}

bool CUIAnimation::SetCurrentFrame(int nFrame, int nAnimationID)
{
    const auto it = Find(nAnimationID);
    // nFrame may equal the total; the next tick then steps that frame and ends the run.
    if (it == m_arAnimations.end() || nFrame < 0 || nFrame > it->m_nTotalFrame) return false;
    it->m_nCurFrame = nFrame;
    return true;
}

void CUIAnimation::OnAnimationStep(int, int, int) {}

void CUIAnimation::OnAnimationStart(int, bool) {}

void CUIAnimation::OnAnimationStop(int) {}

void CUIAnimation::OnAnimationElapse(int nAnimationID)
{
    // The hooks may start or stop animations, so the record is looked up again after each of them.
    auto it = Find(nAnimationID);
    if (it == m_arAnimations.end()) return;
    // With nTotalFrame 3 and no loop: tick 1 calls start and step(3,0), ticks 2 and 3 step frames
    // 1 and 2, and tick 4 steps frame 3, calls stop and erases the record. So n frames take n+1
    // ticks.
    if (it->m_nCurFrame == 0) {
        const bool bFirstLoop = it->m_bFirstLoop;
        it->m_bFirstLoop = false;
        OnAnimationStart(nAnimationID, bFirstLoop);
        it = Find(nAnimationID);
        if (it == m_arAnimations.end()) return;
    }
    OnAnimationStep(it->m_nTotalFrame, it->m_nCurFrame, nAnimationID);
    it = Find(nAnimationID);
    if (it == m_arAnimations.end()) return;
    if (it->m_nCurFrame >= it->m_nTotalFrame) {
        OnAnimationStop(nAnimationID);
        it = Find(nAnimationID);
        if (it == m_arAnimations.end()) return;
        if (!it->m_bLoop) {
            KillTimer(nAnimationID);
            m_arAnimations.erase(it);
            return;
        }
        // A looping record is reset to 0 here, and the increment below makes the next tick step
        // frame 1.
        it->m_nCurFrame = 0;
    }
    ++it->m_nCurFrame;
}

std::vector<CAnimationData>::iterator CUIAnimation::Find(int nAnimationID)
{
    return std::find_if(m_arAnimations.begin(), m_arAnimations.end(),
                        [&](const CAnimationData& data) { return data.m_nAnimationID == nAnimationID; });
}

std::vector<CAnimationData>::const_iterator CUIAnimation::Find(int nAnimationID) const
{
    return std::find_if(m_arAnimations.begin(), m_arAnimations.end(),
                        [&](const CAnimationData& data) { return data.m_nAnimationID == nAnimationID; });
}

void CUIAnimation::KillTimer(int nAnimationID)
{
    CControlHost* pManager = m_pControl->GetHost();
    // Without a host there is no timer left to kill.
    if (pManager != nullptr) pManager->KillTimer(m_pControl, nAnimationID);
}

}  // namespace SkinUI
