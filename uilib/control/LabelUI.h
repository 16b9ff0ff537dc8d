// A control that draws one text with a font, colour, alignment and padding, and can size itself to it.
#pragma once

#include "control/ControlUI.h"

namespace SkinUI {

// Draws GetText() inside the item rectangle shrunk by the text padding, in plain or markup form
// ("showhtml"). With "autocalcwidth" (or "autocalcheight") the label measures its text at every layout
// pass and takes the result as its fixed size, so a horizontal layout can centre or right-align it by its
// text; SetText then asks the parent for a new layout.
//
// Colours of 0 are replaced by the manager's default text and disabled colours at the first paint and
// kept from then on. It is also the base of buttons and progress bars, which reuse its text settings.
class SKINUI_API CLabelUI : public CControlUI {
public:
    CLabelUI();

    static CControlUI* CreateControl();

    LPCTSTR GetClass() const override;
    // "Label", then the control's names.
    LPVOID GetInterface(LPCTSTR pstrName) override;
    // FLAG_SETCURSOR while enabled.
    UINT GetControlFlags() const override;
    // With auto-calc-width the parent re-measures the label.
    void SetText(LPCTSTR pstrText) override;

    void SetTextColor(DWORD dwTextColor);
    DWORD GetTextColor() const;
    void SetDisabledTextColor(DWORD dwTextColor);
    DWORD GetDisabledTextColor() const;
    // A font id of the manager; -1 for the default font.
    void SetFont(int index);
    int GetFont() const;
    // DrawText format bits.
    void SetTextStyle(UINT uStyle);
    UINT GetTextStyle() const;
    // Stored at 100 %; painting scales it.
    void SetTextPadding(RECT rc);
    RECT GetTextPadding() const;
    // Draws the text as markup.
    void SetShowHtml(bool bShowHtml = true);
    bool IsShowHtml() const;

    // Focus changes only set the flag: a label has no focused look.
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    static const TAttributeTable& GetAttributeTable();
    // The fixed size, after measuring the text for the auto-calc dimensions.
    SIZE EstimateSize(SIZE szAvailable) override;
    void PaintText(HDC hDC) override;

protected:
    // Replaces colours of 0 by the manager's defaults and keeps them.
    void DefaultTextColors();
    // The item rectangle shrunk by the scaled text padding.
    RECT TextRect() const;
    // Draws (or with DT_CALCRECT in uStyle, measures) a text as plain or markup text.
    void DrawLabelText(HDC hDC, RECT& rc, LPCTSTR pstrText, DWORD dwColor, int iFont, UINT uStyle);
    // A device length converted back to 100 %.
    int UnscaleValue(int iValue) const;

    DWORD m_dwTextColor = 0;          // 0: the manager's default at the first paint
    DWORD m_dwDisabledTextColor = 0;  // 0: the manager's default at the first paint
    int m_iFont = -1;
    UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT m_rcTextPadding = {};
    bool m_bShowHtml = false;

private:
    // Sets or clears the text style bits.
    void SetTextStyleBits(UINT uBits, bool bSet);
    void SetAlignAttribute(LPCTSTR pstrValue);
    void SetVAlignAttribute(LPCTSTR pstrValue);
};

}  // namespace SkinUI
