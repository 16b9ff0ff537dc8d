/*
 * Looks up a skin keyword in one class's attribute table and applies it, and holds the
 * descriptions of value kinds that the reference is written from. Find scans the class's own
 * entries in order; Apply runs the matching entry's parser on the control and tells the caller
 * whether the base class's table must see the name too. Keyword matching ignores letter case
 * unless the entry sets ATTR_EXACT_NAME.
 */
#include "control/AttributeTable.h"

#include <cwchar>

namespace SkinUI {

namespace {

// One entry per AttributeKind, each with its reference name, an example value and the reading
// rule. AttributeKindInfo searches it by kind, and AttributeKindInfos hands out the whole array.
const TAttributeKindInfo kKinds[] = {
    {AttributeKind::Integer, L"integer", L"120",
     L"Decimal, with optional leading blanks and sign; reading stops at the first other character, so \"12px\" "
     L"is 12 and \"abc\" is 0."},
    {AttributeKind::Boolean, L"boolean", L"true",
     L"True exactly for the word \"true\" (any letter case unless the keyword says otherwise); \"1\" and \"yes\" "
     L"are false."},
    {AttributeKind::Colour, L"colour", L"#FF3C8CE6",
     L"0xAARRGGBB in hexadecimal after an optional \"#\" or \"0x\". No alpha is added: \"#3C8CE6\" has alpha 0, "
     L"which most drawing treats as \"no colour\"; write eight digits for an opaque colour."},
    {AttributeKind::Rect, L"rectangle", L"4,2,4,2",
     L"Four decimal integers left,top,right,bottom, one separator character between them; missing ones are 0."},
    {AttributeKind::Size, L"size", L"160,40", L"Two decimal integers cx,cy, one separator between them."},
    {AttributeKind::Point, L"point", L"10,20", L"Two decimal integers x,y, one separator between them."},
    {AttributeKind::Text, L"text", L"Install Now",
     L"Taken as written. In a control's text \"{\\n}\" becomes a line break, in a tooltip \"<n>\"."},
    {AttributeKind::Image, L"image", L"file='btn.png' source='0,0,80,30' corner='4,4,4,4'",
     L"An image descriptor: a file name alone, or keys with single-quoted values (see \"Image descriptors\")."},
    {AttributeKind::Choice, L"choice", L"hand", L"One word of the list the description gives."},
    {AttributeKind::Words, L"words", L"center,vcenter",
     L"The value is searched for the words the description gives; the first or each found applies."},
    {AttributeKind::AttributeList, L"attribute list", L"width=\"8\" thumbnormalimage=\"thumb.png\"",
     L"The name of a style, or name=\"value\" pairs separated by one blank or one comma (see \"Style\")."},
    {AttributeKind::Function, L"function", L"OnInitPage",
     L"A script function name; no script engine is built in, so it is stored as nothing."},
    {AttributeKind::IntegerOrRect, L"integer or rectangle", L"1,0,0,1",
     L"Without a comma one integer, with a comma a rectangle."},
    {AttributeKind::BooleanOrFractions, L"boolean or fractions", L"0,0,1,1",
     L"Without a comma a boolean, with a comma four decimal fractions left,top,right,bottom."},
};

bool MatchesName(LPCTSTR pstrName, LPCTSTR pstrKeyword, bool bExact)
{
    // With bExact the keyword must match code unit for code unit. Otherwise "Width" matches
    // "width".
    return bExact ? std::wcscmp(pstrName, pstrKeyword) == 0 : _wcsicmp(pstrName, pstrKeyword) == 0;
}

}  // namespace

bool TAttribute::Matches(LPCTSTR pstrName) const
{
    // A null name matches no entry, so Find returns null and Apply returns false for it.
    return pstrName != nullptr && MatchesName(pstrName, pstrKeyword, (uFlags & ATTR_EXACT_NAME) != 0);
}

const TAttribute* TAttributeTable::Find(LPCTSTR pstrName) const
{
    // A linear scan in table order. If two entries share a keyword, the first one wins.
    for (size_t i = 0; i < nCount; ++i) {
        if (pAttributes[i].Matches(pstrName)) return &pAttributes[i];
    }
    return nullptr;
}

bool TAttributeTable::Apply(CControlUI& control, LPCTSTR pstrName, LPCTSTR pstrValue) const
{
    const TAttribute* pAttribute = Find(pstrName);
    if (pAttribute == nullptr) return false;
    // A null value reaches the parser as an empty string, so setters never see null.
    pAttribute->pApply(control, pstrValue != nullptr ? pstrValue : L"");
    // An entry flagged ATTR_PASS_ON yields false even though it was applied. The caller's
    // SetAttribute then forwards the name to the base class as well.
    return (pAttribute->uFlags & ATTR_PASS_ON) == 0;
}

const TAttributeKindInfo& AttributeKindInfo(AttributeKind kind)
{
    for (const TAttributeKindInfo& info : kKinds) {
        if (info.kind == kind) return info;
    }
    // A kind missing from kKinds falls back to the first entry, the Integer text.
    return kKinds[0];
}

const TAttributeKindInfo* AttributeKindInfos(size_t& nCount)
{
    // The count comes from the array itself, so adding an entry needs no other change.
    nCount = sizeof(kKinds) / sizeof(kKinds[0]);
    return kKinds;
}

}  // namespace SkinUI
