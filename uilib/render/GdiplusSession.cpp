/*
 * Keeps one process-wide GDI+ startup shared by every session, guarded by a mutex that also covers
 * the count of live sessions and the startup token. Start() starts GDI+ only while no token is
 * held, and the last session's destructor shuts it down and clears the token, so a later Start()
 * starts it afresh.
 */
#include "render/GdiplusSession.h"

#include <objidl.h>

#include <gdiplus.h>

#include <mutex>

namespace SkinUI {

namespace {

struct TGdiplusState {
    std::mutex lock;
    int nSessions = 0;
    ULONG_PTR token = 0;
};

TGdiplusState& State()
{
    static TGdiplusState state;
    return state;
}

}  // namespace

CGdiplusSession::CGdiplusSession()
{
    TGdiplusState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    ++state.nSessions;
}

CGdiplusSession::~CGdiplusSession()
{
    TGdiplusState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    // Shuts down only when this was the last live session and GDI+ was actually started; while
    // other sessions remain they may still draw with it.
    if (--state.nSessions > 0 || state.token == 0) return;
    Gdiplus::GdiplusShutdown(state.token);
    state.token = 0;
}

bool CGdiplusSession::Start()
{
    TGdiplusState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    if (state.token != 0) return true;
    const Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    // The token is stored only after a successful start, so a failed start leaves IsStarted false
    // and the next call tries again.
    state.token = token;
    return true;
}

bool CGdiplusSession::IsStarted()
{
    TGdiplusState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    return state.token != 0;
}

}  // namespace SkinUI
