// A label for multi-line text whose markup links can be hovered and clicked.
#pragma once

#include "control/LabelUI.h"

namespace SkinUI {

// Wraps its text by default and, with "showhtml", records the links the markup draws: the hand cursor
// shows over them, the link under the mouse is drawn in the hover colour, and a click on link i notifies
// "link" with wParam i. Its class name is "Text".
class SKINUI_API CTextUI : public CLabelUI {
public:
    // Links kept from one paint.
    static const int kMaxLinks = 8;

    CTextUI();

    static CControlUI* CreateControl();
    static const TAttributeTable& GetAttributeTable();

    LPCTSTR GetClass() const override;
    // "Text", then the label's names.
    LPVOID GetInterface(LPCTSTR pstrName) override;
    // FLAG_SETCURSOR while enabled and the last paint found a link.
    UINT GetControlFlags() const override;
    // The target of link iIndex of the last paint, or null outside 0..links-1.
    const CSkinString* GetLinkContent(int iIndex) const;

    void DoEvent(TEventUI& event) override;
    // Measures the wrapped text; with auto-calc-width the text width becomes the fixed width.
    SIZE EstimateSize(SIZE szAvailable) override;
    void PaintText(HDC hDC) override;

private:
    // The index of the link under the point, or -1.
    int LinkAt(POINT pt) const;

    int m_nLinks = 0;  // links found at the last paint
    RECT m_rcLinks[kMaxLinks] = {};
    CSkinString m_sLinks[kMaxLinks];
    int m_nHoverLink = -1;
};

}  // namespace SkinUI
