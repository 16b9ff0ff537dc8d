// A button that keeps a selected state, alone (toggling) or as one of a radio group.
#pragma once

#include "control/ButtonUI.h"

namespace SkinUI {

// An option without a group toggles on every click; options of one named group (registered with the
// manager) behave as radio buttons: a click selects the option and deselects the others, and never
// deselects it. Every selection change made by the option itself notifies "selectchanged" (before the
// "click" of the same activation); the deselections of fellow members send nothing.
//
// While selected the option paints its selected background, images, text colour, font and border; a
// selected option shows neither its normal nor its disabled image. When a switch-pane control is named,
// the option reads as selected exactly while that control is visible.
class SKINUI_API COptionUI : public CButtonUI {
public:
    COptionUI();
    ~COptionUI() override;

    static CControlUI* CreateControl();

    LPCTSTR GetClass() const override;
    // "Option", then the button's names.
    LPVOID GetInterface(LPCTSTR pstrName) override;
    // Joins the option group when the tree is attached with bInit.
    void SetManager(CControlHost* pManager, CControlUI* pParent, bool bInit = true) override;
    // Toggles (no group) or selects (in a group), then notifies "click".
    bool Activate() override;
    // Disabling keeps only the selected bit of the state.
    void SetEnabled(bool bEnable = true) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    static const TAttributeTable& GetAttributeTable();
    // Shows the switch-pane control's pane while selected and hides it otherwise.
    void SwitchPaneVisible() override;

    virtual LPCTSTR GetSelectedStateImage();
    virtual void SetSelectedStateImage(LPCTSTR pStrImage);
    virtual bool IsSelected() const;
    // Selects or deselects; in a group a selection deselects the other members.
    virtual void Selected(bool bSelected, bool bNotify = true);

    // Leaves the current group and joins pStrGroupName (null or empty: none); the selection is kept.
    void SetGroup(LPCTSTR pStrGroupName = nullptr);
    LPCTSTR GetGroup() const;
    void SetSelectedImage(LPCTSTR pStrImage);
    LPCTSTR GetSelectedImage() const;
    void SetSelectedHotImage(LPCTSTR pStrImage);
    LPCTSTR GetSelectedHotImage() const;
    void SetSelectedPushedImage(LPCTSTR pStrImage);
    LPCTSTR GetSelectedPushedImage() const;
    void SetSelectedForedImage(LPCTSTR pStrImage);
    LPCTSTR GetSelectedForedImage() const;
    void SetSelectedStateCount(int nCount);
    int GetSelectedStateCount() const;
    void SetSelectedFont(int index);
    int GetSelectedFont() const;
    void SetSelectedBkColor(DWORD dwColor);
    DWORD GetSelectedBkColor() const;
    void SetSelectedTextColor(DWORD dwColor);
    // A colour of 0 is replaced by the manager's default text colour and kept.
    DWORD GetSelectedTextColor();
    void SetSelectedBorderColor(DWORD dwColor);
    DWORD GetSelectedBorderColor() const;

    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintForeImage(HDC hDC) override;
    void PaintText(HDC hDC) override;
    void PaintBorder(HDC hDC) override;

protected:
    // Stores the flag and the state's selected bit.
    void StoreSelected(bool bSelected);
    // The other options of the group (none without a manager or group).
    std::vector<COptionUI*> GroupFellows() const;

    bool m_bSelected = false;
    CSkinString m_sGroupName;
    int m_iSelectedFont = -1;
    DWORD m_dwSelectedBkColor = 0;
    DWORD m_dwSelectedTextColor = 0;  // 0: the manager's default text colour
    CSkinString m_sSelectedImage;
    CSkinString m_sSelectedHotImage;
    CSkinString m_sSelectedPushedImage;
    CSkinString m_sSelectedForeImage;
    int m_nSelectedStateCount = 0;
    CSkinString m_sSelectedStateImage;
    DWORD m_dwSelectedBorderColor = 0;
};

}  // namespace SkinUI
