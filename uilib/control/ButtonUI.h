// A label that reacts to the mouse and the keyboard and notifies "click".
#pragma once

#include "control/LabelUI.h"

#include <vector>

namespace SkinUI {

// Bits of a button's state.
enum ButtonStateUI : UINT {
    UISTATE_FOCUSED = 0x01,
    UISTATE_SELECTED = 0x02,
    UISTATE_DISABLED = 0x04,
    UISTATE_HOT = 0x08,
    UISTATE_PUSHED = 0x10,
    UISTATE_CAPTURED = 0x40,  // a press started inside the button and the mouse is captured
};

// Tracks hot, pushed, focused and disabled states and draws an image, background, text colour and font
// for each. A click is a press and a release inside the button (releasing outside cancels it); space or
// return activate a focused button. Activation notifies "click", then may select a page of a bound tab
// layout and toggle another control's pane.
//
// "stateimage" with "statecount" gives the state images as equal columns of one picture: normal, hot,
// pushed, disabled (with two columns hot and pushed share the second). While the hosting window is
// disabled (a modal window is open) the button shows only its disabled or normal look.
class SKINUI_API CButtonUI : public CLabelUI {
public:
    CButtonUI();

    static CControlUI* CreateControl();

    LPCTSTR GetClass() const override;
    // "Button", then the label's names.
    LPVOID GetInterface(LPCTSTR pstrName) override;
    // FLAG_TABSTOP with the keyboard flag, FLAG_SETCURSOR while enabled.
    UINT GetControlFlags() const override;
    // Notifies "click" and runs the tab and pane bindings; false when hidden or disabled.
    bool Activate() override;
    // Disabling clears the whole state.
    void SetEnabled(bool bEnable = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    static const TAttributeTable& GetAttributeTable();
    // True with a focused image.
    bool HasFocusedLook() const override;

    virtual LPCTSTR GetNormalImage();
    virtual void SetNormalImage(LPCTSTR pStrImage);
    virtual LPCTSTR GetHotImage();
    virtual void SetHotImage(LPCTSTR pStrImage);
    virtual LPCTSTR GetPushedImage();
    virtual void SetPushedImage(LPCTSTR pStrImage);
    virtual LPCTSTR GetFocusedImage();
    virtual void SetFocusedImage(LPCTSTR pStrImage);
    virtual LPCTSTR GetDisabledImage();
    virtual void SetDisabledImage(LPCTSTR pStrImage);
    // Drawn over the fore image while hot and not pushed.
    virtual LPCTSTR GetHotForeImage();
    virtual void SetHotForeImage(LPCTSTR pStrImage);
    virtual LPCTSTR GetStateImage();
    // Empties the normal image: the columns are cut from the state image at the next paint.
    virtual void SetStateImage(LPCTSTR pStrImage);
    // Toggles the pane of the control named by SetSwitchPaneVisible.
    virtual void SwitchPaneVisible();
    virtual void SetSwitchPaneVisible(LPCTSTR pstrControlName);
    // Page index a click selects in the bound tab layout; negative values are ignored.
    virtual void BindTabIndex(int iIndex);
    // Page name a click selects when no index is bound.
    virtual void BindTabIndexName(LPCTSTR pstrName);
    virtual void BindTabLayoutName(LPCTSTR pstrName);
    // Selects iIndex (the bound index or page when negative) in the bound tab layout, if it is one.
    virtual void BindTriggerTabSel(int iIndex = -1);
    virtual void RemoveBindTabIndex();
    virtual int GetBindTabLayoutIndex();
    virtual LPCTSTR GetBindTabLayoutIndexName();
    virtual LPCTSTR GetBindTabLayoutName();

    void SetStateCount(int nCount);
    int GetStateCount() const;
    // The current UISTATE_* bits.
    UINT GetButtonState() const;
    void SetPushedBkColor(DWORD dwColor);
    DWORD GetPushedBkColor() const;
    void SetDisabledBkColor(DWORD dwColor);
    DWORD GetDisabledBkColor() const;
    void SetHotTextColor(DWORD dwColor);
    DWORD GetHotTextColor() const;
    void SetPushedTextColor(DWORD dwColor);
    DWORD GetPushedTextColor() const;
    void SetFocusedTextColor(DWORD dwColor);
    DWORD GetFocusedTextColor() const;
    void SetHotFont(int index);
    int GetHotFont() const;
    void SetPushedFont(int index);
    int GetPushedFont() const;
    void SetFocusedFont(int index);
    int GetFocusedFont() const;
    void SetPushedBorderColor(DWORD dwColor);
    DWORD GetPushedBorderColor() const;
    // Stored only; no paint step uses it.
    void SetDisableBorderColor(DWORD dwColor);
    DWORD GetDisableBorderColor() const;

    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintForeImage(HDC hDC) override;
    void PaintText(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

protected:
    // Sets the focused and disabled bits from the control; a disabled host window keeps only the
    // disabled bit.
    void RefreshState(bool bHonourWindow);
    // Descriptors of the nCount columns of a state image, or none when it cannot be loaded.
    std::vector<CSkinString> CutStateImage(const CSkinString& sImage, int nCount);
    // Stores an image descriptor and repaints.
    void StoreImage(CSkinString& sImage, LPCTSTR pStrImage);
    // Where the columns of a state image go: the first to the normal image, the second to the hot and
    // the pushed image, the third to the pushed image, the fourth to the disabled image when there is one.
    struct TStateImageTargets {
        CSkinString* pNormal;
        CSkinString* pHot;
        CSkinString* pPushed;
        CSkinString* pDisabled;  // null: a fourth column is not used
    };
    // Cuts a state image of nCount columns into the targets, once: while the normal target is empty.
    void ApplyStateImage(const CSkinString& sStateImage, int nCount, const TStateImageTargets& targets);
    // A border in one colour: rounded, a frame, or the per-side lines.
    void PaintBorderInColor(HDC hDC, DWORD dwColor);
    // The control named pstrName in the manager, or null.
    CControlUI* FindNamed(const CSkinString& sName) const;

    UINT m_uButtonState = 0;
    int m_iHotFont = -1;  // -1: the label's font
    int m_iPushedFont = -1;
    int m_iFocusedFont = -1;
    DWORD m_dwPushedBkColor = 0;
    DWORD m_dwDisabledBkColor = 0;
    DWORD m_dwHotTextColor = 0;  // 0: not used
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwFocusedTextColor = 0;
    CSkinString m_sNormalImage;
    CSkinString m_sHotImage;
    CSkinString m_sHotForeImage;
    CSkinString m_sPushedImage;
    CSkinString m_sPushedForeImage;  // no keyword or setter reaches it
    CSkinString m_sFocusedImage;
    CSkinString m_sDisabledImage;
    int m_nStateCount = 0;
    CSkinString m_sStateImage;
    DWORD m_dwPushedBorderColor = 0;
    DWORD m_dwDisableBorderColor = 0;
    CSkinString m_sSwitchControlVisible;
    int m_iBindTabIndex = -1;
    CSkinString m_sBindTabIndexName;
    CSkinString m_sBindTabLayoutName;
};

}  // namespace SkinUI
