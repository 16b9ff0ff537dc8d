// The attribute tables against SetAttribute: every keyword of every library class is sent through
// SetAttribute and its effect read back (one table per control family), every keyword of the tables has
// such a row, and a name from no table is kept as a custom attribute.
#include "control/AttributeTable.h"
#include "control/ButtonUI.h"
#include "control/CheckBoxUI.h"
#include "control/ContainerUI.h"
#include "control/ControlFactory.h"
#include "control/LabelUI.h"
#include "control/OptionUI.h"
#include "control/ProgressUI.h"
#include "control/RichEditUI.h"
#include "control/ScrollBarUI.h"
#include "control/TabLayoutUI.h"
#include "control/VerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace SkinUI;

namespace {

// What one attribute left behind, as text.
using Reader = std::function<std::wstring(CControlUI&)>;

// The Show overloads turn each getter's return type into text, so every row compares plain
// strings. The overload is picked by that type, so colours (DWORD), counts (UINT), style bits
// (LONG) and flags (bool) each print in their own format.
std::wstring Show(bool b)
{
    return b ? L"true" : L"false";
}
std::wstring Show(int n)
{
    return std::to_wstring(n);
}
std::wstring Show(UINT n)
{
    return std::to_wstring(n);
}
std::wstring Show(LONG n)
{
    return std::to_wstring(n);
}
// Colours.
std::wstring Show(DWORD dw)
{
    // Prints '#' and eight upper-case, zero-padded hex digits, so 0x444444 shows as #00444444. The
    // ten characters fit in the 16-wide buffer.
    wchar_t sz[16] = {};
    swprintf(sz, 16, L"#%08X", static_cast<unsigned>(dw));
    return sz;
}
std::wstring Show(WORD w)
{
    return std::to_wstring(w);
}
std::wstring Show(wchar_t ch)
{
    return std::wstring(1, ch);
}
std::wstring Show(LPCTSTR psz)
{
    // Building a std::wstring from a null pointer is undefined. A getter that returns null
    // therefore reads as (null), and it can still be compared like any other value.
    return psz != nullptr ? psz : L"(null)";
}
std::wstring Show(const CSkinString& s)
{
    return s.GetData();
}
std::wstring Show(const RECT& rc)
{
    // Joins left, top, right and bottom with commas, in the same order the attribute values use,
    // so padding 1,2,3,4 reads back as 1,2,3,4.
    return Show(static_cast<int>(rc.left)) + L"," + Show(static_cast<int>(rc.top)) + L"," +
           Show(static_cast<int>(rc.right)) + L"," + Show(static_cast<int>(rc.bottom));
}
std::wstring Show(const SIZE& sz)
{
    return Show(static_cast<int>(sz.cx)) + L"," + Show(static_cast<int>(sz.cy));
}
std::wstring Show(const POINT& pt)
{
    return Show(static_cast<int>(pt.x)) + L"," + Show(static_cast<int>(pt.y));
}

// A getter of class T (or a base) as a reader.
template <class T, class R>
Reader Get(R (T::*pGetter)() const)
{
    // Wraps a member getter as a Reader. The control is cast to T by reference, so a row that
    // names a getter of a class the created control is not throws std::bad_cast, and gtest reports
    // that as a failure of the test. The result then goes through the Show overload for R.
    return [pGetter](CControlUI& c) { return Show((dynamic_cast<T&>(c).*pGetter)()); };
}
template <class T, class R>
Reader Get(R (T::*pGetter)())
{
    // This is the same wrapper for getters not declared const. Both forms are needed because a
    // pointer to a non-const member function does not convert to the const form.
    return [pGetter](CControlUI& c) { return Show((dynamic_cast<T&>(c).*pGetter)()); };
}
// Whether the style bits are all set.
Reader Style(LONG lBits)
{
    // Reads true only when every bit of lBits is set in the rich edit's window style, so a mask of
    // one flag such as ES_PASSWORD checks just that flag.
    return [lBits](CControlUI& c) { return Show((dynamic_cast<CRichEditUI&>(c).GetWinStyle() & lBits) == lBits); };
}
// The text style bits of a label that the mask selects.
Reader TextStyle(UINT uMask)
{
    // The mask limits the comparison to the bits the keyword may touch. With mask DT_CENTER |
    // DT_RIGHT, align=right must leave exactly DT_RIGHT, so a DT_CENTER left over from the default
    // would fail the row.
    return [uMask](CControlUI& c) { return Show(dynamic_cast<CLabelUI&>(c).GetTextStyle() & uMask); };
}
// For keywords without a getter: the keyword was taken, so it is not kept as a custom attribute.
const Reader kTaken = [](CControlUI&) { return std::wstring(L"taken"); };

// One keyword of one class: the value set and what the reader then shows. bKept: the keyword also goes
// on to the base classes and ends up as a custom attribute.
struct TRow {
    // The element name without prefix or suffix; Create turns Button into CButtonUI.
    LPCTSTR pstrElement;
    LPCTSTR pstrKeyword;
    LPCTSTR pstrValue;
    Reader read;
    // Compared as text with what read returns after SetAttribute. It must also differ from what
    // read returns on a fresh control.
    std::wstring expected;
    bool bKept = false;
};

// Builds the class name as C + element + UI, so TabLayout gives CTabLayoutUI, and takes ownership
// of whatever the factory returns. A null result is caught by the ASSERT_NE in CheckRows.
std::unique_ptr<CControlUI> Create(LPCTSTR pstrElement)
{
    const std::wstring sClass = std::wstring(L"C") + pstrElement + L"UI";
    return std::unique_ptr<CControlUI>(CControlFactory::GetInstance()->CreateControl(sClass.c_str()));
}

void CheckRows(const std::vector<TRow>& rows)
{
    // Each row gets its own fresh control, so no earlier SetAttribute can decide a later row's
    // result or its custom attributes.
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::wstring(row.pstrElement) + L" " + row.pstrKeyword + L"=\"" + row.pstrValue + L"\"");
        std::unique_ptr<CControlUI> pControl = Create(row.pstrElement);
        ASSERT_NE(pControl, nullptr);
        // A tab layout gets two plain children first, so selectedid=1 has a second page to name.
        if (auto* pTab = dynamic_cast<CTabLayoutUI*>(pControl.get())) {
            pTab->Add(new CControlUI);
            pTab->Add(new CControlUI);
        }
        // A fresh control must read differently, or the row could not fail.
        if (row.expected != L"taken") {
            EXPECT_NE(row.read(*pControl), row.expected) << "fresh control";
        }
        // Values are passed exactly as a skin file would hold them, leading blanks, escapes and
        // entities included, so the parsing inside SetAttribute is tested too.
        pControl->SetAttribute(row.pstrKeyword, row.pstrValue);
        EXPECT_EQ(row.read(*pControl), row.expected);
        // bKept rows must change the control and also leave the raw value as a custom attribute.
        // Every other row must leave none, which shows that a table consumed the keyword rather
        // than passing it on.
        if (row.bKept) {
            EXPECT_EQ(Show(pControl->GetCustomAttribute(row.pstrKeyword)), row.pstrValue);
        } else {
            EXPECT_EQ(pControl->GetCustomAttribute(row.pstrKeyword), nullptr);
        }
    }
}

// Every family's rows, for the completeness check.
std::vector<TRow> ControlRows();
std::vector<TRow> ContainerRows();
std::vector<TRow> LabelRows();
std::vector<TRow> ButtonRows();
std::vector<TRow> ProgressRows();
std::vector<TRow> ScrollBarRows();
std::vector<TRow> RichEditRows();

// Each family runs as its own test, so a failure names the family. The same row functions feed the
// completeness test below.
TEST(AttributeTables, ControlBaseKeywords)
{
    CheckRows(ControlRows());
}

TEST(AttributeTables, ContainerAndLayoutKeywords)
{
    CheckRows(ContainerRows());
}

TEST(AttributeTables, LabelKeywords)
{
    CheckRows(LabelRows());
}

TEST(AttributeTables, ButtonOptionAndCheckBoxKeywords)
{
    CheckRows(ButtonRows());
}

TEST(AttributeTables, ProgressKeywords)
{
    CheckRows(ProgressRows());
}

TEST(AttributeTables, ScrollBarKeywords)
{
    CheckRows(ScrollBarRows());
}

TEST(AttributeTables, RichEditKeywords)
{
    CheckRows(RichEditRows());
}

// Collects every attribute table reachable from the library classes: each class's own table, then
// its pBase chain up to null. A table is pushed only the first time its element name is seen, so a
// base shared by several classes appears once in tables, in first-seen order. Returns the set of
// element names.
std::set<std::wstring> LibraryTables(std::vector<const TAttributeTable*>& tables)
{
    std::set<std::wstring> elements;
    size_t nClasses = 0;
    const TControlClass* pClasses = CControlFactory::GetLibraryClasses(nClasses);
    for (size_t i = 0; i < nClasses; ++i) {
        // pAttributes is called, not read. It yields the class's table, whose pBase links lead to
        // the tables of the base classes.
        for (const TAttributeTable* pTable = &pClasses[i].pAttributes(); pTable != nullptr; pTable = pTable->pBase) {
            if (elements.insert(pTable->pstrElement).second) tables.push_back(pTable);
        }
    }
    return elements;
}

// Each keyword of each table has a row above, and each row's keyword is one of its class's own.
TEST(AttributeTables, EveryTableKeywordHasARowAndEveryRowIsInATable)
{
    std::vector<const TAttributeTable*> tables;
    // Only the table list is needed here; the returned name set is dropped.
    LibraryTables(tables);
    std::set<std::wstring> rowKeys;
    // Keys have the form Element.keyword, such as Button.hotbkcolor. A keyword that a derived
    // table repeats from its base, as Button and Control both do with hotbkcolor, therefore counts
    // once per table.
    for (auto rows :
         {ControlRows(), ContainerRows(), LabelRows(), ButtonRows(), ProgressRows(), ScrollBarRows(), RichEditRows()}) {
        for (const TRow& row : rows)
            rowKeys.insert(std::wstring(row.pstrElement) + L"." + row.pstrKeyword);
    }
    std::set<std::wstring> tableKeys;
    for (const TAttributeTable* pTable : tables) {
        for (size_t i = 0; i < pTable->nCount; ++i) {
            const std::wstring sKey = std::wstring(pTable->pstrElement) + L"." + pTable->pAttributes[i].pstrKeyword;
            // A failed insert means the key was already seen: the keyword stands twice in one
            // table, or two tables share an element name. The message narrows each wide character
            // to char, which keeps keys made of ASCII letters readable.
            EXPECT_TRUE(tableKeys.insert(sKey).second) << "twice in a table: " << std::string(sKey.begin(), sKey.end());
            EXPECT_EQ(rowKeys.count(sKey), 1u) << "no row: " << std::string(sKey.begin(), sKey.end());
        }
    }
    // Checks the reverse direction: a row whose element or keyword no table has, for instance a
    // row filed under a derived class for a keyword only its base takes.
    for (const std::wstring& sKey : rowKeys)
        EXPECT_EQ(tableKeys.count(sKey), 1u) << "in no table: " << std::string(sKey.begin(), sKey.end());
    // With no tables found, both loops above would pass without checking anything. Requiring more
    // than 150 keys makes an empty or cut-short walk fail.
    EXPECT_GT(tableKeys.size(), 150u);
}

// The entry of the class or of a base that takes the name, or null.
const TAttribute* FindInChain(const TAttributeTable& table, LPCTSTR pstrName)
{
    // Searches the class's own table first, then its bases, and returns the first match. An entry
    // in a derived table is therefore found before one of the same name in a base.
    for (const TAttributeTable* pTable = &table; pTable != nullptr; pTable = pTable->pBase) {
        if (const TAttribute* pEntry = pTable->Find(pstrName)) return pEntry;
    }
    return nullptr;
}

// A name no table has is kept as a custom attribute by every class; so is a keyword that must be written
// exactly when its first letter's case is changed, unless a base class takes it in any case.
TEST(AttributeTables, NamesFromNoTableAreKeptAsCustomAttributes)
{
    size_t nClasses = 0;
    const TControlClass* pClasses = CControlFactory::GetLibraryClasses(nClasses);
    // Pins the number of library classes at 66. Adding or removing a class makes this test fail
    // until this count and the total checked at the end are updated.
    ASSERT_EQ(nClasses, 66u);
    int nExactChecked = 0;
    for (size_t i = 0; i < nClasses; ++i) {
        SCOPED_TRACE(std::wstring(pClasses[i].pstrClassName));
        std::unique_ptr<CControlUI> pControl(pClasses[i].pCreate());
        const TAttributeTable& table = pClasses[i].pAttributes();
        // margin must be in no chain; otherwise SetAttribute would consume it and the
        // custom-attribute check that follows would prove nothing. The value must come back as the
        // same text.
        ASSERT_EQ(FindInChain(table, L"margin"), nullptr);
        pControl->SetAttribute(L"margin", L"1,2,3,4");
        EXPECT_EQ(Show(pControl->GetCustomAttribute(L"margin")), L"1,2,3,4");
        // Tries every exact-name entry of the class and of its bases, so the entries of a shared
        // base are checked once for each class that inherits them.
        for (const TAttributeTable* pTable = &table; pTable != nullptr; pTable = pTable->pBase) {
            for (size_t k = 0; k < pTable->nCount; ++k) {
                const TAttribute& entry = pTable->pAttributes[k];
                if ((entry.uFlags & ATTR_EXACT_NAME) == 0) continue;
                std::wstring sName = entry.pstrKeyword;
                // Flips only the case of the first letter: EnableAutoCheck becomes
                // enableAutoCheck, and an all-lower keyword such as vscrollbar becomes Vscrollbar.
                sName[0] = std::iswupper(sName[0]) ? std::towlower(sName[0]) : std::towupper(sName[0]);
                // If any table in the chain still takes the flipped name through Find, the control
                // must not keep it. Otherwise the flipped name must be kept as a custom attribute.
                const bool bTaken = FindInChain(table, sName.c_str()) != nullptr;
                // A fresh control for each name keeps custom attributes set for earlier names, and
                // margin, out of the check.
                std::unique_ptr<CControlUI> pFresh(pClasses[i].pCreate());
                pFresh->SetAttribute(sName.c_str(), L"x");
                EXPECT_EQ(pFresh->GetCustomAttribute(sName.c_str()) != nullptr, !bTaken)
                    << std::string(sName.begin(), sName.end());
                ++nExactChecked;
            }
        }
    }
    // The total must exceed 66 × 13 = 858, so entries losing the exact-name flag across the tables
    // make the test fail instead of silently checking less.
    EXPECT_GT(nExactChecked, 66 * 13);
}

std::vector<TRow> ControlRows()
{
    // For pos=-1,-1,100,30 the expected width is 101 = 100 - (-1) and the height is 31 = 30 -
    // (-1). The innerstyle row uses the same reader and expects 0,0 12x3 once its &quot; entities
    // become quotes and its width and height are applied.
    const Reader fixed = [](CControlUI& c) {
        return Show(c.GetFixedXY()) + L" " + Show(c.GetFixedWidth()) + L"x" + Show(c.GetFixedHeight());
    };
    // Prints the left and bottom percents and whether the control floats. float=0,0,1,0.5 gives a
    // bottom of 0.5 and a floating control. floatpercent=10,0,0,50 gives 0.1 and 0.5, and the
    // control still does not float.
    const Reader percents = [](CControlUI& c) {
        const TPercentInfo p = c.GetFloatPercent();
        return std::to_wstring(p.left) + L"," + std::to_wstring(p.bottom) + L" " + Show(c.IsFloat());
    };
    // bordersize with four numbers fills the border rectangle with 1,0,0,1 and leaves the single
    // border size at 0.
    const Reader borders = [](CControlUI& c) { return Show(c.GetBorderSize()) + L" " + Show(c.GetBorderRectSize()); };
    // Several rows pin parsing rules. A tab or space before a colour is skipped, and 0x444444
    // reads as #00444444. More than eight hex digits still give #FFFFFFFF, and -1 gives #FFFFFFFF.
    // TRUE counts as true, while enabled=1 and keyboard=no read false. shortcut keeps only the
    // first letter, and {\n} in text and <n> in tooltip become line breaks. floatalign
    // right,bottom reads DT_RIGHT | DT_BOTTOM = 2 + 8 = 10, and vcenter reads DT_VCENTER = 4.
    // cursor HAND gives the IDC_HAND resource number, 32649.
    std::vector<TRow> rows = {
        {L"Control", L"pos", L"-1,-1,100,30", fixed, L"100,30 101x31"},
        {L"Control", L"float", L"0,0,1,0.5", percents, L"0.000000,0.500000 true"},
        {L"Control", L"floatpercent", L"10,0,0,50", percents, L"0.100000,0.500000 false"},
        {L"Control", L"floatalign", L"right,bottom", Get(&CControlUI::GetFloatAlign), L"10"},
        {L"Control", L"floatvalign", L"vcenter", Get(&CControlUI::GetFloatAlign), L"4"},
        {L"Control", L"floatposition", L"25,75", Get(&CControlUI::GetFloatPosition), L"25,75"},
        {L"Control", L"padding", L"1,2,3,4", Get(&CControlUI::GetPadding), L"1,2,3,4"},
        {L"Control", L"width", L"120", Get(&CControlUI::GetFixedWidth), L"120"},
        {L"Control", L"height", L"30", Get(&CControlUI::GetFixedHeight), L"30"},
        {L"Control", L"widthpercent", L"50", Get(&CControlUI::GetFixedWidthPercent), L"50"},
        {L"Control", L"heightpercent", L"40", Get(&CControlUI::GetFixedHeightPercent), L"40"},
        {L"Control", L"minwidth", L"10", Get(&CControlUI::GetMinWidth), L"10"},
        {L"Control", L"minheight", L"11", Get(&CControlUI::GetMinHeight), L"11"},
        {L"Control", L"maxwidth", L"0", Get(&CControlUI::GetMaxWidth), L"0"},
        {L"Control", L"maxheight", L"77", Get(&CControlUI::GetMaxHeight), L"77"},
        {L"Control", L"autocalcwidth", L"true", Get(&CControlUI::IsAutoCalcWidth), L"true"},
        {L"Control", L"autocalcheight", L"TRUE", Get(&CControlUI::IsAutoCalcHeight), L"true"},
        {L"Control", L"bkcolor", L"\t#FF102030", Get(&CControlUI::GetBkColor), L"#FF102030"},
        {L"Control", L"bkcolor1", L"0x444444", Get(&CControlUI::GetBkColor), L"#00444444"},
        {L"Control", L"bkcolor2", L" #FF00FF00", Get(&CControlUI::GetBkColor2), L"#FF00FF00"},
        {L"Control", L"bkcolor3", L"#FF0000FF", Get(&CControlUI::GetBkColor3), L"#FF0000FF"},
        {L"Control", L"gradient", L"HOR", Get(&CControlUI::GetGradient), L"HOR"},
        {L"Control", L"hotbkcolor", L"#80FFFFFF", Get(&CControlUI::GetHotBkColor), L"#80FFFFFF"},
        {L"Control", L"focusbkcolor", L"#FF010203", Get(&CControlUI::GetFocusBkColor), L"#FF010203"},
        {L"Control", L"forecolor", L" #1FFFFFFFFF", Get(&CControlUI::GetForeColor), L"#FFFFFFFF"},
        {L"Control", L"bordercolor", L"#FF000001", Get(&CControlUI::GetBorderColor), L"#FF000001"},
        {L"Control", L"focusbordercolor", L"-1", Get(&CControlUI::GetFocusBorderColor), L"#FFFFFFFF"},
        {L"Control", L"hotbordercolor", L"#FFABCDEF", Get(&CControlUI::GetHotBorderColor), L"#FFABCDEF"},
        {L"Control", L"colorhsl", L"true", Get(&CControlUI::IsColorHSL), L"true"},
        {L"Control", L"bordersize", L"1,0,0,1", borders, L"0 1,0,0,1"},
        {L"Control", L"leftbordersize", L"3", Get(&CControlUI::GetLeftBorderSize), L"3"},
        {L"Control", L"topbordersize", L"4", Get(&CControlUI::GetTopBorderSize), L"4"},
        {L"Control", L"rightbordersize", L"5", Get(&CControlUI::GetRightBorderSize), L"5"},
        {L"Control", L"bottombordersize", L"6", Get(&CControlUI::GetBottomBorderSize), L"6"},
        {L"Control", L"borderstyle", L"2", Get(&CControlUI::GetBorderStyle), L"2"},
        {L"Control", L"borderround", L"7,9", Get(&CControlUI::GetBorderRound), L"7,9"},
        {L"Control", L"bkimage", L"file='a.png' corner='4,4,4,4'", Get(&CControlUI::GetBkImage),
         L"file='a.png' corner='4,4,4,4'"},
        {L"Control", L"foreimage", L"fore.png", Get(&CControlUI::GetForeImage), L"fore.png"},
        {L"Control", L"name", L"btn_Install", Get(&CControlUI::GetName), L"btn_Install"},
        {L"Control", L"text", L"a{\\n}b", Get(&CControlUI::GetText), L"a\nb"},
        {L"Control", L"tooltip", L"a<n>b", Get(&CControlUI::GetToolTip), L"a\r\nb"},
        {L"Control", L"userdata", L"data", Get(&CControlUI::GetUserData), L"data"},
        {L"Control", L"resourceid", L"7", Get(&CControlUI::GetResourceID), L"7"},
        {L"Control", L"resourcetext", L"true", Get(&CControlUI::IsResourceText), L"true"},
        {L"Control", L"virtualwnd", L"page", Get(&CControlUI::GetVirtualWnd), L"page"},
        {L"Control", L"visible", L"false", Get(&CControlUI::IsVisible), L"false"},
        {L"Control", L"enabled", L"1", Get(&CControlUI::IsEnabled), L"false"},
        {L"Control", L"mouse", L"false", Get(&CControlUI::IsMouseEnabled), L"false"},
        {L"Control", L"keyboard", L"no", Get(&CControlUI::IsKeyboardEnabled), L"false"},
        {L"Control", L"tabstop", L"false", Get(&CControlUI::IsTabStop), L"false"},
        {L"Control", L"default", L"true", Get(&CControlUI::IsDefaultButton), L"true"},
        {L"Control", L"cancel", L"true", Get(&CControlUI::IsCancelButton), L"true"},
        {L"Control", L"drag", L"true", Get(&CControlUI::IsDragEnabled), L"true"},
        {L"Control", L"drop", L"true", Get(&CControlUI::IsDropEnabled), L"true"},
        {L"Control", L"menu", L"true", Get(&CControlUI::IsContextMenuUsed), L"true"},
        {L"Control", L"shortcut", L"Abc", Get(&CControlUI::GetShortcut), L"A"},
        {L"Control", L"cursor", L"HAND", Get(&CControlUI::GetCursor), L"32649"},
        {L"Control", L"innerstyle", L"width=&quot;12&quot; height=&quot;3&quot;", fixed, L"0,0 12x3"},
        {L"Control", L"animation", L"ScaleSize", Get(&CControlUI::GetAnimation), L"5"},
        {L"Control", L"framecount", L"12", Get(&CControlUI::GetFrameCount), L"12"},
        {L"Control", L"framedelay", L"40", Get(&CControlUI::GetFrameDelay), L"40"},
    };
    // The thirteen hook names have no getter. Each of their rows only shows that a table takes the
    // name instead of keeping it as a custom attribute.
    for (LPCTSTR pstrHook :
         {L"OnInit", L"OnEvent", L"OnNotify", L"OnDestroy", L"OnSize", L"OnPaint", L"OnPaintBkColor", L"OnPaintBkImage",
          L"OnPaintStatusImage", L"OnPaintForeColor", L"OnPaintForeImage", L"OnPaintText", L"OnPaintBorder"}) {
        rows.push_back({L"Control", pstrHook, L"Handler", kTaken, L"taken"});
    }
    return rows;
}

std::vector<TRow> ContainerRows()
{
    // Reads none until a vertical bar exists, so the fresh-control check holds. vscrollbar=true
    // must leave a bar with line size 8, and vscrollbarstyle must reach the bar's own linesize,
    // giving 5.
    const Reader vbar = [](CControlUI& c) {
        CScrollBarUI* pBar = dynamic_cast<CContainerUI&>(c).GetVerticalScrollBar();
        return pBar == nullptr ? std::wstring(L"none") : Show(pBar->GetLineSize());
    };
    // Also shows IsHorizontal, so the horizontal bar must be set up as horizontal: hscrollbar=true
    // reads 8 true.
    const Reader hbar = [](CControlUI& c) {
        CScrollBarUI* pBar = dynamic_cast<CContainerUI&>(c).GetHorizontalScrollBar();
        return pBar == nullptr ? std::wstring(L"none") : Show(pBar->GetLineSize()) + L" " + Show(pBar->IsHorizontal());
    };
    // sepheight keeps a negative value, -4, and leaves immediate mode off. sepimm alone turns the
    // mode on and leaves the height at 0.
    const Reader sep = [](CControlUI& c) {
        auto& layout = dynamic_cast<CVerticalLayoutUI&>(c);
        return Show(layout.GetSepHeight()) + L" " + Show(layout.IsSepImmMode());
    };
    // A separator gives the layout a resize cursor.
    const Reader sepWidth = [](CControlUI& c) {
        auto& layout = dynamic_cast<CBoxLayoutUI&>(c);
        // sepwidth=5 must set FLAG_SETCURSOR without turning on immediate mode, and sepimm alone
        // must set the mode without the flag.
        return Show((layout.GetControlFlags() & FLAG_SETCURSOR) != 0) + L" " + Show(layout.IsSepImmMode());
    };
    // childalign=center reads 1 and childvalign=bottom reads 8. selectedid is the only row here
    // marked bKept, so it must change the current page and also stay as a custom attribute.
    return {
        {L"Container", L"inset", L"1,2,3,4", Get(&CContainerUI::GetInset), L"1,2,3,4"},
        {L"Container", L"mousechild", L"false", Get(&CContainerUI::IsMouseChildEnabled), L"false"},
        {L"Container", L"vscrollbar", L"true", vbar, L"8"},
        {L"Container", L"hscrollbar", L"true", hbar, L"8 true"},
        {L"Container", L"vscrollbarstyle", L"linesize=\"5\"", vbar, L"5"},
        {L"Container", L"hscrollbarstyle", L"linesize=\"6\"", hbar, L"6 true"},
        {L"Container", L"childpadding", L"6", Get(&CContainerUI::GetChildPadding), L"6"},
        {L"Container", L"childalign", L"center", Get(&CContainerUI::GetChildAlign), L"1"},
        {L"Container", L"childvalign", L"bottom", Get(&CContainerUI::GetChildVAlign), L"8"},
        {L"Container", L"scrollstepsize", L"30", Get(&CContainerUI::GetScrollStepSize), L"30"},
        {L"VerticalLayout", L"sepheight", L"-4", sep, L"-4 false"},
        {L"VerticalLayout", L"sepimm", L"true", sep, L"0 true"},
        {L"HorizontalLayout", L"sepwidth", L"5", sepWidth, L"true false"},
        {L"HorizontalLayout", L"sepimm", L"true", sepWidth, L"false true"},
        {L"TabLayout", L"selectedid", L"1", Get(&CTabLayoutUI::GetCurSel), L"1", true},
    };
}

std::vector<TRow> LabelRows()
{
    // wordbreak is read through a mask that includes DT_SINGLELINE. Turning it on must therefore
    // set DT_WORDBREAK and DT_EDITCONTROL and leave DT_SINGLELINE clear. The expected values are
    // built with Show(UINT) so they print in the reader's format.
    return {
        {L"Label", L"align", L"right", TextStyle(DT_CENTER | DT_RIGHT), Show(UINT{DT_RIGHT})},
        {L"Label", L"valign", L"bottom", TextStyle(DT_VCENTER | DT_BOTTOM), Show(UINT{DT_BOTTOM})},
        {L"Label", L"endellipsis", L"true", TextStyle(DT_END_ELLIPSIS), Show(UINT{DT_END_ELLIPSIS})},
        {L"Label", L"wordbreak", L"true", TextStyle(DT_WORDBREAK | DT_EDITCONTROL | DT_SINGLELINE),
         Show(UINT{DT_WORDBREAK | DT_EDITCONTROL})},
        {L"Label", L"noprefix", L"true", TextStyle(DT_NOPREFIX), Show(UINT{DT_NOPREFIX})},
        {L"Label", L"font", L"2", Get(&CLabelUI::GetFont), L"2"},
        {L"Label", L"textcolor", L"#FF405060", Get(&CLabelUI::GetTextColor), L"#FF405060"},
        {L"Label", L"disabledtextcolor", L"#FF102030", Get(&CLabelUI::GetDisabledTextColor), L"#FF102030"},
        {L"Label", L"textpadding", L"9,0,9,0", Get(&CLabelUI::GetTextPadding), L"9,0,9,0"},
        {L"Label", L"showhtml", L"true", Get(&CLabelUI::IsShowHtml), L"true"},
    };
}

std::vector<TRow> ButtonRows()
{
    // Reads the bound tab layout name for the bindtablayoutname row. switchpanevisible has no
    // getter and uses kTaken instead.
    const Reader pane = [](CControlUI& c) { return Show(dynamic_cast<CButtonUI&>(c).GetBindTabLayoutName()); };
    // hottextcolor=0x5078DEF has seven hex digits and reads #05078DEF, padded on the left. The
    // CheckBox keyword EnableAutoCheck is written in mixed case and marked bKept, so it must turn
    // auto-check on and also stay as a custom attribute. hotbkcolor here belongs to Button's own
    // table but is read through CControlUI's getter.
    return {
        {L"Button", L"normalimage", L"n.png", Get(&CButtonUI::GetNormalImage), L"n.png"},
        {L"Button", L"hotimage", L"h.png", Get(&CButtonUI::GetHotImage), L"h.png"},
        {L"Button", L"pushedimage", L"p.png", Get(&CButtonUI::GetPushedImage), L"p.png"},
        {L"Button", L"focusedimage", L"f.png", Get(&CButtonUI::GetFocusedImage), L"f.png"},
        {L"Button", L"disabledimage", L"d.png", Get(&CButtonUI::GetDisabledImage), L"d.png"},
        {L"Button", L"hotforeimage", L"hf.png", Get(&CButtonUI::GetHotForeImage), L"hf.png"},
        {L"Button", L"stateimage", L"s.png", Get(&CButtonUI::GetStateImage), L"s.png"},
        {L"Button", L"statecount", L"4", Get(&CButtonUI::GetStateCount), L"4"},
        {L"Button", L"switchpanevisible", L"pane", kTaken, L"taken"},
        {L"Button", L"bindtabindex", L"2", Get(&CButtonUI::GetBindTabLayoutIndex), L"2"},
        {L"Button", L"bindtabindexname", L"page2", Get(&CButtonUI::GetBindTabLayoutIndexName), L"page2"},
        {L"Button", L"bindtablayoutname", L"tabs", pane, L"tabs"},
        {L"Button", L"hotbkcolor", L"#FF111111", Get(&CControlUI::GetHotBkColor), L"#FF111111"},
        {L"Button", L"pushedbkcolor", L"#FF222222", Get(&CButtonUI::GetPushedBkColor), L"#FF222222"},
        {L"Button", L"disabledbkcolor", L"#FF333333", Get(&CButtonUI::GetDisabledBkColor), L"#FF333333"},
        {L"Button", L"hottextcolor", L"0x5078DEF", Get(&CButtonUI::GetHotTextColor), L"#05078DEF"},
        {L"Button", L"pushedtextcolor", L"#FF203040", Get(&CButtonUI::GetPushedTextColor), L"#FF203040"},
        {L"Button", L"focusedtextcolor", L"#FF304050", Get(&CButtonUI::GetFocusedTextColor), L"#FF304050"},
        {L"Button", L"hotfont", L"1", Get(&CButtonUI::GetHotFont), L"1"},
        {L"Button", L"pushedfont", L"2", Get(&CButtonUI::GetPushedFont), L"2"},
        {L"Button", L"focuedfont", L"3", Get(&CButtonUI::GetFocusedFont), L"3"},
        {L"Button", L"pushedbordercolor", L"#FF444444", Get(&CButtonUI::GetPushedBorderColor), L"#FF444444"},
        {L"Button", L"disablebordercolor", L"#FF555555", Get(&CButtonUI::GetDisableBorderColor), L"#FF555555"},
        {L"Option", L"group", L"g1", Get(&COptionUI::GetGroup), L"g1"},
        {L"Option", L"selected", L"true", Get(&COptionUI::IsSelected), L"true"},
        {L"Option", L"selectedimage", L"s.png", Get(&COptionUI::GetSelectedImage), L"s.png"},
        {L"Option", L"selectedhotimage", L"sh.png", Get(&COptionUI::GetSelectedHotImage), L"sh.png"},
        {L"Option", L"selectedpushedimage", L"sp.png", Get(&COptionUI::GetSelectedPushedImage), L"sp.png"},
        {L"Option", L"selectedforeimage", L"sf.png", Get(&COptionUI::GetSelectedForedImage), L"sf.png"},
        {L"Option", L"selectedstateimage", L"ss.png", Get(&COptionUI::GetSelectedStateImage), L"ss.png"},
        {L"Option", L"selectedstatecount", L"3", Get(&COptionUI::GetSelectedStateCount), L"3"},
        {L"Option", L"selectedbkcolor", L"#FF666666", Get(&COptionUI::GetSelectedBkColor), L"#FF666666"},
        {L"Option", L"selectedtextcolor", L"#FF777777", Get(&COptionUI::GetSelectedTextColor), L"#FF777777"},
        {L"Option", L"selectedbordercolor", L"#FF888888", Get(&COptionUI::GetSelectedBorderColor), L"#FF888888"},
        {L"Option", L"selectedfont", L"4", Get(&COptionUI::GetSelectedFont), L"4"},
        {L"CheckBox", L"EnableAutoCheck", L"true", Get(&CCheckBoxUI::GetAutoCheck), L"true", true},
    };
}

std::vector<TRow> ProgressRows()
{
    // The rows that set false, hor and isstretchfore, pass only if a fresh progress reads true for
    // both, since CheckRows demands a different fresh reading.
    return {
        {L"Progress", L"hor", L"false", Get(&CProgressUI::IsHorizontal), L"false"},
        {L"Progress", L"min", L"10", Get(&CProgressUI::GetMinValue), L"10"},
        {L"Progress", L"max", L"50", Get(&CProgressUI::GetMaxValue), L"50"},
        {L"Progress", L"value", L"30", Get(&CProgressUI::GetValue), L"30"},
        {L"Progress", L"isstretchfore", L"false", Get(&CProgressUI::IsStretchForeImage), L"false"},
    };
}

std::vector<TRow> ScrollBarRows()
{
    using B = CScrollBarUI;
    // showbutton1 and showbutton2 set to false, like hor set to true, rely on the same
    // fresh-control rule: the defaults must read the other way.
    return {
        {L"ScrollBar", L"button1normalimage", L"b1n", Get(&B::GetButton1NormalImage), L"b1n"},
        {L"ScrollBar", L"button1hotimage", L"b1h", Get(&B::GetButton1HotImage), L"b1h"},
        {L"ScrollBar", L"button1pushedimage", L"b1p", Get(&B::GetButton1PushedImage), L"b1p"},
        {L"ScrollBar", L"button1disabledimage", L"b1d", Get(&B::GetButton1DisabledImage), L"b1d"},
        {L"ScrollBar", L"button2normalimage", L"b2n", Get(&B::GetButton2NormalImage), L"b2n"},
        {L"ScrollBar", L"button2hotimage", L"b2h", Get(&B::GetButton2HotImage), L"b2h"},
        {L"ScrollBar", L"button2pushedimage", L"b2p", Get(&B::GetButton2PushedImage), L"b2p"},
        {L"ScrollBar", L"button2disabledimage", L"b2d", Get(&B::GetButton2DisabledImage), L"b2d"},
        {L"ScrollBar", L"thumbnormalimage", L"tn", Get(&B::GetThumbNormalImage), L"tn"},
        {L"ScrollBar", L"thumbhotimage", L"th", Get(&B::GetThumbHotImage), L"th"},
        {L"ScrollBar", L"thumbpushedimage", L"tp", Get(&B::GetThumbPushedImage), L"tp"},
        {L"ScrollBar", L"thumbdisabledimage", L"td", Get(&B::GetThumbDisabledImage), L"td"},
        {L"ScrollBar", L"railnormalimage", L"rn", Get(&B::GetRailNormalImage), L"rn"},
        {L"ScrollBar", L"railhotimage", L"rh", Get(&B::GetRailHotImage), L"rh"},
        {L"ScrollBar", L"railpushedimage", L"rp", Get(&B::GetRailPushedImage), L"rp"},
        {L"ScrollBar", L"raildisabledimage", L"rd", Get(&B::GetRailDisabledImage), L"rd"},
        {L"ScrollBar", L"bknormalimage", L"kn", Get(&B::GetBkNormalImage), L"kn"},
        {L"ScrollBar", L"bkhotimage", L"kh", Get(&B::GetBkHotImage), L"kh"},
        {L"ScrollBar", L"bkpushedimage", L"kp", Get(&B::GetBkPushedImage), L"kp"},
        {L"ScrollBar", L"bkdisabledimage", L"kd", Get(&B::GetBkDisabledImage), L"kd"},
        {L"ScrollBar", L"hor", L"true", Get(&B::IsHorizontal), L"true"},
        {L"ScrollBar", L"linesize", L"20", Get(&B::GetLineSize), L"20"},
        {L"ScrollBar", L"range", L"300", Get(&B::GetScrollRange), L"300"},
        {L"ScrollBar", L"value", L"50", Get(&B::GetScrollPos), L"50"},
        {L"ScrollBar", L"showbutton1", L"false", Get(&B::GetShowButton1), L"false"},
        {L"ScrollBar", L"showbutton2", L"false", Get(&B::GetShowButton2), L"false"},
    };
}

std::vector<TRow> RichEditRows()
{
    using E = CRichEditUI;
    // vbar and hbar read both the window style bit and the scroll bar object. The keyword must
    // therefore set WS_VSCROLL or WS_HSCROLL and also create the bar, reading true true.
    const Reader vbar = [](CControlUI& c) {
        const auto& edit = dynamic_cast<E&>(c);
        return Show((edit.GetWinStyle() & WS_VSCROLL) != 0) + L" " + Show(edit.GetVerticalScrollBar() != nullptr);
    };
    const Reader hbar = [](CControlUI& c) {
        const auto& edit = dynamic_cast<E&>(c);
        return Show((edit.GetWinStyle() & WS_HSCROLL) != 0) + L" " + Show(edit.GetHorizontalScrollBar() != nullptr);
    };
    // readonly must set the control's flag and ES_READONLY in the window style together.
    const Reader readOnly = [](CControlUI& c) {
        const auto& edit = dynamic_cast<E&>(c);
        return Show(edit.IsReadOnly()) + L" " + Show((edit.GetWinStyle() & ES_READONLY) != 0);
    };
    // Masked to ES_CENTER | ES_RIGHT, so align=right must leave exactly ES_RIGHT set.
    const Reader align = [](CControlUI& c) { return Show(dynamic_cast<E&>(c).GetWinStyle() & (ES_CENTER | ES_RIGHT)); };
    // autovscroll is marked bKept, so it must set ES_AUTOVSCROLL and also stay as a custom
    // attribute, while autohscroll must not be kept. The space before textcolor's value is
    // skipped. tipvaluealign=center reads DT_SINGLELINE | DT_CENTER, and valign=center reads 1.
    return {
        {L"RichEdit", L"vscrollbar", L"true", vbar, L"true true"},
        {L"RichEdit", L"autovscroll", L"true", Style(ES_AUTOVSCROLL), L"true", true},
        {L"RichEdit", L"hscrollbar", L"true", hbar, L"true true"},
        {L"RichEdit", L"autohscroll", L"true", Style(ES_AUTOHSCROLL), L"true"},
        {L"RichEdit", L"multiline", L"true", Get(&E::IsMultiLine), L"true"},
        {L"RichEdit", L"wanttab", L"false", Get(&E::IsWantTab), L"false"},
        {L"RichEdit", L"wantreturn", L"true", Get(&E::IsWantReturn), L"true"},
        {L"RichEdit", L"wantctrlreturn", L"true", Get(&E::IsWantCtrlReturn), L"true"},
        {L"RichEdit", L"transparent", L"false", Get(&E::IsTransparent), L"false"},
        {L"RichEdit", L"rich", L"true", Get(&E::IsRich), L"true"},
        {L"RichEdit", L"paragraphindent", L"true", Get(&E::IsParagraphIndent), L"true"},
        {L"RichEdit", L"readonly", L"true", readOnly, L"true true"},
        {L"RichEdit", L"password", L"true", Style(ES_PASSWORD), L"true"},
        {L"RichEdit", L"align", L"right", align, Show(LONG{ES_RIGHT})},
        {L"RichEdit", L"valign", L"center", Get(&E::GetVAlign), L"1"},
        {L"RichEdit", L"font", L"2", Get(&E::GetFont), L"2"},
        {L"RichEdit", L"textcolor", L" #FF333333", Get(&E::GetTextColor), L"#FF333333"},
        {L"RichEdit", L"maxchar", L"12", Get(&E::GetLimitText), L"12"},
        {L"RichEdit", L"normalimage", L"n.png", Get(&E::GetNormalImage), L"n.png"},
        {L"RichEdit", L"hotimage", L"h.png", Get(&E::GetHotImage), L"h.png"},
        {L"RichEdit", L"focusedimage", L"f.png", Get(&E::GetFocusedImage), L"f.png"},
        {L"RichEdit", L"disabledimage", L"d.png", Get(&E::GetDisabledImage), L"d.png"},
        {L"RichEdit", L"textpadding", L"9,1,9,2", Get(&E::GetTextPadding), L"9,1,9,2"},
        {L"RichEdit", L"tipvalue", L"Folder", Get(&E::GetTipValue), L"Folder"},
        {L"RichEdit", L"tipvaluecolor", L"#FF101010", Get(&E::GetTipValueColor), L"#FF101010"},
        {L"RichEdit", L"tipvaluealign", L"center", Get(&E::GetTipValueAlign), Show(UINT{DT_SINGLELINE | DT_CENTER})},
    };
}

}  // namespace
