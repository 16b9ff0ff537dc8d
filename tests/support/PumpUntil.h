// Waiting for a sign while the thread's windows keep working.
#pragma once

#include <windows.h>

namespace TestSupport {

// Runs pump (which handles the queued messages) until done() holds or dwTimeoutMs are up, sleeping
// until the next message or 20 ms in between; returns done()'s last value.
template <class Pump, class Predicate>
bool PumpUntil(Pump pump, Predicate done, DWORD dwTimeoutMs)
{
    const DWORD dwStart = ::GetTickCount();
    for (;;) {
        pump();
        if (done()) return true;
        if (::GetTickCount() - dwStart > dwTimeoutMs) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

}  // namespace TestSupport
