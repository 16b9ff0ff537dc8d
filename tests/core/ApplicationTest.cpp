// The application object: its settings store in both modes, the single-instance switch and the skin
// source set-up.
#include "manager/PaintManagerUI.h"
#include "window/UIApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using SkinUI::CPaintManagerUI;
using SkinUI::CSkinString;
using SkinUI::CUIApplication;
using SkinUI::CUIAppRegistryKey;

namespace {

// Builds a file name in the temp directory that includes the process id, so concurrent test runs
// never share one file. TearDown deletes it.
std::wstring TempIniPath()
{
    wchar_t dir[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + L"vexmora_profile_" + std::to_wstring(::GetCurrentProcessId()) + L".ini";
}

std::wstring RawIniText(const std::wstring& file, LPCWSTR section, LPCWSTR key)
{
    wchar_t text[256] = {};
    ::GetPrivateProfileStringW(section, key, L"<none>", text, 256, file.c_str());
    return text;
}

bool RegistryKeyExists(const std::wstring& path)
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    ::RegCloseKey(hKey);
    return true;
}

class IniProfileTest : public ::testing::Test {
protected:
    // File mode: a null first argument and a path make the store read and write that file.
    void SetUp() override { store.SetRegistryKey(nullptr, file.c_str()); }
    void TearDown() override { ::DeleteFileW(file.c_str()); }

    const std::wstring file = TempIniPath();
    CUIAppRegistryKey store;
};

TEST_F(IniProfileTest, BinaryIsStoredAsLettersAndReadBack)
{
    const BYTE bytes[] = {0x00, 0x1F, 0xA5};
    ASSERT_TRUE(store.WriteBinary(L"Data", L"Blob", bytes, 3));
    // Each byte becomes two letters: 'A' plus the low nibble, then 'A' plus the high nibble. 0x1F
    // gives 'A'+15 = 'P' then 'A'+1 = 'B', and 0xA5 gives "FK", so three bytes make six letters.
    EXPECT_EQ(RawIniText(file, L"Data", L"Blob"), L"AAPBFK");

    BYTE* pData = nullptr;
    UINT nBytes = 0;
    // A hit returns 1 and hands back a new block that the caller owns. The test frees it with
    // delete[] through the unique_ptr.
    ASSERT_EQ(store.ReadBinary(L"Data", L"Blob", &pData, &nBytes), 1);
    std::unique_ptr<BYTE[]> owned(pData);
    ASSERT_EQ(nBytes, 3u);
    EXPECT_EQ(0, memcmp(pData, bytes, 3));
}

TEST_F(IniProfileTest, MissingBinaryYieldsNothing)
{
    // Both outputs start as non-empty sentinels, so the test proves that a miss resets them to
    // null and zero.
    BYTE* pData = reinterpret_cast<BYTE*>(1);
    UINT nBytes = 7;
    EXPECT_EQ(store.ReadBinary(L"Data", L"Absent", &pData, &nBytes), 0);
    EXPECT_EQ(pData, nullptr);
    EXPECT_EQ(nBytes, 0u);
}

TEST_F(IniProfileTest, IntegersAndTextsRoundTripWithDefaults)
{
    EXPECT_TRUE(store.WriteInt(L"Main", L"Count", -42));
    EXPECT_EQ(RawIniText(file, L"Main", L"Count"), L"-42");
    // ReadInt returns an unsigned value, so the stored -42 is compared after a cast back to int.
    // The absent key yields the default 5.
    EXPECT_EQ(static_cast<int>(store.ReadInt(L"Main", L"Count", 5)), -42);
    EXPECT_EQ(store.ReadInt(L"Main", L"Absent", 5), 5u);

    EXPECT_TRUE(store.WriteString(L"Main", L"Name", L"Vexmora"));
    EXPECT_STREQ(store.ReadString(L"Main", L"Name", L"x").GetData(), L"Vexmora");
    EXPECT_STREQ(store.ReadString(L"Main", L"Absent", L"fallback").GetData(), L"fallback");
    // A null default reads back as an empty string, not a null pointer.
    EXPECT_STREQ(store.ReadString(L"Main", L"Absent", nullptr).GetData(), L"");

    CSkinString value;
    EXPECT_EQ(store.GetValue(L"Main", L"Name", value, L"x"), 1);
    EXPECT_STREQ(value.GetData(), L"Vexmora");
}

TEST(ProfileWithoutFileTest, ReportsFailureInsteadOfWritingElsewhere)
{
    // Without SetRegistryKey the store has no target: writes report 0 and reads fall back to their
    // defaults.
    CUIAppRegistryKey store;
    EXPECT_EQ(store.WriteString(L"S", L"K", L"v"), 0);
    EXPECT_EQ(store.ReadInt(L"S", L"K", 9), 9u);
    EXPECT_STREQ(store.ReadString(L"S", L"K", L"d").GetData(), L"d");
}

class RegistryProfileTest : public ::testing::Test {
protected:
    // Registry mode: values live under HKEY_CURRENT_USER\software\<first argument>\<application
    // name>, as the key checks and TearDown's tree delete show. The process id in the name keeps
    // runs apart.
    void SetUp() override { store.SetRegistryKey(L"VexmoraTests", app.c_str()); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, (L"software\\VexmoraTests\\" + app).c_str()); }

    const std::wstring app = L"Profile" + std::to_wstring(::GetCurrentProcessId());
    CUIAppRegistryKey store;
};

TEST_F(RegistryProfileTest, ValuesRoundTripUnderTheCurrentUser)
{
    EXPECT_EQ(store.WriteInt(L"Main", L"Count", 1234), 1);
    EXPECT_EQ(store.ReadInt(L"Main", L"Count", 0), 1234u);
    int n = 0;
    // A missing value makes GetValue return 0 and store the given default in the output.
    EXPECT_EQ(store.GetValue(L"Main", L"Absent", n, 77), 0);
    EXPECT_EQ(n, 77);

    EXPECT_EQ(store.WriteString(L"Main", L"Name", L"文字 text"), 1);
    EXPECT_STREQ(store.ReadString(L"Main", L"Name", L"").GetData(), L"文字 text");

    const BYTE bytes[] = {0x00, 0xFF, 0x10, 0x80};
    EXPECT_EQ(store.WriteBinary(L"Main", L"Blob", bytes, 4), 1);
    BYTE* pData = nullptr;
    UINT nBytes = 0;
    ASSERT_EQ(store.ReadBinary(L"Main", L"Blob", &pData, &nBytes), 1);
    std::unique_ptr<BYTE[]> owned(pData);
    ASSERT_EQ(nBytes, 4u);
    EXPECT_EQ(0, memcmp(pData, bytes, 4));
    // Each section becomes a subkey of the application key.
    EXPECT_TRUE(RegistryKeyExists(L"software\\VexmoraTests\\" + app + L"\\Main"));
}

TEST_F(RegistryProfileTest, NullTextDeletesValueAndNullKeyDeletesSection)
{
    ASSERT_EQ(store.WriteString(L"Main", L"A", L"1"), 1);
    ASSERT_EQ(store.WriteString(L"Main", L"B", L"2"), 1);

    // A null text deletes just that value; B stays.
    EXPECT_EQ(store.WriteString(L"Main", L"A", nullptr), 1);
    EXPECT_STREQ(store.ReadString(L"Main", L"A", L"gone").GetData(), L"gone");
    EXPECT_STREQ(store.ReadString(L"Main", L"B", L"gone").GetData(), L"2");

    // A null key removes the whole section subkey.
    EXPECT_EQ(store.WriteString(L"Main", nullptr, nullptr), 1);
    EXPECT_FALSE(RegistryKeyExists(L"software\\VexmoraTests\\" + app + L"\\Main"));
}

TEST_F(RegistryProfileTest, TextWithoutTerminatorIsReadSafely)
{
    ASSERT_EQ(store.WriteString(L"Main", L"Seed", L"x"), 1);
    HKEY hKey = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, (L"software\\VexmoraTests\\" + app + L"\\Main").c_str(), 0, KEY_WRITE,
                              &hKey),
              ERROR_SUCCESS);
    // Three wide units with no terminator. sizeof gives 6 bytes, so the stored REG_SZ data ends
    // right after 'c' and the read has to stop there.
    const wchar_t raw[] = {L'a', L'b', L'c'};
    ::RegSetValueExW(hKey, L"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw), sizeof(raw));
    ::RegCloseKey(hKey);
    EXPECT_STREQ(store.ReadString(L"Main", L"Raw", L"").GetData(), L"abc");
}

TEST(ApplicationTest, SingleInstanceNeedsAName)
{
    CUIApplication app;
    // Both the empty and the null name are refused, so no guard is set and InitInstance later
    // reports a zero single-instance message.
    EXPECT_FALSE(app.SetSingleApplication(true, L""));
    EXPECT_FALSE(app.SetSingleApplication(true, nullptr));
    // By this point the object is the one UIGetApp returns.
    EXPECT_EQ(SkinUI::UIGetApp(), &app);
    ASSERT_TRUE(app.InitInstance(::GetModuleHandleW(nullptr)));
    EXPECT_EQ(app.GetSingleInstanceMessage(), 0u);
    app.ExitInstance();
}

TEST(ApplicationTest, SecondHolderOfTheGuardIsRefused)
{
    const std::wstring name = L"vexmora test guard " + std::to_wstring(::GetCurrentProcessId());
    CUIApplication first;
    ASSERT_TRUE(first.SetSingleApplication(true, name.c_str()));
    ASSERT_TRUE(first.InitInstance(::GetModuleHandleW(nullptr)));
    EXPECT_NE(first.GetSingleInstanceMessage(), 0u);
    {
        // The second object lives in its own scope, so it is destroyed before the first one exits.
        CUIApplication second;
        ASSERT_TRUE(second.SetSingleApplication(true, name.c_str()));
        // The guard is already held, so this InitInstance fails. It still reports the same message
        // value as the first object.
        EXPECT_FALSE(second.InitInstance(::GetModuleHandleW(nullptr)));
        EXPECT_EQ(second.GetSingleInstanceMessage(), first.GetSingleInstanceMessage());
    }
    first.ExitInstance();
}

// The test program carries a ZIPRES resource 130 (see TestResources.rc) but no resource 131.
TEST(ApplicationTest, ZipResourceSourceFallsBackWhenTheResourceIsMissing)
{
    {
        CUIApplication app;
        // Resource 131 does not exist, yet InitInstance succeeds with the fallback: resource type
        // 4, no zip name, and the instance path followed by "skin\" as resource path.
        app.SetResType_ZipResource(L"skin", L"", 131, L"ZIPRES");
        ASSERT_TRUE(app.InitInstance(::GetModuleHandleW(nullptr)));
        EXPECT_EQ(CPaintManagerUI::GetResourceType(), 4);
        EXPECT_TRUE(CPaintManagerUI::GetResourceZip().IsEmpty());
        const CSkinString expected = CPaintManagerUI::GetInstancePath() + L"skin\\";
        EXPECT_STREQ(CPaintManagerUI::GetResourcePath().GetData(), expected.GetData());
        app.ExitInstance();
    }
    {
        CUIApplication app;
        // The existing resource 130, passed with 0x10000 set, yields the zip name "membuffer", and
        // ExitInstance clears it again.
        app.SetResType_ZipResource(L"skin", L"", 0x10000 | 130, L"ZIPRES");
        ASSERT_TRUE(app.InitInstance(::GetModuleHandleW(nullptr)));
        EXPECT_STREQ(CPaintManagerUI::GetResourceZip().GetData(), L"membuffer");
        app.ExitInstance();
        EXPECT_TRUE(CPaintManagerUI::GetResourceZip().IsEmpty());
    }
}

}  // namespace
