/*
 * Manages the delegate list behind one event: adding stores an owned copy unless an equal delegate
 * is attached, removing erases the first equal one, and invoking walks a snapshot so delegates may
 * change the list while it runs.
 */
#include "control/EventSource.h"

#include <algorithm>

namespace SkinUI {

CEventSource::operator bool() const
{
    return !m_aDelegates.empty();
}

void CEventSource::operator+=(const CDelegateBase& d)
{
    const bool bPresent = std::any_of(m_aDelegates.begin(), m_aDelegates.end(),
                                      [&](const std::shared_ptr<CDelegateBase>& p) { return p->Equals(d); });
    if (!bPresent) m_aDelegates.push_back(d.Copy());
}

void CEventSource::operator+=(CDelegateStatic::Fn pFn)
{
    (*this) += CDelegateStatic(pFn);
}

void CEventSource::operator-=(const CDelegateBase& d)
{
    const auto it = std::find_if(m_aDelegates.begin(), m_aDelegates.end(),
                                 [&](const std::shared_ptr<CDelegateBase>& p) { return p->Equals(d); });
    if (it != m_aDelegates.end()) m_aDelegates.erase(it);
}

void CEventSource::operator-=(CDelegateStatic::Fn pFn)
{
    (*this) -= CDelegateStatic(pFn);
}

bool CEventSource::operator()(void* pParam)
{
    // Copying the shared pointers keeps a delegate that is removed mid-call alive until this loop
    // ends.
    const std::vector<std::shared_ptr<CDelegateBase>> aSnapshot = m_aDelegates;
    for (const auto& pDelegate : aSnapshot) {
        if (!pDelegate->Invoke(pParam)) return false;
    }
    return true;
}

}  // namespace SkinUI
