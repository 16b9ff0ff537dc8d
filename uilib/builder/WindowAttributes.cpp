/*
 * Maps each keyword of a skin's root Window element to a function that reads the value with the
 * CXmlAttributeUI converters and calls the matching setter on the paint manager or on its shadow.
 * The keywords live in one file-local table. GetWindowAttributes hands that table out with its
 * length for the reference. ApplyWindowAttribute scans it in order and applies the first entry
 * whose keyword matches the attribute's name, so the name alone picks the setter and an unknown
 * name changes nothing. Matching ignores case unless an entry carries ATTR_EXACT_NAME.
 */
#include "builder/WindowAttributes.h"

#include "manager/PaintManagerUI.h"
#include "manager/ShadowUI.h"

#include <cwchar>

namespace SkinUI {

namespace {

using K = AttributeKind;

// Each entry holds the keyword, the value kind used by the reference, match flags, a capture-less
// lambda (which converts to the pApply function pointer) and the description. No keyword appears
// twice, so the scan order decides nothing. Opacity and alpha, and layered and bktrans, are
// separate names that reach the same setter.
const TWindowAttribute kWindowAttributes[] = {
    {L"size", K::Size, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) {
         // The initial size is the only size here that goes through the DPI object. Mininfo,
         // maxinfo and roundcorner pass their numbers unchanged.
         const CSkinSize size = a.as_size();
         m.SetInitSize(m.GetDPIObj()->Scale(size.cx), m.GetDPIObj()->Scale(size.cy));
     },
     L"Initial client size, scaled to the window's DPI."},
    {L"sizebox", K::Rect, 0, [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetSizeBox(a.as_rect()); },
     L"Widths of the edges the user drags to resize the window."},
    {L"caption", K::Rect, 0, [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetCaptionRect(a.as_rect()); },
     L"The area that drags the window from plain labels and layouts: left and right are insets from the edges, "
     L"top and bottom client rows (a bottom of -1 is the client bottom)."},
    {L"roundcorner", K::Size, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) {
         const CSkinSize size = a.as_size();
         // The two numbers are the width and height of the corner ellipse, taken in that order
         // from the size value.
         m.SetRoundCorner(size.cx, size.cy);
     },
     L"Corner ellipse of the window's shape."},
    {L"mininfo", K::Size, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) {
         const CSkinSize size = a.as_size();
         m.SetMinInfo(size.cx, size.cy);
     },
     L"Smallest size the user can give the window."},
    {L"maxinfo", K::Size, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) {
         const CSkinSize size = a.as_size();
         m.SetMaxInfo(size.cx, size.cy);
     },
     L"Largest size the user can give the window."},
    {L"showdirty", K::Boolean, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetShowUpdateRect(a.as_bool()); },
     L"Outlines every repainted area (a debugging aid)."},
    {L"opacity", K::Integer, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetOpacity(static_cast<BYTE>(a.as_int())); },
     L"Opacity of the whole window, 0 to 255."},
    {L"alpha", K::Integer, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetOpacity(static_cast<BYTE>(a.as_int())); },
     L"Same as opacity."},
    {L"layeredopacity", K::Integer, ATTR_EXACT_NAME,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetLayeredOpacity(static_cast<BYTE>(a.as_int())); },
     L"Opacity of a layered window, 0 to 255."},
    {L"layered", K::Boolean, ATTR_EXACT_NAME,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetLayered(a.as_bool()); },
     L"A layered window: per-pixel alpha, so transparent parts of the skin show the desktop."},
    {L"bktrans", K::Boolean, ATTR_EXACT_NAME,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetLayered(a.as_bool()); }, L"Same as layered."},
    {L"layeredimage", K::Image, ATTR_EXACT_NAME,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) {
         // Layering is switched on before the image is set, so a layeredimage alone is enough. A
         // later layered or bktrans attribute calls the same SetLayered and can still switch it
         // off.
         m.SetLayered(true);
         // The raw attribute text is passed on, not a converted value, so the paint manager reads
         // the image description itself.
         m.SetLayeredImage(a.value());
     },
     L"Makes the window layered with this image as its shape and background."},
    {L"noactivate", K::Boolean, ATTR_EXACT_NAME,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetNoActivate(a.as_bool()); },
     L"The window is shown without taking the activation."},
    {L"disabledfontcolor", K::Colour, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetDefaultDisabledColor(a.as_uicolor(), false); },
     L"Text colour of disabled labels that set none."},
    {L"defaultfontcolor", K::Colour, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetDefaultFontColor(a.as_uicolor(), false); },
     L"Text colour of labels that set none."},
    {L"linkfontcolor", K::Colour, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetDefaultLinkFontColor(a.as_uicolor(), false); },
     L"Colour of markup links."},
    {L"linkhoverfontcolor", K::Colour, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetDefaultLinkHoverFontColor(a.as_uicolor(), false); },
     L"Colour of a markup link under the mouse."},
    {L"selectedcolor", K::Colour, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetDefaultSelectedBkColor(a.as_uicolor(), false); },
     L"Background of selected markup text."},
    {L"shadowsize", K::Integer, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.GetShadow()->SetSize(a.as_int()); },
     L"Width of the drop shadow."},
    {L"shadowsharpness", K::Integer, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) {
         // The integer is converted to unsigned for the shadow setter. The same is done for
         // darkness below.
         m.GetShadow()->SetSharpness(static_cast<unsigned int>(a.as_int()));
     },
     L"How sharply the shadow fades."},
    {L"shadowdarkness", K::Integer, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) {
         m.GetShadow()->SetDarkness(static_cast<unsigned int>(a.as_int()));
     },
     L"How dark the shadow starts, 0 to 255."},
    {L"shadowposition", K::Point, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) {
         // The point's x and y are passed as the horizontal and vertical offsets of the shadow.
         const CSkinPoint pt = a.as_point();
         m.GetShadow()->SetPosition(pt.x, pt.y);
     },
     L"Offset of the shadow from the window."},
    {L"shadowcolor", K::Colour, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.GetShadow()->SetColor(a.as_uicolor()); },
     L"Shadow colour (only the colour channels count)."},
    {L"shadowcorner", K::Rect, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.GetShadow()->SetShadowCorner(a.as_rect()); },
     L"Corners of a shadow image that are not stretched."},
    {L"shadowimage", K::Image, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.GetShadow()->SetImage(a.value()); },
     L"An image drawn as the shadow instead of the computed one."},
    {L"showshadow", K::Boolean, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.GetShadow()->ShowShadow(a.as_bool()); },
     L"Shows the drop shadow."},
    {L"gdiplustext", K::Boolean, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetUseGdiplusText(a.as_bool()); },
     L"Draws plain text with GDI+ instead of GDI."},
    {L"textrenderinghint", K::Integer, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetGdiplusTextRenderingHint(a.as_int()); },
     L"GDI+ text rendering hint, 1 to 5."},
    {L"tooltiphovertime", K::Integer, 0,
     [](CPaintManagerUI& m, const CXmlAttributeUI& a) { m.SetHoverTime(a.as_int()); },
     L"Milliseconds the mouse rests before a tooltip shows."},
};

}  // namespace

// Exact entries compare with wcscmp, all others with _wcsicmp. For example, "Size" and "SIZE" both
// match size, but "Layered" does not match layered, because that entry has ATTR_EXACT_NAME.
bool TWindowAttribute::Matches(LPCTSTR pstrName) const
{
    if ((uFlags & ATTR_EXACT_NAME) != 0) return std::wcscmp(pstrName, pstrKeyword) == 0;
    return ::_wcsicmp(pstrName, pstrKeyword) == 0;
}

const TWindowAttribute* GetWindowAttributes(size_t& nCount)
{
    // The length comes from sizeof, so it follows the table when entries are added or removed.
    nCount = sizeof(kWindowAttributes) / sizeof(kWindowAttributes[0]);
    return kWindowAttributes;
}

void ApplyWindowAttribute(CPaintManagerUI& manager, const CXmlAttributeUI& attr)
{
    // This is a linear scan that stops at the first match. Applying one attribute costs at most
    // one comparison per table entry.
    for (const TWindowAttribute& entry : kWindowAttributes) {
        if (entry.Matches(attr.name())) {
            entry.pApply(manager, attr);
            return;
        }
    }
}

}  // namespace SkinUI
