// The skin keywords of a control class, declared once as a table: SetAttribute applies attributes from
// it and the skin-format reference is written from it.
#pragma once

#include "base/SkinGeometry.h"
#include "base/UIDefines.h"
#include "control/AttributeValue.h"

#include <cstddef>

namespace SkinUI {

class CControlUI;

// How an attribute value is written. AttributeKindInfo describes each for the reference.
enum class AttributeKind : int {
    Integer,             // decimal, read up to the first other character
    Boolean,             // true exactly for "true"
    Colour,              // 0xAARRGGBB in hexadecimal
    Rect,                // left,top,right,bottom
    Size,                // cx,cy
    Point,               // x,y
    Text,                // taken as written
    Image,               // an image descriptor
    Choice,              // one word of a fixed list
    Words,               // words searched for in the value
    AttributeList,       // a style name or name="value" pairs
    Function,            // a script function name
    IntegerOrRect,       // one integer, or four with commas
    BooleanOrFractions,  // a boolean, or four decimal fractions with commas
};

// Bits of TAttribute::uFlags.
enum : unsigned {
    // The keyword matches only as written; otherwise any letter case matches.
    ATTR_EXACT_NAME = 0x1,
    // Words and "true" in the value match only in lower case.
    ATTR_EXACT_VALUE = 0x2,
    // After this class applied it, the attribute goes on to the base class's keywords as well.
    ATTR_PASS_ON = 0x4,
    // Colours: leading blanks and control characters are skipped before the "#".
    ATTR_SKIP_BLANKS = 0x8,
};

// One keyword of a class.
struct SKINUI_API TAttribute {
    LPCTSTR pstrKeyword;
    AttributeKind kind;
    unsigned uFlags;
    // Parses the value and sets it on the control (which is of the table's class).
    void (*pApply)(CControlUI& control, LPCTSTR pstrValue);
    // The value a new control has, as it would be written ("" for none).
    LPCTSTR pstrDefault;
    // One line for the reference.
    LPCTSTR pstrDescription;

    bool Matches(LPCTSTR pstrName) const;
};

// The keywords one class adds to those of its base class.
struct SKINUI_API TAttributeTable {
    LPCTSTR pstrElement;            // the element name in a skin ("Button")
    const TAttributeTable* pBase;   // the base class's table, null for Control
    const TAttribute* pAttributes;  // this class's own keywords
    size_t nCount;
    LPCTSTR pstrDescription;  // one line about the class

    // This class's entry for the name, or null.
    const TAttribute* Find(LPCTSTR pstrName) const;
    // Applies the attribute when this class has the keyword. False when the base class must see it:
    // the keyword is not this class's, or its entry passes it on.
    bool Apply(CControlUI& control, LPCTSTR pstrName, LPCTSTR pstrValue) const;
};

// Text of a value kind for the reference.
struct SKINUI_API TAttributeKindInfo {
    AttributeKind kind;
    LPCTSTR pstrName;     // "colour"
    LPCTSTR pstrExample;  // "#FF3C8CE6"
    LPCTSTR pstrRule;     // how it is read
};
SKINUI_API const TAttributeKindInfo& AttributeKindInfo(AttributeKind kind);
SKINUI_API const TAttributeKindInfo* AttributeKindInfos(size_t& nCount);

// Entries for the table of class T whose value goes to one setter, parsed by its kind. T's setters
// (and its bases') are called on the control through T.
template <class T>
struct TAttributeOf {
    template <auto Setter>
    static constexpr TAttribute Integer(LPCTSTR pstrKeyword, LPCTSTR pstrDefault, LPCTSTR pstrDescription,
                                        unsigned uFlags = 0)
    {
        return {pstrKeyword, AttributeKind::Integer,
                uFlags,      [](CControlUI& c, LPCTSTR v) { (static_cast<T&>(c).*Setter)(ParseAttributeInt(v)); },
                pstrDefault, pstrDescription};
    }
    template <auto Setter>
    static constexpr TAttribute Boolean(LPCTSTR pstrKeyword, LPCTSTR pstrDefault, LPCTSTR pstrDescription)
    {
        return {pstrKeyword, AttributeKind::Boolean,
                0,           [](CControlUI& c, LPCTSTR v) { (static_cast<T&>(c).*Setter)(ParseAttributeBool(v)); },
                pstrDefault, pstrDescription};
    }
    template <auto Setter>
    static constexpr TAttribute Colour(LPCTSTR pstrKeyword, LPCTSTR pstrDescription)
    {
        return {pstrKeyword, AttributeKind::Colour,
                0,           [](CControlUI& c, LPCTSTR v) { (static_cast<T&>(c).*Setter)(ParseAttributeColor(v)); },
                L"0",        pstrDescription};
    }
    // A colour whose value may start with blanks or control characters.
    template <auto Setter>
    static constexpr TAttribute PaddedColour(LPCTSTR pstrKeyword, LPCTSTR pstrDescription)
    {
        return {pstrKeyword,
                AttributeKind::Colour,
                ATTR_SKIP_BLANKS,
                [](CControlUI& c, LPCTSTR v) { (static_cast<T&>(c).*Setter)(ParseAttributeColor(v, true)); },
                L"0",
                pstrDescription};
    }
    template <auto Setter>
    static constexpr TAttribute Rect(LPCTSTR pstrKeyword, LPCTSTR pstrDescription)
    {
        return {pstrKeyword, AttributeKind::Rect,
                0,           [](CControlUI& c, LPCTSTR v) { (static_cast<T&>(c).*Setter)(CSkinRect(v)); },
                L"0,0,0,0",  pstrDescription};
    }
    template <auto Setter>
    static constexpr TAttribute Size(LPCTSTR pstrKeyword, LPCTSTR pstrDescription)
    {
        return {pstrKeyword, AttributeKind::Size,
                0,           [](CControlUI& c, LPCTSTR v) { (static_cast<T&>(c).*Setter)(CSkinSize(v)); },
                L"0,0",      pstrDescription};
    }
    template <auto Setter>
    static constexpr TAttribute Point(LPCTSTR pstrKeyword, LPCTSTR pstrDescription)
    {
        return {pstrKeyword, AttributeKind::Point,
                0,           [](CControlUI& c, LPCTSTR v) { (static_cast<T&>(c).*Setter)(CSkinPoint(v)); },
                L"0,0",      pstrDescription};
    }
    // Text and image descriptors: the value as written.
    template <auto Setter>
    static constexpr TAttribute Text(LPCTSTR pstrKeyword, LPCTSTR pstrDescription,
                                     AttributeKind kind = AttributeKind::Text)
    {
        return {pstrKeyword, kind,           0, [](CControlUI& c, LPCTSTR v) { (static_cast<T&>(c).*Setter)(v); },
                L"",         pstrDescription};
    }
    template <auto Setter>
    static constexpr TAttribute Image(LPCTSTR pstrKeyword, LPCTSTR pstrDescription)
    {
        return Text<Setter>(pstrKeyword, pstrDescription, AttributeKind::Image);
    }
};

// A table over a static array of entries.
template <size_t N>
constexpr TAttributeTable MakeAttributeTable(LPCTSTR pstrElement, const TAttributeTable* pBase,
                                             const TAttribute (&attributes)[N], LPCTSTR pstrDescription)
{
    return {pstrElement, pBase, attributes, N, pstrDescription};
}

// A table of a class that adds no keywords.
constexpr TAttributeTable MakeAttributeTable(LPCTSTR pstrElement, const TAttributeTable* pBase, LPCTSTR pstrDescription)
{
    return {pstrElement, pBase, nullptr, 0, pstrDescription};
}

}  // namespace SkinUI
