// The real installer executable, started as a separate process: it starts, keeps a single instance and
// shuts down with exit code 0.
#include "InstallerProcess.h"

#include <gtest/gtest.h>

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

    // The broadcast reached the first copy's window, which restored itself.
    EXPECT_FALSE(::IsIconic(hWnd));
    EXPECT_TRUE(::IsWindowVisible(hWnd));
    EXPECT_EQ(::FindWindowW(L"MainFrame", nullptr), hWnd) << "only one wizard window exists";

    ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.WaitForExit(&exitCode));
    EXPECT_EQ(exitCode, 0u);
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
