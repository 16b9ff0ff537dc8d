/*
 * Hosts the system's windowless rich-edit text services inside a skinned container. DoInit creates
 * the CTxtWinHost in m_pTwh and hands it the style bits and text gathered so far; each setter
 * stores its value and pushes it to the host only when one exists. Queries and commands reach the
 * services through SendToServices, which answers 0 when there are no services, or through
 * TxSendMessage, which also turns an unwanted Return into NOTIFY_RETURN. SetPos derives the
 * services' client rect from the item rect, inset, vertical alignment, visible scroll bars and
 * padding, and places children over the scrollable content area. DoPaint draws the base control,
 * then the services' text, the children, a self-drawn caret in layered windows, the bars and, for
 * an empty unfocused field, the hint.
 */
#include "control/RichEditUI.h"

#include "skin/LangPackageUI.h"

#include "base/SkinGeometry.h"
#include "control/AttributeTable.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "control/ScrollBarUI.h"
#include "control/TxtWinHost.h"
#include "render/RenderClip.h"
#include "render/RenderEngine.h"
#include "skin/ResourceManager.h"

#include <algorithm>
#include <cwchar>

namespace SkinUI {

namespace {

// Bits of m_uVAlign, set by SetVAlignAttribute and read by AlignTextArea.
constexpr UINT kVAlignCenter = 0x1;
constexpr UINT kVAlignBottom = 0x8;
// Bits of m_uButtonState. The focused and disabled bits are refreshed from the control's state
// before each background and status-image paint.
constexpr int kPaintFocused = 0x1;
constexpr int kPaintDisabled = 0x4;
constexpr int kPaintHot = 0x8;
// The event mask set in DoInit; ENM_CHANGE is what brings EN_CHANGE to OnTxNotify.
constexpr DWORD kInitialEventMask = ENM_CHANGE | ENM_DROPFILES | ENM_LINK;

// The case-sensitive "true" of this control's boolean attributes.
bool IsTrue(LPCTSTR pstrValue)
{
    // Null and any other spelling, such as "True" or "1", count as false.
    return pstrValue != nullptr && wcscmp(pstrValue, L"true") == 0;
}

bool Contains(LPCTSTR pstrValue, LPCTSTR pstrPart)
{
    // A plain substring search, so "left" also matches inside "bottomleft". The value must not be
    // null.
    return wcsstr(pstrValue, pstrPart) != nullptr;
}

int Clamp(int value, int minimum, int maximum)
{
    // When the minimum exceeds the maximum, the minimum wins: 50 with limits 10..5 gives 10.
    return std::max(std::min(value, maximum), minimum);
}

// Four decimal integers, each read after the separator ending the previous one.
RECT ParsePadding(LPCTSTR pstrValue)
{
    RECT rc = {};
    LPTSTR pEnd = nullptr;
    // Each separator is skipped as one character, and a string that ends early leaves the rest at
    // 0: "2,4,6,8" gives 2,4,6,8, while "2,4" gives 2,4,0,0.
    rc.left = wcstol(pstrValue, &pEnd, 10);
    rc.top = wcstol(pEnd + (*pEnd != L'\0' ? 1 : 0), &pEnd, 10);
    rc.right = wcstol(pEnd + (*pEnd != L'\0' ? 1 : 0), &pEnd, 10);
    rc.bottom = wcstol(pEnd + (*pEnd != L'\0' ? 1 : 0), &pEnd, 10);
    return rc;
}

void SetStateBit(UINT& uState, int nBit, bool bSet)
{
    uState = bSet ? (uState | static_cast<UINT>(nBit)) : (uState & ~static_cast<UINT>(nBit));
}

}  // namespace

CRichEditUI::CRichEditUI() = default;

CRichEditUI::~CRichEditUI()
{
    // Without a host, DoInit never added the message filter, so there is nothing to undo.
    if (m_pTwh == nullptr) return;
    // Detached before the reference is released, the same order as the failure path in DoInit.
    m_pTwh->Detach();
    m_pTwh->Release();
    m_pTwh = nullptr;
    if (m_pManager != nullptr) m_pManager->RemoveMessageFilter(this);
}

SKINUI_CONTROL_IDENTITY(CRichEditUI, CContainerUI, L"RichEditUI", L"RichEdit")

UINT CRichEditUI::GetControlFlags() const
{
    // A disabled field is neither a tab stop nor given cursor handling.
    if (!IsEnabled()) return 0;
    return FLAG_TABSTOP | FLAG_SETCURSOR;
}

CTxtWinHost* CRichEditUI::GetTextHost() const
{
    return m_pTwh;
}

void CRichEditUI::DoInit()
{
    // The flag is set before Init, so a failed Init is not retried on a later call.
    if (m_bInited) return;
    m_bInited = true;
    m_pTwh = new CTxtWinHost;
    // Init receives the style bits and text gathered from attributes and setters so far. On
    // failure the host is dropped, and every method then takes its no-host path.
    if (!m_pTwh->Init(this, static_cast<DWORD>(m_lTwhStyle), m_sText)) {
        m_pTwh->Detach();
        m_pTwh->Release();
        m_pTwh = nullptr;
        return;
    }
    if (m_bTransparent) m_pTwh->SetTransparent(true);
    // Clears all language options of the services.
    SendToServices(EM_SETLANGOPTIONS, 0, 0);
    SendToServices(EM_SETEVENTMASK, 0, kInitialEventMask);
    m_pTwh->DoSetActive();
    if (m_pManager == nullptr) return;
    m_pManager->AddMessageFilter(this);
    // In layered windows DoPaint draws the caret itself; this timer makes it blink at the system
    // rate through OnCaretTimer.
    if (m_pManager->IsLayered()) m_pManager->SetTimer(this, kCaretTimerId, ::GetCaretBlinkTime());
    // A field that is disabled at init takes the manager's disabled text colour.
    if (!IsEnabled()) m_pTwh->SetColor(m_pManager->GetDefaultDisabledColor());
}

LRESULT CRichEditUI::SendToServices(UINT msg, WPARAM wParam, LPARAM lParam) const
{
    // The HRESULT is dropped and 0 is returned without services, so callers cannot tell a zero
    // answer from a missing one.
    if (m_pTwh == nullptr || m_pTwh->GetTextServices() == nullptr) return 0;
    LRESULT lResult = 0;
    m_pTwh->GetTextServices()->TxSendMessage(msg, wParam, lParam, &lResult);
    return lResult;
}

HRESULT CRichEditUI::TxSendMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plresult)
{
    // 1 is S_FALSE, which MessageHandler does not count as success.
    if (m_pTwh == nullptr || m_pTwh->GetTextServices() == nullptr) return 1;
    if (msg == WM_KEYDOWN && LOWORD(wParam) == VK_RETURN) {
        const bool bCtrlDown = ::GetKeyState(VK_CONTROL) < 0;
        // Return is swallowed and reported as NOTIFY_RETURN unless wantreturn is set. With
        // wantreturn set, Ctrl+Return is still swallowed unless wantctrlreturn is also set.
        // wantctrlreturn alone never lets Return through.
        if (!m_bWantReturn || (bCtrlDown && !m_bWantCtrlReturn)) {
            if (m_pManager != nullptr) m_pManager->SendNotify(this, NOTIFY_RETURN);
            // 0 is S_OK, so MessageHandler marks the swallowed key handled.
            return 0;
        }
    }
    LRESULT lIgnored = 0;
    // A dummy result slot is used when the caller passes none.
    return m_pTwh->GetTextServices()->TxSendMessage(msg, wParam, lParam, plresult != nullptr ? plresult : &lIgnored);
}

bool CRichEditUI::OnTxViewChanged()
{
    return true;
}

void CRichEditUI::OnTxNotify(DWORD iNotify, void* pv)
{
    switch (iNotify) {
        case EN_CHANGE:
            if (m_pManager != nullptr) m_pManager->SendNotify(this, NOTIFY_TEXTCHANGED);
            // Auto-sized fields ask the parent for a new layout, since the natural size may have
            // changed.
            if (IsAutoCalcWidth() || IsAutoCalcHeight()) NeedParentUpdate();
            return;
        case EN_MSGFILTER:
        case EN_SELCHANGE:
        case EN_DROPFILES:
        case EN_PROTECTED:
        case EN_STOPNOUNDO:
        case EN_SAVECLIPBOARD:
        case EN_OLEOPFAILED:
        case EN_OBJECTPOSITIONS:
        case EN_LINK:
        case EN_DRAGDROPDONE:
            // These codes are passed on as WM_NOTIFY; every other code is dropped.
            break;
        default:
            return;
    }
    if (pv == nullptr || m_pManager == nullptr) return;
    const HWND hWnd = m_pManager->GetPaintWindow();
    const LONG lId = ::GetWindowLongW(hWnd, GWL_ID);
    // pv is treated as a structure that starts with an NMHDR, whose header is filled with the
    // paint window and its id.
    NMHDR* pHeader = static_cast<NMHDR*>(pv);
    pHeader->hwndFrom = hWnd;
    pHeader->idFrom = static_cast<UINT_PTR>(lId);
    pHeader->code = iNotify;
    ::SendMessageW(hWnd, WM_NOTIFY, static_cast<WPARAM>(lId), reinterpret_cast<LPARAM>(pHeader));
}

// Settings.

bool CRichEditUI::IsWantTab() const
{
    return m_bWantTab;
}

void CRichEditUI::SetWantTab(bool bWantTab)
{
    m_bWantTab = bWantTab;
}

bool CRichEditUI::IsWantReturn() const
{
    return m_bWantReturn;
}

void CRichEditUI::SetWantReturn(bool bWantReturn)
{
    m_bWantReturn = bWantReturn;
}

bool CRichEditUI::IsWantCtrlReturn() const
{
    return m_bWantCtrlReturn;
}

void CRichEditUI::SetWantCtrlReturn(bool bWantCtrlReturn)
{
    m_bWantCtrlReturn = bWantCtrlReturn;
}

bool CRichEditUI::IsTransparent() const
{
    return m_bTransparent;
}

void CRichEditUI::SetTransparent(bool bTransparent)
{
    // The value is stored for Init when no host exists yet, and pushed to the host when one does;
    // the other setters that test m_pTwh follow the same pattern.
    m_bTransparent = bTransparent;
    if (m_pTwh != nullptr) m_pTwh->SetTransparent(bTransparent);
}

bool CRichEditUI::IsRich() const
{
    return m_bRich;
}

void CRichEditUI::SetRich(bool bRich)
{
    m_bRich = bRich;
    if (m_pTwh != nullptr) m_pTwh->SetRichTextFlag(bRich);
}

bool CRichEditUI::IsReadOnly() const
{
    return m_bReadOnly;
}

void CRichEditUI::SetReadOnly(bool bReadOnly)
{
    m_bReadOnly = bReadOnly;
    if (m_pTwh != nullptr) m_pTwh->SetReadOnly(bReadOnly);
}

bool CRichEditUI::IsWordWrap() const
{
    return m_bWordWrap;
}

void CRichEditUI::SetWordWrap(bool bWordWrap)
{
    m_bWordWrap = bWordWrap;
    if (m_pTwh != nullptr) m_pTwh->SetWordWrap(bWordWrap);
}

bool CRichEditUI::IsMultiLine() const
{
    return (m_lTwhStyle & ES_MULTILINE) != 0;
}

void CRichEditUI::SetMultiLine(bool bMultiLine)
{
    // Only the style bits change and nothing is sent to the host. IsMultiLine, used by layout and
    // by the hint, sees the new value at once.
    m_lTwhStyle = bMultiLine ? (m_lTwhStyle | ES_MULTILINE) : (m_lTwhStyle & ~static_cast<LONG>(ES_MULTILINE));
}

bool CRichEditUI::IsParagraphIndent() const
{
    return m_bParagraphIndent;
}

void CRichEditUI::SetParagraphIndent(bool bIndent)
{
    // Stored even without a host. The indent is twice the host's character height, so a yHeight of
    // 200 gives an offset of 400.
    m_bParagraphIndent = bIndent;
    if (m_pTwh == nullptr) return;
    // Clearing the flag takes the indent away again.
    m_pTwh->SetParaFormatOffset(bIndent ? 2 * m_pTwh->GetCharFormat().yHeight : 0);
    // The services reread the paragraph format only after this change notice.
    if (m_pTwh->GetTextServices() != nullptr)
        m_pTwh->GetTextServices()->OnTxPropertyBitsChange(TXTBIT_PARAFORMATCHANGE, 0);
}

bool CRichEditUI::IsAccumulateDBCMode() const
{
    return m_fAccumulateDBC;
}

void CRichEditUI::SetAccumulateDBCMode(bool bDBCMode)
{
    m_fAccumulateDBC = bDBCMode;
}

LONG CRichEditUI::GetWinStyle() const
{
    return m_lTwhStyle;
}

void CRichEditUI::SetWinStyle(LONG lStyle)
{
    m_lTwhStyle = lStyle;
}

int CRichEditUI::GetFont() const
{
    return m_iFont;
}

void CRichEditUI::SetFont(int index)
{
    m_iFont = index;
    // An index into the manager's fonts. The stored index is also used to measure and draw text in
    // AlignTextArea and for the hint.
    if (m_pTwh != nullptr && m_pManager != nullptr) m_pTwh->SetFont(m_pManager->GetFont(m_iFont));
}

void CRichEditUI::SetFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic)
{
    if (m_pTwh == nullptr) return;
    // Starts from the default GUI font, so fields not set below keep its values. nSize becomes a
    // negative lfHeight, meaning a character height of nSize logical units.
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    if (pStrFontName != nullptr) ::lstrcpynW(lf.lfFaceName, pStrFontName, LF_FACESIZE);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = -nSize;
    if (bBold) lf.lfWeight += FW_BOLD;
    if (bUnderline) lf.lfUnderline = TRUE;
    if (bItalic) lf.lfItalic = TRUE;
    const CFontHandle hFont(::CreateFontIndirectW(&lf));
    // If creation fails, the host's font stays unchanged. This overload does not touch m_iFont.
    if (hFont) m_pTwh->SetFont(hFont.Get());
}

DWORD CRichEditUI::GetTextColor() const
{
    return m_dwTextColor;
}

void CRichEditUI::SetTextColor(DWORD dwTextColor)
{
    m_dwTextColor = dwTextColor;
    if (m_pTwh != nullptr) m_pTwh->SetColor(dwTextColor);
}

int CRichEditUI::GetLimitText() const
{
    return m_iLimitText;
}

void CRichEditUI::SetLimitText(int iChars)
{
    m_iLimitText = iChars;
    if (m_pTwh != nullptr) m_pTwh->LimitText(m_iLimitText);
}

RECT CRichEditUI::GetTextPadding() const
{
    return m_rcTextPadding;
}

void CRichEditUI::SetTextPadding(RECT rc)
{
    m_rcTextPadding = rc;
    Invalidate();
}

LPCTSTR CRichEditUI::GetNormalImage() const
{
    return m_sNormalImage;
}

void CRichEditUI::SetNormalImage(LPCTSTR pStrImage)
{
    m_sNormalImage = pStrImage;
    Invalidate();
}

LPCTSTR CRichEditUI::GetHotImage() const
{
    return m_sHotImage;
}

void CRichEditUI::SetHotImage(LPCTSTR pStrImage)
{
    m_sHotImage = pStrImage;
    Invalidate();
}

LPCTSTR CRichEditUI::GetFocusedImage() const
{
    return m_sFocusedImage;
}

void CRichEditUI::SetFocusedImage(LPCTSTR pStrImage)
{
    m_sFocusedImage = pStrImage;
    Invalidate();
}

LPCTSTR CRichEditUI::GetDisabledImage() const
{
    return m_sDisabledImage;
}

void CRichEditUI::SetDisabledImage(LPCTSTR pStrImage)
{
    m_sDisabledImage = pStrImage;
    Invalidate();
}

void CRichEditUI::SetTipValue(LPCTSTR pStrTipValue)
{
    m_sTipValue = pStrTipValue;
}

CSkinString CRichEditUI::GetTipValue() const
{
    return GetLangText(&CLangPackageUI::GetTipValue, m_sTipValue);
}

void CRichEditUI::SetTipValueColor(LPCTSTR pStrColor)
{
    if (pStrColor == nullptr) return;
    if (*pStrColor == L'#') ++pStrColor;
    // The colour is hex with an optional '#': "#FFBAC0C5" gives 0xFFBAC0C5, and text that is not
    // hex gives 0.
    m_dwTipValueColor = static_cast<DWORD>(wcstoul(pStrColor, nullptr, 16));
}

DWORD CRichEditUI::GetTipValueColor() const
{
    return m_dwTipValueColor;
}

void CRichEditUI::SetTipValueAlign(UINT uAlign)
{
    m_uTipValueAlign = uAlign;
    // Repaints only while the text is empty, since the hint is drawn only then.
    if (GetText().IsEmpty()) Invalidate();
}

UINT CRichEditUI::GetTipValueAlign() const
{
    return m_uTipValueAlign;
}

UINT CRichEditUI::GetVAlign() const
{
    return m_uVAlign;
}

int CRichEditUI::GetFixedWidth() const
{
    // EstimateSize decides which dimension it computes; that dimension reports no fixed size here.
    return m_bFixedWidth ? CContainerUI::GetFixedWidth() : 0;
}

int CRichEditUI::GetFixedHeight() const
{
    return m_bFixedHeight ? CContainerUI::GetFixedHeight() : 0;
}

bool CRichEditUI::OnEnableResponseDefaultKeyEvent(WPARAM wParam)
{
    // Returns false, refusing the default-key response, while the field is focused and wants
    // Return or Ctrl+Return.
    if (wParam == VK_RETURN && IsFocused() && (m_bWantReturn || m_bWantCtrlReturn)) return false;
    return true;
}

// Layout.

RECT CRichEditUI::AlignTextArea(RECT rc) const
{
    // Only single-line fields are placed vertically. The line height is that of "A" in the
    // control's font.
    if (IsMultiLine() || m_pManager == nullptr) return rc;
    const SIZE szText = CRenderEngine::GetTextSize(m_pManager->GetPaintDC(), m_pManager, L"A", m_iFont, 0);
    const int cy = szText.cy;
    if ((m_uVAlign & kVAlignCenter) != 0) {
        rc.top = rc.top + (rc.bottom - cy - rc.top) / 2;
        rc.bottom = rc.bottom - (rc.bottom - cy - rc.top) / 2;
    } else if ((m_uVAlign & kVAlignBottom) != 0) {
        // Bottom alignment: a 40-high area with a 16-high line puts the text's top at 24.
        rc.top = rc.bottom - cy;
    }
    return rc;
}

LONG CRichEditUI::GetNaturalHeight(LONG lWidth) const
{
    if (m_pTwh == nullptr || m_pTwh->GetTextServices() == nullptr || m_pManager == nullptr) return 0;
    // Extents of -1 ask the services to fit the content; lWidth is the width to wrap at.
    const SIZEL szExtent = {-1, -1};
    LONG lHeight = 0;
    m_pTwh->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, m_pManager->GetPaintDC(), nullptr, nullptr,
                                                TXTNS_FITTOCONTENT, &szExtent, &lWidth, &lHeight);
    return lHeight;
}

void CRichEditUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    // m_rcItem is set first, and everything below is derived from it.
    CControlUI::SetPos(rc, bNeedInvalidate);
    RECT rcText = AlignTextArea(m_rcItem);
    rcText.left += m_rcInset.left;
    rcText.top += m_rcInset.top;
    rcText.right -= m_rcInset.right;
    rcText.bottom -= m_rcInset.bottom;
    // rcText is the aligned item rect less the inset. rcContent, used for the children, grows from
    // it to cover the whole scrollable area.
    RECT rcContent = rcText;

    const bool bVBarVisible = m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible();
    if (bVBarVisible) {
        const int cxBar = m_pVerticalScrollBar->GetFixedWidth();
        // The content is shifted up by the scroll position and made taller by the scroll range.
        // With range 200 at position 50, its top sits 50 above the text area and its bottom 150
        // below.
        rcContent.top = rcText.top - m_pVerticalScrollBar->GetScrollPos();
        rcContent.bottom =
            rcText.bottom - m_pVerticalScrollBar->GetScrollPos() + m_pVerticalScrollBar->GetScrollRange();
        rcContent.right = rcText.right - cxBar;
        rcText.right -= cxBar;
    }
    if (m_pHorizontalScrollBar != nullptr && m_pHorizontalScrollBar->IsVisible()) {
        const int cyBar = m_pHorizontalScrollBar->GetFixedHeight();
        rcContent.left = rcText.left - m_pHorizontalScrollBar->GetScrollPos();
        rcContent.right =
            rcContent.right - m_pHorizontalScrollBar->GetScrollPos() + m_pHorizontalScrollBar->GetScrollRange();
        rcContent.bottom -= cyBar;
        rcText.bottom -= cyBar;
    }

    if (m_pTwh != nullptr) {
        // The services draw into the text area less the padding.
        m_pTwh->SetClientRect(RECT{rcText.left + m_rcTextPadding.left, rcText.top + m_rcTextPadding.top,
                                   rcText.right - m_rcTextPadding.right, rcText.bottom - m_rcTextPadding.bottom});
        // While the bar is being fixed, the text is measured at the width it would have without
        // the bar. If it is taller than the content area, the bar stays shown and is scrolled to
        // the top; otherwise the bar is hidden and fixing ends.
        if (bVBarVisible && (!m_pVerticalScrollBar->IsVisible() || m_bVScrollBarFixing)) {
            const LONG lWidth = rcContent.right - rcContent.left - m_rcTextPadding.left - m_rcTextPadding.right +
                                m_pVerticalScrollBar->GetFixedWidth();
            const LONG lHeight = GetNaturalHeight(lWidth);
            if (lHeight > rcContent.bottom - rcContent.top - m_rcTextPadding.top - m_rcTextPadding.bottom) {
                m_pVerticalScrollBar->SetVisible(true);
                m_pVerticalScrollBar->SetScrollPos(0);
                m_bVScrollBarFixing = true;
            } else if (m_bVScrollBarFixing) {
                m_pVerticalScrollBar->SetVisible(false);
                m_bVScrollBarFixing = false;
            }
        }
    }

    if (m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible()) {
        m_pVerticalScrollBar->SetPos(
            RECT{rcText.right, rcText.top, rcText.right + m_pVerticalScrollBar->GetFixedWidth(), rcText.bottom}, false);
    }
    if (m_pHorizontalScrollBar != nullptr && m_pHorizontalScrollBar->IsVisible()) {
        m_pHorizontalScrollBar->SetPos(
            RECT{rcText.left, rcText.bottom, rcText.right, rcText.bottom + m_pHorizontalScrollBar->GetFixedHeight()},
            false);
    }

    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* pControl = GetItemAt(i);
        if (!pControl->IsVisible()) continue;
        if (pControl->IsFloat()) {
            SetFloatPos(i);
            continue;
        }
        // Every non-floating child gets the content rect's top-left corner and its size, clamped
        // to the child's limits: content 300 wide with a child maximum of 200 gives 200.
        const int cx = Clamp(rcContent.right - rcContent.left, pControl->GetMinWidth(), pControl->GetMaxWidth());
        const int cy = Clamp(rcContent.bottom - rcContent.top, pControl->GetMinHeight(), pControl->GetMaxHeight());
        pControl->SetPos(RECT{rcContent.left, rcContent.top, rcContent.left + cx, rcContent.top + cy}, false);
    }
}

void CRichEditUI::Move(SIZE szOffset, bool bNeedInvalidate)
{
    CContainerUI::Move(szOffset, bNeedInvalidate);
    if (m_pTwh == nullptr) return;
    // The host's client rect is rebuilt from the moved item rect, less the inset and any visible
    // bars.
    RECT rc = m_rcItem;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    if (m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible()) {
        rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    }
    if (m_pHorizontalScrollBar != nullptr && m_pHorizontalScrollBar->IsVisible()) {
        rc.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    }
    m_pTwh->SetClientRect(rc);
}

SIZE CRichEditUI::EstimateSize(SIZE szAvailable)
{
    // Without a host, or when neither dimension is auto-calculated, the container's estimate is
    // used.
    if (m_pTwh == nullptr || (!IsAutoCalcWidth() && !IsAutoCalcHeight()))
        return CContainerUI::EstimateSize(szAvailable);
    const bool bVBarVisible = m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible();
    // The width to wrap at is the available width less inset and padding, plus the bar's width
    // when the bar is shown.
    LONG lWidth = szAvailable.cx - m_rcInset.left - m_rcInset.right - m_rcTextPadding.left - m_rcTextPadding.right;
    if (bVBarVisible) lWidth += m_pVerticalScrollBar->GetFixedWidth();
    LONG lHeight = 0;
    if (m_pTwh->GetTextServices() != nullptr && m_pManager != nullptr) {
        const SIZEL szExtent = {-1, -1};
        m_pTwh->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, m_pManager->GetPaintDC(), nullptr, nullptr,
                                                    TXTNS_FITTOCONTENT, &szExtent, &lWidth, &lHeight);
    }
    SIZE sz = {};
    if (IsAutoCalcWidth()) {
        sz.cx = lWidth + m_rcInset.left + m_rcInset.right + m_rcTextPadding.left + m_rcTextPadding.right;
        // std::max inside std::min lets the maximum win when the limits cross, unlike the Clamp
        // used for the height.
        sz.cx = std::min(std::max(static_cast<int>(sz.cx), GetMinWidth()), GetMaxWidth());
    }
    if (IsAutoCalcHeight()) {
        sz.cy = lHeight + m_rcInset.top + m_rcInset.bottom + m_rcTextPadding.top + m_rcTextPadding.bottom;
        sz.cy = Clamp(sz.cy, GetMinHeight(), GetMaxHeight());
    }
    // The flags feed GetFixedWidth and GetFixedHeight. An auto width narrower than the space
    // leaves the width free and the height fixed. Failing that, an auto height shorter than the
    // space does the opposite. Otherwise the flags stay as they were.
    if (IsAutoCalcWidth() && sz.cx < szAvailable.cx) {
        m_bFixedWidth = false;
        m_bFixedHeight = true;
    } else if (IsAutoCalcHeight() && sz.cy < szAvailable.cy) {
        m_bFixedWidth = true;
        m_bFixedHeight = false;
    }
    // The height gets 5 extra before ScaleValue: a natural height of 40 with padding of 2 at top
    // and bottom and no inset returns ScaleValue(49).
    return SIZE{ScaleValue(sz.cx), ScaleValue(sz.cy + 5)};
}

// Painting.

void CRichEditUI::PaintBkColor(HDC hDC)
{
    SetStateBit(m_uButtonState, kPaintFocused, IsFocused());
    SetStateBit(m_uButtonState, kPaintDisabled, !IsEnabled());
    // Focus wins over hover. A zero colour for that state falls back to the container's
    // background.
    if ((m_uButtonState & (kPaintFocused | kPaintHot)) != 0) {
        const DWORD dwColor = (m_uButtonState & kPaintFocused) != 0 ? GetFocusBkColor() : GetHotBkColor();
        if (dwColor != 0) {
            CRenderEngine::DrawColor(hDC, m_rcPaint, GetAdjustColor(dwColor));
            return;
        }
    }
    CContainerUI::PaintBkColor(hDC);
}

void CRichEditUI::PaintStatusImage(HDC hDC)
{
    SetStateBit(m_uButtonState, kPaintFocused, IsFocused());
    SetStateBit(m_uButtonState, kPaintDisabled, !IsEnabled());
    if ((m_uButtonState & (kPaintDisabled | kPaintFocused | kPaintHot)) != 0) {
        // Disabled wins over focused, and focused over hot. An empty image or a failed DrawImage
        // falls back to the normal image.
        const CSkinString& sImage = (m_uButtonState & kPaintDisabled) != 0  ? m_sDisabledImage
                                    : (m_uButtonState & kPaintFocused) != 0 ? m_sFocusedImage
                                                                            : m_sHotImage;
        if (!sImage.IsEmpty() && DrawImage(hDC, sImage)) return;
    }
    if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage);
}

// Empty, because the services draw the text in DoPaint.
void CRichEditUI::PaintText(HDC /*hDC*/) {}

bool CRichEditUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    RECT rcTemp = {};
    // No part of this control is in the update rect; returning true lets painting go on.
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return true;
    CRenderClip clip;
    // Clip for this control's part of the update rect, held until the method returns.
    CRenderClip::GenerateClip(hDC, rcTemp, clip);
    // The base painting runs first, and the text is drawn over it.
    CControlUI::DoPaint(hDC, rcPaint, pStopControl);

    if (m_pTwh != nullptr && m_pTwh->GetTextServices() != nullptr) {
        RECT rcClient = m_pTwh->GetClientRect();
        RECT rcUpdate = rcPaint;
        // The services draw into the host's client rect, limited to the update rect.
        m_pTwh->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, hDC, nullptr,
                                          reinterpret_cast<LPCRECTL>(&rcClient), nullptr, &rcUpdate, nullptr, 0, 0);
        // While the bar is being fixed, text that now fits at the bar-less width triggers a new
        // layout, in which SetPos hides the bar.
        if (m_bVScrollBarFixing && m_pVerticalScrollBar != nullptr) {
            const LONG lWidth = rcClient.right - rcClient.left + m_pVerticalScrollBar->GetFixedWidth();
            if (GetNaturalHeight(lWidth) <= rcClient.bottom - rcClient.top) NeedUpdate();
        }
    }

    if (GetCount() > 0) {
        RECT rcChildArea = GetChildArea();
        RECT rcChildPaint = {};
        const bool bMeetsChildArea = ::IntersectRect(&rcChildPaint, &rcPaint, &rcChildArea) != FALSE;
        CRenderClip childClip;
        // Children are clipped to the child area within this control's visible part. With no
        // overlap, PaintChild gets no clip.
        if (bMeetsChildArea) {
            RECT rcClip = {};
            ::IntersectRect(&rcClip, &rcTemp, &rcChildArea);
            CRenderClip::GenerateClip(hDC, rcClip, childClip);
        }
        CRenderClip* pChildClip = bMeetsChildArea ? &childClip : nullptr;
        for (int i = 0; i < GetCount(); ++i) {
            // A false result from a child means the stop control was reached, and painting ends
            // there.
            if (!PaintChild(hDC, rcPaint, pStopControl, GetItemAt(i), pChildClip)) return false;
        }
    }

    // In layered windows the caret is drawn here as a line of the host's caret width and height,
    // only on the ticks where the caret timer turned m_bDrawCaret on.
    if (m_pTwh != nullptr && m_pTwh->IsShowCaret() && m_pManager != nullptr && m_pManager->IsLayered() && IsFocused() &&
        m_bDrawCaret) {
        POINT ptCaret = {};
        ::GetCaretPos(&ptCaret);
        if (::PtInRect(&m_rcItem, ptCaret)) {
            const RECT rcCaret = {ptCaret.x, ptCaret.y, ptCaret.x, ptCaret.y + m_pTwh->GetCaretHeight()};
            CRenderEngine::DrawLine(hDC, rcCaret, m_pTwh->GetCaretWidth(), 0xFF000000, 0);
        }
    }

    for (CScrollBarUI* pBar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
        if (pBar == nullptr) continue;
        // Reaching the stop control among the bars ends painting with false.
        if (pBar == pStopControl) return false;
        if (pBar->IsVisible() && ::IntersectRect(&rcTemp, &rcPaint, &pBar->GetPos()) &&
            !pBar->Paint(hDC, rcPaint, pStopControl)) {
            return false;
        }
    }

    // The hint is drawn last, only while the field is empty and unfocused. Single-line fields
    // centre it vertically.
    if (GetText().IsEmpty() && !IsFocused()) {
        RECT rcTip = m_rcItem;
        rcTip.left += m_rcTextPadding.left;
        rcTip.top += m_rcTextPadding.top;
        rcTip.right -= m_rcTextPadding.right;
        rcTip.bottom -= m_rcTextPadding.bottom;
        const UINT uStyle = m_uTipValueAlign | (IsMultiLine() ? 0 : DT_VCENTER);
        CRenderEngine::DrawTextW(hDC, m_pManager, rcTip, GetTipValue(), m_dwTipValueColor, m_iFont, uStyle);
    }
    return true;
}

// Events.

void CRichEditUI::OnCaretTimer()
{
    // Blinks only in a layered window, and only while this control and its window hold the focus.
    if (m_pTwh == nullptr || m_pManager == nullptr || !m_pManager->IsLayered() || !IsFocused()) return;
    if (::GetFocus() != m_pManager->GetPaintWindow()) return;
    m_bDrawCaret = !m_bDrawCaret;
    POINT ptCaret = {};
    ::GetCaretPos(&ptCaret);
    RECT rcCaret = {ptCaret.x, ptCaret.y, ptCaret.x + m_pTwh->GetCaretWidth(), ptCaret.y + m_pTwh->GetCaretHeight()};
    RECT rcTemp = rcCaret;
    // The caret rect is clipped by this control and by each ancestor, and only what remains is
    // invalidated. If any clip leaves nothing, no repaint is requested.
    if (!::IntersectRect(&rcCaret, &rcTemp, &m_rcItem)) return;
    for (CControlUI* pParent = m_pParent; pParent != nullptr; pParent = pParent->GetParent()) {
        rcTemp = rcCaret;
        if (!::IntersectRect(&rcCaret, &rcTemp, &pParent->GetPos())) return;
    }
    m_pManager->Invalidate(rcCaret);
}

void CRichEditUI::DoEvent(TEventUI& event)
{
    // With mouse input off, mouse events go to the parent, or to the base handling when there is
    // no parent.
    if (!IsMouseEnabled() && event.nType > EVENT__MOUSEBEGIN && event.nType < EVENT__MOUSEEND) {
        if (m_pParent != nullptr) {
            m_pParent->DoEvent(event);
        } else {
            CControlUI::DoEvent(event);
        }
        return;
    }
    switch (event.nType) {
        case EVENT_SETCURSOR:
            // When the host sets the cursor, the event ends here; otherwise the container's
            // handling runs.
            if (IsEnabled() && m_pTwh != nullptr && m_pTwh->DoSetCursor(event.ptCursor)) return;
            break;
        case EVENT_WINDOWSIZE:
            if (m_pTwh != nullptr) m_pTwh->NeedFreshCaret();
            break;
        case EVENT_SETFOCUS:
        case EVENT_KILLFOCUS: {
            const bool bFocus = event.nType == EVENT_SETFOCUS;
            if (m_pTwh != nullptr) {
                // The host is activated and told of the focus change before m_bFocused changes and
                // the repaint is requested.
                m_pTwh->DoSetActive();
                TxSendMessage(bFocus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, nullptr);
            }
            m_bFocused = bFocus;
            Invalidate();
            return;
        }
        case EVENT_TIMER:
            if (event.wParam == kCaretTimerId) {
                OnCaretTimer();
            } else {
                // Any other timer belongs to the services.
                TxSendMessage(WM_TIMER, event.wParam, event.lParam, nullptr);
            }
            return;
        case EVENT_SCROLLWHEEL:
            // MessageHandler already sent Ctrl+wheel to the services; a plain wheel goes on to the
            // container.
            if ((event.wModifiers & MK_CONTROL) != 0) return;
            break;
        case EVENT_BUTTONDOWN:
        case EVENT_DBLCLICK:
        case EVENT_MOUSEMOVE:
        case EVENT_BUTTONUP:
            // Raw mouse and key messages reach the services through MessageHandler, so these
            // events stop here.
            return;
        default:
            if (event.nType > EVENT__KEYBEGIN && event.nType < EVENT__KEYEND) return;
            break;
    }
    CContainerUI::DoEvent(event);
}

const TAttributeTable& CRichEditUI::GetAttributeTable()
{
    // Most keywords here match only in lower case, and their "true" too.
    constexpr unsigned kExact = ATTR_EXACT_NAME | ATTR_EXACT_VALUE;
    using A = TAttributeOf<CRichEditUI>;
    // Most style entries only add bits on "true"; "false" leaves the bit as it was, so markup
    // cannot remove a bit already set. Init reads the style bits, so these attributes take effect
    // only when applied before DoInit.
    static const TAttribute kAttributes[] = {
        {L"vscrollbar", AttributeKind::Boolean, kExact | ATTR_PASS_ON,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).AddStyleIf(v, ES_DISABLENOSCROLL | WS_VSCROLL); },
         L"false", L"A vertical scroll bar, shown while the text is taller than the field."},
        {L"autovscroll", AttributeKind::Boolean, kExact | ATTR_PASS_ON,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).AddStyleIf(v, ES_AUTOVSCROLL); }, L"false",
         L"Scrolls up when typing reaches the last line; also kept as a custom attribute."},
        {L"hscrollbar", AttributeKind::Boolean, kExact | ATTR_PASS_ON,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).AddStyleIf(v, ES_DISABLENOSCROLL | WS_HSCROLL); },
         L"false", L"A horizontal scroll bar; lines then do not wrap."},
        {L"autohscroll", AttributeKind::Boolean, kExact,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).AddStyleIf(v, ES_AUTOHSCROLL); }, L"false",
         L"Scrolls sideways when typing reaches the right edge; lines then do not wrap."},
        {L"multiline", AttributeKind::Boolean, ATTR_EXACT_VALUE,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetMultiLine(IsTrue(v)); }, L"false",
         L"Several lines; Return then starts a new line when wantreturn is set."},
        {L"wanttab", AttributeKind::Boolean, kExact,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetWantTab(IsTrue(v)); }, L"true",
         L"Tab is typed into the field instead of moving the focus."},
        {L"wantreturn", AttributeKind::Boolean, kExact,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetWantReturn(IsTrue(v)); }, L"false",
         L"Return is typed into the field instead of pressing the default button."},
        {L"wantctrlreturn", AttributeKind::Boolean, kExact,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetWantCtrlReturn(IsTrue(v)); }, L"false",
         L"Ctrl+Return is typed into the field."},
        {L"transparent", AttributeKind::Boolean, kExact,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetTransparent(IsTrue(v)); }, L"true",
         L"The control's background shows through the text; false paints the system window colour."},
        {L"rich", AttributeKind::Boolean, kExact,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetRich(IsTrue(v)); }, L"false",
         L"Rich text (formats per character) instead of plain text."},
        {L"paragraphindent", AttributeKind::Boolean, kExact,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetParagraphIndent(IsTrue(v)); }, L"false",
         L"Indents every paragraph's first line by two character heights."},
        {L"readonly", AttributeKind::Boolean, kExact,
         [](CControlUI& c, LPCTSTR v) {
             auto& self = static_cast<CRichEditUI&>(c);
             // Only "true" acts. It sets both the style bit for Init and the flag, and sends
             // nothing to an existing host.
             if (!IsTrue(v)) return;
             self.m_lTwhStyle |= ES_READONLY;
             self.m_bReadOnly = true;
         },
         L"false", L"The text cannot be changed; false leaves the field as it is."},
        {L"password", AttributeKind::Boolean, kExact,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).AddStyleIf(v, ES_PASSWORD); }, L"false",
         L"Characters are shown masked."},
        {L"align", AttributeKind::Words, kExact,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetAlignAttribute(v); }, L"left",
         L"Each of left, center, right found in the value aligns the paragraphs, in that order."},
        {L"valign", AttributeKind::Words, kExact,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetVAlignAttribute(v); }, L"top",
         L"Each of top, center, bottom found places a single line of text, in that order."},
        {L"font", AttributeKind::Integer, ATTR_EXACT_NAME,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetFont(ParseAttributeInt(v)); }, L"-1",
         L"Index of a Font element; -1 the window's default font."},
        {L"textcolor", AttributeKind::Colour, ATTR_EXACT_NAME | ATTR_SKIP_BLANKS,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetTextColor(ParseAttributeColor(v, true)); },
         L"0", L"Text colour."},
        A::Integer<&CRichEditUI::SetLimitText>(L"maxchar", L"32767",
                                               L"Most characters the field takes; 0 or less takes 32767."),
        A::Image<&CRichEditUI::SetNormalImage>(L"normalimage", L"Image in the normal state."),
        A::Image<&CRichEditUI::SetHotImage>(L"hotimage", L"Image while the mouse is over it."),
        A::Image<&CRichEditUI::SetFocusedImage>(L"focusedimage", L"Image while focused."),
        A::Image<&CRichEditUI::SetDisabledImage>(L"disabledimage", L"Image while disabled."),
        {L"textpadding", AttributeKind::Rect, 0,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetTextPadding(ParsePadding(v)); }, L"0,0,0,0",
         L"Space between the edge and the text."},
        A::Text<&CRichEditUI::SetTipValue>(L"tipvalue", L"Grey hint shown while the field is empty and unfocused."),
        {L"tipvaluecolor", AttributeKind::Colour, 0,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetTipValueColor(v); }, L"#FFBAC0C5",
         L"Colour of the hint."},
        {L"tipvaluealign", AttributeKind::Words, ATTR_EXACT_VALUE,
         [](CControlUI& c, LPCTSTR v) { static_cast<CRichEditUI&>(c).SetTipValueAlignAttribute(v); }, L"left",
         L"The last of left, center, right found aligns the hint."},
    };
    // Chained to the container's table and built once, on the first call.
    static const TAttributeTable kTable =
        MakeAttributeTable(L"RichEdit", &CContainerUI::GetAttributeTable(), kAttributes,
                           L"An edit field drawn by the system's windowless rich-edit services.");
    return kTable;
}

void CRichEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // A null name is ignored; a name the table does not hold goes to the container.
    if (pstrName == nullptr) return;
    if (!GetAttributeTable().Apply(*this, pstrName, pstrValue)) CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CRichEditUI::AddStyleIf(LPCTSTR pstrValue, LONG lStyle)
{
    // Adds bits only; it never clears them.
    if (IsTrue(pstrValue)) m_lTwhStyle |= lStyle;
}

void CRichEditUI::SetAlignAttribute(LPCTSTR pstrValue)
{
    // The words are checked in the order left, center, right, so the last one found wins: "left
    // right" ends up right-aligned.
    if (Contains(pstrValue, L"left")) m_lTwhStyle &= ~static_cast<LONG>(ES_CENTER | ES_RIGHT);
    if (Contains(pstrValue, L"center")) m_lTwhStyle = (m_lTwhStyle & ~static_cast<LONG>(ES_RIGHT)) | ES_CENTER;
    if (Contains(pstrValue, L"right")) m_lTwhStyle = (m_lTwhStyle & ~static_cast<LONG>(ES_CENTER)) | ES_RIGHT;
}

void CRichEditUI::SetVAlignAttribute(LPCTSTR pstrValue)
{
    if (Contains(pstrValue, L"top")) m_uVAlign &= ~0x3u;
    // center and bottom each clear the other, so "center bottom" ends with bottom only.
    if (Contains(pstrValue, L"center")) m_uVAlign = (m_uVAlign & ~kVAlignBottom) | kVAlignCenter;
    if (Contains(pstrValue, L"bottom")) m_uVAlign = (m_uVAlign & ~kVAlignCenter) | kVAlignBottom;
}

void CRichEditUI::SetTipValueAlignAttribute(LPCTSTR pstrValue)
{
    // The last match wins, and no match leaves the alignment unchanged. Each choice also forces a
    // single line.
    if (Contains(pstrValue, L"left")) m_uTipValueAlign = DT_SINGLELINE | DT_LEFT;
    if (Contains(pstrValue, L"center")) m_uTipValueAlign = DT_SINGLELINE | DT_CENTER;
    if (Contains(pstrValue, L"right")) m_uTipValueAlign = DT_SINGLELINE | DT_RIGHT;
}

}  // namespace SkinUI
