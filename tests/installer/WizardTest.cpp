// The wizard and the confirmation window, driven by clicks and system commands on their real windows
// against the stand-in service, in this test's own process.
#include "App.h"
#include "InstallState.h"
#include "InstallerLanguage.h"
#include "InstallerProcess.h"
#include "InstallerTestSupport.h"
#include "ScreenPage.h"
#include "MainFrame.h"
#include "StandinPeer.h"
#include "control/ControlUI.h"
#include "control/OptionUI.h"
#include "skin/LangManagerUI.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

using namespace SkinUI;
using namespace InstallerTest;

namespace {

// Answers the next confirmation window by clicking one of its buttons, from inside its modal loop.
class CConfirmAnswer {
public:
    // Make this before the step that opens the question. That step blocks inside the confirmation
    // window's modal loop, and this thread timer, which has no window, still fires from within
    // that loop.
    explicit CConfirmAnswer(LPCTSTR pstrButton, std::function<void()> before = {})
        : m_pstrButton(pstrButton), m_before(std::move(before))
    {
        s_pCurrent = this;
        m_uTimer = ::SetTimer(nullptr, 0, 50, &CConfirmAnswer::OnTimer);
    }
    // Kills the timer and clears the current pointer, so no tick after this scope can reach a
    // destroyed object.
    ~CConfirmAnswer()
    {
        ::KillTimer(nullptr, m_uTimer);
        s_pCurrent = nullptr;
    }
    bool Answered() const { return m_bAnswered; }
    // Whether the wizard was disabled while the question was open.
    bool OwnerWasDisabled() const { return m_bOwnerDisabled; }

private:
    // Runs every 50 ms and does nothing until a visible window of class "MsgWnd" exists. It runs
    // the callback and clicks while the question is open, and sets answered from the click's
    // result, so a failed click, and the callback with it, is tried again on the next tick.
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        CConfirmAnswer* pThis = s_pCurrent;
        if (pThis == nullptr || pThis->m_bAnswered) return;
        const HWND hMsg = ::FindWindowW(L"MsgWnd", nullptr);
        if (hMsg == nullptr || !::IsWindowVisible(hMsg)) return;
        // Read before the click, because answering the question ends the modal state the owner is
        // checked in.
        pThis->m_bOwnerDisabled = !::IsWindowEnabled(::GetWindow(hMsg, GW_OWNER));
        if (pThis->m_before) pThis->m_before();
        pThis->m_bAnswered = ClickControl(hMsg, pThis->m_pstrButton);
    }

    // Static because the timer callback gets no object pointer; only one answer can be pending at
    // a time, and a second instance would replace the first.
    static inline CConfirmAnswer* s_pCurrent = nullptr;
    LPCTSTR m_pstrButton;
    std::function<void()> m_before;
    UINT_PTR m_uTimer = 0;
    bool m_bAnswered = false;
    bool m_bOwnerDisabled = false;
};

class WizardTest : public WizardFixture {
protected:
    // The count is taken before the fixture opens the wizard, so the start report posted as it
    // opens falls among the reports since the test began.
    void SetUp() override
    {
        m_nReportsBefore = CStandinPeer::PostedBodies().size();
        WizardFixture::SetUp();
    }
    bool WaitForPage(LPCTSTR pstrPage, DWORD dwTimeoutMs = 90000) const
    {
        return PumpUntil([&] { return Visible(pstrPage); }, dwTimeoutMs);
    }
    // The "operateType" of every report posted since the test began.
    std::vector<std::string> ReportsSinceStart() const { return ReportsFrom(m_nReportsBefore); }
    // Waits until n reports have arrived since the test began.
    std::vector<std::string> WaitForReports(size_t n) const
    {
        // The wait's result is ignored: after a timeout the shorter list is returned, and the
        // caller's comparison fails on it.
        PumpUntil([&] { return ReportsSinceStart().size() >= n; }, 20000);
        return ReportsSinceStart();
    }
    void SetFolderText(LPCTSTR pstrFolder) const { Find(L"edit_Installdir")->SetText(pstrFolder); }

    size_t m_nReportsBefore = 0;
};

TEST_F(WizardTest, OpensOnTheHomePageWithConsentGiven)
{
    // Exactly one of the pages may be visible when the wizard opens.
    int nVisible = 0;
    for (LPCTSTR pstrPage : kPages)
        nVisible += Visible(pstrPage) ? 1 : 0;
    EXPECT_EQ(nVisible, 1);
    EXPECT_TRUE(Visible(L"page_home"));
    auto* pConsent = dynamic_cast<COptionUI*>(Find(L"opt_User"));
    ASSERT_NE(pConsent, nullptr);
    EXPECT_TRUE(pConsent->IsSelected());
    EXPECT_EQ(CSkinString(Find(L"btn_Install")->GetText()), L"Install Now");
    EXPECT_EQ(WaitForReports(1), std::vector<std::string>{"INSTALL_START"});
}

TEST_F(WizardTest, ConsentEnablesInstallAndFolderButtons)
{
    // Consent starts selected, so this first click clears it.
    ASSERT_TRUE(ClickControl(m_hWnd, L"opt_User"));
    Pump();
    EXPECT_FALSE(Find(L"btn_Install")->IsEnabled());
    EXPECT_FALSE(Find(L"btn_Alter")->IsEnabled());
    // A disabled button does not start anything.
    ASSERT_TRUE(ClickControl(m_hWnd, L"btn_Install"));
    Pump();
    EXPECT_TRUE(Visible(L"page_home"));

    ASSERT_TRUE(ClickControl(m_hWnd, L"opt_User"));
    Pump();
    EXPECT_TRUE(Find(L"btn_Install")->IsEnabled());
    EXPECT_TRUE(Find(L"btn_Alter")->IsEnabled());
}

TEST_F(WizardTest, InstallsIntoTheChosenFolderAndRecordsIt)
{
    // The install folder is the chosen folder with "\Vexmora\" added. The old files are deleted so
    // that their presence later proves this run wrote them.
    const std::wstring folder = L"C:\\quilra";
    const std::wstring installDir = folder + L"\\Vexmora\\";
    ::DeleteFileW((installDir + L"Tarnwick.exe").c_str());
    ::DeleteFileW((installDir + L"Configures.ini").c_str());
    SetFolderText(folder.c_str());
    // The start report reads the state when it is sent: let it go before the state moves on.
    WaitForReports(1);

    ASSERT_TRUE(ClickControl(m_hWnd, L"btn_Install"));
    Pump();
    EXPECT_TRUE(Visible(L"page_install"));
    EXPECT_FALSE(Visible(L"page_home"));
    ASSERT_TRUE(WaitForPage(L"page_finished"));
    EXPECT_FALSE(Visible(L"page_install"));
    EXPECT_EQ(m_pWizard->GetInstallState(), INSTALL_STATE_DONE);

    EXPECT_TRUE(::PathFileExistsW((installDir + L"Tarnwick.exe").c_str()));
    wchar_t szValue[MAX_PATH] = {};
    // In bytes; RegGetValueW replaces it with the size of the data it wrote.
    DWORD cbValue = sizeof(szValue);
    ASSERT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\quilra\\Vexmora", L"Path", RRF_RT_REG_SZ, nullptr, szValue,
                             &cbValue),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(szValue), installDir);
    // For "C:\quilra\Vexmora\", which is 18 characters, the value must be 19 wide characters
    // including the terminator, which is 38 bytes.
    EXPECT_EQ(cbValue, (installDir.size() + 1) * sizeof(wchar_t)) << "the value holds the folder, not the buffer";
    wchar_t szLanguage[8] = {};
    ::GetPrivateProfileStringW(L"Language", L"LanguageType", L"", szLanguage, 8,
                               (installDir + L"Configures.ini").c_str());
    // The language written is "1" when the system's default language id is 2052, and "0" for any
    // other.
    EXPECT_EQ(std::wstring(szLanguage), ::GetSystemDefaultLangID() == 2052 ? L"1" : L"0");
    EXPECT_EQ(WaitForReports(2), (std::vector<std::string>{"INSTALL_START", "INSTALL"}));

    // Closing the finished page asks nothing and reports nothing.
    bool bQuit = false;
    ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The pump is given bQuit and the wait ends once it becomes true.
    EXPECT_TRUE(PumpUntil([&] { return bQuit; }, 10000, &bQuit));
    EXPECT_EQ(::FindWindowW(L"MsgWnd", nullptr), nullptr);
    EXPECT_EQ(ReportsSinceStart().size(), 2u);
}

TEST_F(WizardTest, CloseAsksFirstAndReportsTheAbort)
{
    WaitForReports(1);
    {
        // Scoped so that the timer ends before the wizard is checked. SendMessageW returns only
        // after the question has closed, so Answered is already settled here.
        CConfirmAnswer answer(L"btn_cancel");
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(answer.Answered());
        EXPECT_TRUE(answer.OwnerWasDisabled());
    }
    bool bQuit = false;
    EXPECT_TRUE(PumpUntilIdle(&bQuit));
    EXPECT_FALSE(bQuit) << "'No' keeps the wizard";
    EXPECT_TRUE(::IsWindowEnabled(m_hWnd));
    EXPECT_EQ(ReportsSinceStart().size(), 1u);

    {
        CConfirmAnswer answer(L"btn_confirm");
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_TRUE(PumpUntil([&] { return bQuit; }, 10000, &bQuit));
    // The state is read after the wizard has quit, and the abort report must already be among the
    // reports.
    EXPECT_EQ(m_pWizard->GetInstallState(), INSTALL_STATE_USERABORT);
    EXPECT_EQ(ReportsSinceStart(), (std::vector<std::string>{"INSTALL_START", "INSTALL_USERABORT"}))
        << "the abort is reported before the wizard goes";
}

TEST_F(WizardTest, InstallationCompletingDuringTheQuestionKeepsTheWizard)
{
    {
        // The callback moves the installation to done while the question is still open, so the
        // later "Yes" must not close the wizard.
        CConfirmAnswer answer(L"btn_confirm", [this] { m_pWizard->SetInstallState(INSTALL_STATE_DONE); });
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(answer.Answered());
    }
    bool bQuit = false;
    EXPECT_TRUE(PumpUntilIdle(&bQuit));
    EXPECT_FALSE(bQuit);
    EXPECT_TRUE(::IsWindow(m_hWnd));
}

TEST_F(WizardTest, HomeCloseButtonDestroysTheWindowAfterYes)
{
    {
        CConfirmAnswer answer(L"btn_confirm");
        ASSERT_TRUE(ClickControl(m_hWnd, L"btn_Close"));
        EXPECT_TRUE(answer.Answered());
    }
    bool bQuit = false;
    // Waits for the window itself to be destroyed rather than for bQuit.
    PumpUntil([this] { return !::IsWindow(m_hWnd); }, 5000, &bQuit);
    EXPECT_FALSE(::IsWindow(m_hWnd));
}

// Run with the stand-in answering every request with 404: the service gives no addresses and the
// default ones fail too.
TEST_F(WizardTest, FailedDownloadShowsTheFailurePageAndRetries)
{
    if (::GetEnvironmentVariableW(L"VEXMORA_STANDIN_FAILS", nullptr, 0) == 0) GTEST_SKIP() << "needs scenario 404";
    ASSERT_TRUE(ClickControl(m_hWnd, L"btn_Install"));
    ASSERT_TRUE(WaitForPage(L"page_fail", 30000));
    EXPECT_FALSE(Visible(L"page_install"));
    EXPECT_EQ(m_pWizard->GetInstallState(), INSTALL_STATE_DOWNLOADFAIL);

    ASSERT_TRUE(ClickControl(m_hWnd, L"btn_Reinstall"));
    Pump();
    EXPECT_TRUE(Visible(L"page_install"));
    EXPECT_FALSE(Visible(L"page_fail"));
    // A retry goes through the install page and ends on the failure page again.
    EXPECT_TRUE(WaitForPage(L"page_fail", 30000));
}

TEST_F(WizardTest, LanguageIdsSwitchTheTexts)
{
    // Each case in a language other than 2052 follows a 2052 case, so every row checks a switch
    // away from Chinese. In the last row, false keeps the Chinese texts for 1031.
    const struct {
        LANGID langId;
        bool bOthersInEnglish;
        const wchar_t* pszInstall;
    } cases[] = {
        {2052, true, L"立即安装"}, {1033, true, L"Install Now"},
        {2052, true, L"立即安装"}, {1031, true, L"Install Now"},  // other languages: English at start-up ...
        {2052, true, L"立即安装"}, {1031, false, L"立即安装"},    // ... and kept as they are by the confirmation window
    };
    for (const auto& c : cases) {
        InstallerLanguage::Select(c.langId, c.bOthersInEnglish);
        InstallerLanguage::Reload(*m_pWizard->GetManager());
        EXPECT_EQ(CSkinString(Find(L"btn_Install")->GetText()), c.pszInstall) << c.langId;
        // The edit's default folder is the same in every language.
        EXPECT_EQ(CSkinString(Find(L"edit_Installdir")->GetText()), L"C:\\Program Files (x86)\\quilra\\Vexmora")
            << "controls without a resource id keep their own text";
    }
}

TEST_F(WizardTest, ConfirmationWindowSpeaksTheSystemLanguage)
{
    InstallerLanguage::Select(2052, true);
    CSkinString sQuestion;
    {
        // Runs while the question is shown and copies the text of its "lb_Text" control.
        CConfirmAnswer answer(L"btn_cancel", [&sQuestion] {
            CPaintManagerUI* pManager = ManagerOf(::FindWindowW(L"MsgWnd", nullptr));
            if (CControlUI* pText = pManager != nullptr ? pManager->FindControl(L"lb_Text") : nullptr) {
                sQuestion = pText->GetText();
            }
        });
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(answer.Answered());
    }
    // The expected question depends on the machine's system language, with Chinese kept for any id
    // other than 2052 or 1033.
    switch (::GetSystemDefaultLangID()) {
        case 2052:
            EXPECT_EQ(sQuestion, L"您确定要退出安装吗？");
            break;
        case 1033:
            EXPECT_EQ(sQuestion, L"Are you sure to exit?");
            break;
        default:
            EXPECT_EQ(sQuestion, L"您确定要退出安装吗？") << "other languages keep the wizard's";
            break;
    }
}

// Picks a folder in the folder dialog that "btn_Alter" opens and presses its OK button, from inside the
// dialog's own loop.
class CFolderDialogAnswer {
public:
    // Like the confirmation answer, this must exist before the click, because the folder dialog's
    // own loop runs inside that click.
    explicit CFolderDialogAnswer(const std::wstring& folder) : m_folder(folder)
    {
        s_pCurrent = this;
        m_uTimer = ::SetTimer(nullptr, 0, 100, &CFolderDialogAnswer::OnTimer);
    }
    ~CFolderDialogAnswer()
    {
        ::KillTimer(nullptr, m_uTimer);
        s_pCurrent = nullptr;
    }
    bool Answered() const { return m_bAnswered; }

private:
    // Looks for a visible window of the standard dialog class "#32770". It is marked answered
    // before acting, so only one tick ever selects. A TRUE wParam makes the lParam of
    // BFFM_SETSELECTIONW a path string, and OK is posted so that the dialog's loop closes it.
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        CFolderDialogAnswer* pThis = s_pCurrent;
        if (pThis == nullptr || pThis->m_bAnswered) return;
        const HWND hDialog = ::FindWindowW(L"#32770", nullptr);
        if (hDialog == nullptr || !::IsWindowVisible(hDialog)) return;
        pThis->m_bAnswered = true;
        ::SendMessageW(hDialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(pThis->m_folder.c_str()));
        ::PostMessageW(hDialog, WM_COMMAND, IDOK, 0);
    }

    static inline CFolderDialogAnswer* s_pCurrent = nullptr;
    std::wstring m_folder;
    UINT_PTR m_uTimer = 0;
    bool m_bAnswered = false;
};

TEST_F(WizardTest, FolderDialogChoosesTheInstallationFolder)
{
    // Whether "\Vexmora\" is appended depends on the chosen folder: a folder already named
    // "C:\Vexmora Files" gets no suffix, "C:\vexmora" still gets one, and the drive root gives
    // "C:\\Vexmora\".
    const struct {
        const wchar_t* pszFolder;
        const wchar_t* pszInstallDir;
    } cases[] = {
        {L"C:\\Apps", L"C:\\Apps\\Vexmora\\"},
        {L"C:\\Vexmora Files", L"C:\\Vexmora Files\\"},
        {L"C:\\vexmora", L"C:\\vexmora\\Vexmora\\"},
        {L"C:\\", L"C:\\\\Vexmora\\"},
    };
    for (const auto& c : cases) {
        ::CreateDirectoryW(c.pszFolder, nullptr);
        {
            CFolderDialogAnswer answer(c.pszFolder);
            ASSERT_TRUE(ClickControl(m_hWnd, L"btn_Alter"));
            EXPECT_TRUE(answer.Answered()) << "the dialog appeared";
        }
        Pump();
        const CSkinString sChosen = Find(L"edit_Installdir")->GetText();
        EXPECT_EQ(sChosen, c.pszFolder);
        CPathBuffer installDir;
        // Derives the install folder from the edit's text, the same way the wizard does, and
        // compares it with the expected one.
        ASSERT_TRUE(CInstallLocation::InstallDirFromText(sChosen.GetData(), installDir));
        EXPECT_EQ(std::wstring(installDir.Get()), c.pszInstallDir);
    }
}

// The real installer as a process of its own: every way of ending leaves exit code 0. Clicks go to the
// positions the same skins have in this process.
class InstallerExitTest : public WizardTest {
protected:
    // Hiding this process's own wizard leaves the child's window as the one that screen-position
    // clicks reach.
    void SetUp() override
    {
        WizardTest::SetUp();
        // The child's window is the one on the screen.
        ::ShowWindow(m_hWnd, SW_HIDE);
        ASSERT_TRUE(SetInstallerPathFromEnvironment());
        ASSERT_TRUE(m_installer.Start());
        m_hChild = m_installer.WaitForMainWindow();
        ASSERT_NE(m_hChild, nullptr);
    }

    DWORD ExitCode() const
    {
        // Starts at 99 so that a wait that fails cannot pass as exit code 0.
        DWORD dwExitCode = 99;
        EXPECT_TRUE(m_installer.WaitForExit(&dwExitCode, 30000));
        return dwExitCode;
    }
    // Installs with the child and waits for its report of the finished installation.
    void Install()
    {
        // Only reports after this count are searched, so an "INSTALL" report from earlier in the
        // test cannot end the wait.
        const size_t nBefore = ReportsSinceStart().size();
        ClickAt(m_hChild, CSkinLayout(L"MainFrame.xml").Centre(L"btn_Install", L"page_home"));
        const bool bDone = PumpUntil(
            [&] {
                const std::vector<std::string> events = ReportsSinceStart();
                return std::find(events.begin() + nBefore, events.end(), "INSTALL") != events.end();
            },
            90000);
        ASSERT_TRUE(bDone);
    }

    CInstallerProcess m_installer;
    HWND m_hChild = nullptr;
};

TEST_F(InstallerExitTest, ConfirmedCloseExitsWithZero)
{
    ::PostMessageW(m_hChild, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Waits for the confirmation window the child opens in response to the posted close.
    const HWND hMsg = m_installer.WaitForWindow(L"MsgWnd");
    ASSERT_NE(hMsg, nullptr);
    ClickAt(hMsg, CSkinLayout(L"MsgWnd.xml").Centre(L"btn_confirm"));
    EXPECT_EQ(ExitCode(), 0u);
}

TEST_F(InstallerExitTest, SystemCloseOnTheFinishedPageExitsWithZero)
{
    Install();
    ::PostMessageW(m_hChild, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(ExitCode(), 0u);
}

TEST_F(InstallerExitTest, RunButtonExitsWithZero)
{
    Install();
    // The report goes out as the finished page is shown; the click waits for the page's paint.
    ASSERT_TRUE(PumpUntil([&] { return PageOnScreen(m_hChild) == "page_finished"; }, 20000));
    ClickAt(m_hChild, CSkinLayout(L"MainFrame.xml").Centre(L"btn_Run", L"page_finished"));
    EXPECT_EQ(ExitCode(), 0u);
    // The installed product was started; it is closed again so that nothing outlives the test.
    HWND hProduct = nullptr;
    // The handle is stored from inside the wait, so that the product's window can be closed once
    // it appears.
    EXPECT_TRUE(PumpUntil([&] { return (hProduct = ::FindWindowW(L"Tarnwick", nullptr)) != nullptr; }, 20000));
    if (hProduct != nullptr) ::PostMessageW(hProduct, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([] { return ::FindWindowW(L"Tarnwick", nullptr) == nullptr; }, 20000));
}
// The stand-in's port switched to a payload scenario before the wizard asks for its addresses.
class WizardPayloadTest : public WizardTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CStandinPeer::SetPortScenario(GetParam()));
        WizardTest::SetUp();
    }
    void TearDown() override
    {
        // The port goes back to "ok" after the wizard is torn down, so that later tests start from
        // the default scenario.
        WizardTest::TearDown();
        CStandinPeer::SetPortScenario("ok");
    }
};

TEST_P(WizardPayloadTest, UnusableDownloadShowsTheErrorPage)
{
    WaitForReports(1);
    ASSERT_TRUE(ClickControl(m_hWnd, L"btn_Install"));
    ASSERT_TRUE(WaitForPage(L"page_fail", 60000));
    EXPECT_EQ(m_pWizard->GetInstallState(), INSTALL_STATE_DOWNLOADFAIL);
    EXPECT_EQ(WaitForReports(2), (std::vector<std::string>{"INSTALL_START", "INSTALL_DOWNLOADFAIL"}));
}

// Three broken transfers in a row; a file that does not match the record's digest; or its size.
INSTANTIATE_TEST_SUITE_P(Scenarios, WizardPayloadTest, testing::Values("reset-always", "bad-hash", "bad-size"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so dashes
                             // are dropped: "reset-always" becomes "resetalways".
                             std::string strName = info.param;
                             strName.erase(std::remove(strName.begin(), strName.end(), '-'), strName.end());
                             return strName;
                         });

}  // namespace
