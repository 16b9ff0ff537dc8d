// The scroll bar that containers create for themselves.
#pragma once

#include "control/ControlUI.h"

namespace SkinUI {

class CContainerUI;

// A scroll bar: a position within 0 ... range, two arrow buttons, a thumb with a grip ("rail") and the
// track between the buttons, each painted from four state images (normal, hot, pushed, disabled).
//
//   +----+---------------+=========+------------+----+
//   | b1 |     track     |  thumb  |   track    | b2 |    (a horizontal bar; a vertical one is the same
//   +----+---------------+=========+------------+----+     along y, 16 pixels wide by default)
//
// A press on a button moves one line, a press on the track one page toward the point; both repeat while
// held (timer 10, 50 ms: nothing for five ticks, then every tick). Dragging the thumb computes the
// position change on mouse moves and applies it on the timer, at most twenty times a second. With an
// owner container the bar moves the owner's content through its line, page and scroll-position
// operations; without one it changes its own position. Every move is reported as "scroll".
class SKINUI_API CScrollBarUI : public CControlUI {
public:
    CScrollBarUI();

    static CControlUI* CreateControl();

    // Overridden from CControlUI:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    // Unlike other controls, a bar does not ask its parent for a new layout: the owner places its bars.
    void SetVisible(bool bVisible = true) override;
    // A disabled bar also drops the state of its buttons and thumb.
    void SetEnabled(bool bEnable = true) override;
    // The owner takes the focus in the bar's place.
    void SetFocus() override;
    // Lays out the buttons and the thumb.
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    static const TAttributeTable& GetAttributeTable();
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
    // The bar's parts replace the status image and the text: both draw nothing.
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    CContainerUI* GetOwner() const;
    void SetOwner(CContainerUI* pOwner);
    bool IsHorizontal() const;
    // A bar turning horizontal without a fixed height becomes 16 high (and the other way round).
    void SetHorizontal(bool bHorizontal = true);
    // The largest position; negative ranges become 0 and the position is lowered into the range.
    int GetScrollRange() const;
    void SetScrollRange(int nRange);
    // Kept within 0 ... range.
    int GetScrollPos() const;
    void SetScrollPos(int nPos);
    // The step of a line move without an owner.
    int GetLineSize() const;
    void SetLineSize(int nSize);
    bool GetShowButton1() const;
    void SetShowButton1(bool bShow);
    bool GetShowButton2() const;
    void SetShowButton2(bool bShow);

    // Image descriptors of the parts; each setter repaints.
    LPCTSTR GetBkNormalImage() const;
    void SetBkNormalImage(LPCTSTR pStrImage);
    LPCTSTR GetBkHotImage() const;
    void SetBkHotImage(LPCTSTR pStrImage);
    LPCTSTR GetBkPushedImage() const;
    void SetBkPushedImage(LPCTSTR pStrImage);
    LPCTSTR GetBkDisabledImage() const;
    void SetBkDisabledImage(LPCTSTR pStrImage);
    LPCTSTR GetButton1NormalImage() const;
    void SetButton1NormalImage(LPCTSTR pStrImage);
    LPCTSTR GetButton1HotImage() const;
    void SetButton1HotImage(LPCTSTR pStrImage);
    LPCTSTR GetButton1PushedImage() const;
    void SetButton1PushedImage(LPCTSTR pStrImage);
    LPCTSTR GetButton1DisabledImage() const;
    void SetButton1DisabledImage(LPCTSTR pStrImage);
    LPCTSTR GetButton2NormalImage() const;
    void SetButton2NormalImage(LPCTSTR pStrImage);
    LPCTSTR GetButton2HotImage() const;
    void SetButton2HotImage(LPCTSTR pStrImage);
    LPCTSTR GetButton2PushedImage() const;
    void SetButton2PushedImage(LPCTSTR pStrImage);
    LPCTSTR GetButton2DisabledImage() const;
    void SetButton2DisabledImage(LPCTSTR pStrImage);
    LPCTSTR GetThumbNormalImage() const;
    void SetThumbNormalImage(LPCTSTR pStrImage);
    LPCTSTR GetThumbHotImage() const;
    void SetThumbHotImage(LPCTSTR pStrImage);
    LPCTSTR GetThumbPushedImage() const;
    void SetThumbPushedImage(LPCTSTR pStrImage);
    LPCTSTR GetThumbDisabledImage() const;
    void SetThumbDisabledImage(LPCTSTR pStrImage);
    LPCTSTR GetRailNormalImage() const;
    void SetRailNormalImage(LPCTSTR pStrImage);
    LPCTSTR GetRailHotImage() const;
    void SetRailHotImage(LPCTSTR pStrImage);
    LPCTSTR GetRailPushedImage() const;
    void SetRailPushedImage(LPCTSTR pStrImage);
    LPCTSTR GetRailDisabledImage() const;
    void SetRailDisabledImage(LPCTSTR pStrImage);

    // Part rectangles in client coordinates, valid after the first SetPos; an all-zero thumb means the
    // bar is too short for one.
    RECT GetButton1Rect() const;
    RECT GetButton2Rect() const;
    RECT GetThumbRect() const;

    // Paint steps.
    void PaintBk(HDC hDC);
    void PaintButton1(HDC hDC);
    void PaintButton2(HDC hDC);
    void PaintThumb(HDC hDC);
    void PaintRail(HDC hDC);

    // The id of the repeat and drag timer, and its period.
    static constexpr UINT kRepeatTimerId = 10;
    static constexpr UINT kRepeatElapse = 50;

private:
    // The four state images of one part.
    struct TPartImages {
        CSkinString sNormal;
        CSkinString sHot;
        CSkinString sPushed;
        CSkinString sDisabled;
    };

    // Lays out the parts of a vertical bar in (L, T, R, B); a horizontal one passes x and y exchanged.
    void LayoutParts(const RECT& rc, int nThickness, RECT& rcButton1, RECT& rcButton2, RECT& rcThumb) const;
    // Draws the state image chosen by uState (or the normal image) at rcPart; false when none was drawn.
    bool PaintPart(HDC hDC, const TPartImages& images, UINT uState, const RECT* pPart);
    // "dest='l,t,r,b'" for rcPart relative to the item rectangle, at 100 % scale.
    void BuildDestModify(const RECT& rcPart);
    // One line or one page back (-1) or forward (+1), through the owner or on the bar itself.
    void MoveLine(int nDirection);
    void MovePage(int nDirection);
    // The press or repeat on the track: one page toward the point, nothing once the thumb is under it.
    void PageToward(POINT pt);
    void OnButtonDown(const TEventUI& event);
    void OnButtonUp();
    void OnMouseMove(const TEventUI& event);
    void OnRepeatTimer();
    void SendScrollNotify();
    // The coordinate along the bar's axis.
    int AxisOf(POINT pt) const;

    bool m_bHorizontal = false;
    int m_nRange = 100;
    int m_nScrollPos = 0;
    int m_nLineSize = 8;
    CContainerUI* m_pOwner = nullptr;
    POINT m_ptLastMouse = {};      // where the thumb was pressed
    int m_nLastScrollPos = 0;      // the position when the thumb was pressed
    int m_nLastScrollOffset = 0;   // drag delta, applied by the timer
    int m_nScrollRepeatDelay = 0;  // timer ticks since the press
    TPartImages m_bkImages;
    bool m_bShowButton1 = true;
    RECT m_rcButton1 = {};
    UINT m_uButton1State = 0;
    TPartImages m_button1Images;
    bool m_bShowButton2 = true;
    RECT m_rcButton2 = {};
    UINT m_uButton2State = 0;
    TPartImages m_button2Images;
    RECT m_rcThumb = {};
    UINT m_uThumbState = 0;
    TPartImages m_thumbImages;
    TPartImages m_railImages;
    CSkinString m_sImageModify;
};

}  // namespace SkinUI
