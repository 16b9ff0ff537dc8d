// Popup menus of frame windows: the menu messages offered to the frame and its forms, who owns the
// command record, the markup a menu accepts, and a menu shown, updated and chosen from on a real window.
#include "window/UIFrameWnd.h"
#include "window/UIMenu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using namespace SkinUI;

// Every delete in this program passes here, so a test can see whether one block was released.
namespace {
// Address of the one block being watched, plus a flag set once that address is deleted; a test
// sets both before handing the block away and checks the flag afterwards.
const void* g_pWatched = nullptr;
bool g_bWatchedFreed = false;
// Compares addresses only, and null never counts as the watched block.
void NoteRelease(void* p)
{
    if (p != nullptr && p == g_pWatched) g_bWatchedFreed = true;
}
}  // namespace

// The default new allocates with malloc; the compiler does not know it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    // Both replaceable forms, plain and sized, note the block and then free it, so the release is
    // seen whichever form a delete expression uses.
    NoteRelease(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    NoteRelease(p);
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

constexpr wchar_t kSkin[] = L"<Window size=\"200,100\"><VerticalLayout/></Window>";

// Records what reaches the handlers; each answers as told.
struct TAnswers {
    bool bCommand = false;
    bool bUpdate = false;
};

// Adds recording handlers to either a form or a frame. Each handler stores the name it was offered
// and answers according to answers. lastCommand keeps a copy of the command record, because the
// tests show that the record itself is deleted after dispatch.
template <class Base>
class CMenuRecorder : public Base {
public:
    bool OnMenuCommand(const TMenuCommand* pCommand) override
    {
        commands.push_back(pCommand->sName.GetData());
        lastCommand = *pCommand;
        return answers.bCommand;
    }
    // Returns whether it changed the item. When bUpdate is set, it checks "paste" and disables
    // "copy" and answers true for any name.
    bool OnMenuUpdateCommandUI(TMenuCommandUI* pCommandUI) override
    {
        updates.push_back(pCommandUI->sName.GetData());
        if (!answers.bUpdate) return false;
        // Marks "paste" checked and disables "copy".
        if (pCommandUI->sName == L"paste") pCommandUI->bChecked = true;
        if (pCommandUI->sName == L"copy") pCommandUI->bEnabled = false;
        return true;
    }

    TAnswers answers;
    std::vector<std::wstring> commands;
    std::vector<std::wstring> updates;
    TMenuCommand lastCommand;
};

class CMenuForm : public CMenuRecorder<CUIForm> {};

// Frame with the fixed empty skin, shown without activation.
class CMenuFrame : public CMenuRecorder<CUIFrameWnd> {
public:
    HWND CreateAt(int x, int y)
    {
        const HWND hWnd = Create(nullptr, L"menu frame", WS_POPUP, 0, x, y, 0, 0);
        if (hWnd != nullptr) ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
        return hWnd;
    }

protected:
    LPCTSTR GetWindowClassName() const override { return L"SkinUIMenuTestFrame"; }
    CSkinString GetSkinFile() override { return kSkin; }
};

// The forms are attached before Create. TearDown destroys the window if a test left it alive, and
// the window's destruction deletes the forms.
class MenuCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame owns attached forms and deletes them with its window.
        first = new CMenuForm;
        second = new CMenuForm;
        frame.AttachVirtualForm(first);
        frame.AttachVirtualForm(second);
        ASSERT_NE(frame.CreateAt(40, 40), nullptr);
    }
    void TearDown() override
    {
        if (::IsWindow(frame)) ::DestroyWindow(frame);
    }

    CMenuFrame frame;
    CMenuForm* first = nullptr;
    CMenuForm* second = nullptr;
};

// The frame is asked first, then the first form, then the second, and the first true answer stops
// the chain; the second form's answers stay false. In every case the message returns 0 and the
// record is deleted. The frame is always asked, so its lastCommand.nId is 3 each time.
TEST_F(MenuCommandTest, CommandGoesToFrameThenFormsUntilTakenAndIsAlwaysDeleted)
{
    const struct {
        TAnswers frameAnswers, firstAnswers;
        size_t nFrame, nFirst, nSecond;
        const char* what;
    } cases[] = {
        {{true, false}, {true, false}, 1, 0, 0, "the frame takes it"},
        {{false, false}, {true, false}, 1, 1, 0, "the first form takes it"},
        {{false, false}, {false, false}, 1, 1, 1, "nobody takes it"},
    };
    for (const auto& t : cases) {
        frame.answers = t.frameAnswers;
        first->answers = t.firstAnswers;
        for (auto* pRecorder : {&frame.commands, &first->commands, &second->commands})
            pRecorder->clear();
        // The record comes from new because the message hands it over to the frame, which deletes
        // it; its address becomes the watched block.
        auto* pCommand = new TMenuCommand;
        pCommand->sName = L"open";
        pCommand->nId = 3;
        g_pWatched = pCommand;
        g_bWatchedFreed = false;
        EXPECT_EQ(::SendMessageW(frame, UIMSG_MENUCOMMAND, reinterpret_cast<WPARAM>(pCommand), 0), 0) << t.what;
        EXPECT_TRUE(g_bWatchedFreed) << t.what;
        // Cleared so that deletes later in the loop cannot set the flag.
        g_pWatched = nullptr;
        EXPECT_EQ(frame.commands.size(), t.nFrame) << t.what;
        EXPECT_EQ(first->commands.size(), t.nFirst) << t.what;
        EXPECT_EQ(second->commands.size(), t.nSecond) << t.what;
        EXPECT_EQ(frame.lastCommand.nId, 3u) << t.what;
    }
    // Without a record nobody is asked.
    frame.commands.clear();
    // A null record returns 0 and reaches no handler.
    EXPECT_EQ(::SendMessageW(frame, UIMSG_MENUCOMMAND, 0, 0), 0);
    EXPECT_TRUE(frame.commands.empty());
}

// Handlers are asked in the order frame, first form, second form until one answers true, and the
// message then returns 1. The record lives on the stack and is not deleted, unlike a command
// record. bChecked is set only when a true answer came from the handler that checks "paste".
TEST_F(MenuCommandTest, UpdateAnswersOneWhenFrameOrAFormChangedTheItem)
{
    const struct {
        bool bFrame, bFirst, bSecond;
        LRESULT lExpected;
        size_t nSecondAsked;
    } cases[] = {
        {false, false, false, 0, 1},
        {true, false, false, 1, 0},
        {false, false, true, 1, 1},
        {false, true, true, 1, 0},
    };
    for (const auto& t : cases) {
        frame.answers.bUpdate = t.bFrame;
        first->answers.bUpdate = t.bFirst;
        second->answers.bUpdate = t.bSecond;
        second->updates.clear();
        TMenuCommandUI state;
        state.sName = L"paste";
        EXPECT_EQ(::SendMessageW(frame, UIMSG_MENUUPDATECOMMANDUI, reinterpret_cast<WPARAM>(&state), 0), t.lExpected);
        EXPECT_EQ(state.bChecked, t.lExpected == 1);
        EXPECT_EQ(second->updates.size(), t.nSecondAsked);
    }
    frame.updates.clear();
    // A null record returns 0, and nobody is asked.
    EXPECT_EQ(::SendMessageW(frame, UIMSG_MENUUPDATECOMMANDUI, 0, 0), 0);
    EXPECT_TRUE(frame.updates.empty());
}

// The names must be equal apart from case, so "past" is no match even though it is a prefix of
// "Paste"; null on either side gives false.
TEST(MenuCommandNames, IsMenuCommandComparesNamesWithoutCase)
{
    TMenuCommand command;
    command.sName = L"Paste";
    EXPECT_TRUE(CUIFrmBase::IsMenuCommand(&command, L"paste"));
    EXPECT_TRUE(CUIFrmBase::IsMenuCommand(&command, L"PASTE"));
    EXPECT_FALSE(CUIFrmBase::IsMenuCommand(&command, L"past"));
    EXPECT_FALSE(CUIFrmBase::IsMenuCommand(&command, nullptr));
    EXPECT_FALSE(CUIFrmBase::IsMenuCommand(nullptr, L"paste"));
}

// Load takes markup text, or a file name when the text is not markup. It needs a Menu root with at
// least one named Item. sDeep nests kMaxDepth text items with a named leaf under the innermost,
// one level more than is allowed, and sWide holds kMaxItems + 1 items.
TEST(MenuMarkup, LoadAcceptsMenusWithCommandsOnly)
{
    std::wstring sDeep = L"<Menu>";
    for (int i = 0; i < CMenuUI::kMaxDepth; ++i)
        sDeep += L"<Item text=\"x\">";
    sDeep += L"<Item name=\"leaf\"/>";
    for (int i = 0; i < CMenuUI::kMaxDepth; ++i)
        sDeep += L"</Item>";
    sDeep += L"</Menu>";
    std::wstring sWide = L"<Menu>";
    for (int i = 0; i <= CMenuUI::kMaxItems; ++i)
        sWide += L"<Item name=\"n\"/>";
    sWide += L"</Menu>";
    const struct {
        const wchar_t* pstrMarkup;
        bool bLoads;
        const char* what;
    } cases[] = {
        {L"<Menu><Item name=\"a\" text=\"A\"/></Menu>", true, "one item"},
        {L"<Menu><Item text=\"More\"><Item name=\"b\"/></Item><Separator/></Menu>", true, "a submenu"},
        {L"<Menu><Separator/><Other name=\"x\"/></Menu>", false, "no command item"},
        {L"<Menu/>", false, "empty"},
        {L"<Menu><Item name=\"a\">", false, "not closed"},
        {L"<Window><Item name=\"a\"/></Window>", false, "no Menu root"},
        {L"", false, "no text"},
        {nullptr, false, "null"},
        {L"missing-menu-file.xml", false, "a file that does not exist"},
        {sDeep.c_str(), false, "nested too deep"},
        {sWide.c_str(), false, "too many items"},
    };
    for (const auto& t : cases) {
        CMenuUI menu;
        EXPECT_EQ(menu.Load(t.pstrMarkup), t.bLoads) << t.what;
    }
}

// Chooses an item of the shown menu by its mnemonic, or closes it with chKey 0; runs inside the menu's
// modal loop as a thread timer.
wchar_t s_chKey = 0;
bool s_bMenuSeen = false;
int s_nTicks = 0;

// Thread timer running every 20 ms inside the menu loop; it finds the system popup-menu window by
// class "#32768". If no shown menu appears within 100 ticks, it gives up and ends the menu. Once
// the menu is shown, it sends the mnemonic key as WM_CHAR, or calls EndMenu when chKey is 0.
void CALLBACK DriveMenu(HWND, UINT, UINT_PTR idTimer, DWORD)
{
    const HWND hMenuWnd = ::FindWindowW(L"#32768", nullptr);
    const bool bShown = hMenuWnd != nullptr && ::IsWindowVisible(hMenuWnd);
    if (!bShown && ++s_nTicks < 100) return;
    ::KillTimer(nullptr, idTimer);
    s_bMenuSeen = bShown;
    if (bShown && s_chKey != 0) {
        ::PostMessageW(hMenuWnd, WM_CHAR, s_chKey, 1);
    } else {
        ::EndMenu();
    }
}

// One-shot timer that ends a menu which a key press on a disabled item left open.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR idTimer, DWORD)
{
    ::KillTimer(nullptr, idTimer);
    ::EndMenu();
}

// frame.answers {true,true} checks "paste" and disables "copy" during the update pass. sText keeps
// the "&" mnemonic marker once "&amp;" is unescaped.
TEST_F(MenuCommandTest, ShownMenuAsksForUpdatesAndSendsTheChosenItem)
{
    constexpr wchar_t kMenu[] =
        L"<Menu><Item name=\"copy\" text=\"&amp;Copy\"/><Separator/>"
        L"<Item text=\"&amp;More\"><Item name=\"zoom\" text=\"&amp;Zoom\"/></Item>"
        L"<Item name=\"paste\" text=\"&amp;Paste\"/></Menu>";
    const struct {
        wchar_t chKey;
        const wchar_t* pstrChosen;  // null: nothing
        const char* what;
    } cases[] = {
        {L'p', L"paste", "chosen by its mnemonic"},
        {L'c', nullptr, "an item the frame disabled cannot be chosen"},
        {0, nullptr, "closed without a choice"},
    };
    for (const auto& t : cases) {
        frame.answers = {true, true};
        frame.commands.clear();
        frame.updates.clear();
        s_chKey = t.chKey;
        s_bMenuSeen = false;
        s_nTicks = 0;
        ASSERT_NE(::SetTimer(nullptr, 0, 20, DriveMenu), 0u);
        // A disabled item leaves the menu open: close it after the key.
        const UINT_PTR idClose = t.pstrChosen == nullptr && t.chKey != 0 ? ::SetTimer(nullptr, 0, 300, CloseMenu) : 0;
        // CreateMenu blocks in the menu loop, which dispatches the thread timers, and returns true
        // once the menu closes.
        EXPECT_TRUE(frame.CreateMenu(kMenu)) << t.what;
        if (idClose != 0) ::KillTimer(nullptr, idClose);
        EXPECT_TRUE(s_bMenuSeen) << t.what;
        // Every named item, submenus' included, was offered before the menu showed.
        EXPECT_EQ(frame.updates, (std::vector<std::wstring>{L"copy", L"zoom", L"paste"})) << t.what;
        if (t.pstrChosen != nullptr) {
            ASSERT_EQ(frame.commands, std::vector<std::wstring>{t.pstrChosen}) << t.what;
            EXPECT_EQ(frame.lastCommand.nId, 3u) << t.what;  // copy 1, zoom 2, paste 3
            EXPECT_TRUE(frame.lastCommand.bChecked) << "the frame's update checked it";
            EXPECT_TRUE(frame.lastCommand.sText == L"&Paste");
        } else {
            EXPECT_TRUE(frame.commands.empty()) << t.what;
        }
    }
}

// The frame has no window, so CreateMenu refuses. A loaded menu refuses a null owner, and a menu
// that was never loaded refuses even the desktop window. Refusal is returned as 0.
TEST(MenuWithoutWindow, CreateMenuAndTrackRefuse)
{
    CMenuFrame frame;  // never created
    EXPECT_FALSE(frame.CreateMenu(L"<Menu><Item name=\"a\"/></Menu>"));
    CMenuUI menu;
    ASSERT_TRUE(menu.Load(L"<Menu><Item name=\"a\"/></Menu>"));
    EXPECT_EQ(menu.Track(nullptr, POINT{0, 0}), 0u);
    CMenuUI empty;
    EXPECT_EQ(empty.Track(::GetDesktopWindow(), POINT{0, 0}), 0u);
}

}  // namespace
