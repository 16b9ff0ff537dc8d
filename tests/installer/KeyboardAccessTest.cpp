// The wizard and the confirmation window used with the keyboard alone and through a screen reader's
// view of them (MSAA), on their real windows against the stand-in service, in this test's own process.
#include "App.h"
#include "InstallerTestSupport.h"
#include "MainFrame.h"
#include "MsgWnd.h"
#include "StandinPeer.h"
#include "control/AccessibleUI.h"
#include "control/ControlUI.h"
#include "control/OptionUI.h"
#include "skin/LangManagerUI.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace SkinUI;
using namespace InstallerTest;

namespace {

// The thread's Shift state, as the key handling reads it.
void SetShift(bool bDown)
{
    // GetKeyboardState fills the table with the thread's current keys first, so only the Shift
    // entry changes and a key a test holds (such as Control) stays down.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    // In a keyboard state table the high bit 0x80 marks a key as down, and 0 marks it up.
    keys[VK_SHIFT] = bDown ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

// Posts a key press to the window with Shift held or not; the running message loop delivers it.
void PostKey(HWND hWnd, WPARAM wKey, bool bShift = false)
{
    // Shift goes into the thread's state before the messages are posted, so it is already in place
    // when a loop delivers them later. The lParam values give a repeat count of 1, and on the
    // key-up they also set the previous-state and transition bits.
    SetShift(bShift);
    ::PostMessageW(hWnd, WM_KEYDOWN, wKey, 1);
    ::PostMessageW(hWnd, WM_KEYUP, wKey, static_cast<LPARAM>(0xC0000001));
}

// Pumps so the press is handled while Shift is still held, then releases Shift so the next press
// starts unshifted. PostKey alone leaves Shift as it set it, for steps that a modal loop delivers
// later.
void PressKey(HWND hWnd, WPARAM wKey, bool bShift = false)
{
    PostKey(hWnd, wKey, bShift);
    Pump();
    SetShift(false);
}

using SkinUI::CBstr;
using SkinUI::CComPointer;

// A null BSTR, as a property with no value returns, reads as empty, so comparisons need no null
// check.
std::wstring Text(const CBstr& bstr)
{
    return bstr ? bstr.Get() : L"";
}

// What a screen reader reads of one node.
struct TNode {
    std::wstring name;
    // Role and state stay 0 when the node's reply fails or is not a VT_I4.
    LONG role = 0;
    LONG state = 0;
    std::wstring value;
    std::wstring action;
    // 0 for the node Walk starts at (the client in ReadTree), 1 for its children, and so on.
    int depth = 0;
};

// Names the object itself rather than one of its simple children; every query in this file passes
// it.
const VARIANT kSelf = [] {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}();

TNode Read(IAccessible* pAcc, int depth)
{
    TNode node;
    node.depth = depth;
    // One CBstr is reused for the three string properties, and Text turns a missing value into
    // empty.
    CBstr bstr;
    pAcc->get_accName(kSelf, bstr.Put());
    node.name = Text(bstr);
    pAcc->get_accValue(kSelf, bstr.Put());
    node.value = Text(bstr);
    pAcc->get_accDefaultAction(kSelf, bstr.Put());
    node.action = Text(bstr);
    VARIANT v;
    ::VariantInit(&v);
    if (SUCCEEDED(pAcc->get_accRole(kSelf, &v)) && v.vt == VT_I4) node.role = v.lVal;
    ::VariantInit(&v);
    if (SUCCEEDED(pAcc->get_accState(kSelf, &v)) && v.vt == VT_I4) node.state = v.lVal;
    return node;
}

// Walks the tree below pAcc depth first; visit may keep a node (it gets its own reference).
void Walk(IAccessible* pAcc, const std::function<void(IAccessible*, const TNode&)>& visit, int depth = 0)
{
    // Each node is visited before its children, so nodes[0] from ReadTree is the client node
    // itself.
    visit(pAcc, Read(pAcc, depth));
    long nCount = 0;
    pAcc->get_accChildCount(&nCount);
    // MSAA child indices run from 1 to the count, because 0 is CHILDID_SELF.
    for (long i = 1; i <= nCount; ++i) {
        VARIANT v;
        v.vt = VT_I4;
        v.lVal = i;
        CComPointer<IDispatch> pDispatch;
        // A child that is a simple element without an IDispatch of its own, or a failing call, is
        // skipped, so only full objects are walked.
        if (FAILED(pAcc->get_accChild(v, pDispatch.Put())) || !pDispatch) continue;
        CComPointer<IAccessible> pChild;
        // Without an IAccessible answer pChild stays null and the child is passed over.
        pDispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(pChild.Put()));
        if (!pChild) continue;
        // pChild keeps its reference only for this recursive walk, so a visitor that wants a node
        // afterwards must take its own reference.
        Walk(pChild.Get(), visit, depth + 1);
    }
}

// The window's client-area object, the root a screen reader starts from; it is null when the call
// fails.
CComPointer<IAccessible> ClientOf(HWND hWnd)
{
    CComPointer<IAccessible> pAcc;
    ::AccessibleObjectFromWindow(hWnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                 reinterpret_cast<void**>(pAcc.Put()));
    return pAcc;
}

std::vector<TNode> ReadTree(HWND hWnd)
{
    std::vector<TNode> nodes;
    const CComPointer<IAccessible> pClient = ClientOf(hWnd);
    // A window with no accessible client gives an empty list, which the tests assert against.
    if (!pClient) return nodes;
    Walk(pClient.Get(), [&](IAccessible*, const TNode& node) { nodes.push_back(node); });
    return nodes;
}

// Returns the first node in walk order with that name, or null; when names repeat, the later nodes
// are never found.
const TNode* Named(const std::vector<TNode>& nodes, const std::wstring& name)
{
    for (const TNode& node : nodes) {
        if (node.name == name) return &node;
    }
    return nullptr;
}

// The node of that name below the window's client node, with a reference for the caller.
CComPointer<IAccessible> FindNode(HWND hWnd, const std::wstring& name)
{
    CComPointer<IAccessible> pFound;
    const CComPointer<IAccessible> pClient = ClientOf(hWnd);
    if (!pClient) return pFound;
    Walk(pClient.Get(), [&](IAccessible* pAcc, const TNode& node) {
        // Only the first match is kept. AddRef gives pFound a reference of its own, because the
        // pointer Walk passed is released once the walk moves on.
        if (!pFound && node.name == name) {
            pAcc->AddRef();
            pFound.Reset(pAcc);
        }
    });
    return pFound;
}

// Runs steps inside the confirmation window's modal loop, one per timer tick once the window shows,
// so that the loop handles what a step posted before the next one runs.
class CInsideConfirm {
public:
    explicit CInsideConfirm(std::vector<std::function<void(HWND)>> steps) : m_steps(std::move(steps))
    {
        // The timer callback receives no user data, so the active instance is reached through this
        // static; only one instance can run at a time.
        s_pCurrent = this;
        // A thread timer with no window, every 50 ms. Its WM_TIMER is dispatched by whichever loop
        // runs on this thread, including the confirmation window's modal loop.
        m_uTimer = ::SetTimer(nullptr, 0, 50, &CInsideConfirm::OnTimer);
    }
    ~CInsideConfirm()
    {
        ::KillTimer(nullptr, m_uTimer);
        s_pCurrent = nullptr;
        // A step's PostKey may have left Shift held.
        SetShift(false);
    }
    // Stays false when the window closed, or never showed, before every step had run.
    bool Ran() const { return m_nNext == m_steps.size(); }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        CInsideConfirm* pThis = s_pCurrent;
        if (pThis == nullptr || pThis->Ran()) return;
        // Looks the window up by its class name; ticks before it is visible do nothing.
        const HWND hMsg = ::FindWindowW(L"MsgWnd", nullptr);
        if (hMsg == nullptr || !::IsWindowVisible(hMsg)) return;
        // One step per tick. m_nNext moves on before the step runs, so a step that ends the loop
        // is not repeated.
        pThis->m_steps[pThis->m_nNext++](hMsg);
    }

    static inline CInsideConfirm* s_pCurrent = nullptr;
    std::vector<std::function<void(HWND)>> m_steps;
    size_t m_nNext = 0;
    UINT_PTR m_uTimer = 0;
};

class KeyboardAccessTest : public WizardFixture {
protected:
    void SetUp() override
    {
        WizardFixture::SetUp();
        if (HasFatalFailure()) return;
        // The tests assume the wizard has already given a control the focus; this waits up to 5 s
        // for that.
        ASSERT_TRUE(PumpUntil([this] { return Manager()->GetFocus() != nullptr; }, 5000));
    }

    void TearDown() override
    {
        // Clears every key, Shift and Control included, so a test that failed midway leaves none
        // held for the next one.
        BYTE keys[256] = {};
        ::SetKeyboardState(keys);
        WizardFixture::TearDown();
    }

    CPaintManagerUI* Manager() const { return m_pWizard->GetManager(); }
    CSkinString FocusName() const
    {
        CControlUI* pFocus = Manager()->GetFocus();
        // "(none)" makes a missing focus show up readably in a failing EXPECT_EQ.
        return pFocus != nullptr ? pFocus->GetName() : CSkinString(L"(none)");
    }
    // Pixels of the control's top edge that are the focus mark's black.
    int MarkedTopPixels(LPCTSTR pstrName) const
    {
        ::UpdateWindow(m_hWnd);
        // GetObjectW fills the DIBSECTION, whose bmBits points at the offscreen bitmap's pixels as
        // 32-bit values.
        DIBSECTION dib = {};
        ::GetObjectW(Manager()->GetOffscreenBitmap(), sizeof(dib), &dib);
        const auto* pBits = static_cast<const DWORD*>(dib.dsBm.bmBits);
        const RECT rc = Find(pstrName)->GetPos();
        int nMarked = 0;
        for (LONG x = rc.left; x < rc.right; ++x) {
            // The index treats the bitmap as bottom-up: row y lies at row height-1-y of the bits.
            // With a height of 400 and rc.top of 10, the row read is 389.
            if (pBits[(dib.dsBm.bmHeight - 1 - rc.top) * dib.dsBm.bmWidth + x] == 0xFF000000) ++nMarked;
        }
        return nMarked;
    }
    // Lets the start report go out before the state moves on, then waits for the last page.
    void FinishInstallation() const
    {
        // Either last page ends the wait of up to 90 s; whether the installation succeeded is not
        // checked here.
        EXPECT_TRUE(PumpUntil([this] { return Visible(L"page_finished") || Visible(L"page_fail"); }, 90000));
    }
};

TEST_F(KeyboardAccessTest, TabWalksTheHomePageBothWays)
{
    // The default button has the first focus; Tab then walks the tree order and wraps around.
    EXPECT_EQ(FocusName(), L"btn_Install");
    // Six Tabs from btn_Install pass through these controls and land back on btn_Install.
    const std::vector<CSkinString> forward = {L"opt_User",  L"btn_User",  L"edit_Installdir",
                                              L"btn_Alter", L"btn_Close", L"btn_Install"};
    for (const CSkinString& sExpected : forward) {
        PressKey(m_hWnd, VK_TAB);
        EXPECT_EQ(FocusName(), sExpected);
    }
    // Focus is on btn_Install, the last entry, so the backward walk starts one before it:
    // btn_Close, then back to opt_User.
    for (auto it = forward.rbegin() + 1; it != forward.rend(); ++it) {
        PressKey(m_hWnd, VK_TAB, true);
        EXPECT_EQ(FocusName(), *it);
    }
    // One more Shift+Tab from opt_User wraps around to the end of the order.
    PressKey(m_hWnd, VK_TAB, true);
    EXPECT_EQ(FocusName(), L"btn_Install");

    // A disabled button is passed over.
    Find(L"btn_User")->SetEnabled(false);
    // The first Tab reaches opt_User; the second passes over the disabled btn_User.
    PressKey(m_hWnd, VK_TAB);
    PressKey(m_hWnd, VK_TAB);
    EXPECT_EQ(FocusName(), L"edit_Installdir");
}

TEST_F(KeyboardAccessTest, FocusMarkAppearsOnceTheKeyboardMovesTheFocus)
{
    // The mark is dotted, so about half of the top edge is black; the tolerance of ±1 absorbs odd
    // widths.
    const int nWidth = Find(L"opt_User")->GetWidth();
    // Before any key is used, even the focused default button carries no mark.
    EXPECT_EQ(MarkedTopPixels(L"btn_Install"), 0) << "no mark before the keyboard was used";
    EXPECT_EQ(MarkedTopPixels(L"opt_User"), 0);
    PressKey(m_hWnd, VK_TAB);
    ASSERT_EQ(FocusName(), L"opt_User");
    EXPECT_NEAR(MarkedTopPixels(L"opt_User"), nWidth / 2, 1) << "every other pixel";
    PressKey(m_hWnd, VK_TAB);
    EXPECT_EQ(MarkedTopPixels(L"opt_User"), 0) << "the mark goes with the focus";
    EXPECT_NEAR(MarkedTopPixels(L"btn_User"), Find(L"btn_User")->GetWidth() / 2, 1);
}

TEST_F(KeyboardAccessTest, SpaceTogglesConsentAndEnterStartsTheInstallation)
{
    // GetInterface gives the control's option view, or null when it is not an option.
    auto* pConsent = static_cast<COptionUI*>(Find(L"opt_User")->GetInterface(L"Option"));
    ASSERT_NE(pConsent, nullptr);
    PressKey(m_hWnd, VK_TAB);
    ASSERT_EQ(FocusName(), L"opt_User");
    // Consent starts checked (the screen-reader test expects CHECKED), so Space clears it and the
    // install button is disabled.
    PressKey(m_hWnd, VK_SPACE);
    EXPECT_FALSE(pConsent->IsSelected());
    EXPECT_FALSE(Find(L"btn_Install")->IsEnabled());
    // Without consent Return finds no enabled default button.
    PressKey(m_hWnd, VK_TAB);
    PressKey(m_hWnd, VK_TAB);
    ASSERT_EQ(FocusName(), L"edit_Installdir");
    PressKey(m_hWnd, VK_RETURN);
    EXPECT_TRUE(Visible(L"page_home"));
    // Two Shift+Tabs go back from the folder field to opt_User.
    PressKey(m_hWnd, VK_TAB, true);
    PressKey(m_hWnd, VK_TAB, true);
    PressKey(m_hWnd, VK_SPACE);
    EXPECT_TRUE(pConsent->IsSelected());
    EXPECT_TRUE(Find(L"btn_Install")->IsEnabled());

    // From the folder field (which does not take Return) the default button is pressed.
    PressKey(m_hWnd, VK_TAB);
    PressKey(m_hWnd, VK_TAB);
    ASSERT_EQ(FocusName(), L"edit_Installdir");
    PressKey(m_hWnd, VK_RETURN);
    EXPECT_TRUE(Visible(L"page_install"));
    EXPECT_FALSE(Visible(L"page_home"));
    FinishInstallation();
}

// The clipboard's text, or empty.
std::wstring ClipboardText(HWND hWnd)
{
    std::wstring text;
    if (!::OpenClipboard(hWnd)) return text;
    if (const HANDLE hData = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* pText = static_cast<const wchar_t*>(::GlobalLock(hData))) {
            text = pText;
            ::GlobalUnlock(hData);
        }
    }
    ::CloseClipboard();
    return text;
}

TEST_F(KeyboardAccessTest, FolderFieldTextIsSelectedAndCopiedFromTheKeyboard)
{
    // The clipboard is emptied first so that stale text cannot satisfy the check.
    if (::OpenClipboard(m_hWnd)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    // From btn_Install: opt_User, btn_User, edit_Installdir.
    for (int i = 0; i < 3; ++i) {
        PressKey(m_hWnd, VK_TAB);
    }
    ASSERT_EQ(FocusName(), L"edit_Installdir");
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    // Control stays held through both presses, because SetShift copies the whole state and changes
    // only Shift.
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    PressKey(m_hWnd, 'A');
    PressKey(m_hWnd, 'C');
    // keys still holds the state read earlier, with Shift up, so writing it back releases Control.
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(ClipboardText(m_hWnd), Find(L"edit_Installdir")->GetText().GetData());
}

TEST_F(KeyboardAccessTest, ConfirmationWindowAnswersFromTheKeyboard)
{
    struct TCase {
        const wchar_t* what;
        std::vector<std::pair<WPARAM, bool>> keys;  // key, Shift
        UINT uExpected;
    };
    // An answer of 0 comes from the cancel button, the focused default; 1 comes from the other
    // button.
    const TCase cases[] = {
        {L"Escape presses the cancel button", {{VK_ESCAPE, false}}, 0},
        {L"Return presses the focused default button", {{VK_RETURN, false}}, 0},
        {L"Shift+Tab reaches the other answer", {{VK_TAB, true}, {VK_RETURN, false}}, 1},
        {L"Space presses the focused button", {{VK_TAB, true}, {VK_SPACE, false}}, 1},
    };
    for (const TCase& c : cases) {
        std::vector<std::function<void(HWND)>> steps;
        for (const auto& key : c.keys) {
            // Each key is its own step, so the modal loop handles Shift+Tab before Return or Space
            // is posted.
            steps.push_back([key](HWND hMsg) { PostKey(hMsg, key.first, key.second); });
        }
        // A new instance for each case, so its timer and static pointer belong to this window
        // only.
        CInsideConfirm inside(steps);
        // Blocks in the window's modal loop until a posted key ends it; the timer steps run inside
        // that loop.
        const UINT uAnswer = CMsgWnd::ShowConfirmWindow(m_hWnd, nullptr, nullptr);
        EXPECT_TRUE(inside.Ran()) << c.what;
        EXPECT_EQ(uAnswer, c.uExpected) << c.what;
    }
}

TEST_F(KeyboardAccessTest, ScreenReaderReadsTheHomePage)
{
    const std::vector<TNode> nodes = ReadTree(m_hWnd);
    ASSERT_FALSE(nodes.empty());
    // The walk begins at the client node, so it comes first.
    EXPECT_EQ(nodes[0].role, ROLE_SYSTEM_CLIENT);

    struct TExpect {
        const wchar_t* control;
        LONG role;
        LONG setStates;
        LONG clearStates;
    };
    const TExpect expected[] = {
        {L"btn_Install", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED,
         STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE},
        {L"opt_User", ROLE_SYSTEM_CHECKBUTTON, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED, STATE_SYSTEM_FOCUSED},
        {L"btn_User", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_INVISIBLE},
        {L"lb_Path", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, STATE_SYSTEM_FOCUSABLE},
        {L"btn_Alter", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_UNAVAILABLE},
        {L"lb_Installing", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_INVISIBLE, 0},
        {L"btn_Run", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_INVISIBLE, 0},
    };
    for (const TExpect& e : expected) {
        // Nodes are matched by the control's shown text, so the lookup relies on each of these
        // texts being unique in the tree.
        const TNode* pNode = Named(nodes, Find(e.control)->GetText().GetData());
        ASSERT_NE(pNode, nullptr) << e.control;
        EXPECT_EQ(pNode->role, e.role) << e.control;
        // Every bit in setStates must be on, and every bit in clearStates off.
        EXPECT_EQ(pNode->state & e.setStates, e.setStates) << e.control;
        EXPECT_EQ(pNode->state & e.clearStates, 0) << e.control;
    }
    EXPECT_EQ(Named(nodes, Find(L"btn_Install")->GetText().GetData())->action, L"Press");
    EXPECT_EQ(Named(nodes, Find(L"opt_User")->GetText().GetData())->action, L"Uncheck");

    // The folder field reads its folder; the progress bar its percentage; the pages are panes.
    int nFields = 0, nBars = 0, nPanes = 0, nHiddenPanes = 0;
    for (const TNode& node : nodes) {
        if (node.role == ROLE_SYSTEM_TEXT) {
            ++nFields;
            EXPECT_EQ(node.value, Find(L"edit_Installdir")->GetText().GetData());
            EXPECT_NE(node.state & STATE_SYSTEM_READONLY, 0);
            EXPECT_NE(node.state & STATE_SYSTEM_FOCUSABLE, 0);
        }
        if (node.role == ROLE_SYSTEM_PROGRESSBAR) {
            ++nBars;
            EXPECT_EQ(node.value, L"0%");
        }
        // Four pages are panes directly under the client, and only one of them is visible.
        if (node.role == ROLE_SYSTEM_PANE) {
            ++nPanes;
            if ((node.state & STATE_SYSTEM_INVISIBLE) != 0) ++nHiddenPanes;
            EXPECT_EQ(node.depth, 1) << "the pages are the client's children";
        }
    }
    EXPECT_EQ(nFields, 1);
    EXPECT_EQ(nBars, 1);
    EXPECT_EQ(nPanes, 4);
    EXPECT_EQ(nHiddenPanes, 3);
}

TEST_F(KeyboardAccessTest, ScreenReaderStatesFollowTheControls)
{
    // The tree is read afresh, so these states reflect the control after the change, not a cached
    // reading.
    Find(L"opt_User")->Activate();
    const std::vector<TNode> nodes = ReadTree(m_hWnd);
    EXPECT_NE(Named(nodes, Find(L"btn_Install")->GetText().GetData())->state & STATE_SYSTEM_UNAVAILABLE, 0);
    EXPECT_EQ(Named(nodes, Find(L"opt_User")->GetText().GetData())->state & STATE_SYSTEM_CHECKED, 0);
    EXPECT_EQ(Named(nodes, Find(L"opt_User")->GetText().GetData())->action, L"Check");
}

TEST_F(KeyboardAccessTest, DefaultActionOfTheInstallButtonStartsTheInstallation)
{
    const CComPointer<IAccessible> pInstall = FindNode(m_hWnd, Find(L"btn_Install")->GetText().GetData());
    ASSERT_TRUE(pInstall);
    // S_OK comes back at once, before the page changes.
    EXPECT_EQ(pInstall->accDoDefaultAction(kSelf), S_OK);
    // The action runs from the window's queue, not inside the client's call.
    EXPECT_TRUE(Visible(L"page_home"));
    // Pumping lets the queued action run.
    EXPECT_TRUE(PumpUntil([this] { return Visible(L"page_install"); }, 2000));
    VARIANT state;
    ::VariantInit(&state);
    // The node still held answers after the page change and now reports itself invisible, since
    // its page is hidden.
    ASSERT_EQ(pInstall->get_accState(kSelf, &state), S_OK);
    EXPECT_NE(state.lVal & STATE_SYSTEM_INVISIBLE, 0);
    FinishInstallation();
}

TEST_F(KeyboardAccessTest, ScreenReaderReadsAndAnswersTheConfirmationWindow)
{
    // Filled by the step inside the modal loop and checked after the window closes; TNode holds
    // copies of the strings, so they outlive the window.
    std::vector<TNode> nodes;
    std::wstring yes, no, question;
    HRESULT hrAction = E_FAIL;
    CInsideConfirm inside({[&](HWND hMsg) {
        yes = ControlOf(hMsg, L"btn_confirm")->GetText().GetData();
        no = ControlOf(hMsg, L"btn_cancel")->GetText().GetData();
        question = ControlOf(hMsg, L"lb_Text")->GetText().GetData();
        nodes = ReadTree(hMsg);
        const CComPointer<IAccessible> pNo = FindNode(hMsg, no);
        if (!pNo) return;
        // Presses the cancel answer through MSAA, which ShowConfirmWindow returns as 0.
        hrAction = pNo->accDoDefaultAction(kSelf);
    }});
    const UINT uAnswer = CMsgWnd::ShowConfirmWindow(m_hWnd, nullptr, nullptr);
    ASSERT_TRUE(inside.Ran());
    EXPECT_EQ(hrAction, S_OK);
    EXPECT_EQ(uAnswer, 0u);

    const TNode* pYes = Named(nodes, yes);
    const TNode* pNo = Named(nodes, no);
    const TNode* pQuestion = Named(nodes, question);
    ASSERT_NE(pYes, nullptr);
    ASSERT_NE(pNo, nullptr);
    ASSERT_NE(pQuestion, nullptr);
    EXPECT_EQ(pYes->role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(pNo->role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(pQuestion->role, ROLE_SYSTEM_STATICTEXT);
    EXPECT_NE(pNo->state & STATE_SYSTEM_FOCUSED, 0) << "the default answer has the first focus";
    EXPECT_EQ(pYes->state & STATE_SYSTEM_FOCUSED, 0);
}

TEST_F(KeyboardAccessTest, NodesHeldPastTheWindowAreDisconnected)
{
    CComPointer<IAccessible> pClient = ClientOf(m_hWnd);
    CComPointer<IAccessible> pInstall = FindNode(m_hWnd, Find(L"btn_Install")->GetText().GetData());
    ASSERT_TRUE(pClient);
    ASSERT_TRUE(pInstall);
    EXPECT_GT(CAccessibleUI::GetLiveCount(), 0);

    // Destroys the wizard while the test still holds two nodes; Pump lets the destruction messages
    // be handled.
    m_pWizard.reset();
    Pump();
    CBstr bstr;
    // A held node answers CO_E_OBJNOTCONNECTED instead of reaching destroyed controls, and leaves
    // the BSTR null.
    EXPECT_EQ(pInstall->get_accName(kSelf, bstr.Put()), CO_E_OBJNOTCONNECTED);
    EXPECT_FALSE(bstr);
    EXPECT_EQ(pInstall->accDoDefaultAction(kSelf), CO_E_OBJNOTCONNECTED);
    long nCount = -1;
    EXPECT_EQ(pClient->get_accChildCount(&nCount), CO_E_OBJNOTCONNECTED);
    pInstall.Reset();
    pClient.Reset();
    // Once the test drops its references, no accessible object is left.
    EXPECT_EQ(CAccessibleUI::GetLiveCount(), 0) << "no skinned window is left";
}

}  // namespace
