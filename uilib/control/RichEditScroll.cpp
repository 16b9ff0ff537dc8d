// The rich edit's scrolling: its bars and the scroll operations go to the text services.
#include "control/RichEditUI.h"

#include "control/ScrollBarUI.h"
#include "control/TxtWinHost.h"

namespace SkinUI {

// MoveScrollBars moves the bars and returns how far each one moved. The services are then told to
// scroll to the bars' new positions. bMsg is ignored.
void CRichEditUI::SetScrollPos(SIZE szPos, bool /*bMsg*/)
{
    const SIZE szMoved = MoveScrollBars(szPos);
    const int cx = szMoved.cx;
    const int cy = szMoved.cy;
    if (cy != 0) {
        const int iPos = m_pVerticalScrollBar->GetScrollPos();
        // SB_THUMBPOSITION with the bar's position makes the services show the same offset as the
        // bar.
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

// Each scroll method from here on sends a single WM_VSCROLL or WM_HSCROLL code. Only LineDown adds
// anything of its own.
void CRichEditUI::LineUp()
{
    TxSendMessage(WM_VSCROLL, SB_LINEUP, 0, nullptr);
}

void CRichEditUI::LineDown()
{
    // For plain text with a visible bar, the position before the step is kept so the code can see
    // whether the services moved at all.
    const bool bFixEnd =
        !m_bRich && m_pTwh != nullptr && m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible();
    const int iPos = bFixEnd ? m_pVerticalScrollBar->GetScrollPos() : 0;
    TxSendMessage(WM_VSCROLL, SB_LINEDOWN, 0, nullptr);
    // If a line down left the bar where it was, the bar is set to its scroll range, which is the
    // bottom. A bar stuck at 380 of 400 jumps to 400.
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

}  // namespace SkinUI
