// The unattended mode's command line as the installer splits and judges it: /DIR must be an absolute
// folder and comes back normalised; nothing in a value can end it early or add a switch, on this command
// line or on the setup program's, which the folder is quoted into.
#include "QuietInstall.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TSwitchCase {
    const char* pszName;
    LPCWSTR pszArguments;
    LPCWSTR pszDir;  // null: refused
    LPCWSTR pszLog;  // "." before the name: in the current folder
};

class SwitchesTest : public testing::TestWithParam<TSwitchCase> {};

std::wstring CurrentFolder()
{
    wchar_t szFolder[MAX_PATH] = {};
    const DWORD dwLength = ::GetCurrentDirectoryW(MAX_PATH, szFolder);
    std::wstring strFolder(szFolder, dwLength);
    if (!strFolder.empty() && strFolder.back() != L'\\') strFolder += L'\\';
    return strFolder;
}

TEST_P(SwitchesTest, TakesOnlyAbsoluteFoldersWithNothingToBreakOut)
{
    const TSwitchCase& c = GetParam();
    TQuietOptions options;
    std::wstring strError;
    const bool bTaken = CQuietInstall::ParseSwitches(c.pszArguments, options, strError);
    ASSERT_EQ(bTaken, c.pszDir != nullptr) << strError;
    if (!bTaken) {
        EXPECT_FALSE(strError.empty());
        for (const wchar_t ch : strError)
            EXPECT_GE(ch, 0x20) << "the message carries no control character";
        return;
    }
    EXPECT_EQ(options.strDir, c.pszDir);
    const std::wstring strLog = c.pszLog;
    EXPECT_EQ(options.strLog, strLog.rfind(L".\\", 0) == 0 ? CurrentFolder() + strLog.substr(2) : strLog);
}

const TSwitchCase kSwitchCases[] = {
    // Taken: the final backslash of a quoted folder stays in the folder, and the next switch is one.
    {"QuotedFolderWithFinalBackslash", L"/quiet /DIR=\"D:\\Apps\\\" /LOG=\"x.log\"", L"D:\\Apps\\", L".\\x.log"},
    {"BareFolder", L"/quiet /DIR=D:\\Apps", L"D:\\Apps", L""},
    {"FolderWithSpaces", L"/quiet  /DIR=\"D:\\Program Files\\Vexmora\"\t", L"D:\\Program Files\\Vexmora", L""},
    {"NamesInAnyCase", L"/QUIET /dir=\"d:\\apps\" /Log=D:\\x.log", L"d:\\apps", L"D:\\x.log"},
    {"DotsAndSlashesNormalised", L"/quiet /DIR=\"D:/Apps/./old/../new\"", L"D:\\Apps\\new", L""},
    {"UpPastTheRootStaysOnTheDrive", L"/quiet /DIR=D:\\..\\..\\Apps", L"D:\\Apps", L""},
    {"ServerShare", L"/quiet /DIR=\"\\\\server\\share\\Apps\"", L"\\\\server\\share\\Apps", L""},
    {"LogInAFolder", L"/quiet /LOG=\"logs\\run.log\"", L"", L".\\logs\\run.log"},
    // Refused: what would end the folder's quotes on the setup program's command line, or add a switch.
    {"QuoteInside", L"/quiet /DIR=D:\\Apps\"x", nullptr, nullptr},
    {"QuotesNotAroundTheWhole", L"/quiet /DIR=\"D:\\A\"pps", nullptr, nullptr},
    {"QuoteNeverClosed", L"/quiet /DIR=\"D:\\Apps /LOG=x.log", nullptr, nullptr},
    {"SwitchAfterTheFolder", L"/quiet /DIR=\"D:\\Apps\\\" /SP- /VERYSILENT", nullptr, nullptr},
    {"TabInsideQuotes", L"/quiet /DIR=\"D:\\Apps\tx\"", nullptr, nullptr},
    {"ControlCharacter", L"/quiet /DIR=D:\\Apps\x1b[2J", nullptr, nullptr},
    {"LineBreak", L"/quiet /DIR=D:\\Apps\r\n/x", nullptr, nullptr},
    {"Pipe", L"/quiet /DIR=\"D:\\Ap|ps\"", nullptr, nullptr},
    {"Wildcard", L"/quiet /DIR=D:\\Apps\\*", nullptr, nullptr},
    {"Angle", L"/quiet /DIR=D:\\Apps\\>x", nullptr, nullptr},
    {"Stream", L"/quiet /DIR=D:\\Apps\\x:y", nullptr, nullptr},
    // Refused: a folder that is not absolute, or no folder.
    {"Relative", L"/quiet /DIR=Apps", nullptr, nullptr},
    {"RelativeUp", L"/quiet /DIR=..\\Apps", nullptr, nullptr},
    {"RootOfTheCurrentDrive", L"/quiet /DIR=\\Apps", nullptr, nullptr},
    {"CurrentFolderOfADrive", L"/quiet /DIR=D:Apps", nullptr, nullptr},
    {"DeviceNamespace", L"/quiet /DIR=\\\\.\\C:\\Apps", nullptr, nullptr},
    {"LiteralNamespace", L"/quiet /DIR=\\\\?\\C:\\Apps", nullptr, nullptr},
    {"DeviceName", L"/quiet /DIR=D:\\Apps\\CON", nullptr, nullptr},
    {"ServerWithoutShare", L"/quiet /DIR=\\\\server", nullptr, nullptr},
    {"EmptyQuotes", L"/quiet /DIR=\"\"", nullptr, nullptr},
    {"WithoutQuiet", L"/DIR=D:\\Apps", nullptr, nullptr},
    // /LOG the same way, and no device.
    {"LogWithQuoteInside", L"/quiet /LOG=x\"y.log", nullptr, nullptr},
    {"LogWithControlCharacter", L"/quiet /LOG=\"x\x07.log\"", nullptr, nullptr},
    {"LogDevice", L"/quiet /LOG=NUL", nullptr, nullptr},
    {"LogStream", L"/quiet /LOG=x.log:hidden", nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(CommandLines, SwitchesTest, testing::ValuesIn(kSwitchCases),
                         [](const testing::TestParamInfo<TSwitchCase>& info) { return info.param.pszName; });

TEST(SwitchesLengthTest, FolderTooLongForTheSetupProgramIsRefused)
{
    TQuietOptions options;
    std::wstring strError;
    EXPECT_FALSE(
        CQuietInstall::ParseSwitches((L"/quiet /DIR=D:\\" + std::wstring(240, L'a')).c_str(), options, strError));
    EXPECT_NE(strError.find(L"no usable folder"), std::wstring::npos) << strError;
}

}  // namespace
