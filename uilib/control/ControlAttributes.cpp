// The control base's skin keywords, attribute lists, styles and custom attributes.
#include "control/ControlUI.h"

#include "base/SkinGeometry.h"
#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"

#include <cwchar>

namespace SkinUI {

namespace {

// Styles may name other styles; a cycle among them (a style whose list names itself) would recurse
// forever, so expansion stops at this depth and the value is then taken literally.
constexpr int kMaxStyleDepth = 16;
// Number of ApplyStyle calls currently nested, shared by every control in the process. Each
// ApplyStyle that finds a style raises it while that style's list is being applied.
int g_nStyleDepth = 0;

// Raises g_nStyleDepth for its own lifetime and lowers it on destruction, so the count falls back
// even when the applied list stops early. Copying is deleted so that no copy could lower it a
// second time.
class CStyleDepthGuard {
public:
    CStyleDepthGuard() { ++g_nStyleDepth; }
    ~CStyleDepthGuard() { --g_nStyleDepth; }
    CStyleDepthGuard(const CStyleDepthGuard&) = delete;
    CStyleDepthGuard& operator=(const CStyleDepthGuard&) = delete;
};

// Name and number pair for the keyword tables that LookUp searches.
struct TNamedValue {
    LPCTSTR pstrName;
    int nValue;
};

// Words accepted by the cursor attribute, each with the number it passes to SetCursor as a WORD.
// Every number is positive, so LookUp's -1 can never be mistaken for an entry.
const TNamedValue kCursors[] = {
    {L"arrow", 32512},  {L"ibeam", 32513},   {L"wait", 32514},     {L"cross", 32515},    {L"uparrow", 32516},
    {L"size", 32640},   {L"icon", 32641},    {L"sizenwse", 32642}, {L"sizenesw", 32643}, {L"sizewe", 32644},
    {L"sizens", 32645}, {L"sizeall", 32646}, {L"no", 32648},       {L"hand", 32649},
};

// Words accepted by the animation attribute, each mapped to the ANIM_ constant that SetAnimation
// receives.
const TNamedValue kAnimations[] = {
    {L"null", ANIM_NULL},
    {L"vertical", ANIM_VERTICAL},
    {L"horizontal", ANIM_HORIZONTAL},
    {L"scalevertical", ANIM_SCALEVERTICAL},
    {L"scalehorizontal", ANIM_SCALEHORIZONTAL},
    {L"scalesize", ANIM_SCALESIZE},
    {L"alpha", ANIM_ALPHA},
};

// A case-sensitive script hook keyword ("OnInit").
constexpr TAttribute ScriptHookAttribute(LPCTSTR pstrKeyword, void (*pApply)(CControlUI&, LPCTSTR))
{
    // Script hooks are of kind Function and have an empty default. They carry ATTR_EXACT_NAME, the
    // flag that makes their keyword match only in exact case.
    return {pstrKeyword,
            AttributeKind::Function,
            ATTR_EXACT_NAME,
            pApply,
            L"",
            L"Script function run at this point; no script engine is built in, so nothing runs."};
}

// The value of the name in the table (compared ignoring case), or -1.
template <size_t N>
int LookUp(const TNamedValue (&table)[N], LPCTSTR pstrName)
{
    // Linear scan in table order; the first entry whose name equals the value, ignoring case,
    // wins.
    for (const TNamedValue& entry : table) {
        if (_wcsicmp(entry.pstrName, pstrName) == 0) return entry.nValue;
    }
    // Not found. Callers act only on results of 0 or more, so an unknown word changes nothing.
    return -1;
}

// Reads up to four decimal fractions, each followed by one separator of any kind; missing ones stay 0.
TPercentInfo ParsePercents(LPCTSTR pstrValue)
{
    double values[4] = {};
    LPCTSTR p = pstrValue;
    // Example: "0.1,0.2,0.9,0.8" fills left, top, right and bottom in that order. "0.5,0.5" fills
    // left and top and leaves right and bottom at 0.
    for (double& value : values) {
        LPTSTR pEnd = nullptr;
        value = wcstod(p, &pEnd);
        // wcstod leaves pEnd on the first character it did not use. Stopping at the terminator
        // keeps p from stepping past the end of the string.
        if (*pEnd == L'\0') break;
        // Skips exactly one character, whatever it is. A part that wcstod cannot read yields 0,
        // and p still advances by one.
        p = pEnd + 1;
    }
    TPercentInfo info;
    info.left = values[0];
    info.top = values[1];
    info.right = values[2];
    info.bottom = values[3];
    return info;
}

}  // namespace

// Builds the base control's attribute table once. Each entry pairs a keyword with its value kind,
// flags, an applier that turns the value text into setter calls, a default text and a description.
const TAttributeTable& CControlUI::GetAttributeTable()
{
    using A = TAttributeOf<CControlUI>;
    // Function-local statics are initialised once, on the first call, and C++ makes that
    // initialisation safe against concurrent first calls. They live until exit, so the returned
    // reference stays valid.
    static const TAttribute kAttributes[] = {
        // Geometry.
        {L"pos", AttributeKind::Rect, 0,
         [](CControlUI& c, LPCTSTR v) {
             // Example: "10,20,110,70" fixes the position at (10,20) and the size at 100 by 50. In
             // "-1,20,30,70" the left is negative, so 30 becomes the x and the width is fixed at
             // 31.
             const CSkinRect rc(v);
             c.SetFixedXY(SIZE{rc.left >= 0 ? rc.left : rc.right, rc.top >= 0 ? rc.top : rc.bottom});
             c.SetFixedWidth(rc.right - rc.left);
             c.SetFixedHeight(rc.bottom - rc.top);
         },
         L"0,0,0,0",
         L"Fixed position (left,top; a negative one takes right,bottom instead) and fixed size right-left by "
         L"bottom-top; a size of 0 is not fixed."},
        {L"float", AttributeKind::BooleanOrFractions, 0, [](CControlUI& c, LPCTSTR v) { c.SetFloatAttribute(v); },
         L"false",
         L"Placed by its own position instead of the layout; with fractions, also the float percents (the "
         L"edges as parts of the parent's size)."},
        {L"floatpercent", AttributeKind::Rect, 0,
         [](CControlUI& c, LPCTSTR v) {
             // Each edge is whole percent divided by 100: "10,20,90,80" becomes 0.1, 0.2, 0.9 and
             // 0.8. This is the same scale the fractional form of float uses.
             const CSkinRect rc(v);
             TPercentInfo info;
             info.left = rc.left / 100.0;
             info.top = rc.top / 100.0;
             info.right = rc.right / 100.0;
             info.bottom = rc.bottom / 100.0;
             c.SetFloatPercent(info);
         },
         L"0,0,0,0", L"Float percents in whole percent; does not make the control floating."},
        {L"floatalign", AttributeKind::Words, 0, [](CControlUI& c, LPCTSTR v) { c.SetFloatAlignAttribute(v); }, L"",
         L"Tokens null, left, center, right, top, vcenter, bottom (commas or blanks between) place a floating "
         L"control in its parent."},
        {L"floatvalign", AttributeKind::Words, ATTR_EXACT_VALUE,
         [](CControlUI& c, LPCTSTR v) { c.SetFloatVAlignAttribute(v); }, L"",
         L"The first of top, vcenter, bottom found sets the vertical float alignment."},
        A::Point<&CControlUI::SetFloatPosition>(
            L"floatposition", L"Position in percent of the parent's size where the fixed position is 0."),
        A::Rect<&CControlUI::SetPadding>(L"padding", L"Space the parent layout keeps around the control."),
        A::Integer<&CControlUI::SetFixedWidth>(L"width", L"0", L"Fixed width; 0 is not fixed, negative is ignored."),
        A::Integer<&CControlUI::SetFixedHeight>(L"height", L"0", L"Fixed height; 0 is not fixed, negative is ignored."),
        A::Integer<&CControlUI::SetFixedWidthPercent>(L"widthpercent", L"0",
                                                      L"Width in percent of the parent's (0 to 100)."),
        A::Integer<&CControlUI::SetFixedHeightPercent>(L"heightpercent", L"0",
                                                       L"Height in percent of the parent's (0 to 100)."),
        A::Integer<&CControlUI::SetMinWidth>(L"minwidth", L"0", L"Smallest width a layout gives."),
        A::Integer<&CControlUI::SetMinHeight>(L"minheight", L"0", L"Smallest height a layout gives."),
        A::Integer<&CControlUI::SetMaxWidth>(L"maxwidth", L"9999", L"Largest width a layout gives."),
        A::Integer<&CControlUI::SetMaxHeight>(L"maxheight", L"9999", L"Largest height a layout gives."),
        A::Boolean<&CControlUI::SetAutoCalcWidth>(L"autocalcwidth", L"false",
                                                  L"Labels and rich edits take the width of their text."),
        A::Boolean<&CControlUI::SetAutoCalcHeight>(L"autocalcheight", L"false",
                                                   L"Labels and rich edits take the height of their text."),
        // Decoration.
        A::PaddedColour<&CControlUI::SetBkColor>(L"bkcolor", L"Background colour."),
        A::PaddedColour<&CControlUI::SetBkColor>(L"bkcolor1", L"Background colour (same as bkcolor)."),
        A::PaddedColour<&CControlUI::SetBkColor2>(L"bkcolor2", L"Second gradient colour of the background."),
        A::PaddedColour<&CControlUI::SetBkColor3>(L"bkcolor3",
                                                  L"Third gradient colour: the lower half runs from bkcolor2 to it."),
        {L"gradient", AttributeKind::Choice, 0, [](CControlUI& c, LPCTSTR v) { c.SetGradient(v); }, L"",
         L"\"hor\" (any case) draws background gradients left to right, anything else top to bottom."},
        A::Colour<&CControlUI::SetHotBkColor>(L"hotbkcolor", L"Background while the mouse is over it."),
        A::Colour<&CControlUI::SetFocusBkColor>(L"focusbkcolor", L"Background while it has the focus."),
        A::PaddedColour<&CControlUI::SetForeColor>(L"forecolor", L"Colour filled over the background image."),
        A::Colour<&CControlUI::SetBorderColor>(L"bordercolor", L"Border colour."),
        A::Colour<&CControlUI::SetFocusBorderColor>(L"focusbordercolor", L"Border colour while focused."),
        A::Colour<&CControlUI::SetHotBorderColor>(L"hotbordercolor", L"Border colour while hot."),
        A::Boolean<&CControlUI::SetColorHSL>(L"colorhsl", L"false",
                                             L"Colours follow the window's hue, saturation and lightness."),
        {L"bordersize", AttributeKind::IntegerOrRect, 0,
         [](CControlUI& c, LPCTSTR v) {
             // A comma marks the per-side form. "2" is one width for the whole border, while
             // "1,0,1,0" sets left, top, right and bottom separately.
             if (std::wcschr(v, L',') == nullptr) {
                 c.SetBorderSize(ParseAttributeInt(v));
                 // The per-side widths are zeroed after the single width is set, so per-side
                 // widths set earlier no longer apply.
                 c.SetBorderSize(RECT{});
             } else {
                 c.SetBorderSize(CSkinRect(v));
             }
         },
         L"0",
         L"One width for the whole border (clearing the per-side widths), or per-side widths that draw single "
         L"lines in the normal border colour."},
        A::Integer<&CControlUI::SetLeftBorderSize>(L"leftbordersize", L"0", L"Width of the left border line."),
        A::Integer<&CControlUI::SetTopBorderSize>(L"topbordersize", L"0", L"Width of the top border line."),
        A::Integer<&CControlUI::SetRightBorderSize>(L"rightbordersize", L"0", L"Width of the right border line."),
        A::Integer<&CControlUI::SetBottomBorderSize>(L"bottombordersize", L"0", L"Width of the bottom border line."),
        A::Integer<&CControlUI::SetBorderStyle>(L"borderstyle", L"0", L"Win32 pen style of the border (0 solid)."),
        A::Size<&CControlUI::SetBorderRound>(L"borderround",
                                             L"Corner ellipse of a rounded border; also clips the painting."),
        A::Image<&CControlUI::SetBkImage>(L"bkimage", L"Background image."),
        A::Image<&CControlUI::SetForeImage>(L"foreimage", L"Image drawn over the background and state images."),
        // Identity, texts and state.
        A::Text<&CControlUI::SetName>(L"name", L"Name the program finds the control by and notifications carry."),
        A::Text<&CControlUI::SetText>(L"text", L"Text; a language package entry (resourceid) takes its place."),
        A::Text<&CControlUI::SetToolTip>(L"tooltip", L"Tooltip text."),
        A::Text<&CControlUI::SetUserData>(L"userdata", L"Free text for the program."),
        A::Integer<&CControlUI::SetResourceID>(L"resourceid", L"0",
                                               L"Id of the control's texts in its language package; 0 none."),
        A::Boolean<&CControlUI::SetResourceText>(L"resourcetext", L"false",
                                                 L"The text is a key of the resource index's text table."),
        A::Text<&CControlUI::SetVirtualWnd>(L"virtualwnd",
                                            L"Virtual window the control's notifications are filed under."),
        A::Boolean<&CControlUI::SetVisible>(L"visible", L"true", L"Shown."),
        A::Boolean<&CControlUI::SetEnabled>(L"enabled", L"true",
                                            L"Takes input; disabled controls draw their "
                                            L"disabled look."),
        A::Boolean<&CControlUI::SetMouseEnabled>(L"mouse", L"true", L"Takes part in mouse hit tests."),
        A::Boolean<&CControlUI::SetKeyboardEnabled>(L"keyboard", L"true", L"Takes key presses."),
        A::Boolean<&CControlUI::SetTabStop>(L"tabstop", L"true", L"Tab stops at it when its class takes the focus."),
        A::Boolean<&CControlUI::SetDefaultButton>(L"default", L"false", L"Return presses it."),
        A::Boolean<&CControlUI::SetCancelButton>(L"cancel", L"false", L"Escape presses it."),
        A::Boolean<&CControlUI::SetDragEnable>(L"drag", L"false", L"Can be dragged."),
        A::Boolean<&CControlUI::SetDropEnable>(L"drop", L"false", L"Accepts drops."),
        A::Boolean<&CControlUI::SetContextMenuUsed>(L"menu", L"false", L"A context-menu request notifies \"menu\"."),
        {L"shortcut", AttributeKind::Text, 0, [](CControlUI& c, LPCTSTR v) { c.SetShortcut(v[0]); }, L"",
         L"Its first character is the control's shortcut key."},
        {L"cursor", AttributeKind::Choice, 0, [](CControlUI& c, LPCTSTR v) { c.SetCursorAttribute(v); }, L"arrow",
         L"Mouse cursor: arrow, ibeam, wait, cross, uparrow, size, icon, sizenwse, sizenesw, sizewe, sizens, "
         L"sizeall, no, hand; another word changes nothing."},
        {L"innerstyle", AttributeKind::AttributeList, 0, [](CControlUI& c, LPCTSTR v) { c.ApplyPairs(v, false); }, L"",
         L"name=\"value\" pairs applied in place (&quot; for a quote; a value ends at the first quote)."},
        {L"animation", AttributeKind::Choice, 0, [](CControlUI& c, LPCTSTR v) { c.SetAnimationAttribute(v); }, L"null",
         L"null, vertical, horizontal (tab pages slide), scalevertical, scalehorizontal, scalesize (shown and "
         L"hidden panes grow and shrink), alpha (stored only)."},
        A::Integer<&CControlUI::SetFrameCount>(L"framecount", L"24", L"Frames of the pane animation."),
        A::Integer<&CControlUI::SetFrameDelay>(L"framedelay", L"5", L"Milliseconds between animation frames."),
        // Script hooks.
        ScriptHookAttribute(L"OnInit", [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONINIT, v); }),
        ScriptHookAttribute(L"OnEvent", [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONEVENT, v); }),
        ScriptHookAttribute(L"OnNotify", [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONNOTIFY, v); }),
        ScriptHookAttribute(L"OnDestroy", [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONDESTROY, v); }),
        ScriptHookAttribute(L"OnSize", [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONSIZE, v); }),
        ScriptHookAttribute(L"OnPaint", [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONPAINT, v); }),
        ScriptHookAttribute(L"OnPaintBkColor",
                            [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONPAINTBKCOLOR, v); }),
        ScriptHookAttribute(L"OnPaintBkImage",
                            [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONPAINTBKIMAGE, v); }),
        ScriptHookAttribute(L"OnPaintStatusImage",
                            [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONPAINTSTATUSIMAGE, v); }),
        ScriptHookAttribute(L"OnPaintForeColor",
                            [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONPAINTFORECOLOR, v); }),
        ScriptHookAttribute(L"OnPaintForeImage",
                            [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONPAINTFOREIMAGE, v); }),
        ScriptHookAttribute(L"OnPaintText", [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONPAINTTEXT, v); }),
        ScriptHookAttribute(L"OnPaintBorder",
                            [](CControlUI& c, LPCTSTR v) { c.SetScriptHook(SCRIPT_ONPAINTBORDER, v); }),
    };
    // Named "Control" and built from the array above; SetAttribute searches this table by keyword.
    static const TAttributeTable kTable = MakeAttributeTable(
        L"Control", nullptr, kAttributes, L"The base of every element: size rules, decoration, texts and state.");
    return kTable;
}

// Routes one skin attribute. A value that names a style applies that style; a keyword the table
// knows calls its applier; anything else is kept as a custom attribute.
void CControlUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // A null name is dropped. A null value is read as the empty string, so appliers and the custom
    // table always receive a string.
    if (pstrName == nullptr) return;
    if (pstrValue == nullptr) pstrValue = L"";
    // The value is tried as a style name before the keyword is considered. For example, if the
    // host has a style "red", then bkcolor="red" applies that style and sets no background colour.
    if (ApplyStyle(pstrValue)) return;
    // Keywords the table does not apply are stored in the custom table, where GetCustomAttribute
    // finds them.
    if (!GetAttributeTable().Apply(*this, pstrName, pstrValue)) AddCustomAttribute(pstrName, pstrValue);
}

void CControlUI::AddCustomAttribute(LPCTSTR pstrName, LPCTSTR pstrAttr)
{
    // Null or empty names and values are never stored.
    if (pstrName == nullptr || pstrName[0] == L'\0' || pstrAttr == nullptr || pstrAttr[0] == L'\0') return;
    // The first value stored under a name stays; a later value with the same name is ignored
    // rather than replacing it.
    if (m_mCustomAttrHash.Find(pstrName) != nullptr) return;
    // The table owns this heap copy. It is freed by RemoveCustomAttribute or
    // RemoveAllCustomAttribute, or here when Insert refuses it.
    auto* pValue = new CSkinString(pstrAttr);
    if (!m_mCustomAttrHash.Insert(pstrName, pValue)) delete pValue;
}

LPCTSTR CControlUI::GetCustomAttribute(LPCTSTR pstrName) const
{
    // Returns null when the name has no entry. The returned pointer stays valid only until the
    // entry is removed or the table is cleared.
    const auto* pValue = static_cast<const CSkinString*>(m_mCustomAttrHash.Find(pstrName));
    return pValue != nullptr ? pValue->GetData() : nullptr;
}

bool CControlUI::RemoveCustomAttribute(LPCTSTR pstrName)
{
    // Returns false for null or empty names and for names without an entry.
    if (pstrName == nullptr || pstrName[0] == L'\0') return false;
    auto* pValue = static_cast<CSkinString*>(m_mCustomAttrHash.Find(pstrName));
    if (pValue == nullptr) return false;
    // The stored copy is freed here before the entry is removed; the result is whatever Remove
    // reports.
    delete pValue;
    return m_mCustomAttrHash.Remove(pstrName);
}

void CControlUI::RemoveAllCustomAttribute()
{
    // Walks the keys by index and frees the stored value of each one.
    for (int i = 0; i < m_mCustomAttrHash.GetSize(); ++i) {
        delete static_cast<CSkinString*>(m_mCustomAttrHash.Find(m_mCustomAttrHash.GetAt(i), false));
    }
    // Called only after every value has been freed, because the loop above reads its keys through
    // the table.
    m_mCustomAttrHash.Resize(83);
}

// Applies a whole list. The text is first tried as a single style name; only if no such style
// exists is it parsed as name="value" pairs. Returns this so that calls can be chained.
CControlUI* CControlUI::ApplyAttributeList(LPCTSTR pstrList)
{
    // A null list changes nothing.
    if (pstrList == nullptr) return this;
    if (!ApplyStyle(pstrList)) ApplyPairs(pstrList, true);
    return this;
}

void CControlUI::ApplyPairs(LPCTSTR pstrList, bool bNestedQuotes)
{
    // &quot; is turned into a quote on a local copy before parsing, and every pointer below walks
    // that copy.
    CSkinString sList(pstrList);
    sList.Replace(L"&quot;", L"\"");
    LPCTSTR p = sList;
    // Each round reads name="value" and one separator. Any text that breaks this shape stops
    // parsing, and the pairs applied before it stay applied.
    while (*p != L'\0') {
        LPCTSTR pName = p;
        while (*p != L'\0' && *p != L'=')
            ++p;
        // No '=' is left, so trailing text without a value is ignored.
        if (*p == L'\0') return;
        const CSkinString sName(pName, static_cast<int>(p - pName));
        ++p;
        // The value must begin with a double quote right after '='; a blank there ends the list.
        if (*p != L'"') return;
        ++p;
        LPCTSTR pValue = p;
        bool bMark = false;
        bool bInQuote = false;
        // With bNestedQuotes, a quote that follows an '=' inside the value opens or closes a
        // nested quoted value instead of ending it.
        for (; *p != L'\0'; ++p) {
            if (*p == L'=') {
                bMark = true;
            } else if (*p == L'"' || (bNestedQuotes && *p == L'\'')) {
                // Without nested quotes, the first double quote ends the value. With them, a quote
                // with no '=' before it since the last nested value closed ends the value.
                if (!bNestedQuotes || !bMark) break;
                // Trace for a="x='1' y='2'": the '=' sets the mark, the first ' opens a nested
                // value, and the second ' closes it and clears the mark. The same happens for y.
                // The final " then finds no mark and ends the value as x='1' y='2'.
                bMark = bInQuote ? false : bMark;
                bInQuote = !bInQuote;
            }
        }
        // A value ended by a single quote or by the end of the text is not a valid pair, so
        // parsing stops.
        if (*p != L'"') return;
        const CSkinString sValue(pValue, static_cast<int>(p - pValue));
        // Each pair goes through SetAttribute, so its value may itself name a style, and an
        // unknown keyword becomes a custom attribute.
        SetAttribute(sName, sValue);
        ++p;
        // Exactly one blank or comma separates pairs. Anything else, including the terminator,
        // ends the loop, and a second blank becomes the first character of the next name.
        if (*p != L' ' && *p != L',') return;
        ++p;
    }
}

bool CControlUI::ApplyStyle(LPCTSTR pstrName)
{
    // Without a host there is no style table. Once kMaxStyleDepth styles are nested, the name is
    // not looked up, so the caller treats it literally.
    if (m_pManager == nullptr || g_nStyleDepth >= kMaxStyleDepth) return false;
    const LPCTSTR pstrStyle = m_pManager->GetStyle(pstrName);
    if (pstrStyle == nullptr) return false;
    // The depth is raised only after a style is found, and it falls back when this call returns.
    const CStyleDepthGuard guard;
    // Copied first: applying the style may replace it in the manager's table.
    const CSkinString sStyle(pstrStyle);
    // Recurses through ApplyAttributeList, which may call ApplyStyle again for the whole list, or
    // for each value through SetAttribute.
    ApplyAttributeList(sStyle);
    return true;
}

void CControlUI::SetFloatAttribute(LPCTSTR pstrValue)
{
    // A value without a comma is a plain boolean. "0.1,0.1,0.9,0.9" instead sets the float
    // percents to those fractions and makes the control floating.
    if (wcschr(pstrValue, L',') == nullptr) {
        SetFloat(ParseAttributeBool(pstrValue));
        return;
    }
    SetFloatPercent(ParsePercents(pstrValue));
    SetFloat(true);
}

void CControlUI::SetFloatAlignAttribute(LPCTSTR pstrValue)
{
    // Starts from the current alignment, so axes the value does not mention keep their bits.
    // Tokens act in order, and a later token overrides an earlier one on the same axis.
    UINT uAlign = GetFloatAlign();
    CSkinString sToken;
    // The loop also runs on the terminator, so the last token is judged before the loop stops.
    for (LPCTSTR p = pstrValue;; ++p) {
        if (*p != L'\0' && *p != L',' && *p != L' ' && *p != L'\t') {
            sToken += *p;
            continue;
        }
        // Example: starting from 0, "right vcenter" gives DT_RIGHT | DT_VCENTER. "null" clears
        // every bit. Unknown tokens, and the empty tokens left between repeated separators, change
        // nothing.
        if (sToken.CompareNoCase(L"null") == 0) {
            uAlign = 0;
        } else if (sToken.CompareNoCase(L"left") == 0) {
            // left and top only clear their axis, because DT_LEFT and DT_TOP are the zero values
            // of the DrawText flags.
            uAlign &= ~(DT_CENTER | DT_RIGHT);
        } else if (sToken.CompareNoCase(L"center") == 0) {
            uAlign = (uAlign & ~DT_RIGHT) | DT_CENTER;
        } else if (sToken.CompareNoCase(L"right") == 0) {
            uAlign = (uAlign & ~DT_CENTER) | DT_RIGHT;
        } else if (sToken.CompareNoCase(L"top") == 0) {
            uAlign &= ~(DT_VCENTER | DT_BOTTOM);
        } else if (sToken.CompareNoCase(L"vcenter") == 0) {
            uAlign = (uAlign & ~DT_BOTTOM) | DT_VCENTER;
        } else if (sToken.CompareNoCase(L"bottom") == 0) {
            uAlign = (uAlign & ~DT_VCENTER) | DT_BOTTOM;
        }
        sToken.Empty();
        if (*p == L'\0') break;
    }
    SetFloatAlign(uAlign);
}

void CControlUI::SetFloatVAlignAttribute(LPCTSTR pstrValue)
{
    // Horizontal bits are kept; only the vertical ones are replaced.
    const UINT uHorizontal = GetFloatAlign() & ~(DT_VCENTER | DT_BOTTOM);
    // These are plain, case-sensitive substring tests, with top checked first, so "bottom top"
    // gives top. A value containing none of the three words leaves the alignment as it is.
    if (wcsstr(pstrValue, L"top") != nullptr) {
        SetFloatAlign(uHorizontal);
    } else if (wcsstr(pstrValue, L"vcenter") != nullptr) {
        SetFloatAlign(uHorizontal | DT_VCENTER);
    } else if (wcsstr(pstrValue, L"bottom") != nullptr) {
        SetFloatAlign(uHorizontal | DT_BOTTOM);
    }
}

void CControlUI::SetCursorAttribute(LPCTSTR pstrValue)
{
    // Case is ignored, and an unknown word keeps the current cursor.
    const int nCursor = LookUp(kCursors, pstrValue);
    if (nCursor >= 0) SetCursor(static_cast<WORD>(nCursor));
}

void CControlUI::SetAnimationAttribute(LPCTSTR pstrValue)
{
    // As with the cursor, an unknown word keeps the current animation.
    const int nAnimation = LookUp(kAnimations, pstrValue);
    if (nAnimation >= 0) SetAnimation(nAnimation);
}

void CControlUI::SetScriptHook(int iSlot, LPCTSTR pstrFunction)
{
    // Stores whatever the process-wide lookup returns for the name. The result is null when no
    // lookup is installed or the lookup finds nothing.
    m_aScriptHooks[iSlot] = CControlHost::FindScriptFunction(pstrFunction);
}

}  // namespace SkinUI
