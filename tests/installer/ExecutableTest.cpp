// The installer executable's own metadata, read from the file: icon group, skin package, manifest, the
// exported library interface, and what keeps its build reproducible.
#include "InstallerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

#pragma pack(push, 2)
// One entry of a group-icon resource exactly as stored in the file. The 2-byte packing makes each
// entry 14 bytes, which matches the resource bytes so they can be overlaid directly.
struct TGroupIconEntry {
    BYTE bWidth;  // 0 stands for 256
    BYTE bHeight;
    BYTE bColorCount;
    BYTE bReserved;
    WORD wPlanes;
    WORD wBitCount;
    DWORD dwBytesInRes;
    WORD nId;
};
// The header is three WORDs followed by idCount entries. idEntries is declared with one element,
// so sizeof covers only the header and the first entry (6 + 14 = 20 bytes), and later entries are
// reached by indexing past it.
struct TGroupIconDir {
    WORD idReserved;
    WORD idType;
    WORD idCount;
    TGroupIconEntry idEntries[1];
};
#pragma pack(pop)

// Loading the installer as a data file maps its resources without running its code or resolving
// its imports. Every TEST_F here stops in SetUp if that load fails.
class ExecutableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hModule.Reset(::LoadLibraryExW(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(m_hModule);
    }

    // Returns the resource's bytes copied into a string, or an empty string when the name and type
    // are not found. Callers can therefore check the size before overlaying a struct.
    std::string Resource(LPCWSTR name, LPCWSTR type) const
    {
        const HRSRC hRes = ::FindResourceW(m_hModule.Get(), name, type);
        if (hRes == nullptr) return std::string();
        const auto* data = static_cast<const char*>(::LockResource(::LoadResource(m_hModule.Get(), hRes)));
        return std::string(data, ::SizeofResource(m_hModule.Get(), hRes));
    }

    SkinUI::CModuleHandle m_hModule;
};

TEST_F(ExecutableTest, IconGroupHasSixSquare32BitImages)
{
    const std::string group = Resource(MAKEINTRESOURCEW(131), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    // At least 20 bytes, so the header and the first entry can be read.
    ASSERT_GE(group.size(), sizeof(TGroupIconDir));
    const auto* dir = reinterpret_cast<const TGroupIconDir*>(group.data());
    ASSERT_EQ(dir->idCount, 6);
    // The sizes are listed largest first. bWidth and bHeight hold the pixel size itself because
    // none of them is 256.
    const int expected[] = {128, 64, 48, 32, 24, 16};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dir->idEntries[i].bWidth, expected[i]);
        EXPECT_EQ(dir->idEntries[i].bHeight, expected[i]);
        EXPECT_EQ(dir->idEntries[i].wBitCount, 32);
    }
    // The group must also be usable by the system loader. LR_SHARED leaves the returned handle to
    // the system, so nothing is destroyed here.
    EXPECT_NE(::LoadImageW(m_hModule.Get(), MAKEINTRESOURCEW(131), IMAGE_ICON, 48, 48, LR_SHARED), nullptr);
}

TEST_F(ExecutableTest, SkinPackageIsAZipArchive)
{
    const std::string zip = Resource(MAKEINTRESOURCEW(130), L"ZIPRES");
    ASSERT_GE(zip.size(), 22u);
    // The archive must start with the local-header signature. The end marker is searched from the
    // back, where it sits after the entries.
    EXPECT_EQ(zip.compare(0, 4, "PK\x03\x04"), 0);
    EXPECT_NE(zip.rfind("PK\x05\x06"), std::string::npos) << "end of central directory";
}

TEST_F(ExecutableTest, ManifestAsksForAdministratorAndCommonControls6)
{
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    // Each needle is a plain substring search, so attribute order and the surrounding whitespace
    // do not matter. A miss reports the needle that was not found.
    for (const char* needle : {"level=\"requireAdministrator\"", "uiAccess=\"false\"",
                               "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\""}) {
        EXPECT_NE(manifest.find(needle), std::string::npos) << needle;
    }
}

// The oldest Windows the program starts on is Windows 7 with the update that brings
// SetDefaultDllDirectories (KB2533623), which the program imports by name: the list names 7 to 10.
TEST_F(ExecutableTest, ManifestListsTheSystemsTheProgramStartsOn)
{
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    const std::vector<std::string> expected = {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",   // 10 and 11
                                               "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",   // 8.1
                                               "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",   // 8
                                               "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"};  // 7
    std::vector<std::string> listed;
    const std::string strKey = "<supportedOS Id=\"";
    // Collects every supportedOS Id in document order. Each Id is cut to the length of the first
    // expected GUID (38 characters with braces). Comparing the whole vector also fails on an
    // extra, missing or reordered entry. Searching again from nAt + 1 moves past the current
    // match.
    for (size_t nAt = manifest.find(strKey); nAt != std::string::npos; nAt = manifest.find(strKey, nAt + 1))
        listed.push_back(manifest.substr(nAt + strKey.size(), expected[0].size()));
    EXPECT_EQ(listed, expected);
}

TEST_F(ExecutableTest, ManifestDeclaresPerMonitorDpiAwareness)
{
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    for (const char* needle :
         {"<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
          "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2,PerMonitor</dpiAwareness>"}) {
        EXPECT_NE(manifest.find(needle), std::string::npos) << needle;
    }
}

TEST(ExecutableExportsTest, LibraryInterfaceIsExportedUnderDecoratedNames)
{
    // DONT_RESOLVE_DLL_REFERENCES maps the image without calling its entry point or loading its
    // imports. The exports can still be looked up by name.
    const SkinUI::CModuleHandle hModule(
        ::LoadLibraryExW(InstallerPath().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    ASSERT_TRUE(hModule);
    // GetProcAddress matches the decorated names exactly as written, so an export under any other
    // decoration fails.
    for (const char* symbol : {"_ZN6SkinUI8UIGetAppEv", "_ZN6SkinUI11CSkinString6AssignEPKwi",
                               "_ZN6SkinUI14CUIApplication12InitInstanceEP11HINSTANCE__"}) {
        EXPECT_NE(::GetProcAddress(hModule.Get(), symbol), nullptr) << symbol;
    }
}

// Two builds of the same source in different folders give the same bytes: no time of the link in the
// header or the export directory, and no path of the checkout or the build tree (the test runs from
// the build tree, so its own path gives both).
TEST(ExecutableReproducibleTest, HeaderAndExportTimeStampsAreFixed)
{
    const SkinUI::CModuleHandle hModule(
        ::LoadLibraryExW(InstallerPath().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    ASSERT_TRUE(hModule);
    // The handle is the base of the mapped image, so e_lfanew and the directory RVAs are added to
    // it directly.
    const auto* pBase = reinterpret_cast<const BYTE*>(hModule.Get());
    const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    ASSERT_EQ(pNt->Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(pNt->FileHeader.TimeDateStamp, 0u);
    const IMAGE_DATA_DIRECTORY& exports = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // This is an assert rather than an expect: with no export directory, the next line would read
    // the image base as an export directory.
    ASSERT_NE(exports.VirtualAddress, 0u) << "the program exports the library's interface";
    EXPECT_EQ(reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(pBase + exports.VirtualAddress)->TimeDateStamp, 0u);
}

// Finds the text either one byte per character or as UTF-16LE, built by following each char with a
// zero byte. For example, "ab" is also searched as "a\0b\0".
bool Holds(const std::string& bytes, const std::string& strText)
{
    std::string strWide;
    for (const char ch : strText)
        strWide += std::string{ch, '\0'};
    return bytes.find(strText) != std::string::npos || bytes.find(strWide) != std::string::npos;
}

TEST(ExecutableReproducibleTest, NoBuildPathIsEmbedded)
{
    // Z:\<checkout>\build\<triplet>\installer\VexmoraSetup.exe, the checkout as Wine maps the Unix root.
    const std::wstring& strPath = InstallerPath();
    // The first "\build\" splits the checkout from the build tree.
    const size_t nBuild = strPath.find(L"\\build\\");
    ASSERT_EQ(strPath.compare(0, 2, L"Z:"), 0) << "the installer lies on the Unix file system";
    ASSERT_NE(nBuild, std::wstring::npos);
    std::string strCheckout;
    // Drops the drive letter and colon, then turns backslashes into slashes. For example,
    // Z:\src\app\build\... becomes /src/app.
    for (const wchar_t ch : strPath.substr(2, nBuild - 2))
        strCheckout += ch == L'\\' ? '/' : static_cast<char>(ch);
    const std::string bytes = ReadWholeFile(std::filesystem::path(strPath));
    // A file this small is taken as a failed read, not an executable.
    ASSERT_GT(bytes.size(), 4096u);
    EXPECT_FALSE(Holds(bytes, strCheckout)) << strCheckout;
    // The search finds the path where it is, in either form.
    EXPECT_TRUE(Holds(bytes + "x" + strCheckout + "/installer/main.cpp", strCheckout));
    std::string strWide;
    for (const char ch : strCheckout)
        strWide += std::string{ch, '\0'};
    EXPECT_TRUE(Holds(bytes + strWide, strCheckout));
}

}  // namespace
