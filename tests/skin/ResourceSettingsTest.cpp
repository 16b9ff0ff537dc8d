// The process-wide resource settings and reading a resource by name through them.
#include "../support/CleanResources.h"
#include "SkinTestSupport.h"
#include "manager/PaintManagerUI.h"
#include "skin/ResourceFile.h"
#include "skin/XmlDocumentUI.h"
#include "window/UIApplication.h"

#include <gtest/gtest.h>

#include <string>

using namespace skintest;
using SkinUI::CPaintManagerUI;
using SkinUI::CResourceFile;
using Result = SkinUI::CResourceFile::EResult;

namespace {

// Copies the loaded bytes with their explicit size, so embedded zero bytes survive and an empty
// load gives an empty string.
std::string Content(const CResourceFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
}

// Reads a resource; its bytes, or the failure as text.
std::string Read(LPCTSTR name, DWORD limit = CResourceFile::kNoSizeLimit)
{
    // A fresh CResourceFile is used for each call, so no state from an earlier load carries into
    // the next one.
    CResourceFile file;
    const Result result = file.Load(name, limit);
    // Failures become the same "failure N" text that Failure builds, so each check compares one
    // string whether the load worked or not.
    if (result != Result::Ok) return "failure " + std::to_string(int(result));
    return Content(file);
}

std::string Failure(Result result)
{
    return "failure " + std::to_string(int(result));
}

// Casts away const only because the memory-archive overload of SetResourceZip takes a non-const
// pointer.
LPVOID Bytes(const std::string& bytes)
{
    return const_cast<char*>(bytes.data());
}

using ResourceSettingsTest = CleanResourcesTest;

// Expected results: a backslash is appended unless the path already ends in a separator of either
// kind, so "skin" becomes "skin\\" and "C:/skin/" is kept; an empty path and a null path both
// store an empty string.
TEST_F(ResourceSettingsTest, ResourcePathGetsOneTrailingSeparator)
{
    const struct {
        LPCTSTR given;
        LPCTSTR stored;
    } cases[] = {
        {L"C:\\skin", L"C:\\skin\\"},
        {L"C:\\skin\\", L"C:\\skin\\"},
        {L"C:/skin/", L"C:/skin/"},
        {L"skin", L"skin\\"},
        {L"", L""},
        {nullptr, L""},
    };
    for (const auto& c : cases) {
        CPaintManagerUI::SetResourcePath(c.given);
        EXPECT_STREQ(CPaintManagerUI::GetResourcePath().GetData(), c.stored);
    }
}

TEST_F(ResourceSettingsTest, MemoryArchiveIsSetOnceUntilTerm)
{
    DWORD size = 0;
    const BYTE* fixture = FixtureArchive(&size);
    // The memory overload names the archive "membuffer" and opens it at once, so a handle exists
    // before any read.
    CPaintManagerUI::SetResourceZip(const_cast<BYTE*>(fixture), size, nullptr);
    EXPECT_STREQ(CPaintManagerUI::GetResourceZip().GetData(), L"membuffer");
    EXPECT_TRUE(CPaintManagerUI::IsCachedResourceZip());
    const SkinUI::HZIPARCHIVE first = CPaintManagerUI::GetResourceZipHandle();
    ASSERT_NE(first, nullptr);

    const std::string other = BuildZip({Stored("MainFrame.xml", "<Other/>")}).bytes;
    // While a cached archive is set, a second SetResourceZip changes nothing: the handle stays the
    // first one, the password is not taken and reads still return the fixture's MainFrame.xml
    // rather than "<Other/>".
    CPaintManagerUI::SetResourceZip(Bytes(other), unsigned(other.size()), L"ignored");
    EXPECT_EQ(CPaintManagerUI::GetResourceZipHandle(), first);
    EXPECT_TRUE(CPaintManagerUI::GetResourceZipPwd().IsEmpty());
    EXPECT_EQ(Read(L"MainFrame.xml"), FixtureMainFrameXml());

    // Term clears the name, the cached flag and the handle, which is what lets the next
    // SetResourceZip take effect.
    CPaintManagerUI::Term();
    EXPECT_TRUE(CPaintManagerUI::GetResourceZip().IsEmpty());
    EXPECT_FALSE(CPaintManagerUI::IsCachedResourceZip());
    EXPECT_EQ(CPaintManagerUI::GetResourceZipHandle(), nullptr);
    CPaintManagerUI::SetResourceZip(Bytes(other), unsigned(other.size()), nullptr);
    EXPECT_EQ(Read(L"MainFrame.xml"), "<Other/>");
}

TEST_F(ResourceSettingsTest, ArchiveLookupsIgnoreCaseAndTakeBackslashesAsSlashes)
{
    DWORD size = 0;
    const BYTE* fixture = FixtureArchive(&size);
    // The resource folder is not put in front of entry names.
    CPaintManagerUI::SetResourcePath(L"C:\\elsewhere");
    CPaintManagerUI::SetResourceZip(const_cast<BYTE*>(fixture), size, nullptr);
    const std::string mainFrame = FixtureMainFrameXml();
    // Entry names match regardless of case, and the resource folder set above plays no part in
    // archive lookups.
    for (LPCTSTR name : {L"MainFrame.xml", L"mainframe.XML", L"MAINFRAME.XML"})
        EXPECT_EQ(Read(name), mainFrame);
    const std::string english = Read(L"Lang\\English\\Text.xml");
    EXPECT_NE(english.find("Install now"), std::string::npos);
    // Mixed separators in the request still find the entry, so backslashes and slashes are treated
    // alike.
    EXPECT_EQ(Read(L"lang\\english/TEXT.xml"), english);

    // There are no partial matches: a name without its extension, or with a leading backslash, is
    // not found.
    EXPECT_EQ(Read(L"MainFrame"), Failure(Result::EntryNotFound));
    EXPECT_EQ(Read(L"\\MainFrame.xml"), Failure(Result::EntryNotFound));
    // An entry of zero bytes reports FileEmpty rather than returning empty content.
    EXPECT_EQ(Read(L"Empty.xml"), Failure(Result::FileEmpty));
    // The limit is inclusive: if MainFrame.xml has N bytes, a limit of N-1 gives FileTooLarge and
    // a limit of N returns the bytes.
    EXPECT_EQ(Read(L"MainFrame.xml", DWORD(mainFrame.size() - 1)), Failure(Result::FileTooLarge));
    EXPECT_EQ(Read(L"MainFrame.xml", DWORD(mainFrame.size())), mainFrame);
}

TEST_F(ResourceSettingsTest, CachedArchiveFileStaysOpenUntilReplaced)
{
    CTempFolder folder;
    const std::wstring archive = folder.Write(L"skin.zip", BuildZip({Deflated("a.xml", "<A/>")}).bytes);
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    // The name is taken relative to the resource path, and cached mode keeps the archive open,
    // which the failed DeleteFileW below shows.
    CPaintManagerUI::SetResourceZip(L"skin.zip", true);
    const SkinUI::HZIPARCHIVE hZip = CPaintManagerUI::GetResourceZipHandle();
    ASSERT_NE(hZip, nullptr);
    EXPECT_EQ(Read(L"A.XML"), "<A/>");
    EXPECT_FALSE(::DeleteFileW(archive.c_str()));

    // Setting the same cached archive again, even with another password, keeps the open handle.
    CPaintManagerUI::SetResourceZip(L"skin.zip", true, L"other password");
    EXPECT_EQ(CPaintManagerUI::GetResourceZipHandle(), hZip);

    // The same name uncached closes the archive; it is then opened per read.
    CPaintManagerUI::SetResourceZip(CPaintManagerUI::GetResourceZip(), false, CPaintManagerUI::GetResourceZipPwd());
    EXPECT_STREQ(CPaintManagerUI::GetResourceZip().GetData(), L"skin.zip");
    EXPECT_EQ(CPaintManagerUI::GetResourceZipHandle(), nullptr);
    EXPECT_EQ(Read(L"a.xml"), "<A/>");
    // Deleting now succeeds, so no handle was left open after the uncached read; the next read
    // cannot open the archive and reports ZipNotOpened.
    EXPECT_TRUE(::DeleteFileW(archive.c_str()));
    EXPECT_EQ(Read(L"a.xml"), Failure(Result::ZipNotOpened));
}

TEST_F(ResourceSettingsTest, UncachedArchiveIsOpenedForEachRead)
{
    CTempFolder folder;
    const std::wstring archive = folder.Write(L"skin\\pack.zip", BuildZip({Deflated("doc.xml", "<First/>")}).bytes);
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    // The archive name may contain a subfolder; it is joined to the resource path.
    CPaintManagerUI::SetResourceZip(L"skin\\pack.zip", false);
    EXPECT_EQ(Read(L"doc.xml"), "<First/>");
    // Closed again after the read, so the file can be replaced.
    ASSERT_TRUE(::DeleteFileW(archive.c_str()));
    folder.Write(L"skin\\pack.zip", BuildZip({Deflated("doc.xml", "<Second/>")}).bytes);
    // The replaced archive's content is seen, because each read opens the file anew.
    EXPECT_EQ(Read(L"doc.xml"), "<Second/>");
    // An archive that opens but lacks the entry gives EntryNotFound, not ZipNotOpened.
    EXPECT_EQ(Read(L"missing.xml"), Failure(Result::EntryNotFound));
}

TEST_F(ResourceSettingsTest, ArchiveGivenByAbsolutePathIsOpenedThere)
{
    CTempFolder folder;
    const std::wstring archive = folder.Write(L"abs.zip", BuildZip({Stored("a.xml", "<Abs/>")}).bytes);
    CPaintManagerUI::SetResourcePath(L"C:\\not\\here");
    // An absolute archive path is used as given; the unrelated resource path is not put in front
    // of it.
    CPaintManagerUI::SetResourceZip(archive.c_str(), true);
    EXPECT_NE(CPaintManagerUI::GetResourceZipHandle(), nullptr);
    EXPECT_EQ(Read(L"a.xml"), "<Abs/>");
}

TEST_F(ResourceSettingsTest, ArchiveThatCannotBeOpenedFailsEveryRead)
{
    // A cached archive that cannot be opened leaves the handle null, and every read then reports
    // ZipNotOpened.
    CPaintManagerUI::SetResourceZip(L"missing.zip", true);
    EXPECT_EQ(CPaintManagerUI::GetResourceZipHandle(), nullptr);
    EXPECT_EQ(Read(L"a.xml"), Failure(Result::ZipNotOpened));
    // Term clears that setting before the memory form is tried.
    CPaintManagerUI::Term();

    const std::string garbage(100, 'x');
    // Bytes that are not a ZIP still set the name "membuffer", but no handle results and reads
    // fail the same way.
    CPaintManagerUI::SetResourceZip(Bytes(garbage), unsigned(garbage.size()), nullptr);
    EXPECT_STREQ(CPaintManagerUI::GetResourceZip().GetData(), L"membuffer");
    EXPECT_EQ(CPaintManagerUI::GetResourceZipHandle(), nullptr);
    EXPECT_EQ(Read(L"a.xml"), Failure(Result::ZipNotOpened));
}

TEST_F(ResourceSettingsTest, ArchivePasswordIsUsedInTheAnsiCodePage)
{
    const std::wstring password = L"Sk\u00E9n-2";
    // The entry is encrypted with the password's ANSI code-page bytes, so the wide password given
    // to SetResourceZip must convert to those same bytes for the entry to decrypt.
    char ansi[16] = {};
    ::WideCharToMultiByte(CP_ACP, 0, password.c_str(), -1, ansi, sizeof(ansi), nullptr, nullptr);
    TZipFixtureEntry entry = Deflated("secret.xml", "<Secret/>");
    entry.password = ansi;
    const std::string bytes = BuildZip({entry}).bytes;
    CTempFolder folder;
    folder.Write(L"locked.zip", bytes);
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());

    CPaintManagerUI::SetResourceZip(L"locked.zip", false, password.c_str());
    EXPECT_EQ(Read(L"secret.xml"), "<Secret/>");
    // With the wrong password the entry is found but cannot be extracted, hence EntryNotExtracted
    // rather than EntryNotFound.
    CPaintManagerUI::SetResourceZip(L"locked.zip", true, L"wrong");
    EXPECT_EQ(Read(L"secret.xml"), Failure(Result::EntryNotExtracted));
    CPaintManagerUI::Term();
    // The memory overload converts its password the same way as the file overloads.
    CPaintManagerUI::SetResourceZip(Bytes(bytes), unsigned(bytes.size()), password.c_str());
    EXPECT_EQ(Read(L"secret.xml"), "<Secret/>");
}

TEST_F(ResourceSettingsTest, FolderReadsStayUnderTheResourceFolder)
{
    CTempFolder skin;
    skin.Write(L"Main.xml", "<Main/>");
    skin.Write(L"Lang\\English\\Text.xml", "<Res/>");
    skin.Write(L"Empty.xml", "");
    CPaintManagerUI::SetResourcePath(skin.Path().c_str());
    EXPECT_EQ(Read(L"Main.xml"), "<Main/>");
    // Lookups in the folder ignore case and accept forward slashes as separators.
    EXPECT_EQ(Read(L"lang\\english\\text.xml"), "<Res/>");
    EXPECT_EQ(Read(L"Lang/English/Text.xml"), "<Res/>");
    // A missing file gives FileNotOpened, the folder counterpart of EntryNotFound.
    EXPECT_EQ(Read(L"Missing.xml"), Failure(Result::FileNotOpened));
    EXPECT_EQ(Read(L"Empty.xml"), Failure(Result::FileEmpty));
    // "<Main/>" is 7 bytes, so a limit of 6 fails and a limit of 7 succeeds, the same inclusive
    // rule as for archives.
    EXPECT_EQ(Read(L"Main.xml", 6), Failure(Result::FileTooLarge));
    EXPECT_EQ(Read(L"Main.xml", 7), "<Main/>");
    EXPECT_EQ(Read(L""), Failure(Result::FileNotOpened));

    // A file in the current directory is not a resource, with or without an archive.
    CTempFolder current;
    current.Write(L"OnlyHere.xml", "<Here/>");
    // Saved so that the process-wide current path can be restored at the end.
    const SkinUI::CSkinString previous = CPaintManagerUI::GetCurrentPath();
    CPaintManagerUI::SetCurrentPath(current.Path().c_str());
    EXPECT_EQ(Read(L"OnlyHere.xml"), Failure(Result::FileNotOpened));
    const std::string archive = BuildZip({Stored("a.xml", "<A/>")}).bytes;
    CPaintManagerUI::SetResourceZip(Bytes(archive), unsigned(archive.size()), nullptr);
    // With an archive set, the lookup goes to the archive only and does not fall back to any
    // folder.
    EXPECT_EQ(Read(L"OnlyHere.xml"), Failure(Result::EntryNotFound));
    CPaintManagerUI::SetCurrentPath(previous);
}

// The installer's set-up: the application object hands the ZIPRES resource to the settings.
TEST_F(ResourceSettingsTest, ApplicationOpensTheSkinPackageResource)
{
    SkinUI::CUIApplication app;
    // 130 and "ZIPRES" are the id and type under which this test executable carries the fixture
    // archive.
    app.SetResType_ZipResource(L"skin", L"", 130, L"ZIPRES");
    // InitInstance is given the test executable's own module, which holds that resource.
    ASSERT_TRUE(app.InitInstance(::GetModuleHandleW(nullptr)));
    EXPECT_NE(CPaintManagerUI::GetResourceZipHandle(), nullptr);
    SkinUI::CXmlDocumentUI doc;
    // load_file resolves the name through the archive that the application set.
    ASSERT_TRUE(doc.load_file(L"MainFrame.xml")) << doc.GetError();
    EXPECT_STREQ(doc.child(L"Window").attribute(L"size").value(), L"640,420");
    // ExitInstance releases the archive handle, as the final check confirms.
    app.ExitInstance();
    EXPECT_EQ(CPaintManagerUI::GetResourceZipHandle(), nullptr);
}

}  // namespace
