#include "control/RichEditUI.h"

#include "skin/LangPackageUI.h"

#include "base/SkinGeometry.h"
#include "control/AttributeValue.h"
#include "control/ControlHost.h"
#include "control/ScrollBarUI.h"
#include "control/TxtWinHost.h"
#include "render/RenderClip.h"
#include "render/RenderEngine.h"
#include "skin/ResourceManager.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace SkinUI {

namespace {

constexpr UINT kVAlignCenter = 0x1;
constexpr UINT kVAlignBottom = 0x8;
constexpr int kPaintFocused = 0x1;
constexpr int kPaintDisabled = 0x4;
constexpr int kPaintHot = 0x8;
constexpr DWORD kInitialEventMask = ENM_CHANGE | ENM_DROPFILES | ENM_LINK;

// Edit menu commands.
enum : UINT {
    MENU_UNDO = 101,
    MENU_CUT = 102,
    MENU_COPY = 103,
    MENU_PASTE = 104,
    MENU_CLEAR = 105,
    MENU_SELECTALL = 106,
    MENU_REDO = 107,
};

// The case-sensitive "true" of this control's boolean attributes.
bool IsTrue(LPCTSTR pstrValue)
{
    return pstrValue != nullptr && wcscmp(pstrValue, L"true") == 0;
}

bool IsName(LPCTSTR pstrName, LPCTSTR pstrKeyword)
{
    return pstrName != nullptr && wcscmp(pstrName, pstrKeyword) == 0;
}

bool Contains(LPCTSTR pstrValue, LPCTSTR pstrPart)
{
    return wcsstr(pstrValue, pstrPart) != nullptr;
}

int Clamp(int value, int minimum, int maximum)
{
    return std::max(std::min(value, maximum), minimum);
}

// Four decimal integers, each read after the separator ending the previous one.
RECT ParsePadding(LPCTSTR pstrValue)
{
    RECT rc = {};
    LPTSTR pEnd = nullptr;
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

bool IsMouseMessage(UINT uMsg)
{
    return uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST;
}

bool IsKeyMessage(UINT uMsg)
{
    return uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST;
}

}  // namespace

CRichEditUI::CRichEditUI() = default;

CRichEditUI::~CRichEditUI()
{
    if (m_pTwh == nullptr) return;
    m_pTwh->Detach();
    m_pTwh->Release();
    m_pTwh = nullptr;
    if (m_pManager != nullptr) m_pManager->RemoveMessageFilter(this);
}

SKINUI_CONTROL_IDENTITY(CRichEditUI, CContainerUI, L"RichEditUI", L"RichEdit")

UINT CRichEditUI::GetControlFlags() const
{
    if (!IsEnabled()) return 0;
    return FLAG_TABSTOP | FLAG_SETCURSOR;
}

CTxtWinHost* CRichEditUI::GetTextHost() const
{
    return m_pTwh;
}

void CRichEditUI::DoInit()
{
    if (m_bInited) return;
    m_bInited = true;
    m_pTwh = new CTxtWinHost;
    if (!m_pTwh->Init(this, static_cast<DWORD>(m_lTwhStyle), m_sText)) {
        m_pTwh->Detach();
        m_pTwh->Release();
        m_pTwh = nullptr;
        return;
    }
    if (m_bTransparent) m_pTwh->SetTransparent(true);
    SendToServices(EM_SETLANGOPTIONS, 0, 0);
    SendToServices(EM_SETEVENTMASK, 0, kInitialEventMask);
    m_pTwh->DoSetActive();
    if (m_pManager == nullptr) return;
    m_pManager->AddMessageFilter(this);
    if (m_pManager->IsLayered()) m_pManager->SetTimer(this, kCaretTimerId, ::GetCaretBlinkTime());
    if (!IsEnabled()) m_pTwh->SetColor(m_pManager->GetDefaultDisabledColor());
}

LRESULT CRichEditUI::SendToServices(UINT msg, WPARAM wParam, LPARAM lParam) const
{
    if (m_pTwh == nullptr || m_pTwh->GetTextServices() == nullptr) return 0;
    LRESULT lResult = 0;
    m_pTwh->GetTextServices()->TxSendMessage(msg, wParam, lParam, &lResult);
    return lResult;
}

HRESULT CRichEditUI::TxSendMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plresult)
{
    if (m_pTwh == nullptr || m_pTwh->GetTextServices() == nullptr) return 1;
    if (msg == WM_KEYDOWN && LOWORD(wParam) == VK_RETURN) {
        const bool bCtrlDown = ::GetKeyState(VK_CONTROL) < 0;
        if (!m_bWantReturn || (bCtrlDown && !m_bWantCtrlReturn)) {
            if (m_pManager != nullptr) m_pManager->SendNotify(this, NOTIFY_RETURN);
            return 0;
        }
    }
    LRESULT lIgnored = 0;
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
            break;
        default:
            return;
    }
    if (pv == nullptr || m_pManager == nullptr) return;
    const HWND hWnd = m_pManager->GetPaintWindow();
    const LONG lId = ::GetWindowLongW(hWnd, GWL_ID);
    NMHDR* pHeader = static_cast<NMHDR*>(pv);
    pHeader->hwndFrom = hWnd;
    pHeader->idFrom = static_cast<UINT_PTR>(lId);
    pHeader->code = iNotify;
    ::SendMessageW(hWnd, WM_NOTIFY, static_cast<WPARAM>(lId), reinterpret_cast<LPARAM>(pHeader));
}

// Text.

void CRichEditUI::SetText(LPCTSTR pstrText)
{
    m_sText = pstrText;
    if (m_pTwh == nullptr) return;
    SetSel(0, -1);
    ReplaceSel(pstrText, false);
}

CSkinString CRichEditUI::GetText() const
{
    const long lLength = GetTextLength(GTL_DEFAULT);
    if (lLength <= 0) return CSkinString();
    std::vector<WCHAR> buffer(static_cast<size_t>(lLength) + 1, L'\0');
    GETTEXTEX gt = {};
    gt.cb = static_cast<DWORD>(lLength * 2 + 2);
    gt.flags = GT_DEFAULT;
    gt.codepage = 1200;
    SendToServices(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&gt), reinterpret_cast<LPARAM>(buffer.data()));
    return CSkinString(buffer.data());
}

long CRichEditUI::GetTextLength(DWORD dwFlags) const
{
    GETTEXTLENGTHEX textLenEx = {};
    textLenEx.flags = dwFlags;
    textLenEx.codepage = 1200;
    return static_cast<long>(SendToServices(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&textLenEx), 0));
}

int CRichEditUI::AppendText(LPCTSTR pstrText, bool bCanUndo)
{
    const int nRet = SetSel(-1, -1);
    ReplaceSel(pstrText, bCanUndo);
    return nRet;
}

void CRichEditUI::InsertText(long nInsertAfterChar, LPCTSTR pstrText, bool bCanUndo)
{
    SetSel(nInsertAfterChar, nInsertAfterChar);
    ReplaceSel(pstrText, bCanUndo);
}

CSkinString CRichEditUI::GetSelText() const
{
    if (m_pTwh == nullptr) return CSkinString();
    CHARRANGE cr = {};
    SendToServices(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    if (cr.cpMax < cr.cpMin) return CSkinString();
    std::vector<WCHAR> buffer(static_cast<size_t>(cr.cpMax - cr.cpMin) + 1, L'\0');
    SendToServices(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
    return CSkinString(buffer.data());
}

CSkinString CRichEditUI::GetTextRange(long nStartChar, long nEndChar) const
{
    if (m_pTwh == nullptr || nEndChar < nStartChar) return CSkinString();
    std::vector<WCHAR> buffer(static_cast<size_t>(nEndChar - nStartChar) + 1, L'\0');
    TEXTRANGEW tr = {};
    tr.chrg.cpMin = nStartChar;
    tr.chrg.cpMax = nEndChar;
    tr.lpstrText = buffer.data();
    SendToServices(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr));
    return CSkinString(buffer.data());
}

CSkinString CRichEditUI::GetLine(int nIndex, int nMaxLength) const
{
    if (m_pTwh == nullptr || nMaxLength < 1) return CSkinString();
    std::vector<WCHAR> buffer(static_cast<size_t>(nMaxLength) + 1, L'\0');
    buffer[0] = static_cast<WCHAR>(nMaxLength);
    const LRESULT nCopied =
        SendToServices(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(buffer.data()));
    // EM_GETLINE does not terminate the line.
    buffer[static_cast<size_t>(Clamp(static_cast<int>(nCopied), 0, nMaxLength))] = L'\0';
    return CSkinString(buffer.data());
}

void CRichEditUI::ReplaceSel(LPCTSTR lpszNewText, bool bCanUndo)
{
    SendToServices(EM_REPLACESEL, bCanUndo ? TRUE : FALSE, reinterpret_cast<LPARAM>(lpszNewText));
}

void CRichEditUI::ReplaceSelW(LPCWSTR lpszNewText, bool bCanUndo)
{
    ReplaceSel(lpszNewText, bCanUndo);
}

bool CRichEditUI::IsModify() const
{
    return SendToServices(EM_GETMODIFY, 0, 0) != 0;
}

void CRichEditUI::SetModify(bool bModified) const
{
    SendToServices(EM_SETMODIFY, bModified ? TRUE : FALSE, 0);
}

void CRichEditUI::GetSel(CHARRANGE& cr) const
{
    SendToServices(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

void CRichEditUI::GetSel(long& nStartChar, long& nEndChar) const
{
    CHARRANGE cr = {};
    GetSel(cr);
    nStartChar = cr.cpMin;
    nEndChar = cr.cpMax;
}

int CRichEditUI::SetSel(CHARRANGE& cr)
{
    return static_cast<int>(SendToServices(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr)));
}

int CRichEditUI::SetSel(long nStartChar, long nEndChar)
{
    CHARRANGE cr = {nStartChar, nEndChar};
    return SetSel(cr);
}

int CRichEditUI::SetSelAll()
{
    return SetSel(0, -1);
}

int CRichEditUI::SetSelNone()
{
    return SetSel(-1, 0);
}

WORD CRichEditUI::GetSelectionType() const
{
    return static_cast<WORD>(SendToServices(EM_SELECTIONTYPE, 0, 0));
}

void CRichEditUI::HideSelection(bool bHide, bool bChangeStyle)
{
    SendToServices(EM_HIDESELECTION, bHide ? TRUE : FALSE, bChangeStyle ? TRUE : FALSE);
}

void CRichEditUI::ScrollCaret()
{
    SendToServices(EM_SCROLLCARET, 0, 0);
}

bool CRichEditUI::GetZoom(int& nNum, int& nDen) const
{
    return SendToServices(EM_GETZOOM, reinterpret_cast<WPARAM>(&nNum), reinterpret_cast<LPARAM>(&nDen)) != 0;
}

bool CRichEditUI::SetZoom(int nNum, int nDen)
{
    if (nNum < 0 || nNum > 64 || nDen < 0 || nDen > 64) return false;
    return SendToServices(EM_SETZOOM, static_cast<WPARAM>(nNum), static_cast<LPARAM>(nDen)) != 0;
}

bool CRichEditUI::SetZoomOff()
{
    return SendToServices(EM_SETZOOM, 0, 0) != 0;
}

bool CRichEditUI::GetAutoURLDetect() const
{
    return SendToServices(EM_GETAUTOURLDETECT, 0, 0) != 0;
}

bool CRichEditUI::SetAutoURLDetect(bool bAutoDetect)
{
    return SendToServices(EM_AUTOURLDETECT, bAutoDetect ? TRUE : FALSE, 0) == 0;
}

DWORD CRichEditUI::GetEventMask() const
{
    return static_cast<DWORD>(SendToServices(EM_GETEVENTMASK, 0, 0));
}

DWORD CRichEditUI::SetEventMask(DWORD dwEventMask)
{
    return static_cast<DWORD>(SendToServices(EM_SETEVENTMASK, 0, dwEventMask));
}

bool CRichEditUI::SetDropAcceptFile(bool /*bAccept*/)
{
    return m_pTwh != nullptr && SendToServices(EM_SETEVENTMASK, 0, ENM_DROPFILES | ENM_LINK) == 0;
}

bool CRichEditUI::CanUndo()
{
    return SendToServices(EM_CANUNDO, 0, 0) == 1;
}

bool CRichEditUI::CanRedo()
{
    return SendToServices(EM_CANREDO, 0, 0) == 1;
}

bool CRichEditUI::CanPaste()
{
    return SendToServices(EM_CANPASTE, 0, 0) == 1;
}

bool CRichEditUI::Undo()
{
    return SendToServices(EM_UNDO, 0, 0) != 0;
}

bool CRichEditUI::Redo()
{
    return SendToServices(EM_REDO, 0, 0) != 0;
}

void CRichEditUI::EmptyUndoBuffer()
{
    SendToServices(EM_EMPTYUNDOBUFFER, 0, 0);
}

UINT CRichEditUI::SetUndoLimit(UINT nLimit)
{
    return static_cast<UINT>(SendToServices(EM_SETUNDOLIMIT, nLimit, 0));
}

void CRichEditUI::Cut()
{
    SendToServices(WM_CUT, 0, 0);
}

void CRichEditUI::Copy()
{
    SendToServices(WM_COPY, 0, 0);
}

void CRichEditUI::Paste()
{
    SendToServices(WM_PASTE, 0, 0);
}

void CRichEditUI::Clear()
{
    SendToServices(WM_CLEAR, 0, 0);
}

int CRichEditUI::GetLineCount() const
{
    return static_cast<int>(SendToServices(EM_GETLINECOUNT, 0, 0));
}

int CRichEditUI::LineIndex(int nLine) const
{
    return static_cast<int>(SendToServices(EM_LINEINDEX, static_cast<WPARAM>(nLine), 0));
}

int CRichEditUI::LineLength(int nLine) const
{
    return static_cast<int>(SendToServices(EM_LINELENGTH, static_cast<WPARAM>(nLine), 0));
}

long CRichEditUI::LineFromChar(long nIndex) const
{
    return static_cast<long>(SendToServices(EM_EXLINEFROMCHAR, 0, nIndex));
}

bool CRichEditUI::LineScroll(int nLines, int nChars)
{
    return SendToServices(EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines) != 0;
}

long CRichEditUI::CharFromPos(POINT pt) const
{
    return static_cast<long>(SendToServices(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&pt)));
}

POINT CRichEditUI::PosFromChar(UINT nChar) const
{
    POINTL pt = {};
    SendToServices(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), static_cast<LPARAM>(nChar));
    return POINT{pt.x, pt.y};
}

CSkinPoint CRichEditUI::GetCharPos(long lChar) const
{
    const POINT pt = PosFromChar(static_cast<UINT>(lChar));
    return CSkinPoint(pt.x, pt.y);
}

DWORD CRichEditUI::GetDefaultCharFormat(CHARFORMAT2W& cf) const
{
    cf.cbSize = sizeof(cf);
    return static_cast<DWORD>(SendToServices(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
}

bool CRichEditUI::SetDefaultCharFormat(CHARFORMAT2W& cf)
{
    if (m_pTwh == nullptr) return false;
    cf.cbSize = sizeof(cf);
    if (SendToServices(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)) != 1) return false;
    CHARFORMAT2W cfSelection = {};
    cfSelection.cbSize = sizeof(cfSelection);
    SendToServices(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cfSelection));
    m_pTwh->SetCharFormat(cfSelection);
    return true;
}

DWORD CRichEditUI::GetSelectionCharFormat(CHARFORMAT2W& cf) const
{
    cf.cbSize = sizeof(cf);
    return static_cast<DWORD>(SendToServices(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
}

bool CRichEditUI::SetSelectionCharFormat(CHARFORMAT2W& cf)
{
    cf.cbSize = sizeof(cf);
    return SendToServices(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)) == 1;
}

bool CRichEditUI::SetWordCharFormat(CHARFORMAT2W& cf)
{
    cf.cbSize = sizeof(cf);
    return SendToServices(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&cf)) == 1;
}

DWORD CRichEditUI::GetParaFormat(PARAFORMAT2& pf) const
{
    pf.cbSize = sizeof(pf);
    return static_cast<DWORD>(SendToServices(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)));
}

bool CRichEditUI::SetParaFormat(PARAFORMAT2& pf)
{
    pf.cbSize = sizeof(pf);
    return SendToServices(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)) == 1;
}

long CRichEditUI::StreamIn(int nFormat, EDITSTREAM& es)
{
    return static_cast<long>(SendToServices(EM_STREAMIN, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
}

long CRichEditUI::StreamOut(int nFormat, EDITSTREAM& es)
{
    return static_cast<long>(SendToServices(EM_STREAMOUT, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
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
    m_lTwhStyle = bMultiLine ? (m_lTwhStyle | ES_MULTILINE) : (m_lTwhStyle & ~static_cast<LONG>(ES_MULTILINE));
}

bool CRichEditUI::IsParagraphIndent() const
{
    return m_bParagraphIndent;
}

void CRichEditUI::SetParagraphIndent(bool bIndent)
{
    m_bParagraphIndent = bIndent;
    if (m_pTwh == nullptr) return;
    // Clearing the flag takes the indent away again.
    m_pTwh->SetParaFormatOffset(bIndent ? 2 * m_pTwh->GetCharFormat().yHeight : 0);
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
    if (m_pTwh != nullptr && m_pManager != nullptr) m_pTwh->SetFont(m_pManager->GetFont(m_iFont));
}

void CRichEditUI::SetFont(LPCTSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic)
{
    if (m_pTwh == nullptr) return;
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    if (pStrFontName != nullptr) ::lstrcpynW(lf.lfFaceName, pStrFontName, LF_FACESIZE);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = -nSize;
    if (bBold) lf.lfWeight += FW_BOLD;
    if (bUnderline) lf.lfUnderline = TRUE;
    if (bItalic) lf.lfItalic = TRUE;
    const CFontHandle hFont(::CreateFontIndirectW(&lf));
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
    m_dwTipValueColor = static_cast<DWORD>(wcstoul(pStrColor, nullptr, 16));
}

DWORD CRichEditUI::GetTipValueColor() const
{
    return m_dwTipValueColor;
}

void CRichEditUI::SetTipValueAlign(UINT uAlign)
{
    m_uTipValueAlign = uAlign;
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
    return m_bFixedWidth ? CContainerUI::GetFixedWidth() : 0;
}

int CRichEditUI::GetFixedHeight() const
{
    return m_bFixedHeight ? CContainerUI::GetFixedHeight() : 0;
}

bool CRichEditUI::OnEnableResponseDefaultKeyEvent(WPARAM wParam)
{
    if (wParam == VK_RETURN && IsFocused() && (m_bWantReturn || m_bWantCtrlReturn)) return false;
    return true;
}

// Scrolling.

void CRichEditUI::SetScrollPos(SIZE szPos, bool /*bMsg*/)
{
    int cx = 0;
    int cy = 0;
    if (m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible()) {
        const int iLastScrollPos = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollPos(szPos.cy);
        cy = m_pVerticalScrollBar->GetScrollPos() - iLastScrollPos;
    }
    if (m_pHorizontalScrollBar != nullptr && m_pHorizontalScrollBar->IsVisible()) {
        const int iLastScrollPos = m_pHorizontalScrollBar->GetScrollPos();
        m_pHorizontalScrollBar->SetScrollPos(szPos.cx);
        cx = m_pHorizontalScrollBar->GetScrollPos() - iLastScrollPos;
    }
    if (cy != 0) {
        const int iPos = m_pVerticalScrollBar->GetScrollPos();
        TxSendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, iPos), 0, nullptr);
        // Plain text services may move the bar back toward the last whole line.
        if (!m_bRich && m_pTwh != nullptr && cy > 0 && m_pVerticalScrollBar->GetScrollPos() < iPos) {
            m_pVerticalScrollBar->SetScrollPos(iPos);
        }
    }
    if (cx != 0) {
        TxSendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_pHorizontalScrollBar->GetScrollPos()), 0, nullptr);
    }
}

void CRichEditUI::LineUp()
{
    TxSendMessage(WM_VSCROLL, SB_LINEUP, 0, nullptr);
}

void CRichEditUI::LineDown()
{
    const bool bFixEnd =
        !m_bRich && m_pTwh != nullptr && m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible();
    const int iPos = bFixEnd ? m_pVerticalScrollBar->GetScrollPos() : 0;
    TxSendMessage(WM_VSCROLL, SB_LINEDOWN, 0, nullptr);
    if (bFixEnd && m_pVerticalScrollBar->GetScrollPos() <= iPos) {
        m_pVerticalScrollBar->SetScrollPos(m_pVerticalScrollBar->GetScrollRange());
    }
}

void CRichEditUI::PageUp()
{
    TxSendMessage(WM_VSCROLL, SB_PAGEUP, 0, nullptr);
}

void CRichEditUI::PageDown()
{
    TxSendMessage(WM_VSCROLL, SB_PAGEDOWN, 0, nullptr);
}

void CRichEditUI::HomeUp()
{
    TxSendMessage(WM_VSCROLL, SB_TOP, 0, nullptr);
}

void CRichEditUI::EndDown()
{
    TxSendMessage(WM_VSCROLL, SB_BOTTOM, 0, nullptr);
}

void CRichEditUI::LineLeft()
{
    TxSendMessage(WM_HSCROLL, SB_LINELEFT, 0, nullptr);
}

void CRichEditUI::LineRight()
{
    TxSendMessage(WM_HSCROLL, SB_LINERIGHT, 0, nullptr);
}

void CRichEditUI::PageLeft()
{
    TxSendMessage(WM_HSCROLL, SB_PAGELEFT, 0, nullptr);
}

void CRichEditUI::PageRight()
{
    TxSendMessage(WM_HSCROLL, SB_PAGERIGHT, 0, nullptr);
}

void CRichEditUI::HomeLeft()
{
    TxSendMessage(WM_HSCROLL, SB_LEFT, 0, nullptr);
}

void CRichEditUI::EndRight()
{
    TxSendMessage(WM_HSCROLL, SB_RIGHT, 0, nullptr);
}

// Layout.

RECT CRichEditUI::AlignTextArea(RECT rc) const
{
    if (IsMultiLine() || m_pManager == nullptr) return rc;
    const SIZE szText = CRenderEngine::GetTextSize(m_pManager->GetPaintDC(), m_pManager, L"A", m_iFont, 0);
    const int cy = szText.cy;
    if ((m_uVAlign & kVAlignCenter) != 0) {
        rc.top = rc.top + (rc.bottom - cy - rc.top) / 2;
        rc.bottom = rc.bottom - (rc.bottom - cy - rc.top) / 2;
    } else if ((m_uVAlign & kVAlignBottom) != 0) {
        rc.top = rc.bottom - cy;
    }
    return rc;
}

LONG CRichEditUI::GetNaturalHeight(LONG lWidth) const
{
    if (m_pTwh == nullptr || m_pTwh->GetTextServices() == nullptr || m_pManager == nullptr) return 0;
    const SIZEL szExtent = {-1, -1};
    LONG lHeight = 0;
    m_pTwh->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, m_pManager->GetPaintDC(), nullptr, nullptr,
                                                TXTNS_FITTOCONTENT, &szExtent, &lWidth, &lHeight);
    return lHeight;
}

void CRichEditUI::SetPos(RECT rc, bool bNeedInvalidate)
{
    CControlUI::SetPos(rc, bNeedInvalidate);
    RECT rcText = AlignTextArea(m_rcItem);
    rcText.left += m_rcInset.left;
    rcText.top += m_rcInset.top;
    rcText.right -= m_rcInset.right;
    rcText.bottom -= m_rcInset.bottom;
    RECT rcContent = rcText;

    const bool bVBarVisible = m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible();
    if (bVBarVisible) {
        const int cxBar = m_pVerticalScrollBar->GetFixedWidth();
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
        m_pTwh->SetClientRect(RECT{rcText.left + m_rcTextPadding.left, rcText.top + m_rcTextPadding.top,
                                   rcText.right - m_rcTextPadding.right, rcText.bottom - m_rcTextPadding.bottom});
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
        const int cx = Clamp(rcContent.right - rcContent.left, pControl->GetMinWidth(), pControl->GetMaxWidth());
        const int cy = Clamp(rcContent.bottom - rcContent.top, pControl->GetMinHeight(), pControl->GetMaxHeight());
        pControl->SetPos(RECT{rcContent.left, rcContent.top, rcContent.left + cx, rcContent.top + cy}, false);
    }
}

void CRichEditUI::Move(SIZE szOffset, bool bNeedInvalidate)
{
    CContainerUI::Move(szOffset, bNeedInvalidate);
    if (m_pTwh == nullptr) return;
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
    if (m_pTwh == nullptr || (!IsAutoCalcWidth() && !IsAutoCalcHeight()))
        return CContainerUI::EstimateSize(szAvailable);
    const bool bVBarVisible = m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible();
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
        sz.cx = std::min(std::max(static_cast<int>(sz.cx), GetMinWidth()), GetMaxWidth());
    }
    if (IsAutoCalcHeight()) {
        sz.cy = lHeight + m_rcInset.top + m_rcInset.bottom + m_rcTextPadding.top + m_rcTextPadding.bottom;
        sz.cy = Clamp(sz.cy, GetMinHeight(), GetMaxHeight());
    }
    if (IsAutoCalcWidth() && sz.cx < szAvailable.cx) {
        m_bFixedWidth = false;
        m_bFixedHeight = true;
    } else if (IsAutoCalcHeight() && sz.cy < szAvailable.cy) {
        m_bFixedWidth = true;
        m_bFixedHeight = false;
    }
    return SIZE{ScaleValue(sz.cx), ScaleValue(sz.cy + 5)};
}

// Painting.

void CRichEditUI::PaintBkColor(HDC hDC)
{
    SetStateBit(m_uButtonState, kPaintFocused, IsFocused());
    SetStateBit(m_uButtonState, kPaintDisabled, !IsEnabled());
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
        const CSkinString& sImage = (m_uButtonState & kPaintDisabled) != 0  ? m_sDisabledImage
                                    : (m_uButtonState & kPaintFocused) != 0 ? m_sFocusedImage
                                                                            : m_sHotImage;
        if (!sImage.IsEmpty() && DrawImage(hDC, sImage)) return;
    }
    if (!m_sNormalImage.IsEmpty()) DrawImage(hDC, m_sNormalImage);
}

void CRichEditUI::PaintText(HDC /*hDC*/) {}

bool CRichEditUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl)
{
    RECT rcTemp = {};
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem)) return true;
    CRenderClip clip;
    CRenderClip::GenerateClip(hDC, rcTemp, clip);
    CControlUI::DoPaint(hDC, rcPaint, pStopControl);

    if (m_pTwh != nullptr && m_pTwh->GetTextServices() != nullptr) {
        RECT rcClient = m_pTwh->GetClientRect();
        RECT rcUpdate = rcPaint;
        m_pTwh->GetTextServices()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, hDC, nullptr,
                                          reinterpret_cast<LPCRECTL>(&rcClient), nullptr, &rcUpdate, nullptr, 0, 0);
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
        if (bMeetsChildArea) {
            RECT rcClip = {};
            ::IntersectRect(&rcClip, &rcTemp, &rcChildArea);
            CRenderClip::GenerateClip(hDC, rcClip, childClip);
        }
        CRenderClip* pChildClip = bMeetsChildArea ? &childClip : nullptr;
        for (int i = 0; i < GetCount(); ++i) {
            if (!PaintChild(hDC, rcPaint, pStopControl, GetItemAt(i), pChildClip)) return false;
        }
    }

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
        if (pBar == pStopControl) return false;
        if (pBar->IsVisible() && ::IntersectRect(&rcTemp, &rcPaint, &pBar->GetPos()) &&
            !pBar->Paint(hDC, rcPaint, pStopControl)) {
            return false;
        }
    }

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
    if (m_pTwh == nullptr || m_pManager == nullptr || !m_pManager->IsLayered() || !IsFocused()) return;
    if (::GetFocus() != m_pManager->GetPaintWindow()) return;
    m_bDrawCaret = !m_bDrawCaret;
    POINT ptCaret = {};
    ::GetCaretPos(&ptCaret);
    RECT rcCaret = {ptCaret.x, ptCaret.y, ptCaret.x + m_pTwh->GetCaretWidth(), ptCaret.y + m_pTwh->GetCaretHeight()};
    RECT rcTemp = rcCaret;
    if (!::IntersectRect(&rcCaret, &rcTemp, &m_rcItem)) return;
    for (CControlUI* pParent = m_pParent; pParent != nullptr; pParent = pParent->GetParent()) {
        rcTemp = rcCaret;
        if (!::IntersectRect(&rcCaret, &rcTemp, &pParent->GetPos())) return;
    }
    m_pManager->Invalidate(rcCaret);
}

void CRichEditUI::DoEvent(TEventUI& event)
{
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
            if (IsEnabled() && m_pTwh != nullptr && m_pTwh->DoSetCursor(event.ptCursor)) return;
            break;
        case EVENT_WINDOWSIZE:
            if (m_pTwh != nullptr) m_pTwh->NeedFreshCaret();
            break;
        case EVENT_SETFOCUS:
        case EVENT_KILLFOCUS: {
            const bool bFocus = event.nType == EVENT_SETFOCUS;
            if (m_pTwh != nullptr) {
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
                TxSendMessage(WM_TIMER, event.wParam, event.lParam, nullptr);
            }
            return;
        case EVENT_SCROLLWHEEL:
            if ((event.wModifiers & MK_CONTROL) != 0) return;
            break;
        case EVENT_BUTTONDOWN:
        case EVENT_DBLCLICK:
        case EVENT_MOUSEMOVE:
        case EVENT_BUTTONUP:
            return;
        default:
            if (event.nType > EVENT__KEYBEGIN && event.nType < EVENT__KEYEND) return;
            break;
    }
    CContainerUI::DoEvent(event);
}

void CRichEditUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    if (pstrName == nullptr) return;
    if (pstrValue == nullptr) pstrValue = L"";
    // Style bits that also reach the container (scroll bars) or end as custom attributes.
    if (IsName(pstrName, L"vscrollbar")) {
        if (IsTrue(pstrValue)) m_lTwhStyle |= ES_DISABLENOSCROLL | WS_VSCROLL;
    } else if (IsName(pstrName, L"autovscroll")) {
        if (IsTrue(pstrValue)) m_lTwhStyle |= ES_AUTOVSCROLL;
    } else if (IsName(pstrName, L"hscrollbar")) {
        if (IsTrue(pstrValue)) m_lTwhStyle |= ES_DISABLENOSCROLL | WS_HSCROLL;
    } else if (IsName(pstrName, L"autohscroll")) {
        if (IsTrue(pstrValue)) m_lTwhStyle |= ES_AUTOHSCROLL;
        return;
    } else if (IsAttributeName(pstrName, L"multiline")) {
        SetMultiLine(IsTrue(pstrValue));
        return;
    } else if (IsName(pstrName, L"wanttab")) {
        SetWantTab(IsTrue(pstrValue));
        return;
    } else if (IsName(pstrName, L"wantreturn")) {
        SetWantReturn(IsTrue(pstrValue));
        return;
    } else if (IsName(pstrName, L"wantctrlreturn")) {
        SetWantCtrlReturn(IsTrue(pstrValue));
        return;
    } else if (IsName(pstrName, L"transparent")) {
        SetTransparent(IsTrue(pstrValue));
        return;
    } else if (IsName(pstrName, L"rich")) {
        SetRich(IsTrue(pstrValue));
        return;
    } else if (IsName(pstrName, L"paragraphindent")) {
        SetParagraphIndent(IsTrue(pstrValue));
        return;
    } else if (IsName(pstrName, L"readonly")) {
        if (IsTrue(pstrValue)) {
            m_lTwhStyle |= ES_READONLY;
            m_bReadOnly = true;
        }
        return;
    } else if (IsName(pstrName, L"password")) {
        if (IsTrue(pstrValue)) m_lTwhStyle |= ES_PASSWORD;
        return;
    } else if (IsName(pstrName, L"align")) {
        if (Contains(pstrValue, L"left")) m_lTwhStyle &= ~static_cast<LONG>(ES_CENTER | ES_RIGHT);
        if (Contains(pstrValue, L"center")) m_lTwhStyle = (m_lTwhStyle & ~static_cast<LONG>(ES_RIGHT)) | ES_CENTER;
        if (Contains(pstrValue, L"right")) m_lTwhStyle = (m_lTwhStyle & ~static_cast<LONG>(ES_CENTER)) | ES_RIGHT;
        return;
    } else if (IsName(pstrName, L"valign")) {
        if (Contains(pstrValue, L"top")) m_uVAlign &= ~0x3u;
        if (Contains(pstrValue, L"center")) m_uVAlign = (m_uVAlign & ~kVAlignBottom) | kVAlignCenter;
        if (Contains(pstrValue, L"bottom")) m_uVAlign = (m_uVAlign & ~kVAlignCenter) | kVAlignBottom;
        return;
    } else if (IsName(pstrName, L"font")) {
        SetFont(ParseAttributeInt(pstrValue));
        return;
    } else if (IsName(pstrName, L"textcolor")) {
        SetTextColor(ParseAttributeColor(pstrValue, true));
        return;
    } else if (IsAttributeName(pstrName, L"maxchar")) {
        SetLimitText(ParseAttributeInt(pstrValue));
        return;
    } else if (IsAttributeName(pstrName, L"normalimage")) {
        SetNormalImage(pstrValue);
        return;
    } else if (IsAttributeName(pstrName, L"hotimage")) {
        SetHotImage(pstrValue);
        return;
    } else if (IsAttributeName(pstrName, L"focusedimage")) {
        SetFocusedImage(pstrValue);
        return;
    } else if (IsAttributeName(pstrName, L"disabledimage")) {
        SetDisabledImage(pstrValue);
        return;
    } else if (IsAttributeName(pstrName, L"textpadding")) {
        SetTextPadding(ParsePadding(pstrValue));
        return;
    } else if (IsAttributeName(pstrName, L"tipvalue")) {
        SetTipValue(pstrValue);
        return;
    } else if (IsAttributeName(pstrName, L"tipvaluecolor")) {
        SetTipValueColor(pstrValue);
        return;
    } else if (IsAttributeName(pstrName, L"tipvaluealign")) {
        if (Contains(pstrValue, L"left")) m_uTipValueAlign = DT_SINGLELINE | DT_LEFT;
        if (Contains(pstrValue, L"center")) m_uTipValueAlign = DT_SINGLELINE | DT_CENTER;
        if (Contains(pstrValue, L"right")) m_uTipValueAlign = DT_SINGLELINE | DT_RIGHT;
        return;
    }
    CContainerUI::SetAttribute(pstrName, pstrValue);
}

// Message filter.

bool CRichEditUI::AcceptMouseMessage(UINT uMsg, LPARAM lParam)
{
    // While the text services hold the capture, every mouse message is theirs.
    if (!m_pTwh->IsCaptured() && !IsForThisControl(uMsg, lParam)) return false;
    if (uMsg == WM_LBUTTONDOWN || uMsg == WM_LBUTTONDBLCLK || uMsg == WM_RBUTTONDOWN) {
        if (!m_pManager->IsNoActivate()) ::SetFocus(m_pManager->GetPaintWindow());
        SetFocus();
    } else if (uMsg == WM_LBUTTONUP) {
        m_pManager->SendNotify(this, NOTIFY_CLICK);
    }
    return true;
}

bool CRichEditUI::IsForThisControl(UINT uMsg, LPARAM lParam) const
{
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (uMsg == WM_SETCURSOR) ::GetCursorPos(&pt);
    if (uMsg == WM_SETCURSOR || uMsg == WM_MOUSEWHEEL) ::ScreenToClient(m_pManager->GetPaintWindow(), &pt);
    switch (uMsg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: {
            const POINT ptHit = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (m_pManager->FindControl(ptHit) != this) return false;
            break;
        }
        default:
            break;
    }
    const RECT rcClient = m_pTwh->GetClientRect();
    return ::PtInRect(&rcClient, pt) && !m_pManager->IsCaptured();
}

LRESULT CRichEditUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    if (m_pTwh == nullptr || m_pManager == nullptr || !IsVisible() || !IsEnabled()) return 0;
    if (IsMouseMessage(uMsg) && !IsMouseEnabled()) return 0;
    if (uMsg == WM_MOUSEWHEEL && (LOWORD(wParam) & MK_CONTROL) == 0) return 0;
    if (uMsg == WM_IME_COMPOSITION) {
        const HWND hWnd = m_pManager->GetPaintWindow();
        const HIMC hIMC = ::ImmGetContext(hWnd);
        if (hIMC != nullptr) {
            COMPOSITIONFORM cfs = {};
            cfs.dwStyle = CFS_POINT;
            ::GetCaretPos(&cfs.ptCurrentPos);
            ::ImmSetCompositionWindow(hIMC, &cfs);
            ::ImmReleaseContext(hWnd, hIMC);
        }
        return 0;
    }

    bool bWasHandled = uMsg != WM_SETCURSOR && uMsg != WM_HELP;
    if (IsMouseMessage(uMsg) || uMsg == WM_SETCURSOR) {
        if (!AcceptMouseMessage(uMsg, lParam)) return 0;
    } else if (IsKeyMessage(uMsg)) {
        if (!IsFocused()) return 0;
    } else if (uMsg == WM_CONTEXTMENU) {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(m_pManager->GetPaintWindow(), &pt);
        if (m_pManager->FindControl(pt) != this) return 0;
        ShowEditMenu(pt);
    } else if (uMsg == WM_COMMAND) {
        bHandled = false;
        if (!IsFocused()) return 0;
        RunMenuCommand(LOWORD(wParam));
    } else if (uMsg != WM_HELP) {
        return 0;
    }

    LRESULT lResult = 0;
    const HRESULT hr = TxSendMessage(uMsg, wParam, lParam, &lResult);
    if (hr == S_OK || IsKeyMessage(uMsg) || (IsMouseMessage(uMsg) && m_pTwh != nullptr && m_pTwh->IsCaptured())) {
        bHandled = bWasHandled;
    }
    return lResult;
}

void CRichEditUI::ShowEditMenu(POINT pt)
{
    const HMENU hMenu = ::CreatePopupMenu();
    if (hMenu == nullptr) return;
    const bool bNoSelection = GetSelectionType() == SEL_EMPTY;
    const auto grey = [](bool bGrey) { return MF_STRING | (bGrey ? MF_GRAYED : 0u); };
    ::AppendMenuW(hMenu, grey(!CanUndo()), MENU_UNDO, L"撤销(&U)");
    ::AppendMenuW(hMenu, grey(!CanRedo()), MENU_REDO, L"重做(&R)");
    ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(hMenu, grey(m_bReadOnly || bNoSelection), MENU_CUT, L"剪切(&X)");
    ::AppendMenuW(hMenu, grey(bNoSelection), MENU_COPY, L"复制(&C)");
    ::AppendMenuW(hMenu, grey(m_bReadOnly), MENU_PASTE, L"粘帖(&V)");
    ::AppendMenuW(hMenu, grey(m_bReadOnly), MENU_CLEAR, L"清空(&L)");
    ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(hMenu, MF_STRING, MENU_SELECTALL, L"全选(&A)");
    POINT ptScreen = pt;
    ::ClientToScreen(m_pManager->GetPaintWindow(), &ptScreen);
    ::TrackPopupMenu(hMenu, TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, 0, m_pManager->GetPaintWindow(), nullptr);
    ::DestroyMenu(hMenu);
}

void CRichEditUI::RunMenuCommand(UINT uCommand)
{
    switch (uCommand) {
        case MENU_UNDO:
            Undo();
            break;
        case MENU_REDO:
            Redo();
            break;
        case MENU_CUT:
            Cut();
            break;
        case MENU_COPY:
            Copy();
            break;
        case MENU_PASTE:
            Paste();
            break;
        case MENU_CLEAR:
            SetSel(0, -1);
            Clear();
            break;
        case MENU_SELECTALL:
            SetSelAll();
            break;
        default:
            break;
    }
}

}  // namespace SkinUI
