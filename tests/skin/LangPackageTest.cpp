// Language packages and the string table: texts of built controls by resource id, reloading in another
// language, and the fallbacks to the skin's own texts.
#include "../control/ControlTestSupport.h"
#include "SkinTestSupport.h"

#include "builder/DialogBuilder.h"
#include "manager/PaintManagerUI.h"
#include "skin/LangManagerUI.h"
#include "skin/LangPackageUI.h"
#include "skin/ResourceManager.h"

#include <gtest/gtest.h>

namespace {

using namespace SkinUI;
using ControlTest::CTestWindow;

// Each resourceid selects package entries. The non-numeric "abc" becomes id 0, which is never
// looked up, as the "zero" case shows.
const char kMainSkin[] = R"(<Window size="200,100">
  <VerticalLayout name="root">
    <Control name="title" text="Titel" tooltip="own tip" resourceid="1"/>
    <Control name="install" text="Installieren" resourceid="2"/>
    <Control name="empty" text="own text" resourceid="3"/>
    <Control name="unknown" text="not in the package" resourceid="77"/>
    <Control name="plain" text="no id"/>
    <Control name="zero" text="id zero" resourceid="abc"/>
  </VerticalLayout>
</Window>)";

// The package for Main.xml. It accepts a lower-case <text>, keeps the first of two id 2 entries,
// has an empty text for id 3, files "abc" under 0, and ignores elements other than Text.
const char kEnglish[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Language>
  <Text id="1" text="Vexmora" tooltip="The product"/>
  <text id="2" text="Install Now"/>
  <Text id="2" text="Second entry"/>
  <Text id="3" text=""/>
  <Text text="without id"/>
  <Text id="abc" text="filed under zero"/>
  <Other id="5" text="ignored"/>
</Language>)";

// Holds only ids 1 and 2 and no tooltips, so after a reload the title's tooltip falls back to the
// skin's "own tip".
const char kGerman[] =
    R"(<Language><Text id="1" text="Vexmora DE"/><Text id="2" text="Jetzt installieren"/></Language>)";

// text1 feeds GetString and text2 feeds GetStringExtra; the second id 1 entry is ignored, and id 3
// is absent.
const char kStringTable[] = R"(<Language>
  <String id="1" text1="Choose a folder" text2="Folder" text3="ignored"/>
  <string id="1" text1="second"/>
  <String id="2" text1="only first"/>
  <String text1="without id"/>
</Language>)";

// A skin folder with the main skin, its packages in two languages and an English string table.
class LangPackageTest : public ::testing::Test {
protected:
    // Term first clears state from earlier tests. A skin's package is read from the language
    // folder as its name with ".lng" in place of the extension, so Main.xml uses Main.lng, while
    // Panel has no extension.
    void SetUp() override
    {
        CPaintManagerUI::Term();
        m_folder.Write(L"Main.xml", kMainSkin);
        m_folder.Write(L"Lang\\English\\Main.lng", kEnglish);
        m_folder.Write(L"Lang\\English\\StringTable.lng", kStringTable);
        m_folder.Write(L"Lang\\German\\Main.lng", kGerman);
        m_folder.Write(L"Lang\\English\\Panel", R"(<Language><Text id="1" text="panel"/></Language>)");
        CPaintManagerUI::SetResourcePath(m_folder.Path().c_str());
        CLangManagerUI::SetLanguage(L"Lang\\English", L"en");
    }
    void TearDown() override
    {
        // Clearing the language and the path keeps later tests from reading the temp folder, which
        // is deleted after TearDown.
        CLangManagerUI::SetLanguage(L"", L"");
        CPaintManagerUI::Term();
        CPaintManagerUI::SetResourcePath(L"");
    }

    // Builds Main.xml and attaches it to the window's manager.
    void Build(CTestWindow& window) const
    {
        CDialogBuilder builder;
        CControlUI* const pRoot = builder.Create(L"Main.xml", nullptr, nullptr, &window.manager);
        ASSERT_NE(pRoot, nullptr) << builder.GetError();
        window.manager.AttachDialog(pRoot);
    }

    static std::wstring Text(CTestWindow& window, LPCTSTR pstrName)
    {
        const CControlUI* const pControl = window.manager.FindControl(pstrName);
        // "<missing>" tells a control that was not found apart from one with an empty text.
        return pControl != nullptr ? pControl->GetText().GetData() : L"<missing>";
    }

    CTempFolder m_folder;
};

TEST_F(LangPackageTest, ControlsWithAResourceIdShowTheirPackageText)
{
    CTestWindow window;
    Build(window);
    const struct {
        LPCTSTR name;
        LPCTSTR text;
    } cases[] = {
        {L"title", L"Vexmora"},        // from the package
        {L"install", L"Install Now"},  // the first entry of an id wins
        {L"empty", L"own text"},       // an empty package text does not count
        {L"unknown", L"not in the package"},
        {L"plain", L"no id"},
        {L"zero", L"id zero"},  // id 0 is never looked up
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(window, c.name), c.text) << c.name;
    // Id 1 has a tooltip in the package; install has none there and none of its own, so its
    // tooltip is empty.
    EXPECT_EQ(window.manager.FindControl(L"title")->GetToolTip(), L"The product");
    EXPECT_EQ(window.manager.FindControl(L"install")->GetToolTip(), L"");

    // Packages are stored under the skin file name; id 5 exists only on the ignored Other element,
    // so its text is empty.
    const CLangPackageUI* const pPackage = window.manager.GetLangManager()->GetPackage(L"Main.xml");
    ASSERT_NE(pPackage, nullptr);
    EXPECT_STREQ(pPackage->GetText(0), L"filed under zero");
    EXPECT_STREQ(pPackage->GetText(5), L"");
}

// Setting the language alone leaves built texts unchanged; ReloadLanguage applies German, and a
// trailing backslash in the folder is accepted. When the language folder is missing, the reload
// brings back the skin's own "Titel".
TEST_F(LangPackageTest, ReloadReplacesPackageTextsOnlyAfterReload)
{
    CTestWindow window;
    Build(window);
    CLangManagerUI::SetLanguage(L"Lang\\German\\", L"de");
    EXPECT_EQ(Text(window, L"title"), L"Vexmora");
    window.manager.GetLangManager()->ReloadLanguage();
    EXPECT_EQ(Text(window, L"title"), L"Vexmora DE");
    EXPECT_EQ(Text(window, L"install"), L"Jetzt installieren");
    EXPECT_EQ(Text(window, L"empty"), L"own text");
    EXPECT_EQ(Text(window, L"plain"), L"no id");
    EXPECT_EQ(window.manager.FindControl(L"title")->GetToolTip(), L"own tip");
    CLangManagerUI::SetLanguage(L"Lang\\Missing", L"xx");
    window.manager.GetLangManager()->ReloadLanguage();
    EXPECT_EQ(Text(window, L"title"), L"Titel");
}

TEST_F(LangPackageTest, SecondBuildOfTheSameFileGetsNoPackage)
{
    CTestWindow window;
    CLangManagerUI* const pLang = window.manager.GetLangManager();
    // The second AddPackage under the same name returns null and keeps the first.
    CLangPackageUI* const pFirst = pLang->AddPackage(L"Main.xml");
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pLang->AddPackage(L"Main.xml"), nullptr);
    EXPECT_EQ(pLang->GetPackage(L"Main.xml"), pFirst);

    CDialogBuilder builder;
    CControlUI* const pRoot = builder.Create(L"Main.xml", nullptr, nullptr, &window.manager);
    ASSERT_NE(pRoot, nullptr);
    window.manager.AttachDialog(pRoot);
    // Because the package already exists, the build binds no skin file to the control, so it keeps
    // its own text.
    EXPECT_EQ(window.manager.FindControl(L"title")->GetSkinFile(), L"");
    EXPECT_EQ(Text(window, L"title"), L"Titel");

    // A package is bound to the manager of its control.
    CControlUI detached;
    // A control with a skin file and id 1 but no manager keeps the text it was given.
    detached.SetSkinFile(L"Main.xml");
    detached.SetResourceID(1);
    detached.SetText(L"mine");
    EXPECT_EQ(detached.GetText(), L"mine");
}

TEST_F(LangPackageTest, SkinFileWithoutExtensionUsesItsNameAsIs)
{
    CTestWindow window;
    const CLangPackageUI* const pPackage = window.manager.GetLangManager()->AddPackage(L"Panel");
    ASSERT_NE(pPackage, nullptr);
    EXPECT_STREQ(pPackage->GetText(1), L"panel");
    EXPECT_STREQ(pPackage->GetSkinFile(), L"Panel");
}

TEST_F(LangPackageTest, StringTableGivesFirstEntriesAndEmptyTextsOtherwise)
{
    // The second id 1 entry and the default arguments are never returned; a missing id gives an
    // empty text. German has no StringTable.lng, so after the switch id 1 is empty as well.
    EXPECT_STREQ(CLangManagerUI::GetString(1), L"Choose a folder");
    EXPECT_STREQ(CLangManagerUI::GetStringExtra(1), L"Folder");
    EXPECT_STREQ(CLangManagerUI::GetString(2, L"default is unused"), L"only first");
    EXPECT_STREQ(CLangManagerUI::GetStringExtra(2), L"");
    EXPECT_STREQ(CLangManagerUI::GetString(3, L"default is unused"), L"");
    EXPECT_EQ(CLangManagerUI::GetLangName(), L"en");
    CLangManagerUI::SetLanguage(L"Lang\\German", L"de");
    EXPECT_STREQ(CLangManagerUI::GetString(1), L"");
}

TEST_F(LangPackageTest, PackageTablesKeepTheFirstEntryPerId)
{
    CLangPackageUI package;
    // Each Add* call returns false for an id already present. LoadResource leaves existing ids
    // alone, fails on a root other than "Language", and adds nothing then. ResetResource also
    // clears the tooltips.
    EXPECT_TRUE(package.AddText(1, L"a"));
    EXPECT_FALSE(package.AddText(1, L"b"));
    EXPECT_TRUE(package.AddToolTip(1, L"tip"));
    EXPECT_TRUE(package.AddTipValue(1, L"hint"));
    EXPECT_STREQ(package.GetText(1), L"a");
    EXPECT_STREQ(package.GetTipValue(1), L"hint");
    EXPECT_TRUE(package.LoadResource(L"<Language><Text id=\"1\" text=\"c\" tooltip=\"t2\"/></Language>"));
    EXPECT_STREQ(package.GetText(1), L"a");
    EXPECT_FALSE(package.LoadResource(L"<language><Text id=\"2\" text=\"x\"/></language>"));
    EXPECT_STREQ(package.GetText(2), L"");
    package.ResetResource();
    EXPECT_STREQ(package.GetToolTip(1), L"");
}

TEST_F(LangPackageTest, ResourceTextModeAsksTheResourceManager)
{
    // In resource-text mode a control's text is used as a key into the resource manager's language
    // table, so "greeting" shows "Hello".
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(L"<Res><Text id=\"greeting\" value=\"Hello\"/></Res>"));
    CControlUI control;
    control.SetText(L"greeting");
    control.SetResourceText(true);
    EXPECT_EQ(control.GetText(), L"Hello");
}

}  // namespace
