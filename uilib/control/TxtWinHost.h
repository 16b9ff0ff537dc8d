// The text host through which a rich edit uses the system's windowless text services.
#pragma once

#include "base/Handles.h"
#include "base/UIDefines.h"

#include <richedit.h>
#include <textserv.h>

namespace SkinUI {

class CRichEditUI;

// Implements ITextHost for one CRichEditUI and owns that control's ITextServices object, created by
// "CreateTextServices" of the system rich-edit library. The text services ask the host for the client
// area, formats, style bits, colours and limits, and through it invalidate, place the caret, run timers,
// capture the mouse, drive the control's scroll bars and report notifications; the host forwards those
// requests to the control and its paint manager. Setters change a setting and tell the text services
// which property changed.
//
// Reference counted like a COM object: the control holds the one reference and gives it up with
// Release after Detach. Everything runs on the window's thread.
class SKINUI_API CTxtWinHost : public ITextHost {
public:
    CTxtWinHost();
    virtual ~CTxtWinHost();
    CTxtWinHost(const CTxtWinHost&) = delete;
    CTxtWinHost& operator=(const CTxtWinHost&) = delete;

    // Where the text services come from: the library (searched in the system folder only) and its entry
    // point. Null restores "Riched20.dll" (or "Msftedit.dll" before Windows 7) and "CreateTextServices".
    // Process-wide; hosts attached afterwards use it.
    static void SetTextServicesSource(LPCWSTR pstrLibrary, LPCSTR pstrEntryPoint);

    // Binds the host to the control, reads the control's font, colour and settings into the default
    // formats, creates the text services and gives them the initial text. False when the library, its
    // entry point or the interface is missing or the text is refused; the host is then unusable.
    bool Init(CRichEditUI* pRE, DWORD dwStyle, LPCTSTR pstrText);
    // Deactivates and releases the text services and forgets the control (also done on destruction).
    void Detach();
    ITextServices* GetTextServices() const;

    // The text area in client coordinates of the paint window; the extent follows in HIMETRIC.
    void SetClientRect(const RECT& rc);
    const RECT& GetClientRect() const;
    // 0xAARRGGBB; alpha is dropped.
    void SetColor(DWORD dwColor);
    // Null handles are ignored.
    void SetFont(HFONT hFont);
    void SetTransparent(bool bTransparent);
    void SetReadOnly(bool bReadOnly);
    void SetRichTextFlag(bool bRich);
    void SetWordWrap(bool bWordWrap);
    // Values of 0 or below become 32767.
    void LimitText(LONG nChars);
    LONG GetMaxLength() const;
    // Start indent v and first-line offset -v, in twips.
    void SetParaFormatOffset(LONG lOffset);
    void SetCharFormat(const CHARFORMAT2W& cf);
    const CHARFORMAT2W& GetCharFormat() const;
    // Activates the text services in place; false (and not active) when they refuse.
    bool DoSetActive();
    // Lets the text services set the cursor when pt lies in the client area; false otherwise.
    bool DoSetCursor(POINT pt);
    // The next caret move invalidates the old caret once (after a window size change).
    void NeedFreshCaret();
    bool IsCaptured() const;
    bool IsShowCaret() const;
    INT GetCaretWidth() const;
    INT GetCaretHeight() const;

    // The text services call these from the rich edit library's own code: none lets an exception out
    // (those reaching the control catch it inside).

    // Overridden from IUnknown:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;

    // Overridden from ITextHost:
    HDC TxGetDC() noexcept override;
    INT TxReleaseDC(HDC hdc) noexcept override;
    BOOL TxShowScrollBar(INT fnBar, BOOL fShow) noexcept override;
    BOOL TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags) noexcept override;
    BOOL TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, BOOL fRedraw) noexcept override;
    BOOL TxSetScrollPos(INT fnBar, INT nPos, BOOL fRedraw) noexcept override;
    void TxInvalidateRect(LPCRECT prc, BOOL fMode) noexcept override;
    void TxViewChange(BOOL fUpdate) noexcept override;
    BOOL TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) noexcept override;
    BOOL TxShowCaret(BOOL fShow) noexcept override;
    BOOL TxSetCaretPos(INT x, INT y) noexcept override;
    BOOL TxSetTimer(UINT idTimer, UINT uTimeout) noexcept override;
    void TxKillTimer(UINT idTimer) noexcept override;
    void TxScrollWindowEx(INT dx, INT dy, LPCRECT lprcScroll, LPCRECT lprcClip, HRGN hrgnUpdate, LPRECT lprcUpdate,
                          UINT fuScroll) noexcept override;
    void TxSetCapture(BOOL fCapture) noexcept override;
    void TxSetFocus() noexcept override;
    void TxSetCursor(HCURSOR hcur, BOOL fText) noexcept override;
    BOOL TxScreenToClient(LPPOINT lppt) noexcept override;
    BOOL TxClientToScreen(LPPOINT lppt) noexcept override;
    HRESULT TxActivate(LONG* plOldState) noexcept override;
    HRESULT TxDeactivate(LONG lNewState) noexcept override;
    HRESULT TxGetClientRect(LPRECT prc) noexcept override;
    HRESULT TxGetViewInset(LPRECT prc) noexcept override;
    HRESULT TxGetCharFormat(const CHARFORMATW** ppCF) noexcept override;
    HRESULT TxGetParaFormat(const PARAFORMAT** ppPF) noexcept override;
    COLORREF TxGetSysColor(int nIndex) noexcept override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE* pstyle) noexcept override;
    HRESULT TxGetMaxLength(DWORD* plength) noexcept override;
    HRESULT TxGetScrollBars(DWORD* pdwScrollBar) noexcept override;
    HRESULT TxGetPasswordChar(TCHAR* pch) noexcept override;
    HRESULT TxGetAcceleratorPos(LONG* pcp) noexcept override;
    HRESULT TxGetExtent(LPSIZEL lpExtent) noexcept override;
    HRESULT OnTxCharFormatChange(const CHARFORMATW* pcf) noexcept override;
    HRESULT OnTxParaFormatChange(const PARAFORMAT* ppf) noexcept override;
    HRESULT TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) noexcept override;
    HRESULT TxNotify(DWORD iNotify, void* pv) noexcept override;
    HIMC TxImmGetContext() noexcept override;
    void TxImmReleaseContext(HIMC himc) noexcept override;
    HRESULT TxGetSelectionBarWidth(LONG* lSelBarWidth) noexcept override;

private:
    // Host flags.
    enum : DWORD {
        HOST_AUTOWORDSEL = 0x1,
        HOST_WORDWRAP = 0x2,
        HOST_ALLOWBEEP = 0x4,
        HOST_RICHTEXT = 0x8,
        HOST_SAVESEL = 0x10,
        HOST_INPLACEACTIVE = 0x20,
        HOST_TRANSPARENT = 0x40,
        HOST_TIMER = 0x80,
        HOST_CAPTURED = 0x100,
        HOST_SHOWCARET = 0x200,
        HOST_NEEDFRESHCARET = 0x400,
    };

    // Creates the text services from the configured library; false when any step fails.
    bool CreateServices();
    // The paint window, or null without a control or manager.
    HWND GetPaintWindow() const;
    // Fills the character format from a logical font (height in twips, effects, face).
    void ApplyLogFont(const LOGFONTW& lf);
    // Tells the text services that property bits changed.
    void SignalPropertyChange(DWORD dwMask, DWORD dwBits);
    void SetFlag(DWORD dwFlag, bool bSet);
    bool HasFlag(DWORD dwFlag) const;
    // Shows or hides one of the control's bars (a missing bar is skipped).
    void ShowBar(bool bVertical, bool bShow);

    CRichEditUI* m_re = nullptr;  // not owned
    ULONG m_cRefs = 0;
    CModuleHandle m_hLibrary;  // keeps the text services' code loaded while they live
    CComPointer<ITextServices> m_pServ;
    DWORD m_dwStyle = 0;
    DWORD m_dwFlags = 0;
    INT m_iCaretWidth = 0;
    INT m_iCaretHeight = 0;
    INT m_iCaretLastWidth = 0;
    INT m_iCaretLastHeight = 0;
    LONG m_lMaxLength = 32767;
    LONG m_lSelBarWidth = 0;
    RECT m_rcClient = {};
    SIZEL m_sizelExtent = {};
    CHARFORMAT2W m_cf = {};
    PARAFORMAT2 m_pf = {};
    LONG m_laccelpos = -1;
    WCHAR m_chPasswordChar = 0;
};

}  // namespace SkinUI
