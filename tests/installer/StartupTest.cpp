// The real installer executable, started as a separate process: it starts, keeps a single instance and
// shuts down with exit code 0. The single-instance name is only a hint: a start leaves only for a running
// installer's wizard, never for whatever else holds the name.
#include "InstallerProcess.h"
#include "InstallerTestSupport.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace InstallerTest;

namespace {

TEST(StartupTest, SecondCopySignalsTheFirstAndLeaves)
{
    CInstallerProcess first;
    ASSERT_TRUE(first.Start());
    const HWND hWnd = first.WaitForMainWindow();
    ASSERT_NE(hWnd, nullptr);
    EXPECT_TRUE(::IsWindowVisible(hWnd));

    ::ShowWindow(hWnd, SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(hWnd));

    CInstallerProcess second;
    ASSERT_TRUE(second.Start());
    DWORD exitCode = 1;
    ASSERT_TRUE(second.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);

    // The message reached the first copy's window, which restored itself.
    EXPECT_FALSE(::IsIconic(hWnd));
    EXPECT_TRUE(::IsWindowVisible(hWnd));
    EXPECT_EQ(::FindWindowW(L"MainFrame", nullptr), hWnd) << "only one wizard window exists";

    ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST(StartupTest, TwoStartsAtOnceLeaveOneWizard)
{
    CInstallerProcess first;
    CInstallerProcess second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    // One of them takes the name; the other waits for its wizard, which it is still building, and leaves.
    const SkinUI::CKernelHandle hFirst(::OpenProcess(SYNCHRONIZE, FALSE, first.Id()));
    const SkinUI::CKernelHandle hSecond(::OpenProcess(SYNCHRONIZE, FALSE, second.Id()));
    const HANDLE aProcesses[] = {hFirst.Get(), hSecond.Get()};
    const DWORD dwEnded = ::WaitForMultipleObjects(2, aProcesses, FALSE, 30000);
    ASSERT_LT(dwEnded, WAIT_OBJECT_0 + 2) << "neither start left";
    const CInstallerProcess& left = dwEnded == WAIT_OBJECT_0 ? first : second;
    const CInstallerProcess& stayed = dwEnded == WAIT_OBJECT_0 ? second : first;
    DWORD exitCode = 1;
    ASSERT_TRUE(left.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);

    const HWND hWnd = stayed.WaitForMainWindow();
    ASSERT_NE(hWnd, nullptr);
    EXPECT_EQ(::FindWindowW(L"MainFrame", nullptr), hWnd) << "only one wizard window exists";
    ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(stayed.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST(StartupTest, NameHeldByAnotherProgramDoesNotBlockTheWizard)
{
    CTestApp::Ensure();
    // This test holds the name and has no window that answers for an installer.
    const SkinUI::CKernelHandle hName(::CreateMutexW(nullptr, FALSE, AppConfig::kSingleInstanceName));
    ASSERT_TRUE(hName);
    CTempFolder temp;
    CInstallerProcess installer;
    installer.SetTempFolder(temp.Path().wstring());
    ASSERT_TRUE(installer.Start());
    const HWND hWnd = installer.WaitForMainWindow();
    ASSERT_NE(hWnd, nullptr) << "the wizard starts all the same";

    // A run opens the log, which then tells why a second wizard may be about.
    const POINT pt = CSkinLayout(L"MainFrame.xml").Centre(L"btn_Install", L"page_home");
    for (int nTry = 0; nTry < 3 && InstallLogIn(temp.Path()).empty(); ++nTry) {
        ClickAt(hWnd, pt);
        PollUntil([&] { return !InstallLogIn(temp.Path()).empty(); }, 5000);
    }
    EXPECT_TRUE(
        PollUntil([&] { return InstallLogIn(temp.Path()).find("held by something else") != std::string::npos; }, 5000))
        << InstallLogIn(temp.Path());
    installer.Kill();
}

TEST(StartupTest, WizardHasTheSizeOfTheSkinAndNoCaption)
{
    CInstallerProcess installer;
    ASSERT_TRUE(installer.Start());
    const HWND hWnd = installer.WaitForMainWindow();
    ASSERT_NE(hWnd, nullptr);

    RECT rc = {};
    ::GetWindowRect(hWnd, &rc);
    EXPECT_EQ(rc.right - rc.left, 650);
    EXPECT_EQ(rc.bottom - rc.top, 416);
    EXPECT_EQ(::GetWindowLongW(hWnd, GWL_STYLE) & WS_CAPTION, 0);

    ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(installer.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
