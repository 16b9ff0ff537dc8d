// The skin builder and the control class registry: documents from every kind of resource source,
// resource elements, attribute order, window settings, includes and names nobody knows.
#include "../control/ControlTestSupport.h"
#include "../support/CleanResources.h"
#include "BuilderTestSupport.h"
#include "SkinTestSupport.h"

#include "builder/DialogBuilder.h"
#include "control/ControlFactory.h"
#include "manager/PaintManagerUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace SkinUI;
using buildertest::ChildNames;
using buildertest::Describe;
using ControlTest::CCountedControl;
using ControlTest::CTestWindow;

// Every test runs without resource settings or plug-ins, and any message box it opens is answered and
// must be expected.
class DialogBuilderTest : public CleanResourcesTest {
protected:
    // Asserting the hook first keeps a test from running when a message box could block the
    // thread; Reset then clears the resource settings and plug-ins an earlier test may have left.
    void SetUp() override
    {
        ASSERT_TRUE(m_watcher.Hooked());
        Reset();
    }
    void TearDown() override
    {
        // A box that the test did not clear itself counts as unexpected, so a test that expects a
        // box must empty the list before it returns.
        EXPECT_TRUE(m_watcher.boxes.empty());
        Reset();
    }
    // Static so that a test can also call it between rounds, as the resource source test does;
    // GetPlugins is a static call, so its list is shared by every manager and must be emptied as
    // well.
    static void Reset()
    {
        CleanResourcesTest::Reset();
        CPaintManagerUI::GetPlugins()->Empty();
    }

    // As a member the watcher is constructed before SetUp and unhooked only after TearDown, so it
    // covers the whole test body.
    buildertest::CMessageBoxWatcher m_watcher;
};

// Owns what a build returned when no manager takes it over.
using ControlPtr = std::unique_ptr<CControlUI>;

// The classes the library registers now, each with whether it holds children.
struct TRegistered {
    // The bare class name; the test builds the factory key as "C" + name + "UI" and also passes
    // this name to GetInterface.
    LPCTSTR name;
    // Whether GetInterface("IContainer") is expected to return non-null.
    bool container;
};

// Each entry is created from both its mixed-case and its lower-case key, and must answer its own
// bare name as an interface.
const TRegistered kRegistered[] = {
    {L"Control", false},
    {L"Container", true},
    {L"Button", false},
    {L"Label", false},
    {L"Option", false},
    {L"CheckBox", false},
    {L"Progress", false},
    {L"RichEdit", true},
    {L"Text", false},
    {L"ButtonLayout", true},
    {L"Combo", true},
    {L"DateTime", false},
    {L"Edit", false},
    {L"ActiveX", false},
    {L"Flash", false},
    {L"GifAnim", false},
    {L"GroupBox", true},
    {L"IPAddress", false},
    {L"IPAddressEx", false},
    {L"LabelLayout", true},
    {L"List", true},
    {L"ListHeader", true},
    {L"ListHeaderItem", true},
    {L"ListLabelElement", false},
    {L"ListTextElement", false},
    {L"ListContainerElement", true},
    {L"Menu", true},
    {L"MenuElement", true},
    {L"OptionLayout", true},
    {L"ScrollBar", false},
    {L"Slider", false},
    {L"TreeNode", true},
    {L"TreeView", true},
    {L"WebBrowser", false},
    {L"AnimationTabLayout", true},
    {L"ChildLayout", true},
    {L"HorizontalLayout", true},
    {L"TabLayout", true},
    {L"TileLayout", true},
    {L"VerticalLayout", true},
    {L"DynamicLayout", true},
    {L"RollText", false},
    {L"ColorPalette", false},
    {L"HotKey", false},
    {L"FadeButton", false},
    {L"Ring", false},
    {L"TabCtrl", true},
    {L"ChildWindow", false},
    {L"MsgWnd", true},
    {L"ComboEx", true},
    {L"IconButton", false},
    {L"DateTimeEx", false},
    {L"ImageBoxEx", false},
    {L"RollTextEx", false},
    {L"Picture", false},
    {L"PictureBox", false},
    {L"GridHeader", true},
    {L"GridBody", true},
    {L"GridRow", true},
    {L"GridCell", true},
    {L"Grid", true},
    {L"Tree", true},
    {L"TreeItem", true},
    {L"TableLayout", true},
    {L"TR", true},
    {L"TD", true},
};

// For "Button" the keys "CButtonUI" and "cbuttonui" must both create a control whose class is
// "ButtonUI" and which answers "Button" as an interface; only "Text" reports its class without the
// suffix.
TEST_F(DialogBuilderTest, RegistryCreatesEveryLibraryClassByNameInAnyCase)
{
    CControlFactory* const pFactory = CControlFactory::GetInstance();
    for (const TRegistered& r : kRegistered) {
        const std::wstring name = r.name;
        CSkinString sLower = (L"C" + name + L"UI").c_str();
        sLower.MakeLower();
        // The lowered copy is made before the loop so that the list holds both spellings of the
        // same key.
        for (const CSkinString& sClass : {CSkinString((L"C" + name + L"UI").c_str()), sLower}) {
            const ControlPtr pControl(pFactory->CreateControl(sClass));
            ASSERT_NE(pControl, nullptr) << sClass.GetData();
            // The text control alone answers its class without the suffix.
            EXPECT_EQ(std::wstring(pControl->GetClass()), name == L"Text" ? name : name + L"UI");
            // The bare name must map to the control itself, not to a sub-object.
            EXPECT_EQ(pControl->GetInterface(r.name), pControl.get()) << r.name;
            EXPECT_EQ(pControl->GetInterface(L"IContainer") != nullptr, r.container) << r.name;
        }
    }
    // A key without the "C" and "UI" wrapping finds nothing, even though "Control" is a registered
    // class name.
    EXPECT_EQ(pFactory->CreateControl(L"Control"), nullptr);
    EXPECT_EQ(pFactory->CreateControl(L"CNoSuchUI"), nullptr);
}

// A later registration under a key that matches an existing one without regard to case is dropped.
// This holds for "cwidgetui" against the new "CWidgetUI" and for "CCONTROLUI" against the built-in
// control.
TEST_F(DialogBuilderTest, RegisteringAKnownNameKeepsTheFirstCreator)
{
    CControlFactory* const pFactory = CControlFactory::GetInstance();
    pFactory->RegistControl(L"CWidgetUI", [] { return static_cast<CControlUI*>(new CCountedControl); });
    pFactory->RegistControl(L"cwidgetui", &CContainerUI::CreateControl);
    pFactory->RegistControl(L"CCONTROLUI", &CContainerUI::CreateControl);
    const ControlPtr pWidget(pFactory->CreateControl(L"CWIDGETUI"));
    // Only the first lambda makes a CCountedControl, so the cast proves it was not replaced by
    // CContainerUI::CreateControl.
    EXPECT_NE(dynamic_cast<CCountedControl*>(pWidget.get()), nullptr);
    const ControlPtr pControl(pFactory->CreateControl(L"CControlUI"));
    // Still "ControlUI" rather than "ContainerUI", so the built-in creator survived the attempt to
    // replace it.
    EXPECT_STREQ(pControl->GetClass(), L"ControlUI");
}

// The resource sources a skin can be read from.
enum class ESource { Folder, ZipFile, ZipInMemory, ExecutableResource };

// The same kSmallSkin bytes are served four ways: as a file in the temp folder, as a deflated
// skin.zip in that folder, as zip bytes in memory, and as the executable's own XMLRES resource.
// Every source must give the same tree and the same window settings.
TEST_F(DialogBuilderTest, EveryResourceSourceBuildsTheSameTree)
{
    const std::string skin = buildertest::SkinResource(buildertest::kSmallSkin);
    ASSERT_FALSE(skin.empty());
    // Built once, outside the loop; the in-memory source passes a pointer into zip.bytes, so the
    // image must outlive every build.
    const skintest::TZipImage zip = skintest::BuildZip({skintest::Deflated("Small.xml", skin)});
    // Describe's format: "ControlUI(icon,own,16,0)" is class ControlUI, name icon, text own, fixed
    // width 16 and fixed height 0, and "[]" marks a container with no children.
    const std::wstring expected =
        L"VerticalLayoutUI(root,,0,0)[HorizontalLayoutUI(bar,,0,30)[ControlUI(icon,own,16,0);"
        L"ContainerUI(box,,120,12)[];];TabLayoutUI(pages,,0,0)[VerticalLayoutUI(page1,,0,0)[ControlUI(a,A,0,0);];"
        L"VerticalLayoutUI(page2,,0,0)[];];]";
    for (const ESource source :
         {ESource::Folder, ESource::ZipFile, ESource::ZipInMemory, ESource::ExecutableResource}) {
        SCOPED_TRACE(static_cast<int>(source));
        // Resetting at the top of each round keeps a zip setting from an earlier source from
        // serving the next one.
        Reset();
        // A fresh folder every round; the resource path is set to it even when the zip is in
        // memory or the skin comes from the executable.
        const CTempFolder folder;
        CPaintManagerUI::SetResourcePath(folder.Path().c_str());
        if (source == ESource::Folder) folder.Write(L"Small.xml", skin);
        if (source == ESource::ZipFile) {
            folder.Write(L"skin.zip", zip.bytes);
            // Only the file name is given, so the zip is looked up in the resource path set just
            // above.
            CPaintManagerUI::SetResourceZip(L"skin.zip", true);
        }
        if (source == ESource::ZipInMemory) {
            CPaintManagerUI::SetResourceZip(const_cast<char*>(zip.bytes.data()), unsigned(zip.bytes.size()));
        }
        CTestWindow window;
        CDialogBuilder builder;
        // The resource overload takes the id and the "XMLRES" type; the others pass "Small.xml",
        // which the manager resolves against the current source.
        CControlUI* const pRoot = source == ESource::ExecutableResource
                                      ? builder.Create(buildertest::kSmallSkin, L"XMLRES", nullptr, &window.manager)
                                      : builder.Create(L"Small.xml", nullptr, nullptr, &window.manager);
        ASSERT_NE(pRoot, nullptr) << builder.GetError();
        EXPECT_EQ(Describe(pRoot), expected);
        // These come from the skin's Window element and its font list, so they check that the same
        // attributes arrived from every source.
        EXPECT_EQ(window.manager.GetInitSize().cx, 320);
        EXPECT_EQ(window.manager.GetCaptionRect().bottom, 30);
        EXPECT_STREQ(window.manager.GetFontInfo(1)->sFontName, L"Arial");
        EXPECT_EQ(window.manager.GetDefaultFontInfo()->iSize, 13);
        const CControlUI* const pBox = window.manager.FindSubControlByName(pRoot, L"box");
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->GetBkColor(), 0xFF102030u);
        // Attaching hands the tree to the manager, which is destroyed with the window at the end
        // of the round, so the raw root is not leaked.
        window.manager.AttachDialog(pRoot);
    }
}

// A missing file, markup with an unclosed Control, a document holding only a declaration and a
// comment, and an unknown resource id each make Create return null. None of them may mark the
// window parameters as set.
TEST_F(DialogBuilderTest, DocumentsThatDoNotLoadOrHoldNoElementBuildNothing)
{
    CTestWindow window;
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(L"Missing.xml", nullptr, nullptr, &window.manager), nullptr);
    // Only the missing file is checked for a non-empty error text.
    EXPECT_STRNE(builder.GetError(), L"");
    // Create also takes markup text in place of a file name; here the markup cannot be parsed.
    EXPECT_EQ(builder.Create(L"<Window><Control></Window>", nullptr, nullptr, &window.manager), nullptr);
    EXPECT_EQ(builder.Create(L"<?xml version=\"1.0\"?><!-- nothing -->", nullptr, nullptr, &window.manager), nullptr);
    EXPECT_EQ(builder.Create(999u, L"XMLRES", nullptr, &window.manager), nullptr);
    EXPECT_FALSE(window.manager.IsInitWindowParameter());
}

// Builds inline markup below a fresh vertical layout and returns the layout.
ControlPtr BuildInto(const std::wstring& markup, CPaintManagerUI* pManager, IDialogBuilderCallback* pCallback = nullptr)
{
    // Passing this layout as the parent makes Create add the parsed controls as its children. The
    // builder's return value is ignored, and the host that now owns them is returned.
    ControlPtr pHost(new CVerticalLayoutUI);
    CDialogBuilder builder;
    builder.Create(markup.c_str(), nullptr, pCallback, pManager, pHost.get());
    return pHost;
}

// Include inserts the controls of Part.xml between "first" and "last", count times, with a default
// of once. A count of 0, a negative count or a missing source adds nothing, and the lower-case
// element name "include" works as well.
TEST_F(DialogBuilderTest, IncludeRepeatsTheIncludedControlsCountTimesInPlace)
{
    const CTempFolder folder;
    folder.Write(L"Part.xml", buildertest::SkinResource(buildertest::kPartSkin));
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    // include is the markup placed between the two fixed controls, and children lists the host's
    // expected direct children in order.
    struct TCase {
        LPCTSTR include;
        std::vector<std::wstring> children;
    } const cases[] = {
        {L"<Include source=\"Part.xml\"/>", {L"first", L"part", L"last"}},
        {L"<Include source=\"Part.xml\" count=\"3\"/>", {L"first", L"part", L"part", L"part", L"last"}},
        {L"<Include source=\"Part.xml\" count=\"0\"/>", {L"first", L"last"}},
        {L"<Include source=\"Part.xml\" count=\"-2\"/>", {L"first", L"last"}},
        {L"<Include count=\"2\"/>", {L"first", L"last"}},
        {L"<include source=\"Part.xml\"/>", {L"first", L"part", L"last"}},
    };
    for (const TCase& c : cases) {
        // A fresh window for each case, so fonts or window settings from one case cannot leak into
        // the next.
        CTestWindow window;
        const ControlPtr pHost = BuildInto(
            std::wstring(L"<Window><Control name=\"first\"/>") + c.include + L"<Control name=\"last\"/></Window>",
            &window.manager);
        EXPECT_EQ(ChildNames(pHost.get()), c.children) << c.include;
    }
}

// The include inside the kWithPartSkin resource is read as another XMLRES resource; it yields two
// "part" controls ahead of "last".
TEST_F(DialogBuilderTest, IncludeInAResourceDocumentNamesAResourceOfTheSameType)
{
    CTestWindow window;
    CDialogBuilder builder;
    const ControlPtr pRoot(builder.Create(buildertest::kWithPartSkin, L"XMLRES", nullptr, &window.manager));
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(ChildNames(pRoot.get()), (std::vector<std::wstring>{L"part", L"part", L"last"}));
}

// Loop.xml includes itself, so the build must stop on its own. The test asks only for more than
// one copy of "c" and fewer than 100, without fixing the exact depth.
TEST_F(DialogBuilderTest, DocumentThatIncludesItselfStopsAtALimit)
{
    const CTempFolder folder;
    folder.Write(L"Loop.xml", "<Window><Control name=\"c\"/><Include source=\"Loop.xml\"/></Window>");
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    CTestWindow window;
    const ControlPtr pHost = BuildInto(L"<Window><Include source=\"Loop.xml\"/></Window>", &window.manager);
    const size_t nCopies = ChildNames(pHost.get()).size();
    EXPECT_GT(nCopies, 1u);
    EXPECT_LT(nCopies, 100u);
}

// A style is applied before a control's other attributes wherever it stands, so width="5" beats
// the style's 50 in both orders and height 7 comes from the style. A Style declared with "Name" is
// not registered, and an attribute spelled "Style" is neither applied nor kept as a custom
// attribute.
TEST_F(DialogBuilderTest, StyleComesFirstAndOnlyUnderItsLowerCaseName)
{
    CTestWindow window;
    const ControlPtr pHost = BuildInto(
        L"<Window><Style name=\"s\" value=\"width=&quot;50&quot; height=&quot;7&quot;\"/>"
        L"<Style Name=\"t\" value=\"height=&quot;3&quot;\"/>"
        L"<Control name=\"last\" width=\"5\" style=\"s\"/>"
        L"<Control name=\"first\" style=\"s\" width=\"5\"/>"
        L"<Control name=\"upper\" Style=\"s\"/>"
        L"<Control name=\"other\" style=\"t\"/></Window>",
        &window.manager);
    IContainerUI* const pItems = buildertest::Container(pHost.get());
    ASSERT_EQ(pItems->GetCount(), 4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pItems->GetItemAt(i)->GetFixedWidth(), 5);
        EXPECT_EQ(pItems->GetItemAt(i)->GetFixedHeight(), 7);
    }
    EXPECT_EQ(pItems->GetItemAt(2)->GetFixedHeight(), 0);
    EXPECT_EQ(pItems->GetItemAt(2)->GetCustomAttribute(L"Style"), nullptr);
    EXPECT_EQ(window.manager.GetStyle(L"t"), nullptr);
    EXPECT_EQ(pItems->GetItemAt(3)->GetFixedHeight(), 0);
}

// A Default list is found only under the exact element name it declares. For that reason <control>
// still builds a ControlUI but gets no defaults, an explicit height of 1 overrides the default 9
// while width 4 still applies, and a Default declared with "Name" is never registered.
TEST_F(DialogBuilderTest, DefaultListsAreFoundUnderTheDeclaredElementNameOnly)
{
    CTestWindow window;
    const ControlPtr pHost = BuildInto(
        L"<Window><Default name=\"Control\" value=\"height=&quot;9&quot; "
        L"width=&quot;4&quot;\"/><Default Name=\"Container\" value=\"height=&quot;2&quot;\"/>"
        L"<Control name=\"a\"/><control name=\"b\"/><Control name=\"c\" height=\"1\"/>"
        L"<Container name=\"d\"/></Window>",
        &window.manager);
    IContainerUI* const pItems = buildertest::Container(pHost.get());
    ASSERT_EQ(pItems->GetCount(), 4);
    EXPECT_EQ(pItems->GetItemAt(0)->GetFixedHeight(), 9);
    EXPECT_EQ(pItems->GetItemAt(1)->GetFixedHeight(), 0);
    EXPECT_STREQ(pItems->GetItemAt(1)->GetClass(), L"ControlUI");
    EXPECT_EQ(pItems->GetItemAt(2)->GetFixedHeight(), 1);
    EXPECT_EQ(pItems->GetItemAt(2)->GetFixedWidth(), 4);
    EXPECT_EQ(pItems->GetItemAt(3)->GetFixedHeight(), 0);
}

// A font with no id or with id -1 is skipped, so neither becomes the default font. Ids 2 and 3 are
// added, giving a count of 2, and the upper-case element "FONT" counts too.
TEST_F(DialogBuilderTest, FontsWithoutANonNegativeIdAreIgnored)
{
    CTestWindow window;
    const CSkinString sDefaultFace = window.manager.GetDefaultFontInfo()->sFontName;
    BuildInto(
        L"<Window><Font name=\"Arial\" size=\"30\" default=\"true\"/>"
        L"<Font id=\"-1\" name=\"Arial\" size=\"31\" default=\"true\"/>"
        L"<Font id=\"2\" name=\"Tahoma\" size=\"15\" bold=\"true\"/><FONT id=\"3\"/></Window>",
        &window.manager);
    EXPECT_EQ(window.manager.GetCustomFontCount(), 2);
    EXPECT_EQ(window.manager.GetDefaultFontInfo()->sFontName, sDefaultFace.GetData());
    const TFontInfo* const pFont = window.manager.GetFontInfo(2);
    EXPECT_STREQ(pFont->sFontName, L"Tahoma");
    EXPECT_EQ(pFont->iSize, 15);
    EXPECT_TRUE(pFont->bBold);
    EXPECT_EQ(window.manager.GetFontInfo(3)->iSize, 12);
}

TEST_F(DialogBuilderTest, ImagesThatCannotBeLoadedAddNothing)
{
    CTestWindow window;
    BuildInto(L"<Window><Image name=\"missing.png\"/><Image name=\"\"/><Control/></Window>", &window.manager);
    // Neither a file that does not exist nor an empty name registers an image.
    EXPECT_EQ(window.manager.GetImage(L"missing.png"), nullptr);
}

// One Window attribute and what it must (not) change.
struct TWindowCase {
    // One name="value" pair that is put into the Window element.
    LPCTSTR attribute;
    // True when the manager shows the attribute's effect.
    std::function<bool(CPaintManagerUI&)> applied;
};

// The names in applied match in any case, for example SIZE, sizeBox and MAXINFO. The five layering
// names match only in lower case, and their other spellings must change nothing, just like an
// unknown keyword. Colours take both prefixes: "#FF112233" gives 0xFF112233, and "0x00445566"
// gives 0x445566.
TEST_F(DialogBuilderTest, WindowKeywordsMatchWithoutCaseExceptTheFiveLayeringOnes)
{
    const TWindowCase applied[] = {
        {L"SIZE=\"300,150\"",
         [](CPaintManagerUI& m) { return m.GetInitSize().cx == 300 && m.GetInitSize().cy == 150; }},
        {L"Caption=\"0,0,0,24\"", [](CPaintManagerUI& m) { return m.GetCaptionRect().bottom == 24; }},
        {L"sizeBox=\"1,2,3,4\"", [](CPaintManagerUI& m) { return m.GetSizeBox().right == 3; }},
        {L"RoundCorner=\"5,6\"", [](CPaintManagerUI& m) { return m.GetRoundCorner().cy == 6; }},
        {L"MinInfo=\"100,80\"", [](CPaintManagerUI& m) { return m.GetMinInfo().cx == 100; }},
        {L"MAXINFO=\"900,700\"", [](CPaintManagerUI& m) { return m.GetMaxInfo().cy == 700; }},
        {L"ShowDirty=\"true\"", [](CPaintManagerUI& m) { return m.IsShowUpdateRect(); }},
        {L"Opacity=\"200\"", [](CPaintManagerUI& m) { return m.GetOpacity() == 200; }},
        {L"ALPHA=\"100\"", [](CPaintManagerUI& m) { return m.GetOpacity() == 100; }},
        {L"DefaultFontColor=\"#FF112233\"", [](CPaintManagerUI& m) { return m.GetDefaultFontColor() == 0xFF112233; }},
        {L"SelectedColor=\"0x00445566\"", [](CPaintManagerUI& m) { return m.GetDefaultSelectedBkColor() == 0x445566; }},
        {L"ToolTipHoverTime=\"900\"", [](CPaintManagerUI& m) { return m.GetHoverTime() == 900; }},
        {L"GdiplusText=\"true\"", [](CPaintManagerUI& m) { return m.IsUseGdiplusText(); }},
        {L"TextRenderingHint=\"4\"", [](CPaintManagerUI& m) { return m.GetGdiplusTextRenderingHint() == 4; }},
        {L"layered=\"true\"", [](CPaintManagerUI& m) { return m.IsLayered(); }},
        {L"bktrans=\"true\"", [](CPaintManagerUI& m) { return m.IsLayered(); }},
        {L"layeredimage=\"bk.png\"",
         [](CPaintManagerUI& m) { return m.IsLayered() && m.GetLayeredImage() == std::wstring(L"bk.png"); }},
        {L"layeredopacity=\"120\"", [](CPaintManagerUI& m) { return m.GetLayeredOpacity() == 120; }},
        {L"noactivate=\"true\"", [](CPaintManagerUI& m) { return m.IsNoActivate(); }},
    };
    const TWindowCase ignored[] = {
        {L"Layered=\"true\"", [](CPaintManagerUI& m) { return m.IsLayered(); }},
        {L"BkTrans=\"true\"", [](CPaintManagerUI& m) { return m.IsLayered(); }},
        {L"LayeredImage=\"bk.png\"", [](CPaintManagerUI& m) { return m.IsLayered(); }},
        {L"LayeredOpacity=\"120\"", [](CPaintManagerUI& m) { return m.GetLayeredOpacity() == 120; }},
        {L"noActivate=\"true\"", [](CPaintManagerUI& m) { return m.IsNoActivate(); }},
        {L"unknownkeyword=\"1\"", [](CPaintManagerUI& m) { return m.GetInitSize().cx != 0; }},
    };
    // A single loop runs both tables: each pair holds a table's first element and the result its
    // predicates must give, and the count is taken from the matching table.
    for (const auto& [cases, bExpected] : {std::make_pair(&applied[0], true), std::make_pair(&ignored[0], false)}) {
        const size_t nCount = bExpected ? std::size(applied) : std::size(ignored);
        for (size_t i = 0; i < nCount; ++i) {
            CTestWindow window;
            // A fresh window for each attribute, so no earlier case can satisfy a later predicate.
            BuildInto(std::wstring(L"<Window ") + cases[i].attribute + L"><Control/></Window>", &window.manager);
            EXPECT_EQ(cases[i].applied(window.manager), bExpected) << cases[i].attribute;
            // Even an ignored or unknown attribute leaves the Window element counted as having set
            // the window parameters.
            EXPECT_TRUE(window.manager.IsInitWindowParameter());
        }
    }
}

// A root named "Skin" adds its font but sets no window parameter. The first root named "window",
// in any case, sets size 300 and caption 30. A later Window cannot change size, caption or
// layering, though its font 5 is still added, bringing the count from 1 to 2.
TEST_F(DialogBuilderTest, OnlyTheFirstWindowDocumentChangesWindowSettings)
{
    CTestWindow window;
    BuildInto(L"<Skin size=\"100,100\"><Font id=\"4\" name=\"Arial\"/><Control/></Skin>", &window.manager);
    EXPECT_FALSE(window.manager.IsInitWindowParameter());
    EXPECT_NE(window.manager.GetInitSize().cx, 100);
    EXPECT_EQ(window.manager.GetCustomFontCount(), 1);

    BuildInto(L"<window size=\"300,200\" caption=\"0,0,0,30\"><Control/></window>", &window.manager);
    BuildInto(L"<Window size=\"120,90\" caption=\"0,0,0,10\" layered=\"true\"><Font id=\"5\"/><Control/></Window>",
              &window.manager);
    EXPECT_TRUE(window.manager.IsInitWindowParameter());
    EXPECT_EQ(window.manager.GetInitSize().cx, 300);
    EXPECT_EQ(window.manager.GetCaptionRect().bottom, 30);
    EXPECT_FALSE(window.manager.IsLayered());
    EXPECT_EQ(window.manager.GetCustomFontCount(), 2);
}

// This manager belongs to no test window, so the Window element sets nothing while its Font is
// still added.
TEST_F(DialogBuilderTest, WithoutAWindowNoWindowSettingIsApplied)
{
    CPaintManagerUI manager;
    BuildInto(L"<Window size=\"300,200\"><Font id=\"1\"/><Control/></Window>", &manager);
    EXPECT_FALSE(manager.IsInitWindowParameter());
    EXPECT_EQ(manager.GetCustomFontCount(), 1);
}

// The unknown element's whole subtree is skipped, including the Control and the nested Bogus
// inside it. The siblings before and after are still built, and only one box is raised, for the
// outer element, naming both the file and the element.
TEST_F(DialogBuilderTest, UnknownElementIsReportedOnceAndItsSubtreeSkipped)
{
    const CTempFolder folder;
    folder.Write(L"Unknown.xml",
                 "<Window><VerticalLayout name=\"root\"><Control name=\"before\"/>"
                 "<Bogus name=\"b\"><Control name=\"inner\"/><Bogus/></Bogus>"
                 "<Control name=\"after\"/></VerticalLayout></Window>");
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    CTestWindow window;
    CDialogBuilder builder;
    const ControlPtr pRoot(builder.Create(L"Unknown.xml", nullptr, nullptr, &window.manager));
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(ChildNames(pRoot.get()), (std::vector<std::wstring>{L"before", L"after"}));
    ASSERT_EQ(m_watcher.boxes.size(), 1u);
    EXPECT_EQ(m_watcher.boxes[0].caption, L"Create Control Failed");
    EXPECT_EQ(m_watcher.boxes[0].text, L"CDialogBuilder::_Parse Error\r\nFile: Unknown.xml\r\nControl: Bogus");
    // Cleared here because TearDown fails the test on any box left in the list.
    m_watcher.boxes.clear();
}

// A callback that records every name it is asked for and knows "Widget" and "Gadget".
class CRecordingCallback : public IDialogBuilderCallback {
public:
    // Each name is recorded before the decision; Widget and Gadget get a plain control tagged
    // "callback", and null lets the builder treat any other name as unknown.
    CControlUI* CreateControl(LPCTSTR pstrClass) override
    {
        asked.push_back(pstrClass);
        if (std::wstring(pstrClass) == L"Widget" || std::wstring(pstrClass) == L"Gadget") {
            CControlUI* const pControl = new CControlUI;
            pControl->SetUserData(L"callback");
            return pControl;
        }
        return nullptr;
    }
    // The class names in the order the builder asked for them.
    std::vector<std::wstring> asked;
};

// A plug-in creator that answers only "Widget" and tags the control it makes "plugin".
CControlUI* PluginCreate(LPCTSTR pstrClass)
{
    if (std::wstring(pstrClass) != L"Widget") return nullptr;
    CControlUI* const pControl = new CControlUI;
    pControl->SetUserData(L"plugin");
    return pControl;
}

// Widget comes from the plug-in, Gadget from the callback, and Control and lower-case
// verticallayout from the registry. Because the callback saw only Gadget, plug-ins are asked
// before it and registered names never reach it. The null plug-in added first must be passed over.
TEST_F(DialogBuilderTest, PluginPreemptsTheCallbackAndRegisteredNamesReachNeither)
{
    CPaintManagerUI::GetPlugins()->Add(nullptr);
    // The plug-in list holds untyped pointers, so the creator function is stored as LPVOID.
    CPaintManagerUI::GetPlugins()->Add(reinterpret_cast<LPVOID>(&PluginCreate));
    CRecordingCallback callback;
    CTestWindow window;
    const ControlPtr pHost =
        BuildInto(L"<Window><Widget/><Gadget/><Control/><verticallayout/></Window>", &window.manager, &callback);
    IContainerUI* const pItems = buildertest::Container(pHost.get());
    ASSERT_EQ(pItems->GetCount(), 4);
    EXPECT_EQ(pItems->GetItemAt(0)->GetUserData(), L"plugin");
    EXPECT_EQ(pItems->GetItemAt(1)->GetUserData(), L"callback");
    EXPECT_STREQ(pItems->GetItemAt(3)->GetClass(), L"VerticalLayoutUI");
    EXPECT_EQ(callback.asked, std::vector<std::wstring>{L"Gadget"});
}

// Creates counted controls for "Counted" so that tests can see what is freed.
class CCountingCallback : public IDialogBuilderCallback {
public:
    // Counted controls let the test read how many built controls are still alive.
    CControlUI* CreateControl(LPCTSTR pstrClass) override
    {
        return std::wstring(pstrClass) == L"Counted" ? new CCountedControl : nullptr;
    }
};

// With no parent, Create returns only "a". Its two children cannot be held because it is not a
// container, and the later Counted and the included one have no parent either. All four must be
// deleted by the builder.
TEST_F(DialogBuilderTest, ControlsThatNothingCanHoldAreFreed)
{
    CCountingCallback callback;
    CTestWindow window;
    CDialogBuilder builder;
    // Below a control that is not a container the level ends; without a parent only the first control
    // of a level is returned.
    CControlUI* const pFirst = builder.Create(
        L"<Window><Counted name=\"a\"><Counted/><Counted/></Counted><Counted/>"
        L"<Include source=\"&lt;Window&gt;&lt;Counted/&gt;&lt;/Window&gt;\"/></Window>",
        nullptr, &callback, &window.manager);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetName(), L"a");
    // Exactly one live control, "a", so the other four were freed.
    EXPECT_EQ(CCountedControl::s_nLive, 1);
    delete pFirst;
    // Zero after deleting "a" shows that it kept none of the discarded children.
    EXPECT_EQ(CCountedControl::s_nLive, 0);
}

}  // namespace
