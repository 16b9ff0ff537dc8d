#include "App.h"

#include "InstallLog.h"
#include "MainFrame.h"
#include "skin/LangManagerUI.h"

#include <new>

namespace {

constexpr DWORD kPollMs = 100;

struct TWizardSearch {
    UINT uMessage;
    ULONGLONG ullDeadline;
    HWND hAnswered;
};

// Asks one top-level window of another process whether it is a running installer's wizard, which
// answers the single-instance message with 1 (and restores itself); stops at an answer or the deadline.
BOOL CALLBACK AskWindow(HWND hWnd, LPARAM lParam) noexcept
{
    auto* pSearch = reinterpret_cast<TWizardSearch*>(lParam);
    DWORD dwProcessId = 0;
    ::GetWindowThreadProcessId(hWnd, &dwProcessId);
    DWORD_PTR dwAnswer = 0;
    if (dwProcessId != ::GetCurrentProcessId() &&
        ::SendMessageTimeoutW(hWnd, pSearch->uMessage, 0, 0, SMTO_ABORTIFHUNG, AppConfig::kSingleInstanceAnswerMs,
                              &dwAnswer) != 0 &&
        dwAnswer == 1) {
        pSearch->hAnswered = hWnd;
        return FALSE;
    }
    return ::GetTickCount64() < pSearch->ullDeadline;
}

// True when a running installer's wizard answered within the grace time; looks again every kPollMs,
// since the installer that took the name may still be building its window. The wizard restores itself;
// this process, just started by the user, may also bring it to the front, which the wizard's own
// process may not be allowed to do.
bool RunningWizardAnswered(UINT uMessage)
{
    TWizardSearch search = {uMessage, ::GetTickCount64() + AppConfig::kSingleInstanceGraceMs, nullptr};
    for (;;) {
        ::EnumWindows(&AskWindow, reinterpret_cast<LPARAM>(&search));
        if (search.hAnswered != nullptr) {
            ::SetForegroundWindow(search.hAnswered);
            return true;
        }
        if (::GetTickCount64() >= search.ullDeadline) return false;
        ::Sleep(kPollMs);
    }
}

}  // namespace

bool CApp::InitInstance(HINSTANCE hInstance)
{
    if (!CUIApplication::InitInstance(hInstance) || !TakeSingleInstance()) return false;
    // The wizard is always built with the Chinese package; the entry point switches afterwards.
    SkinUI::CLangManagerUI::SetLanguage(AppConfig::kChineseLangFolder, AppConfig::kChineseLangName);
    auto* pFrame = new (std::nothrow) CMainFrame;
    if (pFrame == nullptr) return false;
    m_pMainWnd = pFrame;
    // Made hidden and shown once centred, so the system places and maps the window only once.
    const HWND hWnd = pFrame->Create(nullptr, GetAppName(), AppConfig::kMainWindowStyle & ~WS_VISIBLE, 0, 0, 0, 0, 0);
    pFrame->CenterWindow();
    if (hWnd != nullptr) ::ShowWindow(hWnd, SW_SHOW);
    return true;
}

int CApp::ExitInstance()
{
    return CUIApplication::ExitInstance();
}

bool CApp::TakeSingleInstance()
{
    // The wizard answers this message once the loop runs (Run hands it the application object).
    m_uSingleMessage = ::RegisterWindowMessageW(AppConfig::kSingleInstanceName);
    m_hSingleMutex.Reset(::CreateMutexW(nullptr, FALSE, AppConfig::kSingleInstanceName));
    // Another kind of object under the name fails the call; that holder is no installer either.
    if (m_hSingleMutex && ::GetLastError() != ERROR_ALREADY_EXISTS) return true;
    if (RunningWizardAnswered(m_uSingleMessage)) return false;
    CInstallLog::AddStartNote(
        "start: the single-instance name \"quilra Vexmora\" is held by something else (no installer window "
        "answered); starting anyway");
    return true;
}
