// The skin's text-entry control, backed by the system's windowless text services.
#pragma once

#include "base/SkinGeometry.h"
#include "control/ContainerUI.h"

#include <richedit.h>

namespace SkinUI {

class CTxtWinHost;

// A text field whose editing, text storage, caret, selection, scrolling and text drawing are done by
// the platform's windowless text services through a CTxtWinHost. The control supplies the edit style
// from its attributes, places the text area inside its rectangle (inset, text padding, vertical
// alignment of single-line text, scroll bars), paints the decoration around the text (background,
// state images, border, a grey tip while empty and unfocused), routes the window's raw mouse and key
// messages to the text services as a message filter of its manager, and turns their notifications into
// "textchanged", "return" and "click".
//
//   +-----------------------------------------+  item rectangle
//   | inset                                   |
//   |   +-- text padding -----------------+ v |
//   |   |  host client area (the text)    | s |
//   |   +---------------------------------+ b |
//   +-----------------------------------------+
//
// The host is created by DoInit. Until then (and when the text services cannot be created) every
// forward returns its "nothing" value, GetText is empty even after SetText, and painting shows only the
// decoration and the tip.
class SKINUI_API CRichEditUI : public CContainerUI, public IMessageFilterUI {
public:
    CRichEditUI();
    ~CRichEditUI() override;

    static CControlUI* CreateControl();

    // Overridden from CControlUI and CContainerUI:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR pstrName) override;
    // FLAG_TABSTOP | FLAG_SETCURSOR while enabled, 0 otherwise.
    UINT GetControlFlags() const override;
    // Creates the host once, with the style word and the current text.
    void DoInit() override;
    // Replaces the whole content (no undo).
    void SetText(LPCTSTR pstrText) override;
    // The text services' content; empty without a host.
    CSkinString GetText() const override;
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;
    void Move(SIZE szOffset, bool bNeedInvalidate = true) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;
    // The text services draw the text.
    void PaintText(HDC hDC) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
    static const TAttributeTable& GetAttributeTable();
    // The base fixed width while the width switch is on (EstimateSize may turn it off), else 0.
    int GetFixedWidth() const override;
    int GetFixedHeight() const override;
    // Moves the visible bars and tells the text services with WM_VSCROLL/WM_HSCROLL SB_THUMBPOSITION.
    void SetScrollPos(SIZE szPos, bool bMsg = true) override;
    // False for Enter while focused and wanting return (or ctrl return), so a default button stays put.
    bool OnEnableResponseDefaultKeyEvent(WPARAM wParam) override;
    void LineUp() override;
    // Plain text: when the text services do not advance the bar, it is moved to its end.
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;
    void HomeUp() override;
    void EndDown() override;
    void LineLeft() override;
    void LineRight() override;
    void PageLeft() override;
    void PageRight() override;
    void HomeLeft() override;
    void EndRight() override;

    // Overridden from IMessageFilterUI: offers mouse, key and menu messages to the text services.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // Called by the host. Enter is filtered here (see the want-return settings); other messages go to
    // the text services. Returns 1 without a host.
    virtual HRESULT TxSendMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plresult);
    virtual bool OnTxViewChanged();
    // EN_CHANGE becomes "textchanged"; window-style notifications go to the paint window as WM_NOTIFY.
    virtual void OnTxNotify(DWORD iNotify, void* pv);

    // The host, or null before DoInit or when it could not be created.
    CTxtWinHost* GetTextHost() const;

    // Settings; those that the host reads are passed on when a host exists.
    bool IsWantTab() const;
    void SetWantTab(bool bWantTab = true);
    bool IsWantReturn() const;
    void SetWantReturn(bool bWantReturn = true);
    bool IsWantCtrlReturn() const;
    void SetWantCtrlReturn(bool bWantCtrlReturn = true);
    bool IsTransparent() const;
    void SetTransparent(bool bTransparent = true);
    bool IsRich() const;
    void SetRich(bool bRich = true);
    bool IsReadOnly() const;
    void SetReadOnly(bool bReadOnly = true);
    bool IsWordWrap() const;
    void SetWordWrap(bool bWordWrap = true);
    // ES_MULTILINE in the style word.
    bool IsMultiLine() const;
    void SetMultiLine(bool bMultiLine = true);
    bool IsParagraphIndent() const;
    // With a host, indents the first line by twice the default character height.
    void SetParagraphIndent(bool bIndent = true);
    bool IsAccumulateDBCMode() const;
    void SetAccumulateDBCMode(bool bDBCMode);
    // Win32 edit style bits (ES_*, WS_VSCROLL, WS_HSCROLL) the host reads at creation.
    LONG GetWinStyle() const;
    void SetWinStyle(LONG lStyle);
    // Index into the manager's font table; -1 is the default font.
    int GetFont() const;
    void SetFont(int index);
    // A font made from the stock GUI font's description; only with a host.
    void SetFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic);
    DWORD GetTextColor() const;
    void SetTextColor(DWORD dwTextColor);
    int GetLimitText() const;
    void SetLimitText(int iChars);
    // Margins between the inset rectangle and the text area, not DPI-scaled.
    RECT GetTextPadding() const;
    void SetTextPadding(RECT rc);
    LPCTSTR GetNormalImage() const;
    void SetNormalImage(LPCTSTR pStrImage);
    LPCTSTR GetHotImage() const;
    void SetHotImage(LPCTSTR pStrImage);
    LPCTSTR GetFocusedImage() const;
    void SetFocusedImage(LPCTSTR pStrImage);
    LPCTSTR GetDisabledImage() const;
    void SetDisabledImage(LPCTSTR pStrImage);
    // The grey text shown while the control is empty and unfocused.
    void SetTipValue(LPCTSTR pStrTipValue);
    // The resource text or language package's tip when there is one, else the stored tip.
    CSkinString GetTipValue() const;
    // "#RRGGBB"-style hexadecimal.
    void SetTipValueColor(LPCTSTR pStrColor);
    DWORD GetTipValueColor() const;
    // DrawText flags.
    void SetTipValueAlign(UINT uAlign);
    UINT GetTipValueAlign() const;
    // Bit 0x1 centre, bit 0x8 bottom, neither top; single-line text only.
    UINT GetVAlign() const;

    // Text operations.
    long GetTextLength(DWORD dwFlags = GTL_DEFAULT) const;
    // The SetSel result.
    int AppendText(LPCTSTR pstrText, bool bCanUndo = false);
    void InsertText(long nInsertAfterChar, LPCTSTR pstrText, bool bCanUndo = false);
    CSkinString GetSelText() const;
    CSkinString GetTextRange(long nStartChar, long nEndChar) const;
    CSkinString GetLine(int nIndex, int nMaxLength) const;
    void ReplaceSel(LPCTSTR lpszNewText, bool bCanUndo);
    void ReplaceSelW(LPCWSTR lpszNewText, bool bCanUndo = false);
    bool IsModify() const;
    void SetModify(bool bModified = true) const;
    void GetSel(CHARRANGE& cr) const;
    void GetSel(long& nStartChar, long& nEndChar) const;
    int SetSel(CHARRANGE& cr);
    int SetSel(long nStartChar, long nEndChar);
    int SetSelAll();
    int SetSelNone();
    WORD GetSelectionType() const;
    void HideSelection(bool bHide = true, bool bChangeStyle = false);
    void ScrollCaret();
    bool GetZoom(int& nNum, int& nDen) const;
    bool SetZoom(int nNum, int nDen);
    bool SetZoomOff();
    bool GetAutoURLDetect() const;
    bool SetAutoURLDetect(bool bAutoDetect = true);
    DWORD GetEventMask() const;
    DWORD SetEventMask(DWORD dwEventMask);
    // Sends EM_SETEVENTMASK with ENM_DROPFILES | ENM_LINK; true when that answers 0.
    bool SetDropAcceptFile(bool bAccept);
    bool CanUndo();
    bool CanRedo();
    bool CanPaste();
    bool Undo();
    bool Redo();
    void EmptyUndoBuffer();
    UINT SetUndoLimit(UINT nLimit);
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    int GetLineCount() const;
    int LineIndex(int nLine = -1) const;
    int LineLength(int nLine = -1) const;
    long LineFromChar(long nIndex) const;
    bool LineScroll(int nLines, int nChars = 0);
    long CharFromPos(POINT pt) const;
    POINT PosFromChar(UINT nChar) const;
    CSkinPoint GetCharPos(long lChar) const;
    DWORD GetDefaultCharFormat(CHARFORMAT2W& cf) const;
    // On success the selection's format also becomes the host's default character format.
    bool SetDefaultCharFormat(CHARFORMAT2W& cf);
    DWORD GetSelectionCharFormat(CHARFORMAT2W& cf) const;
    bool SetSelectionCharFormat(CHARFORMAT2W& cf);
    bool SetWordCharFormat(CHARFORMAT2W& cf);
    DWORD GetParaFormat(PARAFORMAT2& pf) const;
    bool SetParaFormat(PARAFORMAT2& pf);
    long StreamIn(int nFormat, EDITSTREAM& es);
    long StreamOut(int nFormat, EDITSTREAM& es);

    // The caret blink timer of layered windows.
    static constexpr UINT kCaretTimerId = 20;

protected:
    // Hands one message straight to the text services; their result, or 0 without a host.
    LRESULT SendToServices(UINT msg, WPARAM wParam, LPARAM lParam) const;
    // The text area for the item rectangle rc: single-line vertical alignment applied.
    RECT AlignTextArea(RECT rc) const;
    // The natural text height for a width, from the text services.
    LONG GetNaturalHeight(LONG lWidth) const;
    // Shows the edit menu at a client point and runs the chosen command.
    void ShowEditMenu(POINT pt);
    void RunMenuCommand(UINT uCommand);
    // Mouse messages and WM_SETCURSOR: false when the message is not for this control; otherwise takes
    // the focus on a press and notifies "click" on a left button-up.
    bool AcceptMouseMessage(UINT uMsg, LPARAM lParam);
    // The point of the message lies in the text area, on this control (not a child over it), while the
    // manager holds no capture.
    bool IsForThisControl(UINT uMsg, LPARAM lParam) const;
    void OnCaretTimer();

    CTxtWinHost* m_pTwh = nullptr;  // owned (one reference)
    bool m_bVScrollBarFixing = false;
    bool m_bWantTab = true;
    bool m_bWantReturn = false;
    bool m_bWantCtrlReturn = false;
    bool m_bTransparent = true;
    bool m_bRich = false;
    bool m_bReadOnly = false;
    bool m_bWordWrap = false;
    bool m_bParagraphIndent = false;
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
    int m_iLimitText = 32767;
    LONG m_lTwhStyle = 0x400000;
    bool m_bDrawCaret = true;  // blink phase of the drawn caret
    bool m_bInited = false;
    bool m_fAccumulateDBC = false;
    UINT m_uVAlign = 0;
    RECT m_rcTextPadding = {};
    UINT m_uButtonState = 0;
    CSkinString m_sNormalImage;
    CSkinString m_sHotImage;
    CSkinString m_sFocusedImage;
    CSkinString m_sDisabledImage;
    CSkinString m_sTipValue;
    DWORD m_dwTipValueColor = 0xFFBAC0C5;
    UINT m_uTipValueAlign = DT_SINGLELINE;
    bool m_bFixedWidth = true;
    bool m_bFixedHeight = true;

private:
    // Adds style bits when the value is "true".
    void AddStyleIf(LPCTSTR pstrValue, LONG lStyle);
    void SetAlignAttribute(LPCTSTR pstrValue);
    void SetVAlignAttribute(LPCTSTR pstrValue);
    void SetTipValueAlignAttribute(LPCTSTR pstrValue);
};

}  // namespace SkinUI
