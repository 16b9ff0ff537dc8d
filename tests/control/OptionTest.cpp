// Options and check boxes clicked with real messages: toggling, radio groups with their notifications,
// leaving a group, the switch-pane binding and the selected look.
#include "WidgetTestSupport.h"

#include "control/CheckBoxUI.h"
#include "control/OptionUI.h"

#include <string>
#include <vector>

using SkinUI::CCheckBoxUI;
using SkinUI::COptionUI;
using namespace SkinUI;

namespace {

// Every option shares a two-band image, so the selected state can be read from one pixel's colour.
class OptionTest : public WidgetTest::WidgetTest {
protected:
    // Puts a named 20 x 20 option at (x, 10) with an optional group, showing the left band when
    // normal and the right band when selected, then sets its initial selection.
    COptionUI* AddOption(LPCTSTR pstrName, int x, LPCTSTR pstrGroup, bool bSelected)
    {
        auto* pOption = new COptionUI;
        pOption->SetName(pstrName);
        pOption->ApplyAttributeList(
            L"normalimage=\"file='look' source='0,0,20,20'\" "
            L"selectedimage=\"file='look' source='20,0,40,20'\"");
        if (pstrGroup != nullptr) pOption->SetGroup(pstrGroup);
        Place(pOption, x, 10, 20, 20);
        pOption->Selected(bSelected, false);
        return pOption;
    }
    // Presses and releases 5 pixels inside the option, then settles so the new look is painted.
    void Click(const COptionUI* pOption)
    {
        const RECT rc = pOption->GetPos();
        Send(WM_LBUTTONDOWN, MK_LBUTTON, rc.left + 5, rc.top + 5);
        Send(WM_LBUTTONUP, 0, rc.left + 5, rc.top + 5);
        window.Settle();
    }
    // The notifications as "type:name".
    std::vector<std::wstring> Notes() const
    {
        std::vector<std::wstring> notes;
        for (const auto& r : recorder.records) {
            // Keeps only click, selectchanged and checkclick notifications, in the order they were
            // recorded, so sequences can be compared.
            if (r.type == NOTIFY_CLICK || r.type == NOTIFY_SELECTCHANGED || r.type == L"checkclick") {
                notes.push_back(r.type + L":" + r.pSource->GetName().GetData());
            }
        }
        return notes;
    }

    void SetUp() override
    {
        WidgetTest::SetUp();
        // Registers the "look" image with a red band and a green band. The option's normal look
        // reads back red and its selected look green.
        AddBandImage(L"look", {0xFFFF0000, 0xFF00FF00}, 20, 20);
    }
};

TEST_F(OptionTest, AnOptionWithoutGroupTogglesAndNotifiesSelectChangedBeforeClick)
{
    COptionUI* pUser = AddOption(L"opt_User", 10, nullptr, true);
    Settle(true);
    // (15, 15) lies inside an option placed at x = 10. Green there means selected.
    EXPECT_EQ(Rgb(15, 15), 0x00FF00u);
    Click(pUser);
    EXPECT_FALSE(pUser->IsSelected());
    EXPECT_EQ(Rgb(15, 15), 0xFF0000u);
    Click(pUser);
    EXPECT_TRUE(pUser->IsSelected());
    EXPECT_EQ(Rgb(15, 15), 0x00FF00u);
    // Each click first changes the selection, then reports the click.
    const std::vector<std::wstring> expected = {L"selectchanged:opt_User", L"click:opt_User", L"selectchanged:opt_User",
                                                L"click:opt_User"};
    EXPECT_EQ(Notes(), expected);
}

struct TGroupCase {
    const char* name;
    // true makes A leave the group with SetGroup(null) before the click.
    bool bLeaveGroup;  // A leaves the group with SetGroup(null) first
    const wchar_t* clicked;
    bool bASelected;
    bool bBSelected;
    std::vector<std::wstring> notes;
};

TEST_F(OptionTest, OneOptionOfAGroupIsSelectedAtATime)
{
    // Clicking the selected member of a group changes nothing, so only the click is reported. A
    // former member is no longer deselected when B is chosen.
    const TGroupCase cases[] = {
        {"click the unselected one", false, L"B", false, true, {L"selectchanged:B", L"click:B"}},
        {"click the selected one", false, L"A", true, false, {L"click:A"}},
        {"a former member keeps its selection", true, L"B", true, true, {L"selectchanged:B", L"click:B"}},
    };
    for (const TGroupCase& c : cases) {
        COptionUI* pA = AddOption(L"A", 10, L"pages", true);
        COptionUI* pB = AddOption(L"B", 40, L"pages", false);
        Settle(true);
        if (c.bLeaveGroup) {
            pA->SetGroup(nullptr);
            EXPECT_STREQ(pA->GetGroup(), L"") << c.name;
        }
        Click(std::wstring(c.clicked) == L"A" ? pA : pB);
        EXPECT_EQ(pA->IsSelected(), c.bASelected) << c.name;
        EXPECT_EQ(pB->IsSelected(), c.bBSelected) << c.name;
        EXPECT_EQ(Notes(), c.notes) << c.name;
        // A is read at x = 15 and B at x = 45, inside their 10..30 and 40..60 placements.
        EXPECT_EQ(Rgb(15, 15), c.bASelected ? 0x00FF00u : 0xFF0000u) << c.name;
        EXPECT_EQ(Rgb(45, 15), c.bBSelected ? 0x00FF00u : 0xFF0000u) << c.name;
        // Once its members are removed, the manager no longer knows the group, so the next case
        // starts with an empty group.
        pRoot->RemoveAll();
        window.Settle();
        EXPECT_EQ(window.manager.GetOptionGroup(L"pages"), nullptr) << c.name;
    }
}

TEST_F(OptionTest, ASwitchPaneControlDecidesTheSelection)
{
    auto* pPane = new CControlUI;
    pPane->SetName(L"pane");
    Place(pPane, 100, 100, 10, 10);
    COptionUI* pOption = AddOption(L"opt", 10, nullptr, true);
    // After binding, the option's selection follows the named pane's visibility instead of its own
    // stored state.
    pOption->SetSwitchPaneVisible(L"pane");
    pPane->SetVisible(false);
    EXPECT_FALSE(pOption->IsSelected());
    pPane->SetVisible(true);
    EXPECT_TRUE(pOption->IsSelected());
}

TEST_F(OptionTest, AnAutoCheckBoxFlipsOnThePressAndReportsTheNewState)
{
    auto* pCheck = new CCheckBoxUI;
    pCheck->SetName(L"check");
    pCheck->ApplyAttributeList(L"EnableAutoCheck=\"true\"");
    Place(pCheck, 10, 10, 20, 20);
    Settle(true);
    // The check flips on the press itself, before the release arrives.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 15, 15);
    EXPECT_TRUE(pCheck->GetCheck());
    Send(WM_LBUTTONUP, 0, 15, 15);
    const std::vector<std::wstring> expected = {L"selectchanged:check", L"checkclick:check"};
    EXPECT_EQ(Notes(), expected);
    for (const auto& r : recorder.records) {
        if (r.type == NOTIFY_SELECTCHANGED) {
            // wParam of the selection change carries the new state, 1 for checked.
            EXPECT_EQ(r.wParam, 1u);
        }
    }
    // The attribute also stays readable as a custom attribute under its given spelling.
    EXPECT_STREQ(pCheck->GetCustomAttribute(L"EnableAutoCheck"), L"true");
}

}  // namespace
