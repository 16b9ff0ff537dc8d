// A container that shows one child page at a time.
#pragma once

#include "control/ContainerUI.h"

namespace SkinUI {

// Shows exactly one of its children (the current page) over the item rectangle less the inset and
// hides the others. The first visible page added becomes current; later pages start hidden. Selecting
// another page hides the old one, shows, focuses and places the new one and announces the switch with
// "tabselect" (from the layout), "tabactiveform" (from the new page) and "tabnoactiveform" (from the
// previous page), each with wParam = new index and lParam = previous index. With the "vertical" or
// "horizontal" animation the two pages slide over each other before the notifications are sent.
class SKINUI_API CTabLayoutUI : public CContainerUI {
public:
    CTabLayoutUI() = default;

    static CControlUI* CreateControl();

    // Overridden from CControlUI and CContainerUI:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    using CContainerUI::AddAt;
    // Removing the current page makes the first page current, without notifications.
    bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
    void RemoveAll() override;
    // Places the current page (and floating children); other pages keep their rectangles.
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    static const TAttributeTable& GetAttributeTable();
    void OnAnimationStart(int nAnimationID, bool bFirstLoop) override;
    void OnAnimationStep(int nTotalFrame, int nCurFrame, int nAnimationID) override;
    void OnAnimationStop(int nAnimationID) override;

    // Selects the page at iIndex; false outside 0 ... count - 1, true without any change for the
    // current index.
    virtual bool SelectItem(int iIndex);
    // False for a control that is not a page of this layout.
    virtual bool SelectItem(CControlUI* pControl);
    // Selects the descendant page with that name; for the current page only the form notifications are
    // sent. False when there is none or the name is empty.
    virtual bool SelectForm(LPCTSTR pstrFormName);

    // The current index, -1 while there is no page.
    int GetCurSel() const;
    // The current page's name, or the empty text.
    CSkinString GetCurForm() const;

private:
    // Animation id of the sliding page switch.
    static constexpr int kSlideAnimation = 9992;

    bool IsSliding() const;
    // The page area: the item rectangle less the stored inset.
    RECT GetPageArea() const;
    // Where a page goes within the page area: shrunk by its padding, sized by its estimate and limits.
    RECT PlacePage(CControlUI* pPage, const RECT& rcArea) const;
    // Shows the current page, hides the others, lays the layout out and sends the notifications.
    void FinishSwitch();
    void SendSwitchNotifications(bool bTabSelect);

    int m_iCurSel = -1;
    int m_iOldSel = -1;
    int m_nSlideDirection = 1;         // -1 when moving to a higher index
    CControlUI* m_pCurPage = nullptr;  // pages of a running slide; not owned beyond the child list
    CControlUI* m_pOldPage = nullptr;
};

}  // namespace SkinUI
