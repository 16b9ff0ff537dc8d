// Helpers of the tests that run the installer's windows in their own process.
#pragma once

#include "App.h"
#include "control/ControlUI.h"
#include "core/PaintManagerUI.h"
#include "core/UIApplication.h"

#include <gtest/gtest.h>

#include <functional>

namespace InstallerTest {

// Sets up the library as the installer's application object does, once per test program.
class CTestApp : public SkinUI::CUIApplication {
public:
    static void Ensure()
    {
        static CTestApp app;
        static const bool bReady = [] {
            app.SetResType_ZipResource(AppConfig::kSkinFolder, AppConfig::kSkinZipPassword, AppConfig::kSkinResourceId,
                                       AppConfig::kSkinResourceType);
            return app.CUIApplication::InitInstance(::GetModuleHandleW(nullptr));
        }();
        ASSERT_TRUE(bReady);
    }
};

// The paint manager of a window, or null.
inline SkinUI::CPaintManagerUI* ManagerOf(HWND hWnd)
{
    SkinUI::CStdPtrArray* pManagers = SkinUI::CPaintManagerUI::GetPaintManagers();
    for (int i = 0; i < pManagers->GetSize(); ++i) {
        auto* pManager = static_cast<SkinUI::CPaintManagerUI*>(pManagers->GetAt(i));
        if (pManager->GetPaintWindow() == hWnd) return pManager;
    }
    return nullptr;
}

// The control of that name in the window's paint manager, or null.
inline SkinUI::CControlUI* ControlOf(HWND hWnd, LPCTSTR pstrName)
{
    SkinUI::CPaintManagerUI* pManager = ManagerOf(hWnd);
    return pManager != nullptr ? pManager->FindControl(pstrName) : nullptr;
}

// Handles every queued message of this thread as the library's message loop does; true when a quit
// message came by.
inline bool Pump()
{
    bool bQuit = false;
    MSG msg = {};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            bQuit = true;
            continue;
        }
        if (!SkinUI::CPaintManagerUI::TranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return bQuit;
}

// Pumps until the predicate holds or the time is up; a quit message sets *pQuit.
inline bool PumpUntil(const std::function<bool()>& predicate, DWORD dwTimeoutMs, bool* pQuit = nullptr)
{
    const DWORD dwStart = ::GetTickCount();
    for (;;) {
        if (Pump() && pQuit != nullptr) *pQuit = true;
        if (predicate()) return true;
        if (::GetTickCount() - dwStart > dwTimeoutMs) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

}  // namespace InstallerTest
