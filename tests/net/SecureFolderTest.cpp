// The folders the elevated installer writes into: made safe or refused, fresh per run, removed after.
#include "../support/FolderSecurity.h"
#include "DescriptorRules.h"
#include "InstallLocation.h"
#include "SecureFolder.h"
#include "TempFolder.h"

#include <sddl.h>
#include <winioctl.h>

#include <cstring>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

namespace {

using TestSupport::ChangeRightsOfOrdinaryUsers;

// Turns the empty folder strLink into a junction to strTarget; false where the file system cannot.
bool MakeJunction(const std::wstring& strLink, const std::wstring& strTarget)
{
    if (!::CreateDirectoryW(strLink.c_str(), nullptr)) return false;
    const SkinUI::CFileHandle hLink(::CreateFileW(strLink.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!hLink) return false;
    const std::wstring strSubstitute = L"\\??\\" + strTarget;
    const USHORT cbSubstitute = static_cast<USHORT>(strSubstitute.size() * sizeof(wchar_t));
    const USHORT cbPrint = static_cast<USHORT>(strTarget.size() * sizeof(wchar_t));
    // Tag, data length, reserved; then the mount point's four offsets and lengths and both names.
    std::string buffer(16 + cbSubstitute + 2 + cbPrint + 2, '\0');
    auto* const pWords = reinterpret_cast<USHORT*>(&buffer[0]);
    *reinterpret_cast<DWORD*>(&buffer[0]) = IO_REPARSE_TAG_MOUNT_POINT;
    pWords[2] = static_cast<USHORT>(buffer.size() - 8);
    pWords[4] = 0;
    pWords[5] = cbSubstitute;
    pWords[6] = static_cast<USHORT>(cbSubstitute + 2);
    pWords[7] = cbPrint;
    std::memcpy(&buffer[16], strSubstitute.data(), cbSubstitute);
    std::memcpy(&buffer[16 + cbSubstitute + 2], strTarget.data(), cbPrint);
    DWORD dwReturned = 0;
    return ::DeviceIoControl(hLink.Get(), FSCTL_SET_REPARSE_POINT, &buffer[0], static_cast<DWORD>(buffer.size()),
                             nullptr, 0, &dwReturned, nullptr) &&
           (::GetFileAttributesW(strLink.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

class SecureFolderTest : public testing::Test {
protected:
    std::wstring Folder() const { return m_temp.File(L"quilra"); }

    CTempFolder m_temp;
    std::string m_strWhy;
};

// A folder made plainly beside the one under test, which the same check must see as open; without it a
// check that sees every folder as closed would pass.
void ExpectPlainSiblingSeenOpen(const CTempFolder& temp)
{
    const std::wstring strPlain = temp.File(L"made-plainly");
    ASSERT_TRUE(::CreateDirectoryW(strPlain.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(TestSupport::OpenToEveryone(strPlain));
    EXPECT_NE(ChangeRightsOfOrdinaryUsers(strPlain), 0u) << "positive control: the check sees an open folder";
}

// The access list of strPath as text; empty when it cannot be read.
std::string ListOf(const std::wstring& strPath)
{
    const SkinUI::CFileHandle hPath(::CreateFileW(strPath.c_str(), READ_CONTROL,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const std::string strDescriptor = DescriptorRules::Describe(hPath.Get());
    const size_t nList = strDescriptor.find("D:");
    return nList == std::string::npos ? std::string() : strDescriptor.substr(nList);
}

TEST_F(SecureFolderTest, MissingFolderIsCreatedProtected)
{
    CSecureFolder folder;
    ASSERT_TRUE(folder.Open(Folder().c_str(), true, m_strWhy)) << m_strWhy;
    EXPECT_NE(::GetFileAttributesW(Folder().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(ChangeRightsOfOrdinaryUsers(Folder()), 0u);
    EXPECT_EQ(folder.Describe(), "made protected");
    ExpectPlainSiblingSeenOpen(m_temp);
    // Under Wine a folder made with the system's default list reads back closed to writers as well, so
    // closed alone does not show that the folder got a list of its own: it must not read like one made
    // plainly in the same place.
    const std::wstring strDefault = m_temp.File(L"made-with-the-default");
    ASSERT_TRUE(::CreateDirectoryW(strDefault.c_str(), nullptr));
    const std::string strDefaultList = ListOf(strDefault);
    ASSERT_FALSE(strDefaultList.empty());
    EXPECT_NE(ListOf(Folder()), strDefaultList) << "the folder has the default list, not its own";
}

// A folder made in advance by someone else is held but never taken over: what the installer makes in it
// is fresh and protected, and the folder itself is left as it was found.
TEST_F(SecureFolderTest, FolderMadeInAdvanceIsHeldButNothingInItIsAdopted)
{
    ASSERT_TRUE(::CreateDirectoryW(Folder().c_str(), nullptr));
    ASSERT_TRUE(TestSupport::OpenToEveryone(Folder()));
    ASSERT_NE(ChangeRightsOfOrdinaryUsers(Folder()), 0u) << "the fixture must start open";
    CSecureFolder folder;
    ASSERT_TRUE(folder.Open(Folder().c_str(), false, m_strWhy)) << m_strWhy;
    EXPECT_EQ(folder.Describe(), "held (existing; nothing in it is adopted)");
    EXPECT_NE(ChangeRightsOfOrdinaryUsers(Folder()), 0u) << "not taken over";
    CSecureFolder run;
    ASSERT_TRUE(folder.CreateFreshSubfolder(L"run-", run, m_strWhy)) << m_strWhy;
    EXPECT_EQ(ChangeRightsOfOrdinaryUsers(run.Path()), 0u) << "the fresh folder carries its own list";
    EXPECT_TRUE(run.Remove());
}

// While held, the folder cannot be opened by anyone else to delete, rename or write it; once let go, it can.
TEST_F(SecureFolderTest, HeldFolderRefusesDeleteAndWriteOpensUntilClosed)
{
    CSecureFolder folder;
    ASSERT_TRUE(folder.Open(Folder().c_str(), true, m_strWhy)) << m_strWhy;
    const DWORD dwShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    for (const DWORD dwAccess : {static_cast<DWORD>(DELETE), static_cast<DWORD>(FILE_ADD_FILE)}) {
        const SkinUI::CFileHandle hOther(::CreateFileW(Folder().c_str(), dwAccess, dwShareAll, nullptr, OPEN_EXISTING,
                                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        EXPECT_FALSE(hOther.IsValid()) << std::hex << dwAccess;
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << std::hex << dwAccess;
    }
    folder.Close();
    const SkinUI::CFileHandle hAfter(::CreateFileW(Folder().c_str(), DELETE, dwShareAll, nullptr, OPEN_EXISTING,
                                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    EXPECT_TRUE(hAfter.IsValid()) << "positive control: the same open succeeds once the folder is let go";
}

// Someone who holds the folder open to write or delete keeps that open; the folder is then refused
// instead of used.
TEST_F(SecureFolderTest, FolderSomeoneElseHoldsForWritingIsRefused)
{
    ASSERT_TRUE(::CreateDirectoryW(Folder().c_str(), nullptr));
    {
        const SkinUI::CFileHandle hOther(::CreateFileW(Folder().c_str(), FILE_ADD_FILE | WRITE_DAC | DELETE,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ASSERT_TRUE(hOther.IsValid());
        CSecureFolder folder;
        EXPECT_FALSE(folder.Open(Folder().c_str(), false, m_strWhy));
        EXPECT_EQ(m_strWhy, "someone else holds it open for writing or deleting");
    }
    CSecureFolder folder;
    EXPECT_TRUE(folder.Open(Folder().c_str(), false, m_strWhy)) << "positive control: " << m_strWhy;
}

TEST_F(SecureFolderTest, RefusesWhatIsNotAFolder)
{
    std::ofstream(std::filesystem::path(Folder())) << "planted";
    CSecureFolder folder;
    EXPECT_FALSE(folder.Open(Folder().c_str(), true, m_strWhy));
    EXPECT_EQ(m_strWhy, "it is a link or junction, or not a folder");
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_FALSE(folder.Open(m_temp.File(L"missing").c_str(), false, m_strWhy)) << "never created unless asked";
    EXPECT_EQ(::GetFileAttributesW(m_temp.File(L"missing").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SecureFolderTest, RefusesAJunctionWithoutEnteringIt)
{
    const std::wstring strTarget = m_temp.File(L"elsewhere");
    ASSERT_TRUE(::CreateDirectoryW(strTarget.c_str(), nullptr));
    if (!MakeJunction(Folder(), strTarget))
        GTEST_SKIP() << "this file system makes no junctions (Wine does not implement FSCTL_SET_REPARSE_POINT for "
                        "mount points); the refusal is shown on Windows only";
    CSecureFolder folder;
    EXPECT_FALSE(folder.Open(Folder().c_str(), true, m_strWhy));
    EXPECT_EQ(m_strWhy, "it is a link or junction, or not a folder");
}

TEST_F(SecureFolderTest, EachRunGetsAFreshFolderThatGoesAwayWithEverythingInIt)
{
    CSecureFolder folder;
    ASSERT_TRUE(folder.Open(Folder().c_str(), true, m_strWhy)) << m_strWhy;
    std::set<std::wstring> names;
    CSecureFolder runs[3];
    for (CSecureFolder& run : runs) {
        ASSERT_TRUE(folder.CreateFreshSubfolder(L"run-", run, m_strWhy)) << m_strWhy;
        EXPECT_EQ(run.Path().rfind(Folder() + L"\\run-", 0), 0u);
        EXPECT_EQ(ChangeRightsOfOrdinaryUsers(run.Path()), 0u);
        names.insert(run.Path());
    }
    EXPECT_EQ(names.size(), 3u);
    ExpectPlainSiblingSeenOpen(m_temp);

    CSecureFolder& run = runs[0];
    CSecureFolder temp;
    ASSERT_TRUE(run.CreateSubfolder(L"tmp", temp, m_strWhy)) << m_strWhy;
    CSecureFolder again;
    EXPECT_FALSE(run.CreateSubfolder(L"tmp", again, m_strWhy)) << "a subfolder is made new or not at all";
    temp.Close();
    std::ofstream(std::filesystem::path(run.Path() + L"\\tmp\\left.dll")) << "left by the setup program";
    std::ofstream(std::filesystem::path(run.Path() + L"\\vexmora_online.exe")) << "MZ";
    ::SetFileAttributesW((run.Path() + L"\\vexmora_online.exe").c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring strPath = run.Path();
    EXPECT_TRUE(run.Remove());
    EXPECT_FALSE(run.IsOpen());
    EXPECT_EQ(::GetFileAttributesW(strPath.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW(runs[1].Path().c_str()), INVALID_FILE_ATTRIBUTES) << "other runs keep theirs";
}

// The decision behind every folder rule, on descriptors in the form Windows gives them: Wine keeps no
// owners and only permission bits, so what Windows would read back is spelled out here.
struct TDescriptorCase {
    const char* pszName;
    LPCWSTR pszSddl;
    bool bOthersMayChange;
};

void PrintTo(const TDescriptorCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

#define VEXMORA_TI L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
#define VEXMORA_USER L"S-1-5-21-1004336348-1177238915-682003330-1001"

const TDescriptorCase kDescriptorCases[] = {
    {"ProgramFiles",
     L"O:" VEXMORA_TI L"G:" VEXMORA_TI L"D:PAI(A;;FA;;;" VEXMORA_TI L")(A;CIIO;GA;;;" VEXMORA_TI L")(A;;0x1301bf;;;SY)("
     L"A;OICIIO;GA;;;SY)(A;"
     L";0x1301bf;;;BA)(A;"
     L"OICIIO;GA;;;BA)(A;;"
     L"0x1200a9;;;BU)(A;"
     L"OICIIO;GXGR;;;BU)"
     L"(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)(A;OICIIO;GXGR;;;AC)",
     false},
    {"FolderMadeProtectedByTheInstaller", L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", false},
    {"ProductFolderInheritingFromProgramFiles",
     L"O:BAD:AI(A;ID;FA;;;" VEXMORA_TI L")(A;CIIOID;GA;;"
     L";" VEXMORA_TI L")(A;ID;0x1301bf;;;SY)(A;OICIIOID;GA;;;SY)(A;ID;0x1301bf;;;BA)("
     L"A;OICIIOID;GA;;;BA)(A;ID;0x1200a9;;;BU)"
     L"(A;OICIIOID;GXGR;;;BU)(A;OICIIOID;GA;;;CO)",
     false},
    {"DriveRoot",
     L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)"
     L"(A;OICI;0x1200a9;;;BU)(A;;0x1301bf;;;AU)(A;OICIIO;SDGXGWGR;;;AU)(A;;LC;;;AU)",
     true},
    {"FolderAUserMadeBelowARoot",
     L"O"
     L":" VEXMORA_USER L"D:AI(A;ID;FA;;;BA)(A;OICIIOID;GA;;;BA)(A;ID;FA;;;SY)(A;OICIIOID;GA;;;SY)(A;OICIID;0x1200a9;;;"
     L"BU)"
     L"(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)",
     true},
    {"UserOwnedFolderThatLooksProtected",
     L"O:" VEXMORA_USER L"D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", true},
    {"NoOwnerRead", L"D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true},
    {"UsersWriteOnlyInheritedToFiles",
     L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OIIO;GW;;;BU)", true},
    {"EveryoneMayChangeTheList", L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;WD;;;WD)", true},
    {"DenyBeforeAnAllowIsNotCountedOn", L"O:BAD:PAI(D;;FA;;;AU)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;AU)",
     true},
    {"CreatorOwnerOnTheFolderItself", L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;FA;;;CO)", true},
    {"AllowObjectEntryIsNotRead", L"O:BAD:PAI(A;OICI;FA;;;SY)(OA;;CC;bf967a86-0de6-11d0-a285-00aa003049e2;;BU)", true},
    {"NotADescriptor", L"this is no descriptor", true},
};

class DescriptorRulesTest : public testing::TestWithParam<TDescriptorCase> {};

TEST_P(DescriptorRulesTest, OthersMayChangeAsWindowsWouldCheck)
{
    const TDescriptorCase& c = GetParam();
    EXPECT_EQ(DescriptorRules::OthersMayChangeSddl(c.pszSddl), c.bOthersMayChange);
}

INSTANTIATE_TEST_SUITE_P(WindowsFolders, DescriptorRulesTest, testing::ValuesIn(kDescriptorCases),
                         [](const testing::TestParamInfo<TDescriptorCase>& info) { return info.param.pszName; });

// A FAT volume reads back a present but null list: everyone may do everything. (Wine's string parser makes
// an empty list of "D:NO_ACCESS_CONTROL", so the descriptor is put together here as Windows reads it.)
TEST(DescriptorRulesNullListTest, NullListLetsEveryoneChangeIt)
{
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD cbSid = sizeof(administrators);
    ASSERT_TRUE(::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &cbSid));
    ASSERT_TRUE(::SetSecurityDescriptorOwner(&descriptor, administrators, FALSE));
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    EXPECT_TRUE(DescriptorRules::OthersMayChange(&descriptor));
    EXPECT_FALSE(DescriptorRules::OthersMayChangeSddl(L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"))
        << "positive control: the same owner with a list of administrators only is closed";
}

// Test builds trust the installer's own user as well (Wine reads back its own owner); the user that
// trust names is the only one it adds.
TEST(DescriptorRulesTrustTest, AlsoTrustedUserCountsLikeAdministratorsAndNoOneElse)
{
    SkinUI::CLocalMemory<PSID> user;
    SkinUI::CLocalMemory<PSID> other;
    ASSERT_TRUE(::ConvertStringSidToSidW(VEXMORA_USER, user.Put()));
    ASSERT_TRUE(::ConvertStringSidToSidW(L"S-1-5-21-1004336348-1177238915-682003330-1002", other.Put()));
    const LPCWSTR pszOwned = L"O:" VEXMORA_USER L"D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;" VEXMORA_USER L")";
    EXPECT_TRUE(DescriptorRules::OthersMayChangeSddl(pszOwned));
    EXPECT_FALSE(DescriptorRules::OthersMayChangeSddl(pszOwned, user.Get()));
    EXPECT_TRUE(DescriptorRules::OthersMayChangeSddl(pszOwned, other.Get()));
}

// The settings file is written through a handle opened inside its held folder, as the profile functions
// would write it: the rest of the file stays, a missing key or section is added, names match in any case.
struct TIniCase {
    const char* pszName;
    const char* pszBefore;  // null: no file yet
    const char* pszAfter;
};

const TIniCase kIniCases[] = {
    {"NewFile", nullptr, "[Language]\r\nLanguageType=1\r\n"},
    {"EmptyFile", "", "[Language]\r\nLanguageType=1\r\n"},
    {"ValueReplaced", "[Language]\r\nLanguageType=0\r\n", "[Language]\r\nLanguageType=1\r\n"},
    {"OtherLetterCase", "[language]\r\nlanguagetype=0\r\nFont=9\r\n", "[language]\r\nLanguageType=1\r\nFont=9\r\n"},
    {"KeyAddedToItsSection", "[Language]\r\nFont=9\r\n\r\n[Window]\r\nX=1\r\n",
     "[Language]\r\nFont=9\r\nLanguageType=1\r\n\r\n[Window]\r\nX=1\r\n"},
    {"SectionAddedAfterTheRest", "[Window]\r\nX=1", "[Window]\r\nX=1\r\n[Language]\r\nLanguageType=1\r\n"},
};

class SettingsIniTest : public testing::TestWithParam<TIniCase> {};

TEST_P(SettingsIniTest, WrittenAsTheProfileFunctionsWouldAndReadBackByThem)
{
    const TIniCase& c = GetParam();
    CTempFolder temp;
    const std::wstring strIni = temp.File(L"Configures.ini");
    if (c.pszBefore != nullptr) std::ofstream(std::filesystem::path(strIni), std::ios::binary) << c.pszBefore;
    ASSERT_TRUE(CInstallLocation::WriteLanguageSetting(strIni.c_str(), 2052));
    std::ifstream file(std::filesystem::path(strIni), std::ios::binary);
    const std::string strAfter((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(strAfter, c.pszAfter);
    wchar_t szValue[8] = {};
    ::GetPrivateProfileStringW(L"Language", L"LanguageType", L"", szValue, 8, strIni.c_str());
    EXPECT_STREQ(szValue, L"1");
}

INSTANTIATE_TEST_SUITE_P(Texts, SettingsIniTest, testing::ValuesIn(kIniCases),
                         [](const testing::TestParamInfo<TIniCase>& info) { return info.param.pszName; });

TEST(SettingsIniLinkTest, FileWithASecondNameIsNotWritten)
{
    CTempFolder temp;
    const std::wstring strElsewhere = temp.File(L"elsewhere.ini");
    const std::wstring strIni = temp.File(L"Configures.ini");
    std::ofstream(std::filesystem::path(strElsewhere), std::ios::binary) << "[Keep]\r\n";
    ASSERT_TRUE(::CreateHardLinkW(strIni.c_str(), strElsewhere.c_str(), nullptr));
    EXPECT_FALSE(CInstallLocation::WriteLanguageSetting(strIni.c_str(), 2052));
    {
        std::ifstream file(std::filesystem::path(strElsewhere), std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()), "[Keep]\r\n");
    }
    ASSERT_TRUE(::DeleteFileW(strElsewhere.c_str())) << "error " << ::GetLastError();
    EXPECT_TRUE(CInstallLocation::WriteLanguageSetting(strIni.c_str(), 2052)) << "positive control: one name again";
}

}  // namespace
