// What the installer opens for the user (the installed product, the licence page, the offline package)
// runs with the desktop user's rights: an elevated installer has the desktop's shell start it, one that
// is not elevated starts it itself, and without a desktop shell nothing is started. The programs opened
// are launch_recorder.exe, which records its parent, its elevation and its command line.
//
// Wine starts every process with the elevated half of the administrator's token, the desktop's shell
// included, and models the limited half too (TokenLinkedToken): the tests of an installer that is not
// elevated run again in a child process with that limited token.
#include "InstallState.h"
#include "InstallerProcess.h"
#include "InstallerTestSupport.h"
#include "MainFrame.h"
#include "StandinPeer.h"
#include "TempFolder.h"
#include "TextConvert.h"
#include "UnelevatedShell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace SkinUI;
using namespace InstallerTest;

namespace {

// Set in the environment of a test's second run with the limited token.
constexpr wchar_t kLimitedRun[] = L"VEXMORA_LAUNCH_LIMITED_RUN";
constexpr wchar_t kRecorderName[] = L"launch_recorder.exe";
// A class no one serves: a desktop without a shell to ask.
constexpr CLSID kNoShellWindows = {0x5e1d0c6a, 0x2f4b, 0x4d7e, {0x9a, 0x31, 0x6c, 0x0b, 0x8e, 0x27, 0x41, 0xd5}};

std::wstring RecorderPath()
{
    return WindowsPathOf(TestEnvironment("VEXMORA_LAUNCH_RECORDER"));
}

// What a started recorder wrote.
struct TRecord {
    DWORD dwProcess = 0;
    DWORD dwParent = 0;
    int nElevated = -1;
    std::string strCommand;
};

// The record of the recorder at strProgram, once it is whole.
bool ReadRecord(const std::wstring& strProgram, TRecord& record)
{
    std::ifstream file(std::filesystem::path(strProgram + L".txt"));
    std::string strLine;
    int nFields = 0;
    while (std::getline(file, strLine)) {
        const size_t nEquals = strLine.find('=');
        if (nEquals == std::string::npos) continue;
        const std::string strKey = strLine.substr(0, nEquals);
        const std::string strValue = strLine.substr(nEquals + 1);
        ++nFields;
        if (strKey == "pid") record.dwProcess = std::stoul(strValue);
        if (strKey == "parent") record.dwParent = std::stoul(strValue);
        if (strKey == "elevated") record.nElevated = std::stoi(strValue);
        if (strKey == "command") record.strCommand = strValue;
    }
    return nFields == 4;
}

void ForgetRecord(const std::wstring& strProgram)
{
    ::DeleteFileW((strProgram + L".txt").c_str());
}

// Waits (pumping this thread's windows) for the recorder at strProgram to record its start and end.
bool WaitForRecord(const std::wstring& strProgram, TRecord& record)
{
    return PumpUntil([&] { return ReadRecord(strProgram, record); }, 20000) &&
           PumpUntil([&] { return ProcessEnded(record.dwProcess); }, 20000);
}

// The process of the desktop's shell. Wine's desktop shell names no shell window and owns the desktop
// window itself.
DWORD DesktopShellProcess()
{
    HWND hShell = ::GetShellWindow();
    if (hShell == nullptr) hShell = ::GetDesktopWindow();
    DWORD dwProcess = 0;
    ::GetWindowThreadProcessId(hShell, &dwProcess);
    return dwProcess;
}

// 1 when the process runs elevated, 0 when not, -1 when its token cannot be read.
int ElevationOf(DWORD dwProcess)
{
    const CKernelHandle hProcess(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwProcess));
    CKernelHandle hToken;
    TOKEN_ELEVATION elevation = {};
    DWORD cb = 0;
    if (!hProcess || !::OpenProcessToken(hProcess.Get(), TOKEN_QUERY, hToken.Put()) ||
        !::GetTokenInformation(hToken.Get(), TokenElevation, &elevation, sizeof(elevation), &cb)) {
        return -1;
    }
    return elevation.TokenIsElevated != 0 ? 1 : 0;
}

bool IsLimitedRun()
{
    return ::GetEnvironmentVariableW(kLimitedRun, nullptr, 0) != 0;
}

// Runs the current test again in a child process that has the limited token linked to this process's
// elevated one; true when it passed there.
bool PassesWithLimitedToken()
{
    const ::testing::TestInfo* pTest = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::wstring strFilter = Utf8ToWide((std::string(pTest->test_suite_name()) + "." + pTest->name()).c_str());
    std::wstring strCommand = std::wstring(::GetCommandLineW()) + L" --gtest_filter=" + strFilter;

    CKernelHandle hOwnToken;
    TOKEN_LINKED_TOKEN linked = {};
    DWORD cb = 0;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, hOwnToken.Put()) ||
        !::GetTokenInformation(hOwnToken.Get(), TokenLinkedToken, &linked, sizeof(linked), &cb)) {
        ADD_FAILURE() << "no linked token, error " << ::GetLastError();
        return false;
    }
    const CKernelHandle hLinked(linked.LinkedToken);
    CKernelHandle hPrimary;
    if (!::DuplicateTokenEx(hLinked.Get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary,
                            hPrimary.Put())) {
        ADD_FAILURE() << "cannot make a primary token, error " << ::GetLastError();
        return false;
    }
    ::SetEnvironmentVariableW(kLimitedRun, L"1");
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    const BOOL bStarted = ::CreateProcessAsUserW(hPrimary.Get(), nullptr, strCommand.data(), nullptr, nullptr, FALSE, 0,
                                                 nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableW(kLimitedRun, nullptr);
    if (!bStarted) {
        ADD_FAILURE() << "cannot start the limited run, error " << ::GetLastError();
        return false;
    }
    const CKernelHandle hProcess(pi.hProcess);
    const CKernelHandle hThread(pi.hThread);
    DWORD dwExitCode = 1;
    EXPECT_EQ(::WaitForSingleObject(hProcess.Get(), 120000), WAIT_OBJECT_0);
    ::GetExitCodeProcess(hProcess.Get(), &dwExitCode);
    return dwExitCode == 0;
}

// The recorder's start by an elevated process went through the desktop's shell, with the shell's rights.
void ExpectStartedByTheDesktopShell(const TRecord& record)
{
    const DWORD dwShell = DesktopShellProcess();
    ASSERT_NE(dwShell, 0u);
    EXPECT_EQ(record.dwParent, dwShell) << "the desktop shell started it";
    EXPECT_NE(record.dwParent, ::GetCurrentProcessId());
    EXPECT_EQ(record.nElevated, ElevationOf(dwShell)) << "it runs with the shell's token";
}

// The recorder's start by a process that is not elevated: its own child, not elevated either.
void ExpectStartedPlainly(const TRecord& record)
{
    EXPECT_EQ(record.dwParent, ::GetCurrentProcessId());
    EXPECT_EQ(record.nElevated, 0);
}

std::string FileText(const std::wstring& strPath)
{
    std::ifstream file(std::filesystem::path(strPath), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(UnelevatedShellTest, OpensOnlyWholeHttpsAddresses)
{
    const struct {
        const wchar_t* pszAddress;
        bool bWebAddress;
    } cases[] = {
        {L"https://www.vexmora.example/cn/license-agreement.html", true},
        {L"HTTPS://127.0.0.1:8443/down/down?path=vexmora_offline.exe&x=%20#top", true},
        {L"https://host", true},
        {L"http://www.vexmora.example/", false},
        {L"file:///C:/Windows/System32/calc.exe", false},
        {L"C:\\Windows\\System32\\calc.exe", false},
        {L"javascript:alert(1)", false},
        {L"https://", false},
        {L"https:///path", false},
        {L"https:www.vexmora.example", false},
        {L" https://www.vexmora.example/", false},
        {L"https://www.vexmora.example/a\" --new-window \"b", false},  // would end the browser's argument
        {L"https://www.vexmora.example/a b", false},
        {L"https://www.vexmora.example/a\r\nb", false},
        {L"https://www.vexmora.example\\..\\a", false},
        {L"https://www.vexmora.example/<a>|^`{}", false},
        {L"https://www.vexmöra.example/", false},
        {L"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CUnelevatedShell::IsWebAddress(c.pszAddress), c.bWebAddress)
            << WideToUtf8(c.pszAddress != nullptr ? c.pszAddress : L"(null)");
        if (c.bWebAddress) continue;
        const CUnelevatedShell::TResult result = CUnelevatedShell().OpenWebPage(c.pszAddress);
        EXPECT_EQ(result.eRoute, CUnelevatedShell::ERoute::Refused);
        EXPECT_EQ(result.Describe().rfind("refused (not a whole https address", 0), 0u) << result.Describe();
    }
}

TEST(UnelevatedShellTest, ElevatedOpensThroughTheDesktopShell)
{
    if (!CUnelevatedShell::IsElevated()) GTEST_SKIP() << "this process is not elevated";
    const std::wstring strRecorder = RecorderPath();
    ForgetRecord(strRecorder);
    const CUnelevatedShell::TResult result = CUnelevatedShell().Open(strRecorder.c_str(), L"first \"second part\"");
    ASSERT_EQ(result.eRoute, CUnelevatedShell::ERoute::DesktopShell) << result.Describe();
    TRecord record;
    ASSERT_TRUE(WaitForRecord(strRecorder, record));
    ExpectStartedByTheDesktopShell(record);
    EXPECT_NE(record.strCommand.find("first \"second part\""), std::string::npos) << record.strCommand;
}

TEST(UnelevatedShellTest, ElevatedWithoutADesktopShellStartsNothing)
{
    if (!CUnelevatedShell::IsElevated()) GTEST_SKIP() << "this process is not elevated";
    const std::wstring strRecorder = RecorderPath();
    ForgetRecord(strRecorder);
    const CUnelevatedShell shell(kNoShellWindows);
    for (const CUnelevatedShell::TResult& result :
         {shell.Open(strRecorder.c_str()), shell.OpenWebPage(L"https://www.vexmora.example/")}) {
        EXPECT_EQ(result.eRoute, CUnelevatedShell::ERoute::Refused);
        EXPECT_EQ(result.Describe().rfind("refused (shell windows: 0x", 0), 0u) << result.Describe();
    }
    // Both calls returned without a start: the refusal comes before any.
    EXPECT_EQ(CountProcesses(kRecorderName), 0);
    TRecord record;
    EXPECT_FALSE(ReadRecord(strRecorder, record));
}

TEST(UnelevatedShellTest, NotElevatedOpensPlainly)
{
    if (CUnelevatedShell::IsElevated()) {
        ASSERT_FALSE(IsLimitedRun()) << "the linked token is elevated as well";
        EXPECT_TRUE(PassesWithLimitedToken());
        return;
    }
    const std::wstring strRecorder = RecorderPath();
    ForgetRecord(strRecorder);
    // Even a shell that could not be asked does not matter here.
    const CUnelevatedShell::TResult result = CUnelevatedShell(kNoShellWindows).Open(strRecorder.c_str());
    ASSERT_EQ(result.eRoute, CUnelevatedShell::ERoute::Plain) << result.Describe();
    TRecord record;
    ASSERT_TRUE(WaitForRecord(strRecorder, record));
    ExpectStartedPlainly(record);
}

// The wizard in this process against the stand-in, its scenario set before the wizard asks for its
// addresses.
class LaunchWizardTest : public WizardFixture {
protected:
    void SetUp() override {}
    void StartWizard(const char* pszScenario = "ok")
    {
        ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run under tools/standin/with_standin.py";
        ASSERT_TRUE(CStandinPeer::SetPortScenario(pszScenario));
        m_bScenarioSet = true;
        MakeWizard();
    }
    void TearDown() override
    {
        WizardFixture::TearDown();
        if (m_bScenarioSet) CStandinPeer::SetPortScenario("ok");
    }

    void ShowPage(LPCTSTR pstrPage) const
    {
        for (LPCTSTR pstrOther : kPages)
            m_pWizard->GetManager()->FindControl(pstrOther)->SetVisible(pstrOther == pstrPage);
        Pump();
    }
    std::string LogText() const { return FileText(m_pWizard->GetSession()->Log().Path()); }

    bool m_bScenarioSet = false;
};

// The installed product, started by "btn_Run" from the finished page: the recorder, copied into the
// installation folder as Tarnwick.exe.
TEST_F(LaunchWizardTest, RunStartsTheProductWithTheDesktopUsersRights)
{
    const bool bElevated = CUnelevatedShell::IsElevated();
    ASSERT_FALSE(bElevated && IsLimitedRun()) << "the linked token is elevated as well";
    if (bElevated) {
        EXPECT_TRUE(PassesWithLimitedToken()) << "an installer that is not elevated";
    }

    StartWizard();
    const CTempFolder folder;
    const std::wstring strInstallDir = folder.File(L"Vexmora") + L"\\";
    const std::wstring strProduct = strInstallDir + L"Tarnwick.exe";
    ASSERT_TRUE(std::filesystem::create_directories(folder.Path() / L"Vexmora"));
    ASSERT_TRUE(::CopyFileW(RecorderPath().c_str(), strProduct.c_str(), TRUE));
    m_pWizard->GetSession()->SetInstallDir(strInstallDir.c_str());
    m_pWizard->SetInstallState(INSTALL_STATE_DONE);
    ShowPage(L"page_finished");

    ASSERT_TRUE(ClickControl(m_hWnd, L"btn_Run"));
    TRecord record;
    ASSERT_TRUE(WaitForRecord(strProduct, record));
    if (bElevated) {
        ExpectStartedByTheDesktopShell(record);
    } else {
        ExpectStartedPlainly(record);
    }
    EXPECT_NE(LogText().find("launch: product \"" + WideToUtf8(strProduct.c_str()) + "\": opened" +
                             (bElevated ? " by the desktop shell" : "")),
              std::string::npos)
        << LogText();
    EXPECT_TRUE(PumpUntil([this] { return !::IsWindow(m_hWnd); }, 5000)) << "the wizard closes";
}

// The https class of the prefix opens the recorder while it lives (Wine reads no per-user classes).
class CHttpsHandler {
public:
    explicit CHttpsHandler(const std::wstring& strProgram)
    {
        wchar_t szOld[1024] = {};
        DWORD cbOld = sizeof(szOld);
        m_bHadOld =
            ::RegGetValueW(HKEY_LOCAL_MACHINE, kKey, nullptr, RRF_RT_REG_SZ, nullptr, szOld, &cbOld) == ERROR_SUCCESS;
        m_strOld = szOld;
        m_bSet = Write(L"\"" + strProgram + L"\" \"%1\"");
    }
    ~CHttpsHandler()
    {
        if (m_bHadOld) {
            Write(m_strOld);
        } else {
            ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\https");
        }
    }
    CHttpsHandler(const CHttpsHandler&) = delete;
    CHttpsHandler& operator=(const CHttpsHandler&) = delete;
    bool IsSet() const { return m_bSet; }

private:
    static constexpr wchar_t kKey[] = L"Software\\Classes\\https\\shell\\open\\command";
    static bool Write(const std::wstring& strCommand)
    {
        CRegKeyHandle hKey;
        return ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, hKey.Put(),
                                 nullptr) == ERROR_SUCCESS &&
               ::RegSetValueExW(hKey.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strCommand.c_str()),
                                static_cast<DWORD>((strCommand.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }

    std::wstring m_strOld;
    bool m_bHadOld = false;
    bool m_bSet = false;
};

// A button that opens a web page, on its page, with the stand-in's scenario for the wizard's address
// query.
struct TWebPageCase {
    const char* pszName;
    const char* pszScenario;
    const wchar_t* pstrPage;
    const wchar_t* pstrButton;
    const char* pszWhat;  // as the log names it
    const char* pszPath;  // the address after the stand-in's origin
    bool bOpened;
};

void PrintTo(const TWebPageCase& c, std::ostream* pStream)
{
    *pStream << c.pszName;
}

class LaunchWebPageTest : public LaunchWizardTest, public ::testing::WithParamInterface<TWebPageCase> {};

// The licence page and the offline package's address from the service's reply, opened in the "browser"
// (the recorder, made the prefix's https handler) through the desktop's shell; an address that would
// not reach the browser as one argument is not opened.
TEST_P(LaunchWebPageTest, OpensOnlyHttpsAddresses)
{
    if (!CUnelevatedShell::IsElevated()) GTEST_SKIP() << "this process is not elevated";
    const TWebPageCase& c = GetParam();
    const std::wstring strRecorder = RecorderPath();
    const CHttpsHandler handler(strRecorder);
    ASSERT_TRUE(handler.IsSet());
    ForgetRecord(strRecorder);
    StartWizard(c.pszScenario);
    ShowPage(c.pstrPage);

    ASSERT_TRUE(ClickControl(m_hWnd, c.pstrButton));
    const std::string strOrigin = WideToUtf8(CStandinPeer::Origin().c_str());
    const std::string strAddress = strOrigin + c.pszPath;
    const std::string strLogged = std::string("launch: ") + c.pszWhat + " \"" + strAddress + "\": " +
                                  (c.bOpened ? "opened by the desktop shell" : "refused (not a whole https address");
    EXPECT_NE(LogText().find(strLogged), std::string::npos) << LogText();
    TRecord record;
    if (c.bOpened) {
        ASSERT_TRUE(WaitForRecord(strRecorder, record));
        ExpectStartedByTheDesktopShell(record);
        EXPECT_NE(record.strCommand.find("\"" + strAddress + "\""), std::string::npos) << record.strCommand;
    } else {
        EXPECT_EQ(CountProcesses(kRecorderName), 0);
        EXPECT_FALSE(ReadRecord(strRecorder, record));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LaunchWebPageTest,
    ::testing::Values(TWebPageCase{"Licence", "ok", L"page_home", L"btn_User", "licence page",
                                   "/cn/license-agreement.html", true},
                      TWebPageCase{"Offline", "ok", L"page_install", L"btn_Offline", "offline package",
                                   "/down/down?path=vexmora_offline.exe", true},
                      TWebPageCase{"OfflineQuote", "offline-quote", L"page_fail", L"btn_OfflinePatch",
                                   "offline package", "/down/down?path=vexmora_offline.exe\" --new-window \"", false}),
    [](const ::testing::TestParamInfo<TWebPageCase>& info) { return std::string(info.param.pszName); });

}  // namespace
