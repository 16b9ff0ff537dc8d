// The resource index and the text table of CResourceManager.
#include "../support/CleanResources.h"
#include "SkinTestSupport.h"
#include "manager/PaintManagerUI.h"
#include "render/RenderEngine.h"
#include "skin/ResourceManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace skintest;
using SkinUI::CPaintManagerUI;
using SkinUI::CResourceManager;

namespace {

// Answers from a table and counts the questions; unknown identifiers get no answer.
class CFakeTextSource : public SkinUI::IQueryControlText {
public:
    // Every question is counted, even unanswered ones, so tests can tell cached answers from
    // repeated questions.
    LPCTSTR QueryControlText(LPCTSTR lpstrId, LPCTSTR) override
    {
        ++m_nQuestions;
        const auto it = m_answers.find(lpstrId);
        // The returned pointer refers into m_answers and is valid only while that entry is left
        // unchanged.
        return it != m_answers.end() ? it->second.c_str() : nullptr;
    }

    std::map<std::wstring, std::wstring> m_answers;
    int m_nQuestions = 0;
};

class ResourceManagerTest : public CleanResourcesTest {
protected:
    static CResourceManager& Manager() { return *CResourceManager::GetInstance(); }
    // A null path becomes "(none)" so EXPECT_EQ can compare and print it.
    static std::wstring ImagePath(LPCTSTR id)
    {
        const LPCTSTR path = Manager().GetImagePath(id);
        return path != nullptr ? path : L"(none)";
    }
    static std::wstring XmlPath(LPCTSTR id)
    {
        const LPCTSTR path = Manager().GetXmlPath(id);
        return path != nullptr ? path : L"(none)";
    }
};

TEST_F(ResourceManagerTest, IndexMapsImagesAndDocumentsKeepingTheFirstPath)
{
    // Tag names match in any case but identifiers do not; duplicate "a" keeps its first path; an
    // Image without a path, an unknown tag and a commented-out entry are not indexed; Image and
    // Xml identifiers live in separate maps.
    ASSERT_TRUE(
        Manager().LoadResource(L"<Res><Image id=\"a\" path=\"a.png\"/><IMAGE id=\"b\" path=\"b.png\"/>"
                               L"<image id=\"a\" path=\"second.png\"/><Xml id=\"m\" path=\"Main.xml\"/>"
                               L"<XML id=\"n\" path=\"N.xml\"/><Image id=\"noPath\"/><Other id=\"o\" path=\"o\"/>"
                               L"<!-- <Image id=\"c\" path=\"c.png\"/> --></Res>"));
    EXPECT_EQ(ImagePath(L"a"), L"a.png");
    EXPECT_EQ(ImagePath(L"b"), L"b.png");
    EXPECT_EQ(ImagePath(L"A"), L"(none)");
    EXPECT_EQ(ImagePath(L"noPath"), L"(none)");
    EXPECT_EQ(ImagePath(L"o"), L"(none)");
    EXPECT_EQ(ImagePath(L"c"), L"(none)");
    // "m" is only a document, so the image lookup misses.
    EXPECT_EQ(ImagePath(L"m"), L"(none)");
    EXPECT_EQ(XmlPath(L"m"), L"Main.xml");
    EXPECT_EQ(XmlPath(L"n"), L"N.xml");

    // A second index adds to the first.
    ASSERT_TRUE(
        Manager().LoadResource(L"<Res><Image id=\"a\" path=\"third.png\"/><Image id=\"d\" path=\"d.png\"/></Res>"));
    // A later index adds new identifiers but still keeps the first path of one already present.
    EXPECT_EQ(ImagePath(L"a"), L"a.png");
    EXPECT_EQ(ImagePath(L"d"), L"d.png");
    Manager().ResetResourceMap();
    EXPECT_EQ(ImagePath(L"a"), L"(none)");
    EXPECT_EQ(XmlPath(L"m"), L"(none)");
}

TEST_F(ResourceManagerTest, RefusesDocumentsWithoutATopLevelRes)
{
    // The root itself must be Res: a different root, Res nested one level down, an unclosed tag
    // and a file that does not exist are all refused.
    for (LPCTSTR xml :
         {L"<Resources/>", L"<Root><Res><Image id=\"a\" path=\"a\"/></Res></Root>", L"<Res", L"missing-index.xml"}) {
        EXPECT_FALSE(Manager().LoadResource(xml)) << xml;
    }
    // A numeric resource identifier absent from the module fails with and without a resource type,
    // as does a missing named resource.
    EXPECT_FALSE(Manager().LoadResource(SkinUI::STRINGorID(131u)));
    EXPECT_FALSE(Manager().LoadResource(SkinUI::STRINGorID(131u), L"XMLRES"));
    EXPECT_FALSE(Manager().LoadResource(L"NOSUCHINDEX", L"XMLRES"));
    // Refused documents leave the index empty.
    EXPECT_EQ(ImagePath(L"a"), L"(none)");
}

TEST_F(ResourceManagerTest, ReadsTheIndexFromEachSource)
{
    DWORD size = 0;
    const BYTE* fixture = FixtureArchive(&size);
    // The same lookups are made after loading res.xml from the fixture archive, from a folder and
    // from a module resource; all three must agree.
    CPaintManagerUI::SetResourceZip(const_cast<BYTE*>(fixture), size, nullptr);
    EXPECT_TRUE(Manager().LoadResource(L"res.xml"));
    const std::wstring fromZip = ImagePath(L"close") + L";" + XmlPath(L"msg");
    // Term removes the archive so the next load reads from the folder.
    CPaintManagerUI::Term();

    CTempFolder folder;
    folder.Write(L"res.xml",
                 "<Res><Image id=\"close\" path=\"img\\close.png\"/><Xml id=\"msg\" path=\"MsgWnd.xml\"/></Res>");
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    EXPECT_TRUE(Manager().LoadResource(L"res.xml"));
    const std::wstring fromFolder = ImagePath(L"close") + L";" + XmlPath(L"msg");
    // Release clears the index, so the resource load starts empty and its "check" entry can only
    // come from it.
    Manager().Release();

    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    EXPECT_TRUE(Manager().LoadResource(L"SkinIndex", L"XMLRES"));
    const std::wstring fromResource = ImagePath(L"close") + L";" + XmlPath(L"msg");
    CPaintManagerUI::SetInstance(nullptr);

    EXPECT_EQ(fromFolder, L"img\\close.png;MsgWnd.xml");
    EXPECT_EQ(fromZip, fromFolder);
    EXPECT_EQ(fromResource, fromFolder);
    EXPECT_EQ(ImagePath(L"check"), L"img\\check.png");
}

// A skin read from an archive never reads an image it lacks from disk, where a user could have put one;
// without an archive the same path is read, so the file is there to be found.
TEST_F(ResourceManagerTest, ImageMissingFromTheArchiveIsNotReadFromDisk)
{
    CTempFolder folder;
    const std::wstring strPlanted = folder.Write(L"planted.png", "planted by a user");
    LPBYTE pData = nullptr;
    // Without an archive the planted file is read from disk and its length returned: "planted by a
    // user" is 17 bytes.
    const DWORD dwWithoutArchive = SkinUI::CRenderEngine::LoadImage2Memory(strPlanted.c_str(), nullptr, pData, nullptr);
    CPaintManagerUI::DeletePtr(pData);
    // Reset so the final null check reflects only the archive-backed call.
    pData = nullptr;

    DWORD size = 0;
    const BYTE* fixture = FixtureArchive(&size);
    CPaintManagerUI::SetResourceZip(const_cast<BYTE*>(fixture), size, nullptr);
    const DWORD dwWithArchive = SkinUI::CRenderEngine::LoadImage2Memory(strPlanted.c_str(), nullptr, pData, nullptr);
    CPaintManagerUI::DeletePtr(pData);

    EXPECT_EQ(dwWithoutArchive, 17u);
    // With an archive set, the same path outside the archive yields no bytes and no buffer.
    EXPECT_EQ(dwWithArchive, 0u);
    EXPECT_EQ(pData, nullptr);
}

TEST_F(ResourceManagerTest, TextTableTakesTheLastTextOfAnIdentifier)
{
    // Unlike the resource index, the last value of a duplicate identifier wins; a Text without a
    // value and an unknown identifier both read back as the identifier, and null reads as an empty
    // string.
    EXPECT_TRUE(
        Manager().LoadLanguage(L"<Res><Text id=\"1\" value=\"One\"/><Text id=\"1\" value=\"Uno\"/>"
                               L"<TEXT id=\"2\" value=\"Two\"/><Text id=\"3\"/></Res>"));
    EXPECT_STREQ(Manager().GetText(L"1"), L"Uno");
    EXPECT_STREQ(Manager().GetText(L"2"), L"Two");
    EXPECT_STREQ(Manager().GetText(L"3"), L"3");
    EXPECT_STREQ(Manager().GetText(L"missing"), L"missing");
    EXPECT_STREQ(Manager().GetText(nullptr), L"");
    // Failed loads leave the existing table as it was.
    EXPECT_FALSE(Manager().LoadLanguage(L"<NoRes/>"));
    EXPECT_FALSE(Manager().LoadLanguage(nullptr));
    EXPECT_STREQ(Manager().GetText(L"1"), L"Uno");

    DWORD size = 0;
    const BYTE* fixture = FixtureArchive(&size);
    CPaintManagerUI::SetResourceZip(const_cast<BYTE*>(fixture), size, nullptr);
    EXPECT_TRUE(Manager().LoadLanguage(L"Lang\\Chinese\\Text.xml"));
    EXPECT_STREQ(Manager().GetText(L"2"), L"欢迎使用");
    // Loading from the archive replaces entries with matching identifiers.
    EXPECT_STREQ(Manager().GetText(L"1"), L"Vexmora");
    // After ResetTextMap every lookup falls back to the identifier.
    Manager().ResetTextMap();
    EXPECT_STREQ(Manager().GetText(L"2"), L"2");
}

TEST_F(ResourceManagerTest, QueryInterfaceFillsAndReloadsTheTextTable)
{
    CFakeTextSource source;
    source.m_answers = {{L"title", L"Vexmora"}, {L"later", L"Later"}};
    Manager().SetTextQueryInterface(&source);

    // The first answer is cached: asking twice costs one question.
    EXPECT_STREQ(Manager().GetText(L"title"), L"Vexmora");
    EXPECT_STREQ(Manager().GetText(L"title"), L"Vexmora");
    EXPECT_EQ(source.m_nQuestions, 1);
    // No answer: the identifier itself, asked again next time.
    EXPECT_STREQ(Manager().GetText(L"unknown"), L"unknown");
    EXPECT_STREQ(Manager().GetText(L"unknown"), L"unknown");
    EXPECT_EQ(source.m_nQuestions, 3);

    ASSERT_TRUE(Manager().LoadLanguage(L"<Res><Text id=\"kept\" value=\"Kept\"/></Res>"));
    source.m_answers = {{L"title", L"Vexmora 2"}};
    // ReloadText asks the source again for cached identifiers and picks up the new answer, while
    // the entry loaded from the table stays.
    Manager().ReloadText();
    EXPECT_STREQ(Manager().GetText(L"title"), L"Vexmora 2");
    EXPECT_STREQ(Manager().GetText(L"kept"), L"Kept");

    Manager().SetTextQueryInterface(nullptr);
    Manager().ResetTextMap();
    EXPECT_STREQ(Manager().GetText(L"title"), L"title");
    // Reload with no source and an empty table is exercised last.
    Manager().ReloadText();
}

TEST_F(ResourceManagerTest, LanguageNameAndShutdown)
{
    EXPECT_STREQ(Manager().GetLanguage(), L"");
    Manager().SetLanguage(L"zh_CN");
    EXPECT_STREQ(Manager().GetLanguage(), L"zh_CN");
    ASSERT_TRUE(Manager().LoadResource(L"<Res><Image id=\"a\" path=\"a.png\"/></Res>"));
    // Term also clears the language name and the resource index.
    CPaintManagerUI::Term();
    EXPECT_STREQ(Manager().GetLanguage(), L"");
    EXPECT_EQ(ImagePath(L"a"), L"(none)");
}

}  // namespace
