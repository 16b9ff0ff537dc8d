// The folders the elevated installer writes into: made safe or refused, fresh per run, removed after.
#include "../support/FolderSecurity.h"
#include "SecureFolder.h"
#include "TempFolder.h"

#include <winioctl.h>

#include <cstring>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

TEST_F(SecureFolderTest, MissingFolderIsCreatedProtected)
{
    CSecureFolder folder;
    ASSERT_TRUE(folder.Open(Folder().c_str(), true, m_strWhy)) << m_strWhy;
    EXPECT_NE(::GetFileAttributesW(Folder().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(ChangeRightsOfOrdinaryUsers(Folder()), 0u);
    EXPECT_FALSE(folder.Describe().empty());
}

TEST_F(SecureFolderTest, FolderMadeInAdvanceOpenToEveryoneIsTakenOver)
{
    ASSERT_TRUE(::CreateDirectoryW(Folder().c_str(), nullptr));
    ASSERT_TRUE(TestSupport::OpenToEveryone(Folder()));
    ASSERT_NE(ChangeRightsOfOrdinaryUsers(Folder()), 0u) << "the fixture must start open";
    CSecureFolder folder;
    ASSERT_TRUE(folder.Open(Folder().c_str(), false, m_strWhy)) << m_strWhy;
    EXPECT_EQ(ChangeRightsOfOrdinaryUsers(Folder()), 0u) << "no write for Users, Authenticated Users or Everyone";
    EXPECT_EQ(folder.Describe().rfind("taken over", 0), 0u) << folder.Describe();
}

TEST_F(SecureFolderTest, RefusesWhatIsNotAFolder)
{
    std::ofstream(std::filesystem::path(Folder())) << "planted";
    CSecureFolder folder;
    EXPECT_FALSE(folder.Open(Folder().c_str(), true, m_strWhy));
    EXPECT_EQ(m_strWhy, "it is not a folder");
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_FALSE(folder.Open(m_temp.File(L"missing").c_str(), false, m_strWhy)) << "never created unless asked";
    EXPECT_EQ(::GetFileAttributesW(m_temp.File(L"missing").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SecureFolderTest, RefusesAJunctionWithoutEnteringIt)
{
    const std::wstring strTarget = m_temp.File(L"elsewhere");
    ASSERT_TRUE(::CreateDirectoryW(strTarget.c_str(), nullptr));
    if (!MakeJunction(Folder(), strTarget)) GTEST_SKIP() << "this file system makes no junctions";
    CSecureFolder folder;
    EXPECT_FALSE(folder.Open(Folder().c_str(), true, m_strWhy));
    EXPECT_EQ(m_strWhy, "it is a link or junction");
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

    CSecureFolder& run = runs[0];
    ASSERT_TRUE(::CreateDirectoryW((run.Path() + L"\\sub").c_str(), nullptr));
    std::ofstream(std::filesystem::path(run.Path() + L"\\sub\\left.dll")) << "left by the setup program";
    std::ofstream(std::filesystem::path(run.Path() + L"\\vexmora_online.exe")) << "MZ";
    ::SetFileAttributesW((run.Path() + L"\\vexmora_online.exe").c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring strPath = run.Path();
    EXPECT_TRUE(run.Remove());
    EXPECT_FALSE(run.IsOpen());
    EXPECT_EQ(::GetFileAttributesW(strPath.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW(runs[1].Path().c_str()), INVALID_FILE_ATTRIBUTES) << "other runs keep theirs";
}

}  // namespace
