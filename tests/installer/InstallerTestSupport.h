// Helpers of the tests that run the installer's windows in their own process.
#pragma once

#include "../support/PumpUntil.h"
#include "App.h"
#include "MainFrame.h"
#include "StandinPeer.h"
#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"
#include "window/UIApplication.h"
#include "window/UIFrameWnd.h"
#include "skin/LangManagerUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// Makes the wizard's window as the installer does and shows it without taking the focus; null on failure.
inline HWND ShowWizard(CMainFrame& wizard)
{
    const HWND hWnd = wizard.Create(nullptr, L"Vexmora", AppConfig::kMainWindowStyle, 0, 0, 0, 0, 0);
    if (hWnd != nullptr) ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    return hWnd;
}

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

// A press and release in the middle of the named control of a window of this thread's manager.
inline bool ClickControl(HWND hWnd, LPCTSTR pstrName)
{
    SkinUI::CControlUI* pControl = ControlOf(hWnd, pstrName);
    if (pControl == nullptr) return false;
    const RECT rc = pControl->GetPos();
    const LPARAM lPoint = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, lPoint);
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, lPoint);
    return true;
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
    return TestSupport::PumpUntil(
        [pQuit] {
            if (Pump() && pQuit != nullptr) *pQuit = true;
        },
        predicate, dwTimeoutMs);
}

// Pumps until nothing is queued for this thread any more: whatever the messages handled so far led
// to has happened, a quit message included (it comes once the queue is empty); a quit sets *pQuit.
inline bool PumpUntilIdle(bool* pQuit, DWORD dwTimeoutMs = 10000)
{
    return PumpUntil([] { return HIWORD(::GetQueueStatus(QS_ALLINPUT)) == 0; }, dwTimeoutMs, pQuit);
}

// The wizard's pages, of which one is visible at a time.
inline const wchar_t* const kPages[] = {L"page_home", L"page_install", L"page_finished", L"page_fail"};

// A press and release at a client position of a window of another process. Posted, so a click that
// opens a modal window there (the close question) does not hold up the caller.
inline void ClickAt(HWND hWnd, POINT pt)
{
    const LPARAM lPoint = MAKELPARAM(pt.x, pt.y);
    ::PostMessageW(hWnd, WM_MOUSEMOVE, 0, lPoint);
    ::PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    ::PostMessageW(hWnd, WM_LBUTTONUP, 0, lPoint);
}

// A hidden window built from one of the installer's skins, to learn where its controls are.
class CSkinLayout : public SkinUI::CUIFrameWnd {
public:
    explicit CSkinLayout(LPCTSTR pstrSkin) : m_sSkin(pstrSkin) { Create(nullptr, L"layout", WS_POPUP, 0); }
    ~CSkinLayout() override
    {
        if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
    }
    // The place of a control, laid out with only the given page (if any) visible.
    RECT Rect(LPCTSTR pstrName, LPCTSTR pstrPage = nullptr)
    {
        if (pstrPage != nullptr) {
            for (LPCTSTR pstrOther : kPages)
                m_pm.FindControl(pstrOther)->SetVisible(false);
            m_pm.FindControl(pstrPage)->SetVisible(true);
        }
        RECT rcClient = {};
        ::GetClientRect(m_hWnd, &rcClient);
        m_pm.GetRoot()->SetPos(rcClient);
        return m_pm.FindControl(pstrName)->GetPos();
    }
    POINT Centre(LPCTSTR pstrName, LPCTSTR pstrPage = nullptr)
    {
        const RECT rc = Rect(pstrName, pstrPage);
        return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

protected:
    LPCTSTR GetWindowClassName() const override { return L"SkinLayoutProbe"; }
    SkinUI::CSkinString GetSkinFile() override { return m_sSkin; }

private:
    SkinUI::CSkinString m_sSkin;
};

// The "operateType" of every usage report the stand-in received from the nth on.
inline std::vector<std::string> ReportsFrom(size_t nFirst)
{
    std::vector<std::string> aEvents;
    const std::vector<std::string> aBodies = CStandinPeer::PostedBodies();
    for (size_t i = nFirst; i < aBodies.size(); ++i) {
        const size_t nKey = aBodies[i].find("\"operateType\":\"");
        if (nKey == std::string::npos) continue;
        const size_t nStart = nKey + 15;
        aEvents.push_back(aBodies[i].substr(nStart, aBodies[i].find('"', nStart) - nStart));
    }
    return aEvents;
}

// The wizard made and shown in this process, talking to the stand-in; in English unless a test makes
// it itself.
class WizardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run under tools/standin/with_standin.py";
        CTestApp::Ensure();
        SkinUI::CLangManagerUI::SetLanguage(AppConfig::kEnglishLangFolder, AppConfig::kEnglishLangName);
        MakeWizard();
    }
    void TearDown() override
    {
        m_pWizard.reset();
        Pump();
    }

    void MakeWizard()
    {
        CTestApp::Ensure();
        m_pWizard = std::make_unique<CMainFrame>();
        m_hWnd = ShowWizard(*m_pWizard);
        ASSERT_NE(m_hWnd, nullptr);
        Pump();
    }

    SkinUI::CControlUI* Find(LPCTSTR pstrName) const { return m_pWizard->GetManager()->FindControl(pstrName); }
    bool Visible(LPCTSTR pstrName) const
    {
        SkinUI::CControlUI* pControl = Find(pstrName);
        return pControl != nullptr && pControl->IsVisible();
    }

    std::unique_ptr<CMainFrame> m_pWizard;
    HWND m_hWnd = nullptr;
};

}  // namespace InstallerTest
