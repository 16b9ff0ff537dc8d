// Drawing and measuring texts written in the library's markup language.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"

namespace SkinUI {

class CRenderHost;

// A tag opens with "<" or "{" and closes with ">" or "}" (either may be mixed); closing tags are "</x>".
//   <b> <i> <u>          bold, italic, underlined variant of the current font (nothing if it already is)
//   <c #AARRGGBB>        text colour          <f 3> or <f Arial 14 bold>   font by id, or face size style
//   <a target>           link, recorded in the link arrays and drawn in the hover colour under the mouse
//   <i name count index> slice index of an image cut into count equal slices, drawn inline
//   <n> new line   <p spacing> paragraph   <r> raw text up to </r>   <s> selected   <x px> <y height>
// Escapes: <{> <}> {<} {>}. A bracket that starts neither a tag nor an escape is drawn as written, and
// tags with unknown letters are skipped. Text runs wrap at the right edge (at non-letters with
// DT_WORDBREAK) unless DT_SINGLELINE, and DT_END_ELLIPSIS cuts the line with "...". Every piece of a
// line is bottom-aligned. Drawing uses the system text functions.
class SKINUI_API CMarkupText {
public:
    // Font variants the manager lacks are added under the first free id from here.
    static const int kVariantFontId = 30000;

    // nLinkRects gives the capacity of pLinks and sLinks (which also hold the previous paint's links, to
    // find the one under the mouse) and receives the number of links recorded. With DT_CALCRECT nothing
    // is drawn and rc.right and rc.bottom receive the extent of the text (rc.right never grows).
    static void Draw(HDC hDC, CRenderHost* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor, RECT* pLinks,
                     CSkinString* sLinks, int& nLinkRects, int iFont, UINT uStyle);
};

}  // namespace SkinUI
