// Skinned frame windows on real windows: hit tests of the caption and the size box, the window buttons
// through maximising and restoring, printing the client area, the single-instance message, the modal
// loop and the ways a window goes, and a skin that cannot be built.
#include "base/Handles.h"
#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"
#include "window/UIApplication.h"
#include "window/UIFrameWnd.h"

#include "../support/ProcessWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SkinUI;

namespace {

// Command-line switch that makes main build a frame from a skin file that does not exist instead
// of running the tests; the unbuildable-skin test starts this program again with it.
constexpr wchar_t kBadSkinSwitch[] = L"--frame-with-bad-skin";

// 300 x 200; a label over a button over a plain control; the caption covers everything down to its
// bottom (-1: the client bottom) and the size box is 4 pixels wide on every side.
constexpr wchar_t kSkin[] =
    L"<Window size=\"300,200\" caption=\"0,0,0,-1\" sizebox=\"4,4,4,4\" roundcorner=\"6,6\">"
    L"<VerticalLayout><Label name=\"lbl\" height=\"50\"/><Button name=\"btn\" height=\"50\"/>"
    L"<HorizontalLayout><Control/></HorizontalLayout></VerticalLayout></Window>";
// The same tree with a 40-pixel caption and no size box.
constexpr wchar_t kShortCaptionSkin[] =
    L"<Window size=\"300,200\" caption=\"0,0,0,40\">"
    L"<VerticalLayout><Label name=\"lbl\" height=\"50\"/><Button name=\"btn\" height=\"50\"/>"
    L"<HorizontalLayout><Control/></HorizontalLayout></VerticalLayout></Window>";

// Frame whose skin text comes from its constructor; the static counters are shared by every
// instance and every test, so a test reads them before and after rather than expecting absolute
// values. With bDeleteSelf the object deletes itself in OnFinalMessage, so it must then come from
// new and must not be touched once its window is gone.
class CTestFrame : public CUIFrameWnd {
public:
    explicit CTestFrame(LPCTSTR pstrSkin, bool bDeleteSelf = false) : m_sSkin(pstrSkin), m_bDeleteSelf(bDeleteSelf) {}

    // Creates a zero-sized popup, which the tests show ends up with the client size given by the
    // skin's size attribute. It then places the window at x,y again without changing that size. On
    // failure it returns null without showing anything.
    HWND CreateAt(int x, int y, HWND hWndOwner = nullptr)
    {
        const HWND hWnd = Create(hWndOwner, L"frame", WS_POPUP, 0, x, y, 0, 0);
        if (hWnd == nullptr) return nullptr;
        ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Not activated: Wine without a window manager takes seconds to destroy an active window.
        ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
        return hWnd;
    }
    // WM_NCHITTEST carries screen coordinates, so the client point is first shifted by the client
    // origin; the result is the HT code the frame answers for that point.
    LRESULT HitTest(int x, int y) const
    {
        POINT pt = {x, y};
        ::ClientToScreen(m_hWnd, &pt);
        return ::SendMessageW(m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    }

    static inline int s_nFinalMessages = 0;
    static inline int s_nInitWindows = 0;

protected:
    LPCTSTR GetWindowClassName() const override { return L"SkinUITestFrame"; }
    CSkinString GetSkinFile() override { return m_sSkin; }
    void InitWindow() override { ++s_nInitWindows; }
    // The base handler runs first and the delete comes last, because nothing of this object may be
    // used after it deletes itself.
    void OnFinalMessage(HWND hWnd) override
    {
        CUIFrameWnd::OnFinalMessage(hWnd);
        ++s_nFinalMessages;
        if (m_bDeleteSelf) delete this;
    }

private:
    CSkinString m_sSkin;
    bool m_bDeleteSelf;
};

// Drains every queued message without waiting, so posted work such as a maximise or a close has
// taken effect before the caller's checks.
void Pump()
{
    MSG msg = {};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Clicks the close button of s_hDialog from inside its modal loop, and records whether the owner was
// disabled meanwhile.
bool s_bOwnerDisabled = false;
// Set before ShowModal and cleared after the first click, so later ticks of the repeating timer do
// nothing.
HWND s_hDialog = nullptr;

// Thread timer procedure that runs from the dispatch inside the dialog's modal loop. It reads the
// owner's enabled state before clicking, while the loop still holds the owner disabled. (60,40) is
// the middle of the 120 x 80 dialog, whose only control is the close button filling its layout. A
// move followed by a down and an up at that point makes the click.
void CALLBACK ClickCloseButton(HWND, UINT, UINT_PTR, DWORD)
{
    if (s_hDialog == nullptr) return;
    s_bOwnerDisabled = !::IsWindowEnabled(::GetWindow(s_hDialog, GW_OWNER));
    const LPARAM lPoint = MAKELPARAM(60, 40);
    ::SendMessageW(s_hDialog, WM_MOUSEMOVE, 0, lPoint);
    ::SendMessageW(s_hDialog, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    ::SendMessageW(s_hDialog, WM_LBUTTONUP, 0, lPoint);
    s_hDialog = nullptr;
}

// Create calls InitWindow once. The client area takes the skin's 300 x 200, and WS_CAPTION is off.
// GetWindowRgnBox returns ERROR for a window without a region, so any other answer shows that
// roundcorner set one.
TEST(FrameWindowTest, BuildsItsSkinAndTakesItsSize)
{
    CTestFrame frame(kSkin);
    const int nInits = CTestFrame::s_nInitWindows;
    ASSERT_NE(frame.CreateAt(50, 50), nullptr);
    EXPECT_EQ(CTestFrame::s_nInitWindows, nInits + 1);
    RECT rc = {};
    ::GetClientRect(frame, &rc);
    EXPECT_EQ(rc.right, 300);
    EXPECT_EQ(rc.bottom, 200);
    EXPECT_EQ(::GetWindowLongW(frame, GWL_STYLE) & WS_CAPTION, 0);
    ASSERT_NE(frame.GetManager()->FindControl(L"btn"), nullptr);
    // The rounded region belongs to the window.
    EXPECT_NE(::GetWindowRgnBox(frame, &rc), ERROR);
}

// Within the 300 x 200 client a point lies in the size box when it is within 4 pixels of an edge;
// x 298 is 2 pixels from the right edge. The label (y 0 to 50) drags the window, while the button
// (y 50 to 100) answers HTCLIENT. The plain control below them drags too, because the caption
// bottom -1 stands for the client bottom.
TEST(FrameWindowTest, CaptionAndSizeBoxHitTests)
{
    CTestFrame frame(kSkin);
    ASSERT_NE(frame.CreateAt(60, 60), nullptr);
    Pump();
    const struct {
        int x, y;
        LRESULT lHit;
        const char* what;
    } cases[] = {
        {1, 1, HTTOPLEFT, "top-left corner"},
        {150, 1, HTTOP, "top edge"},
        {298, 1, HTTOPRIGHT, "top-right corner"},
        {1, 100, HTLEFT, "left edge"},
        {298, 100, HTRIGHT, "right edge"},
        {1, 198, HTBOTTOMLEFT, "bottom-left corner"},
        {150, 198, HTBOTTOM, "bottom edge"},
        {298, 198, HTBOTTOMRIGHT, "bottom-right corner"},
        {150, 25, HTCAPTION, "label drags"},
        {150, 75, HTCLIENT, "button clicks"},
        {150, 180, HTCAPTION, "caption bottom -1 reaches the client bottom"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame.HitTest(c.x, c.y), c.lHit) << c.what;

    ::ShowWindow(frame, SW_MAXIMIZE);
    Pump();
    ASSERT_TRUE(::IsZoomed(frame));
    EXPECT_EQ(frame.HitTest(1, 1), HTCAPTION) << "the size box is ignored while maximised";
}

// The caption here spans y 0 to 40 while the label spans y 0 to 50, so y 45 is still on the label
// but below the caption. Without a size box, even (0,0) is caption.
TEST(FrameWindowTest, CaptionEndsAtItsBottom)
{
    CTestFrame frame(kShortCaptionSkin);
    ASSERT_NE(frame.CreateAt(70, 70), nullptr);
    Pump();
    EXPECT_EQ(frame.HitTest(150, 20), HTCAPTION);
    EXPECT_EQ(frame.HitTest(150, 45), HTCLIENT) << "below the caption a label is client area";
    EXPECT_EQ(frame.HitTest(0, 0), HTCAPTION) << "no size box";
}

// The window buttons of a caption bar: maximise and restore take turns, minimise stays.
constexpr wchar_t kButtonsSkin[] =
    L"<Window size=\"300,200\"><VerticalLayout><HorizontalLayout height=\"30\">"
    L"<Button name=\"windowmaxbtn\" width=\"30\"/><Button name=\"windowrestorebtn\" width=\"30\"/>"
    L"<Button name=\"windowminbtn\" width=\"30\"/></HorizontalLayout><Control/></VerticalLayout></Window>";

// Sends move, down and up synchronously at one client point, then pumps so that anything the click
// posted completes before the caller looks.
void Click(HWND hWnd, int x, int y)
{
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump();
}

// Each window button is 30 pixels wide, and a hidden button takes no room. Both clicks at (15,15)
// therefore hit whichever of maximise and restore is currently shown.
TEST(FrameWindowTest, MaximiseAndRestoreSwapTheWindowButtons)
{
    CTestFrame frame(kButtonsSkin);
    ASSERT_NE(frame.CreateAt(30, 30), nullptr);
    Pump();
    CPaintManagerUI* pm = frame.GetManager();
    CControlUI* pMax = pm->FindControl(L"windowmaxbtn");
    CControlUI* pRestore = pm->FindControl(L"windowrestorebtn");
    ASSERT_NE(pMax, nullptr);
    ASSERT_NE(pRestore, nullptr);
    EXPECT_TRUE(pMax->IsVisible()) << "windowinit shows the maximise button of a normal window";
    EXPECT_FALSE(pRestore->IsVisible());

    // Through the buttons (a hidden button takes no room, so each stands at the bar's start in turn).
    Click(frame, 15, 15);
    EXPECT_TRUE(::IsZoomed(frame));
    EXPECT_FALSE(pMax->IsVisible());
    EXPECT_TRUE(pRestore->IsVisible());
    Click(frame, 15, 15);
    EXPECT_FALSE(::IsZoomed(frame));
    EXPECT_TRUE(pMax->IsVisible());
    EXPECT_FALSE(pRestore->IsVisible());

    // Through the system's commands, as from the system menu or a double click on the caption.
    const struct {
        WPARAM wCommand;
        bool bZoomed;
        bool bIconic;
    } steps[] = {
        {SC_MAXIMIZE, true, false}, {SC_RESTORE, false, false}, {SC_MINIMIZE, false, true}, {SC_RESTORE, false, false}};
    // The maximise button shows exactly when the window is not zoomed, which includes while it is
    // minimised; restore shows only while zoomed.
    for (const auto& step : steps) {
        ::SendMessageW(frame, WM_SYSCOMMAND, step.wCommand, 0);
        Pump();
        EXPECT_EQ(::IsZoomed(frame) != FALSE, step.bZoomed) << std::hex << step.wCommand;
        EXPECT_EQ(::IsIconic(frame) != FALSE, step.bIconic) << std::hex << step.wCommand;
        EXPECT_EQ(pMax->IsVisible(), !step.bZoomed) << std::hex << step.wCommand;
        EXPECT_EQ(pRestore->IsVisible(), step.bZoomed) << std::hex << step.wCommand;
    }
    // With one of maximise and restore hidden, minimise occupies x 30 to 60, so x 45 hits it.
    Click(frame, 45, 15);
    EXPECT_TRUE(::IsIconic(frame)) << "the minimise button, next to the one shown of the other two";
}

// A native child window that fills its client area blue when printed, and records the flags.
std::vector<LPARAM> s_printFlags;

// Handles only WM_PRINT: it appends the lParam flags to s_printFlags and fills its own client
// rectangle blue into the HDC passed in wParam. Every other message goes to DefWindowProcW.
LRESULT CALLBACK PrintProbeProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg != WM_PRINT) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    s_printFlags.push_back(lParam);
    RECT rc = {};
    ::GetClientRect(hWnd, &rc);
    const HBRUSH hBlue = ::CreateSolidBrush(RGB(0, 0, 255));
    ::FillRect(reinterpret_cast<HDC>(wParam), &rc, hBlue);
    ::DeleteObject(hBlue);
    return 0;
}

// Red tree background. The child sits at (100,50) with size 40 x 30, so it covers x 100 to 139 and
// y 50 to 79. Point (120,65) lies inside it, and (99,49) lies just outside its top-left corner.
TEST(FrameWindowTest, PrintClientPaintsTheTreeAndOnRequestTheChildWindows)
{
    CTestFrame frame(L"<Window size=\"300,200\"><VerticalLayout bkcolor=\"#FFFF0000\"/></Window>");
    ASSERT_NE(frame.CreateAt(20, 20), nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PrintProbeProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VexmoraPrintProbe";
    ::RegisterClassW(&wc);
    const HWND hChild = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 100, 50, 40, 30, frame,
                                          nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hChild, nullptr);
    Pump();

    // The negative height gives a top-down 32-bit DIB, so pixel (x,y) is DWORD y*300+x of the
    // bits.
    const HDC hScreen = ::GetDC(nullptr);
    SkinUI::CMemoryDCHandle hDC(::CreateCompatibleDC(hScreen));
    ::ReleaseDC(nullptr, hScreen);
    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 300, -200, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    SkinUI::CBitmapHandle hBitmap(::CreateDIBSection(hDC.Get(), &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0));
    ASSERT_NE(pBits, nullptr);
    const HGDIOBJ hOld = ::SelectObject(hDC.Get(), hBitmap.Get());
    // GdiFlush makes batched GDI drawing reach the bits before they are read. In a 32-bit DIB,
    // blue is the low byte, so after masking off the top byte red reads 0xFF0000 and blue reads
    // 0x0000FF.
    const auto pixel = [pBits](int x, int y) {
        ::GdiFlush();
        return static_cast<const DWORD*>(pBits)[y * 300 + x] & 0xFFFFFF;
    };
    // With PRF_CLIENT alone, the child's area stays red and the child gets no WM_PRINT. Adding
    // PRF_CHILDREN sends it exactly one WM_PRINT whose flags also include PRF_NONCLIENT, and its
    // blue lands at its place.
    const struct {
        LPARAM lFlags;
        DWORD dwInChild;
        size_t nPrinted;
    } cases[] = {{PRF_CLIENT, 0xFF0000, 0}, {PRF_CLIENT | PRF_CHILDREN, 0x0000FF, 1}};
    for (const auto& c : cases) {
        // Black bits and an empty flag list before each case, so the previous case cannot satisfy
        // this one.
        std::fill_n(static_cast<DWORD*>(pBits), 300 * 200, 0u);
        s_printFlags.clear();
        ::SendMessageW(frame, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hDC.Get()), c.lFlags);
        EXPECT_EQ(pixel(10, 10), 0xFF0000u) << "the tree is painted";
        EXPECT_EQ(pixel(120, 65), c.dwInChild) << "the child window at its place";
        EXPECT_EQ(pixel(99, 49), 0xFF0000u) << "only there";
        ASSERT_EQ(s_printFlags.size(), c.nPrinted);
        if (c.nPrinted != 0) {
            EXPECT_EQ(s_printFlags[0], c.lFlags | PRF_NONCLIENT);
        }
    }
    ::SelectObject(hDC.Get(), hOld);
}

// Only main receives the application pointer. The registered single-instance message makes it
// answer 1 and come back from minimised, while the other frame stays minimised.
TEST(FrameWindowTest, SingleInstanceMessageRestoresOnlyTheMainWindow)
{
    CUIApplication app;
    ASSERT_TRUE(app.SetSingleApplication(true, L"SkinUI frame window test"));
    ASSERT_TRUE(app.InitInstance(::GetModuleHandleW(nullptr)));
    const UINT uMessage = app.GetSingleInstanceMessage();
    ASSERT_NE(uMessage, 0u);

    CTestFrame main(kSkin);
    CTestFrame other(kSkin);
    ASSERT_NE(main.CreateAt(80, 80), nullptr);
    ASSERT_NE(other.CreateAt(90, 90), nullptr);
    main.SetApplication(&app);
    ::ShowWindow(main, SW_MINIMIZE);
    ::ShowWindow(other, SW_MINIMIZE);
    Pump();

    EXPECT_EQ(::SendMessageW(main, uMessage, 0, 0), 1);
    ::SendMessageW(other, uMessage, 0, 0);
    Pump();
    EXPECT_FALSE(::IsIconic(main));
    EXPECT_TRUE(::IsWindowVisible(main));
    EXPECT_TRUE(::IsIconic(other)) << "a window without the application pointer ignores the message";
}

// The dialog is owned by owner and deletes itself, so it comes from new. The timer fires inside
// ShowModal's loop and clicks windowclosebtn. ShowModal then returns 2, the owner is disabled
// during the loop and enabled again afterwards, and OnFinalMessage runs once.
TEST(FrameWindowTest, CloseButtonClosesWithTwo)
{
    constexpr wchar_t kSkinWithClose[] =
        L"<Window size=\"120,80\"><VerticalLayout><Button name=\"windowclosebtn\"/></VerticalLayout></Window>";
    CTestFrame owner(kSkin);
    ASSERT_NE(owner.CreateAt(40, 40), nullptr);
    auto* pDialog = new CTestFrame(kSkinWithClose, true);
    ASSERT_NE(pDialog->CreateAt(60, 60, owner), nullptr);
    const int nFinals = CTestFrame::s_nFinalMessages;

    s_bOwnerDisabled = false;
    // The handle is taken before ShowModal, because pDialog is deleted by the time ShowModal
    // returns.
    s_hDialog = pDialog->GetHWND();
    const UINT_PTR uTimer = ::SetTimer(nullptr, 0, 30, ClickCloseButton);
    // The dialog deletes itself when its window goes; only the result is used afterwards.
    const UINT nResult = pDialog->ShowModal();
    ::KillTimer(nullptr, uTimer);
    EXPECT_EQ(nResult, 2u);
    EXPECT_TRUE(s_bOwnerDisabled);
    EXPECT_TRUE(::IsWindowEnabled(owner));
    EXPECT_EQ(CTestFrame::s_nFinalMessages, nFinals + 1) << "OnFinalMessage runs exactly once";
}

// Four ways a window goes. DestroyWindow on a live object counts one, and Close followed by a pump
// counts one and clears the handle. Destroying the object first destroys its window but does not
// count. SC_CLOSE on a self-deleting object counts one. That gives three in all.
TEST(FrameWindowTest, EveryWayOfGoingEndsOnce)
{
    const int nFinals = CTestFrame::s_nFinalMessages;
    {
        CTestFrame frame(kSkin);
        ASSERT_NE(frame.CreateAt(10, 10), nullptr);
        ::DestroyWindow(frame);
    }
    {
        CTestFrame frame(kSkin);
        ASSERT_NE(frame.CreateAt(10, 10), nullptr);
        frame.Close();
        Pump();
        EXPECT_EQ(frame.GetHWND(), nullptr);
    }
    HWND hOrphan = nullptr;
    {
        // The object goes first: its window is destroyed with it and never calls back.
        CTestFrame frame(kSkin);
        hOrphan = frame.CreateAt(10, 10);
        ASSERT_NE(hOrphan, nullptr);
    }
    EXPECT_FALSE(::IsWindow(hOrphan));
    {
        auto* pFrame = new CTestFrame(kSkin, true);
        const HWND hWnd = pFrame->CreateAt(10, 10);
        ASSERT_NE(hWnd, nullptr);
        ::SendMessageW(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        Pump();
        EXPECT_FALSE(::IsWindow(hWnd));
    }
    Pump();
    EXPECT_EQ(CTestFrame::s_nFinalMessages, nFinals + 3);
}

// Runs this program again as a child that builds a frame from a skin that does not exist, answers its
// message box and reads the exit code.
TEST(FrameWindowTest, UnbuildableSkinEndsTheProcessWithOne)
{
    wchar_t szModule[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szModule, MAX_PATH);
    // The module path is quoted so that a path with spaces stays one argument. CreateProcessW may
    // write into the command-line buffer, hence the non-const data().
    std::wstring command = L"\"" + std::wstring(szModule) + L"\" " + kBadSkinSwitch;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ::CloseHandle(pi.hThread);

    HWND hBox = nullptr;
    const DWORD dwStart = ::GetTickCount();
    // Polls every 50 ms for up to 30 s, using FindProcessWindow with the child's process id and
    // L"SkinUI", and stops early if the child exits. The unsigned tick difference stays right even
    // when GetTickCount wraps.
    while (hBox == nullptr && ::GetTickCount() - dwStart < 30000 &&
           ::WaitForSingleObject(pi.hProcess, 50) == WAIT_TIMEOUT) {
        hBox = TestSupport::FindProcessWindow(pi.dwProcessId, nullptr, L"SkinUI");
    }
    ASSERT_NE(hBox, nullptr) << "the message box appears";
    ::PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    // IDOK is posted rather than sent, so this thread does not block on the child's message loop.
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD dwExitCode = 0;
    ::GetExitCodeProcess(pi.hProcess, &dwExitCode);
    ::CloseHandle(pi.hProcess);
    // The child's branch in main would return 0, so an exit code of 1 shows that the frame ended
    // the process itself once the skin could not be built.
    EXPECT_EQ(dwExitCode, 1u);
}

}  // namespace

// With the switch as the first argument, main builds the bad-skin frame in this process, which the
// test above expects to end with exit code 1. Otherwise it runs the tests.
int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--frame-with-bad-skin") {
        CTestFrame frame(L"no-such-skin.xml");
        frame.CreateAt(0, 0);
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
