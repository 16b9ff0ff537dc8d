// Attribute keywords that change what a control draws or how it reacts, set from skin markup: one table
// per control family sets them, drives the state with real messages and reads the pixels from the
// manager's buffer or the behaviour back. Each row first checks that the control looks or acts
// otherwise before the state is driven (or without the keyword), so no row can pass by itself.
#include "WidgetTestSupport.h"

#include "builder/DialogBuilder.h"
#include "control/ButtonUI.h"
#include "control/RichEditUI.h"
#include "control/ScrollBarUI.h"
#include "control/TxtWinHost.h"

#include <functional>
#include <string>

using namespace SkinUI;

namespace {

// Colours are written as 0xRRGGBB, the form Rgb reads back from the buffer. The images below carry
// the same colours with a full alpha byte.
constexpr DWORD kRed = 0xFF0000;
constexpr DWORD kGreen = 0x00FF00;
constexpr DWORD kBlue = 0x0000FF;
constexpr DWORD kGrey = 0x808080;
constexpr DWORD kYellow = 0xFFFF00;
constexpr DWORD kCyan = 0x00FFFF;

// The states a row can drive a control into; Normal drives nothing.
enum class State { Normal, Hot, Pushed, Focused, Disabled };

class AttributeEffectTest : public WidgetTest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // Each named image has a single colour, so any pixel it covers reads that colour. The
        // markup rows name these images with file='...'.
        AddBandImage(L"red", {0xFFFF0000}, 8, 8);
        AddBandImage(L"green", {0xFF00FF00}, 8, 8);
        AddBandImage(L"blue", {0xFF0000FF}, 8, 8);
        AddBandImage(L"grey", {0xFF808080}, 8, 8);
        AddBandImage(L"yellow", {0xFFFFFF00}, 8, 8);
        AddBandImage(L"cyan", {0xFF00FFFF}, 8, 8);
        // Font 1, of size 30, is the font the state-font keywords below name with "1".
        window.manager.AddFont(1, L"", 30, true, false, false);
        Settle(true);
    }

    // Builds one element from skin markup for the window, then adds it to the root, which attaches it.
    template <class T>
    T* Build(const std::wstring& sElement)
    {
        // The element is wrapped so the builder receives a whole document with the element as its
        // only child.
        const std::wstring sXml = L"<Window>" + sElement + L"</Window>";
        CDialogBuilder builder;
        CControlUI* pControl = builder.Create(STRINGorID(sXml.c_str()), nullptr, nullptr, &window.manager, nullptr);
        // A failed build, or an add the root rejects, gives null, which every test asserts
        // against.
        if (pControl == nullptr || !pRoot->Add(pControl)) return nullptr;
        Settle(true);
        // dynamic_cast also gives null when the markup built a different control class.
        return dynamic_cast<T*>(pControl);
    }
    // Lets go of the mouse, moves it away and removes the control.
    void Drop(CControlUI* pControl)
    {
        // The button-up and the move go to (590,190), away from every control these tests build,
        // which clears any pushed or hot state a row left behind.
        Send(WM_LBUTTONUP, 0, 590, 190);
        Send(WM_MOUSEMOVE, 0, 590, 190);
        pRoot->Remove(pControl);
        Settle(true);
    }
    void Drive(State state, CControlUI* pControl, POINT pt)
    {
        switch (state) {
            case State::Normal:
                break;
            case State::Hot:
                Send(WM_MOUSEMOVE, 0, pt.x, pt.y);
                break;
            case State::Pushed:
                Send(WM_MOUSEMOVE, 0, pt.x, pt.y);
                ::SetCursorPos(pt.x, pt.y);
                Send(WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
                break;
            case State::Focused:
                window.manager.SetFocus(pControl);
                break;
            case State::Disabled:
                pControl->SetEnabled(false);
                break;
        }
        // Every state ends with a settle, so the repaint reaches the buffer before pixels are
        // read.
        window.Settle();
    }
    // Columns of rc holding a dark pixel: the width of black text.
    int InkColumns(const RECT& rc) const
    {
        int nColumns = 0;
        for (int x = rc.left; x < rc.right; ++x) {
            for (int y = rc.top; y < rc.bottom; ++y) {
                const DWORD dw = Rgb(x, y);
                // A pixel whose three channels sum to less than 200 counts as ink: black text sums
                // to 0, and the white background to 765.
                if ((dw & 0xFF) + ((dw >> 8) & 0xFF) + ((dw >> 16) & 0xFF) < 200) {
                    ++nColumns;
                    break;
                }
            }
        }
        return nColumns;
    }
};

struct TLookCase {
    const char* name;
    LPCTSTR attributes;
    State state;
    POINT probe;  // relative to the control's top-left corner
    DWORD rgb;    // expected there once the state is driven
};

TEST_F(AttributeEffectTest, ButtonStateImagesColoursAndFonts)
{
    // Each row's base look differs at the probe from the expected colour, so the check before the
    // state fails if the state keyword had no effect. The border row probes (1,20), which lies
    // inside the 3-pixel left border and away from the corners.
    const TLookCase looks[] = {
        {"normal image", L"normalimage=\"file='red'\"", State::Normal, {5, 5}, kRed},
        {"hot image", L"normalimage=\"file='red'\" hotimage=\"file='green'\"", State::Hot, {5, 5}, kGreen},
        {"pushed image", L"normalimage=\"file='red'\" pushedimage=\"file='blue'\"", State::Pushed, {5, 5}, kBlue},
        {"focused image", L"normalimage=\"file='red'\" focusedimage=\"file='grey'\"", State::Focused, {5, 5}, kGrey},
        {"disabled image",
         L"normalimage=\"file='red'\" disabledimage=\"file='yellow'\"",
         State::Disabled,
         {5, 5},
         kYellow},
        {"hot fore image", L"normalimage=\"file='red'\" hotforeimage=\"file='cyan'\"", State::Hot, {5, 5}, kCyan},
        {"hot background", L"bkcolor=\"#FFFFFFFF\" hotbkcolor=\"#FF00FFFF\"", State::Hot, {5, 5}, kCyan},
        {"pushed background", L"bkcolor=\"#FFFFFFFF\" pushedbkcolor=\"#FFFF00FF\"", State::Pushed, {5, 5}, 0xFF00FF},
        {"disabled background",
         L"bkcolor=\"#FFFFFFFF\" disabledbkcolor=\"#FF808000\"",
         State::Disabled,
         {5, 5},
         0x808000},
        {"pushed border",
         L"bordersize=\"3\" bordercolor=\"#FF000080\" pushedbordercolor=\"#FFFF0000\"",
         State::Pushed,
         {1, 20},
         kRed},
    };
    for (const TLookCase& c : looks) {
        SCOPED_TRACE(c.name);
        auto* pButton =
            Build<CButtonUI>(std::wstring(L"<Button float=\"true\" pos=\"10,10,110,50\" ") + c.attributes + L"/>");
        ASSERT_NE(pButton, nullptr);
        // Probes are relative to the button's pos 10,10, so (5,5) lands at (15,15) in the window.
        const POINT pt = {10 + c.probe.x, 10 + c.probe.y};
        if (c.state != State::Normal) {
            // Normal rows skip this check: there is no state to drive, so the colour must already
            // show.
            EXPECT_NE(Rgb(pt.x, pt.y), c.rgb) << "before the state";
        }
        // The state is driven at the button's centre, (60,30) for pos 10,10,110,50, not at the
        // probe.
        Drive(c.state, pButton, POINT{60, 30});
        EXPECT_EQ(Rgb(pt.x, pt.y), c.rgb);
        Drop(pButton);
    }

    // The state fonts: the text grows in the state whose font keyword names the large font, and stays
    // as wide without the keyword.
    struct {
        LPCTSTR keyword;
        State state;
    } const fonts[] = {{L"hotfont", State::Hot}, {L"pushedfont", State::Pushed}, {L"focuedfont", State::Focused}};
    for (const auto& f : fonts) {
        for (const bool bWithKeyword : {true, false}) {
            SCOPED_TRACE(std::wstring(f.keyword) + (bWithKeyword ? L" set" : L" absent"));
            // The text is black on white, so InkColumns counts only the glyphs. The button is 250
            // wide, which leaves room for text half as wide again.
            std::wstring sElement =
                L"<Button float=\"true\" pos=\"10,60,260,110\" text=\"MMMM\" "
                L"textcolor=\"#FF000000\" bkcolor=\"#FFFFFFFF\" ";
            if (bWithKeyword) sElement += std::wstring(f.keyword) + L"=\"1\" ";
            auto* pButton = Build<CButtonUI>(sElement + L"/>");
            ASSERT_NE(pButton, nullptr);
            const RECT rc = pButton->GetPos();
            // The width is measured in the normal state first, so each row compares against its
            // own starting width.
            const int nNormal = InkColumns(rc);
            // More than 10 ink columns makes sure there is text to grow before the comparison.
            EXPECT_GT(nNormal, 10);
            // (100,85) lies inside the button at 10,60,260,110.
            Drive(f.state, pButton, POINT{100, 85});
            if (bWithKeyword) {
                // With the keyword, the text must grow by more than half: e.g. 40 normal columns
                // must become more than 60.
                EXPECT_GT(InkColumns(rc), nNormal * 3 / 2);
            } else {
                // Without the keyword, the driven state must leave the width exactly as it was.
                EXPECT_EQ(InkColumns(rc), nNormal);
            }
            Drop(pButton);
        }
    }
}

// The regions of the scroll bar a row probes. Top and Bottom are the bar's ends, which a button
// covers unless that button is hidden.
enum class Part { Button1, Button2, Thumb, Rail, Track, Top, Bottom };
// Hover moves over button 1's middle; HoverThumb moves over the thumb's edge.
enum class BarAction { None, Hover, HoverThumb, PressButton1, PressButton2, PressThumb, Disable };

struct TBarCase {
    LPCTSTR attributes;
    BarAction action;
    Part part;
    DWORD rgb;
};

TEST_F(AttributeEffectTest, ScrollBarPartImagesFollowTheirStates)
{
    const TBarCase cases[] = {
        {L"button1normalimage=\"file='red'\"", BarAction::None, Part::Button1, kRed},
        {L"button1normalimage=\"file='red'\" button1hotimage=\"file='green'\"", BarAction::Hover, Part::Button1,
         kGreen},
        {L"button1normalimage=\"file='red'\" button1pushedimage=\"file='blue'\"", BarAction::PressButton1,
         Part::Button1, kBlue},
        {L"button1normalimage=\"file='red'\" button1disabledimage=\"file='grey'\"", BarAction::Disable, Part::Button1,
         kGrey},
        {L"button2normalimage=\"file='red'\"", BarAction::None, Part::Button2, kRed},
        {L"button2normalimage=\"file='red'\" button2hotimage=\"file='green'\"", BarAction::Hover, Part::Button2,
         kGreen},
        {L"button2normalimage=\"file='red'\" button2pushedimage=\"file='blue'\"", BarAction::PressButton2,
         Part::Button2, kBlue},
        {L"button2normalimage=\"file='red'\" button2disabledimage=\"file='grey'\"", BarAction::Disable, Part::Button2,
         kGrey},
        {L"thumbnormalimage=\"file='red'\"", BarAction::None, Part::Thumb, kRed},
        {L"thumbnormalimage=\"file='red'\" thumbhotimage=\"file='green'\"", BarAction::HoverThumb, Part::Thumb, kGreen},
        {L"thumbnormalimage=\"file='red'\" thumbpushedimage=\"file='blue'\"", BarAction::PressThumb, Part::Thumb,
         kBlue},
        {L"thumbnormalimage=\"file='red'\" thumbdisabledimage=\"file='grey'\"", BarAction::Disable, Part::Thumb, kGrey},
        {L"railnormalimage=\"file='red'\"", BarAction::None, Part::Rail, kRed},
        {L"railnormalimage=\"file='red'\" railhotimage=\"file='green'\"", BarAction::HoverThumb, Part::Rail, kGreen},
        {L"railnormalimage=\"file='red'\" railpushedimage=\"file='blue'\"", BarAction::PressThumb, Part::Rail, kBlue},
        {L"railnormalimage=\"file='red'\" raildisabledimage=\"file='grey'\"", BarAction::Disable, Part::Rail, kGrey},
        {L"bknormalimage=\"file='red'\"", BarAction::None, Part::Track, kRed},
        {L"bknormalimage=\"file='red'\" bkhotimage=\"file='green'\"", BarAction::HoverThumb, Part::Track, kGreen},
        {L"bknormalimage=\"file='red'\" bkpushedimage=\"file='blue'\"", BarAction::PressThumb, Part::Track, kBlue},
        {L"bknormalimage=\"file='red'\" bkdisabledimage=\"file='grey'\"", BarAction::Disable, Part::Track, kGrey},
        // Without its button the bar's end shows the track; with it, the button.
        {L"button1normalimage=\"file='red'\" bknormalimage=\"file='yellow'\"", BarAction::None, Part::Top, kRed},
        {L"showbutton1=\"false\" button1normalimage=\"file='red'\" bknormalimage=\"file='yellow'\"", BarAction::None,
         Part::Top, kYellow},
        {L"button2normalimage=\"file='red'\" bknormalimage=\"file='yellow'\"", BarAction::None, Part::Bottom, kRed},
        {L"showbutton2=\"false\" button2normalimage=\"file='red'\" bknormalimage=\"file='yellow'\"", BarAction::None,
         Part::Bottom, kYellow},
    };
    for (const TBarCase& c : cases) {
        SCOPED_TRACE(std::wstring(c.attributes));
        auto* pBar = Build<CScrollBarUI>(std::wstring(L"<ScrollBar float=\"true\" pos=\"400,10,416,190\" "
                                                      L"range=\"100\" linesize=\"10\" ") +
                                         c.attributes + L"/>");
        ASSERT_NE(pBar, nullptr);
        // The part rectangles are read after the build settles, so the probes follow the bar's
        // real layout.
        const RECT rcThumb = pBar->GetThumbRect();
        const RECT rcButton1 = pBar->GetButton1Rect();
        const RECT rcButton2 = pBar->GetButton2Rect();
        // x = 408 is the middle column of the bar, which spans 400 to 416.
        const LONG x = 408;
        // Three pixels below the thumb's top lies inside the thumb but, as asserted below, outside
        // the rail drawn in its middle.
        const POINT thumbEdge = {x, rcThumb.top + 3};
        // The default y of 18 lies 8 pixels into the bar from its top at 10; only Top keeps it.
        POINT probe = {x, 18};
        switch (c.part) {
            case Part::Button1:
                probe.y = (rcButton1.top + rcButton1.bottom) / 2;
                break;
            case Part::Button2:
                probe.y = (rcButton2.top + rcButton2.bottom) / 2;
                break;
            case Part::Thumb:
                probe = thumbEdge;
                break;
            case Part::Rail:
                probe.y = (rcThumb.top + rcThumb.bottom) / 2;
                break;
            case Part::Track:
                // Three pixels above button 2 lies on the track, which the assertion below keeps
                // clear of the thumb.
                probe.y = rcButton2.top - 3;
                break;
            case Part::Top:
                break;
            case Part::Bottom:
                // y = 181 lies 9 pixels above the bar's bottom at 190, inside button 2 when that
                // button is shown.
                probe.y = 181;
                break;
        }
        // The probes rely on this layout: the thumb must end above the track probe.
        ASSERT_LT(rcThumb.bottom, rcButton2.top - 3);
        ASSERT_GT(rcThumb.bottom - rcThumb.top, 16 + 8);  // the thumb's edge lies outside the rail
        if (c.action != BarAction::None) {
            // The same check before the action: the probe must not show the expected colour yet.
            EXPECT_NE(Rgb(probe.x, probe.y), c.rgb) << "before the action";
        }
        switch (c.action) {
            case BarAction::None:
                break;
            case BarAction::Hover:
                Send(WM_MOUSEMOVE, 0, x, (rcButton1.top + rcButton1.bottom) / 2);
                break;
            case BarAction::HoverThumb:
                Send(WM_MOUSEMOVE, 0, thumbEdge.x, thumbEdge.y);
                break;
            case BarAction::PressButton1:
                // A press reuses Drive, which moves to the point, places the cursor there and
                // sends the button-down.
                Drive(State::Pushed, pBar, POINT{x, (rcButton1.top + rcButton1.bottom) / 2});
                break;
            case BarAction::PressButton2:
                Drive(State::Pushed, pBar, POINT{x, (rcButton2.top + rcButton2.bottom) / 2});
                break;
            case BarAction::PressThumb:
                Drive(State::Pushed, pBar, thumbEdge);
                break;
            case BarAction::Disable:
                pBar->SetEnabled(false);
                break;
        }
        // Every action is followed by a settle, including None and Disable, before the probe is
        // read.
        window.Settle();
        EXPECT_EQ(Rgb(probe.x, probe.y), c.rgb);
        Drop(pBar);
    }
}

// A rich edit built from markup, with a button after it.
class RichEditEffectTest : public AttributeEffectTest {
protected:
    // The field is red and occupies 10,60,210,90.
    CRichEditUI* BuildEdit(const std::wstring& sAttributes)
    {
        // A button after the field takes the focus when Tab leaves it.
        auto* pEdit = Build<CRichEditUI>(L"<RichEdit float=\"true\" pos=\"10,60,210,90\" bkcolor=\"#FFFF0000\" " +
                                         sAttributes + L"/>");
        // The button's result is not checked; DropEdit finds the button as the item after the
        // edit.
        Build<CButtonUI>(L"<Button float=\"true\" pos=\"10,120,60,140\"/>");
        return pEdit;
    }
    // A click into the field focuses it.
    void ClickInto()
    {
        // (100,75) is the middle of the field at 10,60,210,90.
        Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 75);
        Send(WM_LBUTTONUP, 0, 100, 75);
        window.Settle();
    }
    static DWORD PropertyBits(CRichEditUI* pEdit)
    {
        DWORD dwBits = 0;
        // The mask has every bit set, so every property bit the host reports comes back in one
        // word.
        pEdit->GetTextHost()->TxGetPropertyBits(0xFFFFFFFF, &dwBits);
        return dwBits;
    }
    void DropEdit(CRichEditUI* pEdit)
    {
        // The button is looked up before the edit is removed, because removing the edit shifts the
        // indices.
        CControlUI* pButton = pRoot->GetItemAt(pRoot->GetItemIndex(pEdit) + 1);
        Drop(pEdit);
        if (pButton != nullptr) pRoot->Remove(pButton);
        Settle(true);
    }
};

struct TEditCase {
    const char* name;
    LPCTSTR with;     // attributes that change the behaviour
    LPCTSTR without;  // the same edit without the keyword
    std::function<std::wstring(CRichEditUI*)> observe;
    std::wstring withResult;
    std::wstring withoutResult;
};

TEST_F(RichEditEffectTest, KeywordsChangeHowTheFieldReacts)
{
    // What the text services are told: they read these from the host.
    const auto maxLength = [](CRichEditUI* pEdit) {
        DWORD dwLength = 0;
        pEdit->GetTextHost()->TxGetMaxLength(&dwLength);
        return std::to_wstring(dwLength);
    };
    const auto bit = [](DWORD dwBit) {
        return [dwBit](CRichEditUI* pEdit) {
            return std::wstring((PropertyBits(pEdit) & dwBit) != 0 ? L"set" : L"clear");
        };
    };
    const auto backStyle = [](CRichEditUI* pEdit) {
        TXTBACKSTYLE style = TXTBACK_OPAQUE;
        pEdit->GetTextHost()->TxGetBackStyle(&style);
        return std::wstring(style == TXTBACK_TRANSPARENT ? L"transparent" : L"opaque");
    };
    // Each keyword is checked both ways. maxchar 3 is compared with the 32767 reported without it,
    // and autohscroll clears the word wrap that is set without it. The rich and transparent rows
    // set their keyword to false for the absent case instead of leaving it out.
    const TEditCase cases[] = {
        {"maxchar", L"maxchar=\"3\"", L"", maxLength, L"3", L"32767"},
        {"password", L"password=\"true\"", L"", bit(TXTBIT_USEPASSWORD), L"set", L"clear"},
        {"rich", L"rich=\"true\"", L"rich=\"false\"", bit(TXTBIT_RICHTEXT), L"set", L"clear"},
        {"autohscroll", L"autohscroll=\"true\"", L"", bit(TXTBIT_WORDWRAP), L"clear", L"set"},
        {"transparent", L"transparent=\"true\"", L"transparent=\"false\"", backStyle, L"transparent", L"opaque"},
    };
    for (const TEditCase& c : cases) {
        for (const bool bWith : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (bWith ? " set" : " absent"));
            CRichEditUI* pEdit = BuildEdit(bWith ? c.with : c.without);
            ASSERT_NE(pEdit, nullptr);
            ASSERT_NE(pEdit->GetTextHost(), nullptr);
            // The observation must equal withResult or withoutResult, so each row shows that the
            // keyword changes the answer.
            EXPECT_EQ(c.observe(pEdit), bWith ? c.withResult : c.withoutResult);
            DropEdit(pEdit);
        }
    }
}

// Tab leaves a field that does not want it and stays in one that does.
TEST_F(RichEditEffectTest, WantTabDecidesWhetherTabLeavesTheField)
{
    for (const bool bWantTab : {false, true}) {
        SCOPED_TRACE(bWantTab ? "wanttab true" : "wanttab false");
        CRichEditUI* pEdit = BuildEdit(bWantTab ? L"wanttab=\"true\"" : L"wanttab=\"false\"");
        ASSERT_NE(pEdit, nullptr);
        ClickInto();
        ASSERT_TRUE(pEdit->IsFocused());
        // The message loop hands key presses to the manager's pre-handling first.
        LRESULT lRes = 0;
        // Tab goes to PreMessageHandler directly, as the window's loop would send it before
        // dispatch.
        window.manager.PreMessageHandler(WM_KEYDOWN, VK_TAB, 1, lRes);
        window.Settle();
        // The field keeps the focus only when wanttab is true; otherwise the focus moves to the
        // button built after it.
        EXPECT_EQ(pEdit->IsFocused(), bWantTab);
        DropEdit(pEdit);
    }
}

}  // namespace
