// Controls that hold and own child controls.
#pragma once

#include "base/StdPtrArray.h"
#include "control/ControlUI.h"

namespace SkinUI {

class CRenderClip;
class CScrollBarUI;

// The child-list operations of a container, as the skin builder sees them.
class SKINUI_API IContainerUI {
public:
    // Null outside 0 ... count - 1.
    virtual CControlUI* GetItemAt(int iIndex) const = 0;
    // -1 when pControl is not a child.
    virtual int GetItemIndex(CControlUI* pControl) const = 0;
    // Moves a child to iIndex (0 ... count - 1); false for a stranger or an index out of range.
    virtual bool SetItemIndex(CControlUI* pControl, int iIndex) = 0;
    virtual int GetCount() const = 0;
    virtual bool Add(CControlUI* pControl) = 0;
    // Inserts before pRefControl; false when that is not a child.
    virtual bool AddAt(CControlUI* pControl, CControlUI* pRefControl) = 0;
    virtual bool AddAt(CControlUI* pControl, int iIndex) = 0;
    virtual bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) = 0;
    virtual bool RemoveAt(int iIndex, bool bDoNotDestroy = false) = 0;
    virtual void RemoveAll() = 0;

protected:
    ~IContainerUI() = default;
};

// A control with an ordered list of children that it owns, in paint and layout order.
//
//   +-------------------------------------------+  item rectangle
//   |  inset                                    |
//   |   +-----------------------------------+ v |
//   |   | child area: children are placed   | s |
//   |   | here (and clipped to it when      | b |
//   |   | painted); floating children are   | a |
//   |   | placed relative to the item       | r |
//   |   | rectangle and may cover the inset |   |
//   |   +-----------------------------------+   |
//   |   |  horizontal scroll bar            |   |
//   +-------------------------------------------+
//
// The plain container places every visible, non-floating child over the whole child area (each kept
// within its own minimum and maximum size), so children overlap; the linear and tab layouts replace that
// placement. Child padding and the child alignments are stored here for those layouts.
//
// Removed children are destroyed (auto-destroy), through the manager's delayed clean-up when a manager
// is attached (delayed-destroy), so that a child may be removed while its own event handler runs.
// Optional scroll bars move the content; the keyboard and the mouse wheel drive them.
class SKINUI_API CContainerUI : public CControlUI, public IContainerUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    static CControlUI* CreateControl();

    // Overridden from CControlUI:
    LPCTSTR GetClass() const override;
    // "IContainer" gives the IContainerUI view, "Container" the control itself.
    LPVOID GetInterface(LPCTSTR pstrName) override;
    void SetManager(CControlHost* pManager, CControlUI* pParent, bool bInit = true) override;
    // The scrolled content: the child area moved by the scroll positions and extended by the ranges.
    RECT GetClientPos() const override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void Move(SIZE szOffset, bool bNeedInvalidate = true) override;
    // The top-left corner of the client area and the client size kept within pChild's limits; false for
    // a floating child or a stranger.
    bool CalcPos(CControlUI* pChild, RECT& rc) override;
    void SetVisible(bool bVisible = true) override;
    void SetInternVisible(bool bVisible = true) override;
    void SetEnabled(bool bEnable = true) override;
    void SetMouseEnabled(bool bEnable = true) override;
    CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    static const TAttributeTable& GetAttributeTable();
    // With auto-calc width or height: the children's estimates, paddings, the inset and the child
    // padding summed along that dimension; otherwise the fixed size.
    SIZE EstimateSize(SIZE szAvailable) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

    // Overridden from IContainerUI:
    CControlUI* GetItemAt(int iIndex) const override;
    int GetItemIndex(CControlUI* pControl) const override;
    bool SetItemIndex(CControlUI* pControl, int iIndex) override;
    int GetCount() const override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, CControlUI* pRefControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
    bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
    void RemoveAll() override;

    // Space between the edge and the children (left, top, right, bottom).
    virtual RECT GetInset() const;
    virtual void SetInset(RECT rcInset);
    // Gap between consecutive children of a linear layout.
    virtual int GetChildPadding() const;
    virtual void SetChildPadding(int iPadding);
    // DT_CENTER or DT_RIGHT (0: left) and DT_VCENTER or DT_BOTTOM (0: top) for the linear layouts.
    virtual UINT GetChildAlign() const;
    virtual void SetChildAlign(UINT iAlign);
    virtual UINT GetChildVAlign() const;
    virtual void SetChildVAlign(UINT iVAlign);
    virtual bool IsAutoDestroy() const;
    virtual void SetAutoDestroy(bool bAuto);
    virtual bool IsDelayedDestroy() const;
    virtual void SetDelayedDestroy(bool bDelayed);
    // Whether children take part in hit tests.
    virtual bool IsMouseChildEnabled() const;
    virtual void SetMouseChildEnabled(bool bEnable = true);
    // For list-like containers: the first visible, enabled "ListItem" child from iIndex on in the given
    // direction; -1 when there is none.
    virtual int FindSelectable(int iIndex, bool bForward = true) const;

    // Scrolling. Positions and ranges are 0 for absent or hidden bars.
    virtual SIZE GetScrollPos() const;
    virtual SIZE GetScrollRange() const;
    // Moves the content; with bMsg and a vertical bar, notifies "scroll" with the 1-based top line.
    virtual void SetScrollPos(SIZE szPos, bool bMsg = true);
    // Only positive steps are stored; 0 means the default step.
    virtual void SetScrollStepSize(int nSize);
    virtual int GetScrollStepSize() const;
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void HomeUp();
    virtual void EndDown();
    virtual void LineLeft();
    virtual void LineRight();
    virtual void PageLeft();
    virtual void PageRight();
    virtual void HomeLeft();
    virtual void EndRight();
    // Creates or destroys the bars.
    virtual void EnableScrollBar(bool bEnableVertical = true, bool bEnableHorizontal = false);
    virtual CScrollBarUI* GetVerticalScrollBar() const;
    virtual CScrollBarUI* GetHorizontalScrollBar() const;
    // Places the floating child at iIndex by its fixed position, float alignment and percents.
    virtual void SetFloatPos(int iIndex);
    // Shows, hides and sizes the bars for content of cxRequired x cyRequired in rc; layouts call it.
    virtual void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired);

    // Searches the subtree by name through the manager (null without one).
    CControlUI* FindSubControl(LPCTSTR pstrSubControlName);
    // Empty when absent.
    CSkinString GetSubControlText(LPCTSTR pstrSubControlName);
    bool SetSubControlText(LPCTSTR pstrSubControlName, LPCTSTR pstrText);
    CSkinString GetSubControlUserData(LPCTSTR pstrSubControlName);
    bool SetSubControlUserData(LPCTSTR pstrSubControlName, LPCTSTR pstrText);
    // -1 when absent.
    int GetSubControlFixedHeight(LPCTSTR pstrSubControlName);
    int GetSubControlFixedWdith(LPCTSTR pstrSubControlName);
    bool SetSubControlFixedHeight(LPCTSTR pstrSubControlName, int cy);
    bool SetSubControlFixedWdith(LPCTSTR pstrSubControlName, int cx);

protected:
    bool IsVerticalScrollBarVisible() const;
    bool IsHorizontalScrollBarVisible() const;
    // Sets the visible bars to the position (each clamps it) and returns how far each moved.
    SIZE MoveScrollBars(SIZE szPos);
    // The item rectangle less the inset and the visible bars (not moved by the scroll positions).
    RECT GetChildArea() const;
    // The step of LineUp/LineDown: the scroll step, else the default font's height + 8 (8 without a
    // manager).
    int GetLineStep() const;
    // Destroys a removed child now or through the manager, as the destroy settings say.
    void DestroyChild(CControlUI* pControl);
    // Paints one child; false when painting must stop. pChildClip is the clip to the child area, or null
    // when the paint area misses it (only floating children are painted then).
    bool PaintChild(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl, CControlUI* pChild,
                    CRenderClip* pChildClip);
    // Places a scroll bar for content of cxyRequired along the bar's axis; lays the container out again
    // when the bar appeared, vanished or had its position lowered.
    void ProcessOneScrollBar(CScrollBarUI* pBar, const RECT& rc, int cxyRequired);

    CStdPtrArray m_items;  // owned children
    RECT m_rcInset = {};
    int m_iChildPadding = 0;
    UINT m_iChildAlign = 0;
    UINT m_iChildVAlign = 0;
    bool m_bAutoDestroy = true;
    bool m_bDelayedDestroy = true;
    bool m_bMouseChildEnabled = true;
    int m_nScrollStepSize = 0;
    CScrollBarUI* m_pVerticalScrollBar = nullptr;    // owned
    CScrollBarUI* m_pHorizontalScrollBar = nullptr;  // owned
    CSkinString m_sVerticalScrollBarStyle;
    CSkinString m_sHorizontalScrollBarStyle;

private:
    // The manager's style of that name, else the value itself.
    LPCTSTR StyleOrList(LPCTSTR pstrValue) const;
    // Exact words only; any other value changes nothing.
    void SetChildAlignAttribute(LPCTSTR pstrValue);
    void SetChildVAlignAttribute(LPCTSTR pstrValue);
};

}  // namespace SkinUI
