// Skin attributes of the control base, the containers and the layouts: every keyword, the value forms,
// attribute lists, styles and the fallbacks for unknown names and malformed values.
#include "ControlTestSupport.h"

#include "control/ContainerUI.h"
#include "control/HorizontalLayoutUI.h"
#include "control/ScrollBarUI.h"
#include "control/TabLayoutUI.h"
#include "control/VerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using SkinUI::CContainerUI;
using SkinUI::CControlUI;
using SkinUI::CHorizontalLayoutUI;
using SkinUI::CPaintManagerUI;
using SkinUI::CTabLayoutUI;
using SkinUI::CVerticalLayoutUI;

namespace {

// Converts a skin string so that EXPECT_EQ can compare it with a literal and print it in failure
// messages.
std::wstring Text(const SkinUI::CSkinString& s)
{
    return s.GetData();
}

// Formats a rectangle as "left,top,right,bottom", so a whole padding or border rectangle can be
// compared with one string.
std::wstring Rect(const RECT& rc)
{
    return std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) + L"," +
           std::to_wstring(rc.bottom);
}

// One attribute on a fresh control and what a getter then reads.
struct TIntCase {
    LPCTSTR name;
    LPCTSTR value;
    // The getter is run on a fresh control right after the single attribute has been set.
    std::function<long(const CControlUI&)> read;
    long expected;
};

TEST(ControlAttributes, NumericKeywordsAndSetterRules)
{
    const auto fixedW = [](const CControlUI& c) { return long{c.GetFixedWidth()}; };
    const auto fixedH = [](const CControlUI& c) { return long{c.GetFixedHeight()}; };
    // Each value is tried against the control's defaults. A rejected value leaves the default,
    // which explains width -5 reading 0 and maxheight -77 reading 9999, while maxwidth "0" is
    // accepted. Percentages must lie in 0..100, so 101 and -1 both leave 0. An unknown cursor or
    // animation name leaves 0. The shortcut keeps only the first character.
    const TIntCase cases[] = {
        {L"width", L"120", fixedW, 120},
        {L"WIDTH", L"  42px", fixedW, 42},  // names ignore case; reading stops at the first non-digit
        {L"width", L"-5", fixedW, 0},       // negative sizes are ignored
        {L"width", L"abc", fixedW, 0},
        {L"width", L"99999999999999999999", fixedW, 2147483647},  // saturates instead of wrapping
        {L"height", L"+30", fixedH, 30},
        {L"widthpercent", L"50", [](const CControlUI& c) { return long{c.GetFixedWidthPercent()}; }, 50},
        {L"widthpercent", L"101", [](const CControlUI& c) { return long{c.GetFixedWidthPercent()}; }, 0},
        {L"heightpercent", L"-1", [](const CControlUI& c) { return long{c.GetFixedHeightPercent()}; }, 0},
        {L"heightpercent", L"100", [](const CControlUI& c) { return long{c.GetFixedHeightPercent()}; }, 100},
        {L"minwidth", L"10", [](const CControlUI& c) { return long{c.GetMinWidth()}; }, 10},
        {L"minheight", L"-3", [](const CControlUI& c) { return long{c.GetMinHeight()}; }, 0},
        {L"maxwidth", L"0", [](const CControlUI& c) { return long{c.GetMaxWidth()}; }, 0},
        {L"maxheight", L"77", [](const CControlUI& c) { return long{c.GetMaxHeight()}; }, 77},
        {L"maxheight", L"-77", [](const CControlUI& c) { return long{c.GetMaxHeight()}; }, 9999},
        {L"bordersize", L"2", [](const CControlUI& c) { return long{c.GetBorderSize()}; }, 2},
        {L"leftbordersize", L"3", [](const CControlUI& c) { return long{c.GetLeftBorderSize()}; }, 3},
        {L"topbordersize", L"4", [](const CControlUI& c) { return long{c.GetTopBorderSize()}; }, 4},
        {L"rightbordersize", L"5", [](const CControlUI& c) { return long{c.GetRightBorderSize()}; }, 5},
        {L"bottombordersize", L"6", [](const CControlUI& c) { return long{c.GetBottomBorderSize()}; }, 6},
        {L"borderstyle", L"2", [](const CControlUI& c) { return long{c.GetBorderStyle()}; }, PS_DOT},
        {L"resourceid", L"7", [](const CControlUI& c) { return long{c.GetResourceID()}; }, 7},
        {L"framecount", L"12", [](const CControlUI& c) { return long{c.GetFrameCount()}; }, 12},
        {L"framedelay", L"40", [](const CControlUI& c) { return long{c.GetFrameDelay()}; }, 40},
        {L"cursor", L"HAND", [](const CControlUI& c) { return long{c.GetCursor()}; }, 32649},
        {L"cursor", L"sizewe", [](const CControlUI& c) { return long{c.GetCursor()}; }, 32644},
        {L"cursor", L"pointer", [](const CControlUI& c) { return long{c.GetCursor()}; }, 0},
        {L"animation", L"ScaleSize", [](const CControlUI& c) { return long{c.GetAnimation()}; }, 5},
        {L"animation", L"wobble", [](const CControlUI& c) { return long{c.GetAnimation()}; }, 0},
        {L"shortcut", L"Abc", [](const CControlUI& c) { return long{c.GetShortcut()}; }, L'A'},
    };
    for (const TIntCase& c : cases) {
        SCOPED_TRACE(std::wstring(c.name) + L"=" + c.value);
        // A new control is used for every case, so no earlier attribute can affect the value being
        // read.
        CControlUI control;
        control.SetAttribute(c.name, c.value);
        EXPECT_EQ(c.read(control), c.expected);
    }
}

TEST(ControlAttributes, ColourValueForms)
{
    struct {
        LPCTSTR name;
        LPCTSTR value;
        DWORD expected;
    } const cases[] = {
        {L"bkcolor", L"#FFB9B9B9", 0xFFB9B9B9},
        {L"bkcolor", L"0x444444", 0x00444444},  // no alpha is added
        {L"bkcolor1", L"0x5078DEF", 0x05078DEF},
        {L"bkcolor", L"\t #FF102030", 0xFF102030},  // control characters skipped for background colours
        {L"bkcolor2", L"FF00FF00", 0xFF00FF00},
        {L"bkcolor3", L"#zz", 0},
        {L"forecolor", L"#1FFFFFFFFF", 0xFFFFFFFF},  // beyond 32 bits saturates
        {L"bordercolor", L" #FF000000", 0},          // only "#" is skipped here
        {L"bordercolor", L"#FF000001", 0xFF000001},
        {L"focusbordercolor", L"-1", 0xFFFFFFFF},
        {L"hotbordercolor", L"#FFABCDEF", 0xFFABCDEF},
        {L"hotbkcolor", L"#80FFFFFF", 0x80FFFFFF},
        {L"focusbkcolor", L"", 0},
    };
    const std::function<DWORD(const CControlUI&)> getters[] = {
        [](const CControlUI& c) { return c.GetBkColor(); },
        [](const CControlUI& c) { return c.GetBkColor2(); },
        [](const CControlUI& c) { return c.GetBkColor3(); },
        [](const CControlUI& c) { return c.GetForeColor(); },
        [](const CControlUI& c) { return c.GetBorderColor(); },
        [](const CControlUI& c) { return c.GetFocusBorderColor(); },
        [](const CControlUI& c) { return c.GetHotBorderColor(); },
        [](const CControlUI& c) { return c.GetHotBkColor(); },
        [](const CControlUI& c) { return c.GetFocusBkColor(); },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.name) + L"=" + c.value);
        CControlUI control;
        control.SetAttribute(c.name, c.value);
        DWORD dwFound = 0;
        // If a keyword filled two colours with different values, the OR would mix them and the
        // comparison would fail.
        for (const auto& get : getters) {
            dwFound |= get(control);
        }
        EXPECT_EQ(dwFound, c.expected);
    }
}

TEST(ControlAttributes, BooleansAreTrueOnlyForTheWordTrue)
{
    struct {
        LPCTSTR value;
        bool expected;
    } const cases[] = {{L"true", true}, {L"TRUE", true},   {L"tRuE", true}, {L"1", false},
                       {L"yes", false}, {L"true ", false}, {L"", false}};
    const std::pair<LPCTSTR, std::function<bool(const CControlUI&)>> keywords[] = {
        {L"mouse", [](const CControlUI& c) { return c.IsMouseEnabled(); }},
        {L"keyboard", [](const CControlUI& c) { return c.IsKeyboardEnabled(); }},
        {L"enabled", [](const CControlUI& c) { return c.IsEnabled(); }},
        {L"visible", [](const CControlUI& c) { return c.IsVisible(); }},
        {L"drag", [](const CControlUI& c) { return c.IsDragEnabled(); }},
        {L"drop", [](const CControlUI& c) { return c.IsDropEnabled(); }},
        {L"menu", [](const CControlUI& c) { return c.IsContextMenuUsed(); }},
        {L"autocalcwidth", [](const CControlUI& c) { return c.IsAutoCalcWidth(); }},
        {L"autocalcheight", [](const CControlUI& c) { return c.IsAutoCalcHeight(); }},
        {L"colorhsl", [](const CControlUI& c) { return c.IsColorHSL(); }},
        {L"resourcetext", [](const CControlUI& c) { return c.IsResourceText(); }},
        {L"float", [](const CControlUI& c) { return c.IsFloat(); }},
    };
    // Every keyword must read false after any value other than "true", whatever its default. So
    // such a value writes false rather than being ignored.
    for (const auto& keyword : keywords) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::wstring(keyword.first) + L"=" + c.value);
            CControlUI control;
            control.SetAttribute(keyword.first, c.value);
            EXPECT_EQ(keyword.second(control), c.expected);
        }
    }
}

TEST(ControlAttributes, GeometryLists)
{
    struct {
        LPCTSTR name;
        LPCTSTR value;
        std::wstring expected;  // what the getter shows, formatted
        std::function<std::wstring(const CControlUI&)> read;
    } const cases[] = {
        // "pos": fixed position and size; a negative left/top takes right/bottom as the position.
        {L"pos", L"0,0,160,0", L"0,0 160x0",
         [](const CControlUI& c) {
             return std::to_wstring(c.GetFixedXY().cx) + L"," + std::to_wstring(c.GetFixedXY().cy) + L" " +
                    std::to_wstring(c.GetFixedWidth()) + L"x" + std::to_wstring(c.GetFixedHeight());
         }},
        {L"pos", L"-1,-1,100,30", L"100,30 101x31",
         [](const CControlUI& c) {
             return std::to_wstring(c.GetFixedXY().cx) + L"," + std::to_wstring(c.GetFixedXY().cy) + L" " +
                    std::to_wstring(c.GetFixedWidth()) + L"x" + std::to_wstring(c.GetFixedHeight());
         }},
        {L"pos", L"10", L"10,0 0x0",  // a short list reads the missing numbers as 0 and stops at the end
         [](const CControlUI& c) {
             return std::to_wstring(c.GetFixedXY().cx) + L"," + std::to_wstring(c.GetFixedXY().cy) + L" " +
                    std::to_wstring(c.GetFixedWidth()) + L"x" + std::to_wstring(c.GetFixedHeight());
         }},
        {L"padding", L"1,2,3,4", L"1,2,3,4", [](const CControlUI& c) { return Rect(c.GetPadding()); }},
        {L"padding", L"5; 6;7 ,8", L"5,6,7,0", [](const CControlUI& c) { return Rect(c.GetPadding()); }},
        {L"padding", L"1,,3", L"1,0,3,0", [](const CControlUI& c) { return Rect(c.GetPadding()); }},
        {L"bordersize", L"1,0,0,1", L"1,0,0,1 uniform 0",
         [](const CControlUI& c) {
             return Rect(c.GetBorderRectSize()) + L" uniform " + std::to_wstring(c.GetBorderSize());
         }},
        {L"borderround", L"7,9", L"7,9",
         [](const CControlUI& c) {
             return std::to_wstring(c.GetBorderRound().cx) + L"," + std::to_wstring(c.GetBorderRound().cy);
         }},
        {L"floatposition", L"25,75", L"25,75",
         [](const CControlUI& c) {
             return std::to_wstring(c.GetFloatPosition().x) + L"," + std::to_wstring(c.GetFloatPosition().y);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.name) + L"=" + c.value);
        CControlUI control;
        control.SetAttribute(c.name, c.value);
        EXPECT_EQ(c.read(control), c.expected);
    }
}

TEST(ControlAttributes, UniformBorderSizeClearsPerSideSizes)
{
    CControlUI control;
    control.SetAttribute(L"bordersize", L"1,2,3,4");
    // Setting a single size afterwards resets the four per-side sizes set by the list to 0.
    control.SetAttribute(L"bordersize", L"2");
    EXPECT_EQ(control.GetBorderSize(), 2);
    EXPECT_EQ(Rect(control.GetBorderRectSize()), L"0,0,0,0");
}

TEST(ControlAttributes, FloatPlacement)
{
    CControlUI fractions;
    // "float" with numbers both turns floating on and stores the fractions.
    fractions.SetAttribute(L"float", L"0.5,0.25,1,1");
    EXPECT_TRUE(fractions.IsFloat());
    EXPECT_DOUBLE_EQ(fractions.GetFloatPercent().left, 0.5);
    EXPECT_DOUBLE_EQ(fractions.GetFloatPercent().top, 0.25);
    EXPECT_DOUBLE_EQ(fractions.GetFloatPercent().bottom, 1.0);

    CControlUI shortList;
    // The trailing comma leaves the remaining fractions at 0, and floating still turns on.
    shortList.SetAttribute(L"float", L"0.5,");
    EXPECT_TRUE(shortList.IsFloat());
    EXPECT_DOUBLE_EQ(shortList.GetFloatPercent().left, 0.5);
    EXPECT_DOUBLE_EQ(shortList.GetFloatPercent().right, 0.0);

    CControlUI percent;
    // floatpercent divides each value by 100 (20 gives 0.2) and does not turn floating on.
    percent.SetAttribute(L"floatpercent", L"10,20,30,40");
    EXPECT_FALSE(percent.IsFloat());
    EXPECT_DOUBLE_EQ(percent.GetFloatPercent().top, 0.2);
    EXPECT_DOUBLE_EQ(percent.GetFloatPercent().bottom, 0.4);

    struct {
        LPCTSTR attribute;
        LPCTSTR value;
        UINT start;
        UINT expected;
    } const aligns[] = {
        {L"floatalign", L"center,vcenter", 0, DT_CENTER | DT_VCENTER},
        {L"floatalign", L"RIGHT bottom", DT_CENTER | DT_VCENTER, DT_RIGHT | DT_BOTTOM},
        {L"floatalign", L"left, top", DT_RIGHT | DT_BOTTOM, 0},
        {L"floatalign", L"null,right", DT_CENTER | DT_VCENTER, DT_RIGHT},
        {L"floatalign", L"middle", DT_RIGHT, DT_RIGHT},
        {L"floatvalign", L"vcenter", DT_RIGHT | DT_BOTTOM, DT_RIGHT | DT_VCENTER},
        {L"floatvalign", L"top", DT_CENTER | DT_VCENTER, DT_CENTER},
        {L"floatvalign", L"Bottom", DT_VCENTER, DT_VCENTER},  // substrings are case-sensitive
        {L"floatvalign", L"xbottomx", 0, DT_BOTTOM},
    };
    for (const auto& c : aligns) {
        SCOPED_TRACE(std::wstring(c.attribute) + L"=" + c.value);
        CControlUI control;
        control.SetFloatAlign(c.start);
        control.SetAttribute(c.attribute, c.value);
        EXPECT_EQ(control.GetFloatAlign(), c.expected);
    }
}

TEST(ControlAttributes, TextsAndIdentity)
{
    CControlUI control;
    // The {\n} escape in text becomes a newline, and <n> in a tooltip becomes a carriage return
    // and line feed. Image strings and the gradient are kept verbatim.
    control.ApplyAttributeList(
        L"name=\"btn_ok\" text=\"line1{\\n}line2\" tooltip=\"a<n>b\" userdata=\"u\" virtualwnd=\"vw\" "
        L"bkimage=\"file='bk.png'\" foreimage=\"fore.png\" gradient=\"HOR\"");
    EXPECT_EQ(Text(control.GetName()), L"btn_ok");
    EXPECT_EQ(Text(control.GetText()), L"line1\nline2");
    EXPECT_EQ(Text(control.GetToolTip()), L"a\r\nb");
    EXPECT_EQ(Text(control.GetUserData()), L"u");
    EXPECT_EQ(Text(control.GetVirtualWnd()), L"vw");
    EXPECT_STREQ(control.GetBkImage(), L"file='bk.png'");
    EXPECT_STREQ(control.GetForeImage(), L"fore.png");
    EXPECT_STREQ(control.GetGradient(), L"HOR");
}

TEST(ControlAttributes, UnknownNamesBecomeCustomAttributes)
{
    CControlUI control;
    // Names that are not keywords are stored as custom attributes and do not change any built-in
    // setting, so the fixed width stays 0.
    control.SetAttribute(L"margin", L"4");
    control.SetAttribute(L"margin", L"8");     // the first value stays
    control.SetAttribute(L"onclick", L"go");   // script hooks are case-sensitive: this is a custom attribute
    control.SetAttribute(L"OnInit", L"init");  // a script hook, not a custom attribute
    control.SetAttribute(L"empty", L"");       // empty values are not kept
    EXPECT_STREQ(control.GetCustomAttribute(L"margin"), L"4");
    EXPECT_STREQ(control.GetCustomAttribute(L"onclick"), L"go");
    EXPECT_EQ(control.GetCustomAttribute(L"OnInit"), nullptr);
    EXPECT_EQ(control.GetCustomAttribute(L"empty"), nullptr);
    EXPECT_EQ(control.GetFixedWidth(), 0);

    // Removing an absent name or an empty name reports false. Removing an existing entry reports
    // true and deletes it.
    EXPECT_FALSE(control.RemoveCustomAttribute(L"absent"));
    EXPECT_FALSE(control.RemoveCustomAttribute(L""));
    EXPECT_TRUE(control.RemoveCustomAttribute(L"margin"));
    EXPECT_EQ(control.GetCustomAttribute(L"margin"), nullptr);
    control.RemoveAllCustomAttribute();
    EXPECT_EQ(control.GetCustomAttribute(L"onclick"), nullptr);
}

TEST(ControlAttributes, AttributeListsStopAtTheFirstMalformedPair)
{
    struct {
        LPCTSTR list;
        std::wstring name;  // expected name and text after the list
        std::wstring text;
        LPCTSTR custom;  // a custom attribute expected to exist, or null
    } const cases[] = {
        {L"name=\"a\" text=\"b\"", L"a", L"b", nullptr},
        {L"name=\"a\",text=\"b\"", L"a", L"b", nullptr},
        {L"name=\"a\"  text=\"b\"", L"a", L"", L" text"},  // the extra blank becomes part of the name
        {L"name=\"a\";text=\"b\"", L"a", L"", nullptr},    // any other separator ends the list
        {L"name=\"a\" text='b'", L"a", L"", nullptr},      // values must be double-quoted
        {L"name=\"it's\" text=\"b\"", L"", L"", nullptr},  // an apostrophe before any "=" ends the list
        {L"name=\"a\" text=\"b", L"a", L"", nullptr},      // an unterminated value is dropped
        {L"name", L"", L"", nullptr},
        {L"=\"x\" name=\"a\"", L"a", L"", nullptr},  // an empty name matches no keyword and no custom entry
        {L"name=&quot;a&quot; text=&quot;b&quot;", L"a", L"b", nullptr},
        {L"", L"", L"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        CControlUI control;
        // ApplyAttributeList returns the control itself, whatever the list contained.
        EXPECT_EQ(control.ApplyAttributeList(c.list), &control);
        EXPECT_EQ(Text(control.GetName()), c.name);
        EXPECT_EQ(Text(control.GetText()), c.text);
        if (c.custom != nullptr) {
            // Only the case with the doubled blank has a custom entry; its name starts with that
            // blank.
            EXPECT_STREQ(control.GetCustomAttribute(c.custom), L"b");
        }
    }
}

TEST(ControlAttributes, NestedQuotesAfterAnEqualsSignStayInTheValue)
{
    CControlUI control;
    // Single quotes after "=" stay inside the double-quoted value, so an image and its source
    // rectangle travel together as one custom attribute.
    control.ApplyAttributeList(
        L"normalimage=\"file='check.png' source='0,0,16,16'\" selectedimage=\"file='check.png' source='16,0,32,16'\"");
    EXPECT_STREQ(control.GetCustomAttribute(L"normalimage"), L"file='check.png' source='0,0,16,16'");
    EXPECT_STREQ(control.GetCustomAttribute(L"selectedimage"), L"file='check.png' source='16,0,32,16'");
}

TEST(ControlAttributes, InnerStyleAppliesPairsWithoutNestedQuotes)
{
    CControlUI control;
    // The &quot; entities are turned into double quotes and the result is applied as an attribute
    // list. The single quotes in deco's value survive into the custom attribute.
    control.SetAttribute(L"innerstyle", L"width=&quot;30&quot; height=&quot;20&quot; deco=&quot;a='b'&quot;");
    EXPECT_EQ(control.GetFixedWidth(), 30);
    EXPECT_EQ(control.GetFixedHeight(), 20);
    EXPECT_STREQ(control.GetCustomAttribute(L"deco"), L"a='b'");
}

TEST(ControlAttributes, ValuesNamingAStyleApplyIt)
{
    CPaintManagerUI manager;
    // Styles are registered on the manager, and the control needs that manager attached before a
    // value can resolve to a style.
    manager.AddStyle(L"big", L"width=\"40\" height=\"30\"");
    manager.AddStyle(L"shared_style", L"text=\"from shared\"", true);
    manager.AddStyle(L"loop", L"name=\"loop\" tooltip=\"loop\"");  // names itself
    manager.AddStyle(L"ping", L"text=\"pong\"");
    manager.AddStyle(L"pong", L"text=\"ping\"");

    CControlUI control;
    control.SetManager(&manager, nullptr, false);
    control.SetAttribute(L"style", L"big");
    EXPECT_EQ(control.GetFixedWidth(), 40);
    EXPECT_EQ(control.GetFixedHeight(), 30);
    // A value naming a style applies the style's pairs, and the keyword itself is not stored as a
    // custom attribute.
    EXPECT_EQ(control.GetCustomAttribute(L"style"), nullptr);

    control.SetAttribute(L"anything", L"shared_style");  // the attribute's name plays no part
    EXPECT_EQ(Text(control.GetText()), L"from shared");
    control.ApplyAttributeList(L"big");  // a whole list that names a style
    EXPECT_EQ(control.GetFixedWidth(), 40);

    // Styles that name themselves or each other end after a bounded depth instead of overflowing the stack.
    control.SetAttribute(L"style", L"loop");
    EXPECT_EQ(Text(control.GetName()), L"loop");
    control.SetAttribute(L"style", L"ping");
    // Either text is accepted, because the depth limit may stop the ping-pong chain on either
    // style.
    EXPECT_TRUE(control.GetText() == L"ping" || control.GetText() == L"pong");
    control.SetManager(nullptr, nullptr, false);
    manager.RemoveAllStyle(true);
}

TEST(ContainerAttributes, Keywords)
{
    CContainerUI container;
    // Container keywords are applied through the same attribute-list parser as the base control's.
    container.ApplyAttributeList(
        L"inset=\"1,2,3,4\" childpadding=\"6\" mousechild=\"false\" scrollstepsize=\"12\" childalign=\"center\" "
        L"childvalign=\"bottom\"");
    EXPECT_EQ(Rect(container.GetInset()), L"1,2,3,4");
    EXPECT_EQ(container.GetChildPadding(), 6);
    EXPECT_FALSE(container.IsMouseChildEnabled());
    EXPECT_EQ(container.GetScrollStepSize(), 12);
    EXPECT_EQ(container.GetChildAlign(), UINT{DT_CENTER});
    EXPECT_EQ(container.GetChildVAlign(), UINT{DT_BOTTOM});

    struct {
        LPCTSTR name;
        LPCTSTR value;
        UINT align;
        UINT valign;
    } const aligns[] = {
        {L"childalign", L"right", DT_RIGHT, 0},
        {L"childalign", L"Center", 0, 0},
        {L"childalign", L"CENTER", 0, 0},
        {L"ChildAlign", L"center", 0, 0},
        {L"childvalign", L"vcenter", 0, DT_VCENTER},
        {L"childvalign", L"VCENTER", 0, 0},
        {L"childvalign", L"middle", 0, 0},
    };
    for (const auto& c : aligns) {
        SCOPED_TRACE(std::wstring(c.name) + L"=" + c.value);
        CContainerUI plain;
        plain.SetAttribute(c.name, c.value);
        EXPECT_EQ(plain.GetChildAlign(), c.align);
        EXPECT_EQ(plain.GetChildVAlign(), c.valign);
    }

    // A step size of zero or below reads back as 0.
    for (const LPCTSTR step : {L"0", L"-4"}) {
        CContainerUI plain;
        plain.SetAttribute(L"scrollstepsize", step);
        EXPECT_EQ(plain.GetScrollStepSize(), 0);
    }
}

TEST(ContainerAttributes, ScrollBarKeywords)
{
    CContainerUI both;
    both.SetAttribute(L"vscrollbar", L"true");
    // The scrollbar flags accept "true" in any case. "false" deletes the vertical bar and leaves
    // the horizontal one.
    both.SetAttribute(L"hscrollbar", L"TRUE");
    ASSERT_NE(both.GetVerticalScrollBar(), nullptr);
    ASSERT_NE(both.GetHorizontalScrollBar(), nullptr);
    EXPECT_TRUE(both.GetHorizontalScrollBar()->IsHorizontal());
    both.SetAttribute(L"vscrollbar", L"false");
    EXPECT_EQ(both.GetVerticalScrollBar(), nullptr);
    EXPECT_NE(both.GetHorizontalScrollBar(), nullptr);

    CContainerUI styled;
    // A scrollbar style creates only that bar and applies the list to it, here a fixed height of
    // 9.
    styled.SetAttribute(L"hscrollbarstyle", L"height=\"9\" linesize=\"4\"");
    EXPECT_EQ(styled.GetVerticalScrollBar(), nullptr);
    ASSERT_NE(styled.GetHorizontalScrollBar(), nullptr);
    EXPECT_EQ(styled.GetHorizontalScrollBar()->GetFixedHeight(), 9);

    CPaintManagerUI manager;
    manager.AddStyle(L"thin", L"width=\"6\"");
    CContainerUI named;
    named.SetManager(&manager, nullptr, false);
    // A style value that names a manager style creates the bar and applies the style to it, which
    // needs the manager attached first.
    named.SetAttribute(L"vscrollbarstyle", L"thin");
    ASSERT_NE(named.GetVerticalScrollBar(), nullptr);
    EXPECT_EQ(named.GetVerticalScrollBar()->GetFixedWidth(), 6);
}

TEST(LayoutAttributes, SeparatorAndTabKeywords)
{
    CVerticalLayoutUI vertical;
    // A negative separator height is kept as given.
    vertical.ApplyAttributeList(L"sepheight=\"-4\" sepimm=\"true\"");
    EXPECT_EQ(vertical.GetSepHeight(), -4);
    EXPECT_TRUE(vertical.IsSepImmMode());
    // A vertical layout with a separator set asks for cursor handling; disabling the layout clears
    // its flags.
    EXPECT_EQ(vertical.GetControlFlags(), SkinUI::FLAG_SETCURSOR);
    vertical.SetEnabled(false);
    EXPECT_EQ(vertical.GetControlFlags(), 0u);

    CHorizontalLayoutUI horizontal;
    EXPECT_EQ(horizontal.GetControlFlags(), 0u);
    // "no" is not "true", so immediate separator mode stays off.
    horizontal.ApplyAttributeList(L"sepwidth=\"5\" sepimm=\"no\"");
    EXPECT_EQ(horizontal.GetSepWidth(), 5);
    EXPECT_FALSE(horizontal.IsSepImmMode());

    CTabLayoutUI tab;
    tab.Add(new CControlUI);
    tab.Add(new CControlUI);
    // selectedid selects the second child and is also stored as a custom attribute.
    tab.SetAttribute(L"selectedid", L"1");
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_STREQ(tab.GetCustomAttribute(L"selectedid"), L"1");
    // Index 7 is past the two children, so the selection stays at 1.
    tab.SetAttribute(L"selectedid", L"7");
    EXPECT_EQ(tab.GetCurSel(), 1);
}

TEST(ControlIdentity, ClassesAndInterfaces)
{
    CControlUI control;
    CContainerUI container;
    CVerticalLayoutUI vertical;
    CHorizontalLayoutUI horizontal;
    CTabLayoutUI tab;
    EXPECT_STREQ(control.GetClass(), L"ControlUI");
    EXPECT_STREQ(container.GetClass(), L"ContainerUI");
    EXPECT_STREQ(vertical.GetClass(), L"VerticalLayoutUI");
    EXPECT_STREQ(horizontal.GetClass(), L"HorizontalLayoutUI");
    EXPECT_STREQ(tab.GetClass(), L"TabLayoutUI");

    // Interface names match in any letter case, and a null name yields null. A layout answers for
    // every class it derives from, with each base's own pointer obtained by static_cast.
    EXPECT_EQ(control.GetInterface(L"CONTROL"), &control);
    EXPECT_EQ(control.GetInterface(L"Container"), nullptr);
    EXPECT_EQ(vertical.GetInterface(L"verticallayout"), &vertical);
    EXPECT_EQ(vertical.GetInterface(L"Container"), static_cast<CContainerUI*>(&vertical));
    EXPECT_EQ(vertical.GetInterface(L"IContainer"), static_cast<SkinUI::IContainerUI*>(&vertical));
    EXPECT_EQ(vertical.GetInterface(L"Control"), static_cast<CControlUI*>(&vertical));
    EXPECT_EQ(vertical.GetInterface(L"HorizontalLayout"), nullptr);
    EXPECT_EQ(horizontal.GetInterface(L"HorizontalLayout"), &horizontal);
    EXPECT_EQ(tab.GetInterface(L"TabLayout"), &tab);
    EXPECT_EQ(tab.GetInterface(nullptr), nullptr);
}

}  // namespace
