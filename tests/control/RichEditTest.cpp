// The rich edit and its text host on real windows: the text area, editing and read-only mode, Enter,
// focus and caret, the host's answers to the text services, drawn text, release of the text services
// and a control whose text services cannot be created.
#include "RichEditRows.h"

#include "../paint/PaintTestSupport.h"
#include "../support/ProcessUsage.h"

#include "control/HorizontalLayoutUI.h"
#include "control/RichEditUI.h"
#include "control/ScrollBarUI.h"
#include "control/TxtWinHost.h"
#include "control/VerticalLayoutUI.h"
#include "render/RenderEngine.h"

#include <gtest/gtest.h>

#include <string>

using PaintTest::CHostWindow;
using PaintTest::CRecorder;
using SkinUI::CHorizontalLayoutUI;
using SkinUI::CRichEditUI;
using SkinUI::CTxtWinHost;
using SkinUI::CVerticalLayoutUI;

namespace {

// Edits added as 32-pixel rows, typed into and clicked.
class RichEditTest : public RichEditRows {
protected:
    // The text is copied into a wstring so the checks compare contents, not pointers.
    std::wstring Text(const CRichEditUI* pEdit) const { return pEdit->GetText().GetData(); }
    // The down and up are sent as client coordinates and the window is settled, as a real click
    // would be.
    void Click(int x, int y)
    {
        ::SendMessageW(window.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessageW(window.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        window.Settle();
    }
    // WM_CHAR goes to the window, and the manager routes it to whichever control has focus. pEdit
    // only names the intended target.
    void Type(CRichEditUI* pEdit, wchar_t ch)
    {
        ::SendMessageW(window.Handle(), WM_CHAR, ch, 1);
        window.Settle();
        (void)pEdit;
    }

};

TEST_F(RichEditTest, FolderFieldTextAreaIsPaddedAndCentredInItsRow)
{
    CRichEditUI* pEdit = AddEdit(
        L"name=\"edit_Installdir\" valign=\"center\" textpadding=\"9,0,9,0\" readonly=\"true\" "
        L"textcolor=\"#FF333333\" margin=\"1,2,3,4\" wantreturnmsg=\"true\"");
    ASSERT_NE(pEdit->GetTextHost(), nullptr);
    const RECT rcItem = pEdit->GetPos();
    const SIZE szA = SkinUI::CRenderEngine::GetTextSize(window.manager.GetPaintDC(), &window.manager, L"A", -1, 0);
    // The text area is the height of an "A", centred in the row. For a 32-pixel row and a 16-pixel
    // "A", nTop = top + (32 - 16) / 2 = top + 8 and nBottom = top + 32 - (32 - 16 - 8) / 2 = top +
    // 28, as checked below.
    const int nTop = rcItem.top + (rcItem.bottom - szA.cy - rcItem.top) / 2;
    const int nBottom = rcItem.bottom - (rcItem.bottom - szA.cy - nTop) / 2;
    const RECT rcText = pEdit->GetTextHost()->GetClientRect();
    // textpadding adds 9 on the left and right. Its vertical parts are 0, so the top and bottom
    // come from centring alone.
    EXPECT_EQ(rcText.left, rcItem.left + 9);
    EXPECT_EQ(rcText.right, rcItem.right - 9);
    EXPECT_EQ(rcText.top, nTop);
    EXPECT_EQ(rcText.bottom, nBottom);
    if (szA.cy == 16) {
        EXPECT_EQ(rcText.top - rcItem.top, 8);
        EXPECT_EQ(rcText.bottom - rcItem.top, 28);
    }
    // Names no class knows change nothing but are kept.
    EXPECT_STREQ(pEdit->GetCustomAttribute(L"margin"), L"1,2,3,4");
    EXPECT_STREQ(pEdit->GetCustomAttribute(L"wantreturnmsg"), L"true");
    EXPECT_TRUE(pEdit->IsReadOnly());
}

TEST_F(RichEditTest, TypingChangesTheTextOnlyWhenEditable)
{
    struct {
        LPCTSTR pstrReadOnly;
        std::wstring expected;
    } const cases[] = {
        {L"true", L"ab"}, {L"false", L"abx"}, {L"yes", L"abx"},  // only exactly "true" makes the field read-only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pstrReadOnly);
        std::wstring sAttributes = L"readonly=\"";
        sAttributes += c.pstrReadOnly;
        sAttributes += L"\"";
        CRichEditUI* pEdit = AddEdit(sAttributes.c_str());
        // The caret is put at the end of the text both before and after the click, because the
        // click moves it to the clicked spot.
        pEdit->SetText(L"ab");
        pEdit->SetSel(-1, -1);
        const RECT rcText = pEdit->GetTextHost()->GetClientRect();
        // The click lands inside the text area, near its right edge, which gives the edit focus.
        Click(rcText.right - 2, (rcText.top + rcText.bottom) / 2);
        ASSERT_EQ(window.manager.GetFocus(), pEdit);
        pEdit->SetSel(-1, -1);
        Type(pEdit, L'x');
        EXPECT_EQ(Text(pEdit), c.expected);
        // The edit is removed so the next case's edit takes the same first row.
        root->Remove(pEdit);
        window.Settle();
    }
}

TEST_F(RichEditTest, EnterFollowsTheWantReturnSettings)
{
    // multiline alone does not want Enter: the first press below is handled as a key for the
    // window.
    CRichEditUI* pEdit = AddEdit(L"multiline=\"true\"", 80);
    pEdit->SetText(L"ab");
    pEdit->SetFocus();
    window.Settle();
    ASSERT_TRUE(pEdit->IsFocused());
    recorder.records.clear();
    pEdit->SetSel(-1, -1);
    ::SendMessageW(window.Handle(), WM_KEYDOWN, VK_RETURN, 1);
    window.Settle();
    // Without wantreturn, Enter sends one "return" notification, leaves the text alone and lets
    // the default key run.
    EXPECT_EQ(recorder.Count(L"return"), 1);
    EXPECT_EQ(Text(pEdit), L"ab");
    EXPECT_TRUE(pEdit->OnEnableResponseDefaultKeyEvent(VK_RETURN));

    // With wantreturn the edit keeps Enter: a break enters the text, no notification is sent, and
    // the default key is refused.
    pEdit->SetWantReturn(true);
    recorder.records.clear();
    ::SendMessageW(window.Handle(), WM_KEYDOWN, VK_RETURN, 1);
    window.Settle();
    EXPECT_EQ(recorder.Count(L"return"), 0);
    EXPECT_GT(pEdit->GetTextLength(), 2);
    EXPECT_FALSE(pEdit->OnEnableResponseDefaultKeyEvent(VK_RETURN));
}

TEST_F(RichEditTest, TextSetBeforeInitialisationIsEmptyUntilTheHostExists)
{
    // The edit has no text host until it is added and laid out. Text set before then reads back
    // empty, but is still shown once the host exists.
    auto* pEdit = new CRichEditUI;
    pEdit->SetText(L"C:\\Program Files\\Vexmora");
    EXPECT_EQ(Text(pEdit), L"");
    EXPECT_EQ(pEdit->GetTextHost(), nullptr);
    root->Add(pEdit);
    window.Settle();
    ASSERT_NE(pEdit->GetTextHost(), nullptr);
    EXPECT_EQ(Text(pEdit), L"C:\\Program Files\\Vexmora");
    recorder.records.clear();
    pEdit->SetText(L"D:\\Games");
    EXPECT_EQ(Text(pEdit), L"D:\\Games");
    // Once the host exists, SetText takes effect at once and sends at least one textchanged
    // notification.
    EXPECT_GE(recorder.Count(L"textchanged"), 1);
}

TEST_F(RichEditTest, FocusAndCaretFollowClicks)
{
    CRichEditUI* pFirst = AddEdit(L"");
    CRichEditUI* pSecond = AddEdit(L"");
    pFirst->SetText(L"first field");
    pSecond->SetText(L"second field");
    window.Settle();
    // Clicking the second edit and then the first moves focus between them. Each click must give
    // exactly one "click" notification.
    for (CRichEditUI* pEdit : {pSecond, pFirst}) {
        recorder.records.clear();
        const RECT rcText = pEdit->GetTextHost()->GetClientRect();
        Click(rcText.left + 20, (rcText.top + rcText.bottom) / 2);
        EXPECT_EQ(window.manager.GetFocus(), pEdit);
        EXPECT_TRUE(pEdit->IsFocused());
        EXPECT_EQ(recorder.Count(L"click"), 1);
        POINT ptCaret = {};
        // GetCaretPos reads the system caret. It must lie in the text area's rows, allowing one
        // pixel above, and to the right of its left edge, since the click was 20 pixels in.
        ASSERT_TRUE(::GetCaretPos(&ptCaret));
        EXPECT_GE(ptCaret.y, rcText.top - 1);
        EXPECT_LT(ptCaret.y, rcText.bottom);
        EXPECT_GT(ptCaret.x, rcText.left);
    }
    EXPECT_FALSE(pSecond->IsFocused());
}

TEST_F(RichEditTest, HostAnswersFromTheControlsSettings)
{
    CRichEditUI* pEdit = AddEdit(L"readonly=\"true\" valign=\"center\"");
    CTxtWinHost* pHost = pEdit->GetTextHost();
    ASSERT_NE(pHost, nullptr);
    DWORD dwBits = 0;
    // Asking with every mask bit set shows readonly (from the attribute), hideselection and
    // wordwrap set, and multiline clear.
    pHost->TxGetPropertyBits(0xFFFFFFFF, &dwBits);
    EXPECT_EQ(dwBits & (TXTBIT_READONLY | TXTBIT_HIDESELECTION | TXTBIT_WORDWRAP | TXTBIT_MULTILINE),
              static_cast<DWORD>(TXTBIT_READONLY | TXTBIT_HIDESELECTION | TXTBIT_WORDWRAP));
    // The result is limited to the mask and overwrites dwBits, so asking only for multiline gives
    // 0.
    pHost->TxGetPropertyBits(TXTBIT_MULTILINE, &dwBits);
    EXPECT_EQ(dwBits, 0u);
    TXTBACKSTYLE style = TXTBACK_OPAQUE;
    // The edit starts transparent and answers opaque once the control is set non-transparent.
    pHost->TxGetBackStyle(&style);
    EXPECT_EQ(style, TXTBACK_TRANSPARENT);
    pEdit->SetTransparent(false);
    pHost->TxGetBackStyle(&style);
    EXPECT_EQ(style, TXTBACK_OPAQUE);

    struct {
        int nLimit;
        DWORD expected;
    } const limits[] = {{0, 32767}, {-5, 32767}, {12, 12}};
    for (const auto& limit : limits) {
        pEdit->SetLimitText(limit.nLimit);
        DWORD dwLength = 0;
        pHost->TxGetMaxLength(&dwLength);
        EXPECT_EQ(dwLength, limit.expected) << limit.nLimit;
    }
}

TEST_F(RichEditTest, ScrollRangeShowsOrHidesTheVerticalBar)
{
    CRichEditUI* pEdit = AddEdit(L"multiline=\"true\" vscrollbar=\"true\"", 100);
    CTxtWinHost* pHost = pEdit->GetTextHost();
    ASSERT_NE(pHost, nullptr);
    SkinUI::CScrollBarUI* pBar = pEdit->GetVerticalScrollBar();
    ASSERT_NE(pBar, nullptr);
    const RECT rcClient = pHost->GetClientRect();
    const int cyClient = rcClient.bottom - rcClient.top;
    // A range no taller than the client area hides the bar. A range 100 taller shows it with a
    // scroll range of 100, the overflow beyond one page.
    pHost->TxSetScrollRange(SB_VERT, 0, cyClient, TRUE);
    EXPECT_FALSE(pBar->IsVisible());
    pHost->TxSetScrollRange(SB_VERT, 0, cyClient + 100, TRUE);
    EXPECT_TRUE(pBar->IsVisible());
    EXPECT_EQ(pBar->GetScrollRange(), 100);
    // Bars the control does not have are skipped.
    EXPECT_TRUE(pHost->TxSetScrollRange(SB_HORZ, 0, 1000, TRUE));
    // The edit has no horizontal bar, yet both calls still report success.
    EXPECT_TRUE(pHost->TxSetScrollPos(SB_HORZ, 10, TRUE));
}

TEST_F(RichEditTest, TextSetInTheHostIsDrawnIntoTheBuffer)
{
    CRichEditUI* pEdit = AddEdit(L"textcolor=\"#FF000000\"", 40);
    const RECT rcText = pEdit->GetTextHost()->GetClientRect();
    // A pixel counts as dark when all three channels are below 0x80, so channel order does not
    // matter.
    const auto darkPixels = [&] {
        int nDark = 0;
        for (int y = rcText.top; y < rcText.bottom; ++y) {
            for (int x = rcText.left; x < rcText.right; ++x) {
                const DWORD c = window.Pixel(x, y);
                if (((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80) ++nDark;
            }
        }
        return nDark;
    };
    window.manager.Invalidate();
    window.Settle();
    // An empty edit draws nothing dark. The nine characters of black text must then darken more
    // than 20 pixels.
    EXPECT_EQ(darkPixels(), 0);
    pEdit->SetText(L"WWWW MMMM");
    window.manager.Invalidate();
    window.Settle();
    EXPECT_GT(darkPixels(), 20);
}

TEST_F(RichEditTest, DestroyingEditsReleasesTheirTextServices)
{
    window.manager.SetLayered(true);  // starts the drawn caret's timer too
    window.Settle();
    // One round first: the library, fonts and caches it loads once are not leaks.
    const auto round = [&] {
        for (int i = 0; i < 10; ++i) {
            CRichEditUI* pEdit = AddEdit(L"multiline=\"true\" vscrollbar=\"true\"");
            pEdit->SetText(L"some text\r\nand more");
            pEdit->SetFocus();
            window.Settle();
            ASSERT_NE(pEdit->GetTextHost(), nullptr);
            root->Remove(pEdit);
            window.Settle();
        }
    };
    // Only after this warm-up round are the GDI and kernel handle counts taken as the baseline.
    round();
    const int nGdiBefore = TestSupport::LiveGdiObjects();
    const int nHandlesBefore = TestSupport::KernelHandles();
    for (int i = 0; i < 10; ++i)
        round();
    // After 100 more edits are created, focused and removed, neither count may be above the
    // baseline.
    EXPECT_LE(TestSupport::LiveGdiObjects(), nGdiBefore);
    EXPECT_LE(TestSupport::KernelHandles(), nHandlesBefore);
    // No timer of the window is left: killing any of the manager's ids finds nothing.
    int nRunning = 0;
    // KillTimer succeeds only for a timer that exists, so every success counts one that is still
    // running.
    for (UINT_PTR id = 0; id < 240; ++id) {
        if (::KillTimer(window.Handle(), id)) ++nRunning;
    }
    EXPECT_EQ(nRunning, 0);
}

TEST_F(RichEditTest, WithoutTextServicesTheControlKeepsItsDecorationAndCrashesNothing)
{
    struct {
        LPCWSTR pstrLibrary;
        LPCSTR pstrEntryPoint;
    } const sources[] = {
        {L"VexmoraNoSuchTextServices.dll", nullptr},
        {L"Riched20.dll", "VexmoraNoSuchEntryPoint"},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.pstrLibrary);
        // The source is set only while AddEdit creates the edit: first a library that cannot be
        // found, then a real library without the named entry point. It is cleared straight
        // afterwards.
        CTxtWinHost::SetTextServicesSource(source.pstrLibrary, source.pstrEntryPoint);
        CRichEditUI* pEdit = AddEdit(L"tipvalue=\"Choose a folder\" tipvaluecolor=\"#FF0000FF\" bkcolor=\"#FFFFFFFF\"");
        CTxtWinHost::SetTextServicesSource(nullptr, nullptr);
        EXPECT_EQ(pEdit->GetTextHost(), nullptr);
        pEdit->SetText(L"C:\\Vexmora");
        EXPECT_EQ(Text(pEdit), L"");
        LRESULT lResult = 0;
        // Without text services the message is answered with 1 and changes nothing.
        EXPECT_EQ(pEdit->TxSendMessage(WM_CHAR, L'x', 0, &lResult), 1);
        EXPECT_FALSE(pEdit->CanPaste());
        // Scrolling a line has nothing to act on here and must simply return.
        pEdit->LineDown();
        const RECT rcItem = pEdit->GetPos();
        window.manager.Invalidate();
        window.Settle();
        // The tip is drawn in blue while the field is empty and unfocused.
        int nBlue = 0;
        for (int y = rcItem.top; y < rcItem.bottom; ++y) {
            for (int x = rcItem.left; x < rcItem.right; ++x) {
                const DWORD c = window.Pixel(x, y);
                // Blue means a strong blue channel and a weak red one. This matches the tip colour
                // #FF0000FF and rules out the white background.
                if ((c & 0xFF) > 0x80 && ((c >> 16) & 0xFF) < 0x80) ++nBlue;
            }
        }
        EXPECT_GT(nBlue, 0);
        // Mouse and keys reach a control without text services harmlessly.
        Click(rcItem.left + 10, rcItem.top + 10);
        Type(pEdit, L'x');
        // The click and the key leave the text empty.
        EXPECT_EQ(Text(pEdit), L"");
        root->Remove(pEdit);
        window.Settle();
    }
}

}  // namespace
