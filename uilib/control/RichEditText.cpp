// The rich edit's text, selection, undo and format operations, answered by its text services.
#include "control/RichEditUI.h"

#include "control/TxtWinHost.h"

#include <algorithm>
#include <vector>

namespace SkinUI {

// m_sText keeps the text for DoInit to pass to Init when no services exist yet. Once they exist,
// the whole text is selected and replaced without undo. GetText reads the services, not m_sText.
void CRichEditUI::SetText(LPCTSTR pstrText)
{
    m_sText = pstrText;
    if (m_pTwh == nullptr) return;
    SetSel(0, -1);
    ReplaceSel(pstrText, false);
}

CSkinString CRichEditUI::GetText() const
{
    // The length is in UTF-16 units (code page 1200). It is also 0 when there are no services,
    // which gives an empty string.
    const long lLength = GetTextLength(GTL_DEFAULT);
    if (lLength <= 0) return CSkinString();
    std::vector<WCHAR> buffer(static_cast<size_t>(lLength) + 1, L'\0');
    GETTEXTEX gt = {};
    // The size is in bytes, not characters: 10 characters give 22 bytes, which matches the
    // 11-character buffer with its terminator.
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
    // Returns what EM_EXSETSEL returned for the selection, not anything about the appended text.
    const int nRet = SetSel(-1, -1);
    ReplaceSel(pstrText, bCanUndo);
    return nRet;
}

void CRichEditUI::InsertText(long nInsertAfterChar, LPCTSTR pstrText, bool bCanUndo)
{
    // An empty selection at the index makes the replacement insert text there rather than
    // overwrite any.
    SetSel(nInsertAfterChar, nInsertAfterChar);
    ReplaceSel(pstrText, bCanUndo);
}

CSkinString CRichEditUI::GetSelText() const
{
    if (m_pTwh == nullptr) return CSkinString();
    CHARRANGE cr = {};
    SendToServices(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    // A reversed range gives an empty string. Otherwise the buffer holds the selection plus a
    // terminator.
    if (cr.cpMax < cr.cpMin) return CSkinString();
    std::vector<WCHAR> buffer(static_cast<size_t>(cr.cpMax - cr.cpMin) + 1, L'\0');
    SendToServices(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
    return CSkinString(buffer.data());
}

CSkinString CRichEditUI::GetTextRange(long nStartChar, long nEndChar) const
{
    if (m_pTwh == nullptr || nEndChar < nStartChar) return CSkinString();
    // The buffer is one longer than the range for the terminator: 5..12 gives 8 characters for 7
    // of text.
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
    // EM_GETLINE reads its capacity from the buffer's first WORD, so the capacity is written there
    // first and the text overwrites it. The clamp below keeps the terminator in the extra slot:
    // with nMaxLength 80 and 80 characters copied, it lands at index 80.
    buffer[0] = static_cast<WCHAR>(nMaxLength);
    const LRESULT nCopied =
        SendToServices(EM_GETLINE, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(buffer.data()));
    // EM_GETLINE does not terminate the line.
    buffer[static_cast<size_t>(std::clamp(static_cast<int>(nCopied), 0, nMaxLength))] = L'\0';
    return CSkinString(buffer.data());
}

void CRichEditUI::ReplaceSel(LPCTSTR lpszNewText, bool bCanUndo)
{
    // bCanUndo decides whether the replacement enters the undo buffer.
    SendToServices(EM_REPLACESEL, bCanUndo ? TRUE : FALSE, reinterpret_cast<LPARAM>(lpszNewText));
}

void CRichEditUI::ReplaceSelW(LPCWSTR lpszNewText, bool bCanUndo)
{
    // The call compiles only because LPCTSTR is wide in this code.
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
    // The range 0 to -1 selects all the text.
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
    // Both parts are limited to 0..64. A ratio of 0/0 turns zoom off, the same call SetZoomOff
    // makes.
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
    // True on a zero result, which EM_AUTOURLDETECT returns on success; the other boolean wrappers
    // here treat a nonzero result as true.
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
    // bAccept is ignored. The whole event mask becomes ENM_DROPFILES | ENM_LINK, which drops the
    // ENM_CHANGE set in DoInit, so EN_CHANGE no longer reaches OnTxNotify. EM_SETEVENTMASK returns
    // the old mask, so true means that mask was zero.
    return m_pTwh != nullptr && SendToServices(EM_SETEVENTMASK, 0, ENM_DROPFILES | ENM_LINK) == 0;
}

bool CRichEditUI::CanUndo()
{
    // Here and in CanRedo and CanPaste, only a result of exactly 1 counts as true.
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
    // The character index goes in lParam.
    return static_cast<long>(SendToServices(EM_EXLINEFROMCHAR, 0, nIndex));
}

bool CRichEditUI::LineScroll(int nLines, int nChars)
{
    // EM_LINESCROLL takes characters in wParam and lines in lParam, the reverse of this method's
    // parameter order.
    return SendToServices(EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines) != 0;
}

long CRichEditUI::CharFromPos(POINT pt) const
{
    return static_cast<long>(SendToServices(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&pt)));
}

POINT CRichEditUI::PosFromChar(UINT nChar) const
{
    POINTL pt = {};
    // The rich-edit form takes a POINTL pointer in wParam and the character index in lParam.
    // Without services the point stays at 0,0.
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
    // cbSize is set on every call because the services use it to tell which structure they were
    // given.
    return static_cast<DWORD>(SendToServices(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
}

bool CRichEditUI::SetDefaultCharFormat(CHARFORMAT2W& cf)
{
    if (m_pTwh == nullptr) return false;
    cf.cbSize = sizeof(cf);
    // Fails unless the services return 1. On success, the selection's format is read back into the
    // host, whose yHeight SetParagraphIndent uses.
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
    // SCF_WORD extends the change to the word at the selection.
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
    // nFormat holds the SF_ flags; es supplies the callback that feeds or receives the data.
    return static_cast<long>(SendToServices(EM_STREAMIN, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
}

long CRichEditUI::StreamOut(int nFormat, EDITSTREAM& es)
{
    return static_cast<long>(SendToServices(EM_STREAMOUT, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
}

}  // namespace SkinUI
