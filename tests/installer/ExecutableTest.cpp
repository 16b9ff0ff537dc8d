// The installer executable's own metadata, read from the file: icon group, skin package, manifest and
// the exported library interface.
#include "InstallerProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

#pragma pack(push, 2)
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
struct TGroupIconDir {
    WORD idReserved;
    WORD idType;
    WORD idCount;
    TGroupIconEntry idEntries[1];
};
#pragma pack(pop)

class ExecutableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hModule.Reset(::LoadLibraryExW(InstallerPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(m_hModule);
    }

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
    ASSERT_GE(group.size(), sizeof(TGroupIconDir));
    const auto* dir = reinterpret_cast<const TGroupIconDir*>(group.data());
    ASSERT_EQ(dir->idCount, 6);
    const int expected[] = {128, 64, 48, 32, 24, 16};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dir->idEntries[i].bWidth, expected[i]);
        EXPECT_EQ(dir->idEntries[i].bHeight, expected[i]);
        EXPECT_EQ(dir->idEntries[i].wBitCount, 32);
    }
    EXPECT_NE(::LoadImageW(m_hModule.Get(), MAKEINTRESOURCEW(131), IMAGE_ICON, 48, 48, LR_SHARED), nullptr);
}

TEST_F(ExecutableTest, SkinPackageIsAZipArchive)
{
    const std::string zip = Resource(MAKEINTRESOURCEW(130), L"ZIPRES");
    ASSERT_GE(zip.size(), 22u);
    EXPECT_EQ(zip.compare(0, 4, "PK\x03\x04"), 0);
    EXPECT_NE(zip.rfind("PK\x05\x06"), std::string::npos) << "end of central directory";
}

TEST_F(ExecutableTest, ManifestAsksForAdministratorAndCommonControls6)
{
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
    for (const char* needle : {"level=\"requireAdministrator\"", "uiAccess=\"false\"",
                               "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\""}) {
        EXPECT_NE(manifest.find(needle), std::string::npos) << needle;
    }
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
    const SkinUI::CModuleHandle hModule(
        ::LoadLibraryExW(InstallerPath().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    ASSERT_TRUE(hModule);
    for (const char* symbol : {"_ZN6SkinUI8UIGetAppEv", "_ZN6SkinUI11CSkinString6AssignEPKwi",
                               "_ZN6SkinUI14CUIApplication12InitInstanceEP11HINSTANCE__"}) {
        EXPECT_NE(::GetProcAddress(hModule.Get(), symbol), nullptr) << symbol;
    }
}

}  // namespace
