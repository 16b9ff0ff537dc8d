// The rules of the network and setup steps that need no peer: fixed buffers and text conversion,
// install locations and settings, the setup command line, address tokens and report bodies, reply
// parsing and the progress percentage.
#include "DownloadUrlQuery.h"
#include "InstallLocation.h"
#include "InstallState.h"
#include "PackageDownload.h"
#include "ServiceConfig.h"
#include "SetupRunner.h"
#include "TempFolder.h"
#include "TextConvert.h"
#include "UsageReport.h"

#include "base/Handles.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// --- Fixed buffers and conversions ---

TEST(StackStringTest, RefusesWhatDoesNotFitAndKeepsTheOldText)
{
    // The capacity of 6 counts the terminator, so five characters fit: "abcdef" is refused and
    // "abcde" is taken. A refused Assign or Append leaves the earlier text as it was, and
    // Assign(nullptr) succeeds and empties the buffer.
    CStackString<6> text;
    ASSERT_TRUE(text.Assign(L"abc"));
    EXPECT_FALSE(text.Assign(L"abcdef"));
    EXPECT_STREQ(text.Get(), L"abc");
    EXPECT_TRUE(text.Append(L"de"));
    EXPECT_FALSE(text.Append(L"f"));
    EXPECT_STREQ(text.Get(), L"abcde");
    EXPECT_TRUE(text.Assign(nullptr));
    EXPECT_TRUE(text.IsEmpty());
}

// One conversion case: the source, the target capacity in wide units with the terminator counted,
// the expected output, and whether the whole source fit.
struct TToWideCase {
    const char* pszUtf8;
    size_t nCapacity;
    const wchar_t* pszExpected;
    bool bWhole;
};

TEST(TextConvertTest, Utf8ToWideCutsAtWholeCharactersAndTerminates)
{
    // With capacity 4, "abcdef" gives "abc" plus the terminator and reports false. U+1F600 becomes
    // a pair of two units, so with capacity 3 only 'a' fits before the terminator; the pair is
    // never split. Capacity 4 fits 'a', both units and the terminator.
    const TToWideCase kCases[] = {
        {nullptr, 8, L"", true},
        {"", 8, L"", true},
        {"abc", 8, L"abc", true},
        {"abcdef", 4, L"abc", false},
        {"\xE5\xAE\x89\xE8\xA3\x85", 8, L"\x5B89\x88C5", true},  // two CJK characters
        {"a\xF0\x9F\x98\x80", 3, L"a", false},                   // the pair of U+1F600 needs 2 units
        {"a\xF0\x9F\x98\x80", 4, L"a\xD83D\xDE00", true},
    };
    for (const TToWideCase& c : kCases) {
        wchar_t szTarget[8];
        // Every unit starts as '#', so the comparison below also shows that a terminator was
        // written after the text.
        wmemset(szTarget, L'#', 8);
        EXPECT_EQ(Utf8ToWide(szTarget, c.pszUtf8, c.nCapacity), c.bWhole) << (c.pszUtf8 ? c.pszUtf8 : "(null)");
        EXPECT_STREQ(szTarget, c.pszExpected);
    }
    // A capacity of zero reports false and writes nothing, not even a terminator.
    wchar_t ch = L'#';
    EXPECT_FALSE(Utf8ToWide(&ch, "abc", 0));
    EXPECT_EQ(ch, L'#');
}

// As for the wide case, except that the capacity counts bytes, the terminator included.
struct TToUtf8Case {
    const wchar_t* pszWide;
    size_t nCapacity;
    const char* pszExpected;
    bool bWhole;
};

TEST(TextConvertTest, WideToUtf8CutsAtWholeCharactersAndTerminates)
{
    // Each CJK character takes three bytes. With capacity 6, 'a' and the first character use 4
    // bytes and the terminator 1, and the second character would need 3 more, so it is dropped
    // whole. U+1F600 needs 4 bytes plus the terminator, more than 4, so nothing is written and the
    // result is false.
    const TToUtf8Case kCases[] = {
        {nullptr, 8, "", true},
        {L"abc", 8, "abc", true},
        {L"abcdefghij", 8, "abcdefg", false},
        {L"a\x5B89\x88C5", 8, "a\xE5\xAE\x89\xE8\xA3\x85", true},
        {L"a\x5B89\x88C5", 6, "a\xE5\xAE\x89", false},  // the second character would be split
        {L"\xD83D\xDE00", 4, "", false},
    };
    for (const TToUtf8Case& c : kCases) {
        char szTarget[8];
        std::memset(szTarget, '#', sizeof(szTarget));
        EXPECT_EQ(WideToUtf8(szTarget, c.pszWide, c.nCapacity), c.bWhole);
        EXPECT_STREQ(szTarget, c.pszExpected);
    }
}

// --- Install locations and settings ---

struct TFolderCase {
    // The text the user chose and the install folder expected from it.
    const wchar_t* pszText;
    const wchar_t* pszInstallDir;
};

TEST(InstallLocationTest, InstallFolderFollowsTheChosenFolder)
{
    // A last folder named "Vexmora", or starting with it in that exact case, is used as the
    // install folder itself with one separator added. Any other text, the lowercase "vexmora"
    // included, gets "\Vexmora\" appended. The separator of a drive root like "E:\" is kept, so
    // two appear in a row.
    const TFolderCase kCases[] = {
        {L"C:\\Program Files (x86)\\quilra\\Vexmora", L"C:\\Program Files (x86)\\quilra\\Vexmora\\"},
        {L"D:\\Apps", L"D:\\Apps\\Vexmora\\"},
        {L"D:\\Vexmora Files", L"D:\\Vexmora Files\\"},
        {L"D:\\vexmora", L"D:\\vexmora\\Vexmora\\"},
        {L"E:\\", L"E:\\\\Vexmora\\"},
    };
    for (const TFolderCase& c : kCases) {
        CPathBuffer installDir;
        ASSERT_TRUE(CInstallLocation::InstallDirFromText(c.pszText, installDir)) << c.pszText;
        EXPECT_STREQ(installDir.Get(), c.pszInstallDir);
    }
}

TEST(InstallLocationTest, FolderTooLongForTheSetupCommandLineIsRefused)
{
    // A text naming the product gets one separator, which brings this one exactly to the limit.
    const std::wstring strLongest = L"D:\\" + std::wstring(CSetupRunner::kMaxInstallDirLength - 11, L'v') + L"Vexmora";
    // The length is 3 + (limit - 11) + 7 = limit - 1. The added separator makes it exactly the
    // limit.
    ASSERT_EQ(strLongest.size() + 1, CSetupRunner::kMaxInstallDirLength);
    CPathBuffer installDir;
    ASSERT_TRUE(installDir.Assign(L"kept"));
    // One character more is over the limit, a 259-character text is refused, and so is the empty
    // text. None of the refusals touches the buffer, which still holds "kept".
    EXPECT_FALSE(CInstallLocation::InstallDirFromText((strLongest + L"x").c_str(), installDir));
    EXPECT_FALSE(CInstallLocation::InstallDirFromText(std::wstring(259, L'a').c_str(), installDir));
    EXPECT_FALSE(CInstallLocation::InstallDirFromText(L"", installDir));
    EXPECT_STREQ(installDir.Get(), L"kept");

    // The longest accepted folder must also be taken by the setup command line, so the two limits
    // agree.
    ASSERT_TRUE(CInstallLocation::InstallDirFromText(strLongest.c_str(), installDir));
    SetupRunInfo info;
    EXPECT_TRUE(CSetupRunner::BuildSetupRunInfo(L"C:\\quilra\\vexmora_online.exe", installDir.Get(), 1, info));
}

TEST(InstallLocationTest, PlacesFollowTheDesktopDrive)
{
    // Every place below except the install folder is on this drive.
    const wchar_t chDrive = CInstallLocation::DesktopDriveLetter();
    ASSERT_NE(chDrive, L'\0');
    const std::wstring strDrive(1, chDrive);
    CSecureFolder downloadDir;
    CSecureFolder runDir;
    CPathBuffer downloadTarget;
    CPathBuffer installDir;
    CPathBuffer iniFile;
    std::string strWhy;
    ASSERT_TRUE(CInstallLocation::PrepareDownloadFolder(downloadDir, runDir, downloadTarget, strWhy)) << strWhy;
    ASSERT_TRUE(CInstallLocation::DefaultInstallDir(installDir));
    ASSERT_TRUE(CInstallLocation::SettingsIniFile(iniFile));
    EXPECT_EQ(downloadDir.Path(), strDrive + L":\\quilra");
    // The run folder only has to start with the "run-" prefix, because its name is new on each
    // run.
    EXPECT_EQ(runDir.Path().rfind(strDrive + L":\\quilra\\run-", 0), 0u) << "a fresh folder for each run";
    EXPECT_EQ(downloadTarget.Get(), runDir.Path() + L"\\vexmora_online.exe");
    // The installation folder follows the system's folder for 32-bit programs, not the desktop's drive.
    wchar_t* pszProgramFiles = nullptr;
    // The system allocates the returned text. It is copied and then freed with CoTaskMemFree
    // before any check that could end the test.
    ASSERT_HRESULT_SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_ProgramFilesX86, 0, nullptr, &pszProgramFiles));
    const std::wstring strProgramFiles = pszProgramFiles;
    ::CoTaskMemFree(pszProgramFiles);
    EXPECT_EQ(installDir.Get(), strProgramFiles + L"\\quilra\\Vexmora\\");
    EXPECT_EQ(iniFile.Get(), strDrive + L":\\quilra\\Vexmora\\Configures.ini");
    // Only the run folder is removed. The shared "quilra" folder stays.
    EXPECT_TRUE(runDir.Remove());
}

TEST(InstallLocationTest, LanguageSettingIsOneForSimplifiedChineseOnly)
{
    CTempFolder folder;
    const std::wstring strIni = folder.File(L"Configures.ini");
    // Only LANGID 2052 gives "1". English (1033) and 1028, another Chinese locale, both give "0".
    // The same file is rewritten for each case.
    const std::pair<LANGID, const wchar_t*> kCases[] = {{2052, L"1"}, {1033, L"0"}, {1028, L"0"}};
    for (const auto& c : kCases) {
        ASSERT_TRUE(CInstallLocation::WriteLanguageSetting(strIni.c_str(), c.first));
        // The default is "", so a value that was never written reads as empty and fails the
        // comparison.
        wchar_t szValue[8] = {};
        ::GetPrivateProfileStringW(L"Language", L"LanguageType", L"", szValue, 8, strIni.c_str());
        EXPECT_STREQ(szValue, c.second) << c.first;
    }
    // The write does not create missing folders; it just reports failure.
    EXPECT_FALSE(CInstallLocation::WriteLanguageSetting(folder.File(L"missing\\Configures.ini").c_str(), 2052));
}

TEST(InstallLocationTest, SettingsFileWithASecondNameElsewhereIsNotWritten)
{
    CPathBuffer iniFile;
    ASSERT_TRUE(CInstallLocation::SettingsIniFile(iniFile));
    const std::filesystem::path ini(iniFile.Get());
    std::filesystem::create_directories(ini.parent_path());
    // Any old settings file is removed first, so that the link can be created under its name.
    std::filesystem::remove(ini);
    CTempFolder folder;
    const std::wstring strElsewhere = folder.File(L"system.ini");
    std::ofstream(std::filesystem::path(strElsewhere)) << "[Language]\r\nLanguageType=7\r\n";
    // The settings file becomes a second name of a file in the temporary folder. The write must
    // notice the extra name and refuse, rather than change the other file through it.
    ASSERT_TRUE(::CreateHardLinkW(ini.c_str(), strElsewhere.c_str(), nullptr));

    std::string strWhy;
    EXPECT_FALSE(CInstallLocation::WriteSettingsIni(2052, strWhy));
    EXPECT_NE(strWhy.find("is a link or has other names"), std::string::npos) << strWhy;
    wchar_t szValue[8] = {};
    ::GetPrivateProfileStringW(L"Language", L"LanguageType", L"", szValue, 8, strElsewhere.c_str());
    EXPECT_STREQ(szValue, L"7") << "the file elsewhere is untouched";

    // With the link's name gone, the same write goes through to a fresh file and stores "1" for
    // LANGID 2052.
    ASSERT_TRUE(std::filesystem::remove(ini));
    EXPECT_TRUE(CInstallLocation::WriteSettingsIni(2052, strWhy)) << strWhy;
    ::GetPrivateProfileStringW(L"Language", L"LanguageType", L"", szValue, 8, ini.c_str());
    EXPECT_STREQ(szValue, L"1");
    // The real settings file is removed again, so nothing is left behind on the machine.
    std::filesystem::remove(ini);
}

TEST(InstallLocationTest, PathValueIsWrittenOnlyIntoAnExistingKey)
{
    // A private root stands in for HKEY_LOCAL_MACHINE.
    const std::wstring strRoot = L"Software\\VexmoraNetTest" + std::to_wstring(::GetCurrentProcessId());
    SkinUI::CRegKeyHandle hRoot;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, strRoot.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, hRoot.Put(),
                                nullptr),
              ERROR_SUCCESS);
    const wchar_t kDir[] = L"D:\\Apps\\Vexmora\\";

    // Without the product key the write fails, and the check below shows that it did not create
    // the key either.
    EXPECT_FALSE(CInstallLocation::WriteInstallPath(kDir, hRoot.Get()));
    SkinUI::CRegKeyHandle hProduct;
    EXPECT_NE(::RegOpenKeyExW(hRoot.Get(), L"Software\\quilra\\Vexmora", 0, KEY_READ, hProduct.Put()), ERROR_SUCCESS)
        << "the key is never created";

    ASSERT_EQ(::RegCreateKeyExW(hRoot.Get(), L"Software\\quilra\\Vexmora", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                hProduct.Put(), nullptr),
              ERROR_SUCCESS);
    EXPECT_TRUE(CInstallLocation::WriteInstallPath(kDir, hRoot.Get()));
    wchar_t szValue[64] = {};
    DWORD dwType = 0;
    DWORD cbValue = sizeof(szValue);
    ASSERT_EQ(::RegQueryValueExW(hProduct.Get(), L"Path", nullptr, &dwType, reinterpret_cast<BYTE*>(szValue), &cbValue),
              ERROR_SUCCESS);
    EXPECT_EQ(dwType, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(szValue, kDir);
    // For REG_SZ the stored byte count includes the terminator, so it equals sizeof of the wide
    // array, terminator included.
    EXPECT_EQ(cbValue, sizeof(kDir)) << "the text and its terminator";

    // Both handles are closed before the tree is deleted, so the test holds none of the keys it
    // deletes.
    hProduct.Reset();
    hRoot.Reset();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, strRoot.c_str());
}

// --- The setup command line ---

TEST(SetupRunInfoTest, CommandLineQuotesProgramAndFolderWithItsFinalSeparator)
{
    SetupRunInfo info;
    ASSERT_TRUE(CSetupRunner::BuildSetupRunInfo(L"D:\\quilra\\vexmora_online.exe",
                                                L"C:\\Program Files (x86)\\quilra\\Vexmora\\",
                                                CSetupRunner::kSetupTimeout, info));
    // The program path is quoted. In the parameters, the folder keeps its final separator inside
    // the quotes.
    EXPECT_STREQ(info.szFile.Get(), L"\"D:\\quilra\\vexmora_online.exe\"");
    EXPECT_STREQ(info.szParameters.Get(),
                 L"/VERYSILENT /SP- /NORESTART /DIR=\"C:\\Program Files (x86)\\quilra\\Vexmora\\\"");
    EXPECT_EQ(info.dwTimeout, CSetupRunner::kSetupTimeout);

    // A program path of 258 characters is refused, not cut.
    EXPECT_FALSE(CSetupRunner::BuildSetupRunInfo(std::wstring(258, L'p').c_str(), L"C:\\x\\", 1, info));
}

TEST(SetupRunInfoTest, NothingToRunCountsAsFailure)
{
    CSetupRunner runner;
    // A null info returns 0, which counts as failure.
    EXPECT_EQ(runner.RunSetupProgram(nullptr), 0);
    CTempFolder folder;
    SetupRunInfo info;
    // Building the info does not check that the program exists. Only running it fails: the result
    // is 0 and no process id is recorded.
    ASSERT_TRUE(CSetupRunner::BuildSetupRunInfo(folder.File(L"missing.exe").c_str(), L"C:\\x\\", 1000, info));
    EXPECT_EQ(runner.RunSetupProgram(&info), 0);
    EXPECT_EQ(runner.GetProcessId(), 0u);
}

// --- Usage report bodies ---

struct TTokenCase {
    // An address-lookup reply and the quoted token expected from it.
    const char* pszReply;
    const char* pszToken;
};

TEST(UsageReportRulesTest, AddressTokenIsAQuotedAddressOrTheDefault)
{
    // The value after "cip" may be quoted or bare, and must be a whole IPv4 or IPv6 literal;
    // IPv4-mapped IPv6 is accepted. Everything else falls back to the default token: three parts,
    // an octet over 255, an escaped quote, a name, an IPv6 zone, a value past the first object, a
    // missing key, or an empty reply. A reply where the address is the last member falls back too.
    const TTokenCase kCases[] = {
        {R"(var returnCitySN = {"cip": "203.0.113.5", "cid": "00"};)", R"("203.0.113.5")"},
        {R"({"cip":"2001:db8::5","cid":"00"})", R"("2001:db8::5")"},
        {R"({"cip":198.51.100.7,"cid":"00"})", R"("198.51.100.7")"},
        {R"({"cip": "::ffff:192.0.2.1", "x": 1})", R"("::ffff:192.0.2.1")"},
        {R"({"cip": "1.2.3", "x": 1})", R"("192.168.2.1")"},
        {R"({"cip": "256.1.1.1", "x": 1})", R"("192.168.2.1")"},
        {R"({"cip": "1.2.3.4\"}, "x": 1})", R"("192.168.2.1")"},
        {R"({"cip": 1}{"x": 2, "cid": "00"})", R"("192.168.2.1")"},
        {R"({"cip": "localhost", "x": 1})", R"("192.168.2.1")"},
        {R"({"cip": "fe80::1%eth0", "x": 1})", R"("192.168.2.1")"},
        {R"({"cip": "203.0.113.5"})", R"("192.168.2.1")"},
        {R"({"ip": "203.0.113.5", "x": 1})", R"("192.168.2.1")"},
        {"", R"("192.168.2.1")"},
    };
    for (const TTokenCase& c : kCases)
        EXPECT_EQ(CUsageReport::AddressToken(c.pszReply), c.pszToken) << c.pszReply;
}

TEST(UsageReportRulesTest, BodyNamesTheEventOfEachState)
{
    // Each known state names its event. INSTALL_STATE_DONE and an unknown state such as -1 both
    // give "INSTALL". The members always come in this order with no spaces, and the token goes in
    // unchanged as the "ip" value.
    const std::pair<int, const char*> kCases[] = {
        {INSTALL_STATE_START, R"({"softType":"VEXMORA","operateType":"INSTALL_START","ip":"192.168.2.1"})"},
        {INSTALL_STATE_USERABORT, R"({"softType":"VEXMORA","operateType":"INSTALL_USERABORT","ip":"192.168.2.1"})"},
        {INSTALL_STATE_DOWNLOADFAIL,
         R"({"softType":"VEXMORA","operateType":"INSTALL_DOWNLOADFAIL","ip":"192.168.2.1"})"},
        {INSTALL_STATE_DOWNLOADSUC, R"({"softType":"VEXMORA","operateType":"INSTALL_DOWNLOADSUC","ip":"192.168.2.1"})"},
        {INSTALL_STATE_DONE, R"({"softType":"VEXMORA","operateType":"INSTALL","ip":"192.168.2.1"})"},
        {-1, R"({"softType":"VEXMORA","operateType":"INSTALL","ip":"192.168.2.1"})"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CUsageReport::BuildReportBody(c.first, CUsageReport::kDefaultAddressToken), c.second);
}

// --- Address replies ---

struct TReplyCase {
    // A reply of the address query and whether it is accepted.
    const char* pszReply;
    bool bAccepted;
};

TEST(AddressReplyTest, OnlyWellFormedReplyWithTwoHttpsAddressesIsTaken)
{
    const TReplyCase kCases[] = {
        {R"({"state":0,"data":"{\"onlineUrl\":\"https://a.example/on\",\"offlineUrl\":\"https://a.example/off\"}"})",
         true},
        {R"({"state":0,"data":{"onlineUrl":"https://a.example/on","offlineUrl":"https://a.example/off"}})", true},
        {R"({"data":{"onlineUrl":"HTTPS://a.example/on","offlineUrl":"https://a.example/off"}})", true},
        {R"({"state":0.0,"data":{"onlineUrl":"https://a.example/on","offlineUrl":"https://a.example/off"}})", true},
        {R"({"state":"0","data":{"onlineUrl":"https://a.example/on","offlineUrl":"https://a.example/off"}})", false},
        {R"({"state":1,"data":{"onlineUrl":"https://a.example/on","offlineUrl":"https://a.example/off"}})", false},
        {R"({"state":0,"data":""})", false},
        {R"({"state":0,"data":null})", false},
        {R"({"state":0})", false},
        {R"({"state":0,"data":["https://a.example/on","https://a.example/off"]})", false},
        {R"({"state":0,"data":{"onlineUrl":7,"offlineUrl":"https://a.example/off"}})", false},
        {R"({"state":0,"data":{"onlineUrl":"https://a.example/on","offlineUrl":"C:\\Windows\\calc.exe"}})", false},
        {R"({"state":0,"data":{"onlineUrl":"file:///C:/x.exe","offlineUrl":"https://a.example/off"}})", false},
        {R"({"state":0,"data":{"onlineUrl":"https://","offlineUrl":"https://a.example/off"}})", false},
        {R"([1,2])", false},
        {"", false},
    };
    for (const TReplyCase& c : kCases) {
        // Fresh buffers for each case, so no case sees an address left by the one before.
        CUrlBuffer onlineUrl;
        CUrlBuffer offlineUrl;
        EXPECT_EQ(CDownloadUrlQuery::ParseReply(c.pszReply, onlineUrl, offlineUrl), c.bAccepted) << c.pszReply;
    }
}

TEST(AddressReplyTest, DefaultsAreHttpsAddressesOnTheDownloadServer)
{
    const TServiceConfig& builtIn = BuiltInServiceConfig();
    // Each built-in origin must use https, checked by its first eight characters.
    for (const LPCWSTR pszOrigin : {builtIn.pszWebOrigin, builtIn.pszDownloadOrigin, builtIn.pszIpLookupOrigin})
        EXPECT_EQ(std::wstring(pszOrigin).compare(0, 8, L"https://"), 0) << pszOrigin;
    CUrlBuffer onlineUrl;
    CUrlBuffer offlineUrl;
    // The defaults are built from the download origin alone, with the name of each package in the
    // "path" query.
    CDownloadUrlQuery(builtIn).StoreDefaults(onlineUrl, offlineUrl);
    EXPECT_EQ(onlineUrl.Get(), std::wstring(builtIn.pszDownloadOrigin) + L"/down/down?path=vexmora_online.exe");
    EXPECT_EQ(offlineUrl.Get(), std::wstring(builtIn.pszDownloadOrigin) + L"/down/down?path=vexmora_offline.exe");
}

// --- Progress ---

TEST(DownloadProgressTest, PercentRunsFromZeroTo90AndNeedsTheTotal)
{
    constexpr curl_off_t kTen = 10 * 1024 * 1024;
    // The percent is now * 90 / total, rounded down: half of 10 MiB gives 45, and one byte less
    // gives 44. 1 of 3 gives 30, more than the total stays at 90, and a total of zero gives -1
    // whatever has arrived.
    const struct {
        curl_off_t nTotal;
        curl_off_t nNow;
        int nPercent;
    } kCases[] = {
        {kTen, 0, 0}, {kTen, kTen / 2, 45}, {kTen, kTen / 2 - 1, 44}, {kTen, kTen, 90},
        {3, 1, 30},   {0, 0, -1},           {0, 12345, -1},           {kTen, kTen + 1, 90},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CPackageDownload::ProgressPercent(c.nTotal, c.nNow), c.nPercent);
}

TEST(AddressReplyTest, PayloadCheckNeedsBothMembersWellFormed)
{
    // A 64-digit hex text, used as the expected digest.
    const std::string strHash = "74afb6ba19d23a9fdc5e5097eea4ba3266c7c2a893791cd3b099c9139f020011";
    const struct {
        std::string strExtra;  // members after the two addresses
        bool bVerify;
        std::uint64_t nSize;
    } kCases[] = {
        {",\"sha256\":\"" + strHash + "\",\"size\":1000000", true, 1000000},
        {",\"sha256\":\"" + strHash + "\"", false, 0},
        {",\"size\":1000000", false, 0},
        {",\"sha256\":\"" + strHash.substr(1) + "\",\"size\":1000000", false, 0},
        {",\"sha256\":\"" + strHash + "\",\"size\":0", false, 0},
        {",\"sha256\":\"" + strHash + "\",\"size\":-5", false, 0},
        {",\"sha256\":\"" + strHash + "\",\"size\":\"1000000\"", false, 0},
        {",\"sha256\":\"" + strHash + "\",\"size\":1.5", false, 0},
    };
    for (const auto& c : kCases) {
        // Every reply has two valid https addresses, so the missing or faulty members never make
        // the reply itself fail; they only turn verification off.
        const std::string strReply =
            "{\"state\":0,\"data\":{\"onlineUrl\":\"https://a.example/x.exe\","
            "\"offlineUrl\":\"https://a.example/y.exe\"" +
            c.strExtra + "}}";
        CUrlBuffer onlineUrl;
        CUrlBuffer offlineUrl;
        TPayloadCheck check;
        ASSERT_TRUE(CDownloadUrlQuery::ParseReply(strReply, onlineUrl, offlineUrl, &check)) << strReply;
        EXPECT_EQ(check.bVerify, c.bVerify) << strReply;
        if (c.bVerify) {
            EXPECT_EQ(check.nSize, c.nSize);
            // Turning the parsed digest back into hex must give the original text.
            EXPECT_EQ(CSha256::ToHex(check.digest), strHash);
        }
    }
}

}  // namespace
