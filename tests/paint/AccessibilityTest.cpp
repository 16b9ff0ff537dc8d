// The screen-reader view of a skinned window: node lifetimes, events, hit tests and tab stops, on a
// real window hosting library controls.
#include "PaintTestSupport.h"
#include "control/AccessibleUI.h"
#include "control/ButtonUI.h"
#include "control/LabelUI.h"
#include "control/OptionUI.h"
#include "control/ProgressUI.h"
#include "control/VerticalLayoutUI.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <memory>
#include <vector>

using namespace SkinUI;
using PaintTest::CHostWindow;

namespace {

// A VARIANT naming the node itself, built once by the lambda. It holds no owned data, so it needs
// no VariantClear.
const VARIANT kSelf = [] {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}();

// Child ids as used here start at 1, in the order the controls were added.
VARIANT ChildId(LONG lId)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = lId;
    return v;
}

// A window with a named page holding a button, an option, a label and a progress bar, and a hidden
// second page.
struct TWindow {
    // Positions and nodes are queried only after Show and Settle have run. Page one holds five
    // 24-pixel rows; only the last of them has its tab stop turned off.
    TWindow() : host(300, 200)
    {
        auto* pRoot = new CVerticalLayoutUI;
        pPage = new CVerticalLayoutUI;
        pPage->SetName(L"page_one");
        pButton = Add<CButtonUI>(pPage, L"Go");
        pOption = Add<COptionUI>(pPage, L"Agree");
        pLabel = Add<CLabelUI>(pPage, L"Caption");
        pProgress = Add<CProgressUI>(pPage, L"");
        pSkipped = Add<CButtonUI>(pPage, L"Skipped");
        pSkipped->SetTabStop(false);
        pRoot->Add(pPage);
        pHidden = new CVerticalLayoutUI;
        pHidden->SetName(L"page_two");
        pHidden->SetVisible(false);
        // The hidden page's button is not kept. It only makes page two a node with one child.
        Add<CButtonUI>(pHidden, L"Later");
        pRoot->Add(pHidden);
        host.manager.AttachDialog(pRoot);
        host.Show();
        host.Settle();
    }

    template <class T>
    T* Add(CContainerUI* pParent, LPCTSTR pstrText)
    {
        auto* pControl = new T;
        pControl->SetText(pstrText);
        pControl->SetFixedHeight(24);
        pParent->Add(pControl);
        return pControl;
    }

    // The returned pointer is the caller's reference and must be released. It stays null when the
    // call fails, since the HRESULT is not checked.
    IAccessible* Client() const
    {
        IAccessible* pAcc = nullptr;
        ::AccessibleObjectFromWindow(host.Handle(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                     reinterpret_cast<void**>(&pAcc));
        return pAcc;
    }

    CHostWindow host;
    CVerticalLayoutUI* pPage = nullptr;
    CVerticalLayoutUI* pHidden = nullptr;
    CButtonUI* pButton = nullptr;
    COptionUI* pOption = nullptr;
    CLabelUI* pLabel = nullptr;
    CProgressUI* pProgress = nullptr;
    CButtonUI* pSkipped = nullptr;
};

// get_accChild may succeed with a null dispatch, which the null check turns into nullptr. The
// dispatch is released because QueryInterface added its own reference; pChild stays null if that
// query fails.
IAccessible* Child(IAccessible* pParent, LONG lIndex)
{
    IDispatch* pDispatch = nullptr;
    if (FAILED(pParent->get_accChild(ChildId(lIndex), &pDispatch)) || pDispatch == nullptr) return nullptr;
    IAccessible* pChild = nullptr;
    pDispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&pChild));
    pDispatch->Release();
    return pChild;
}

// Visits every node below pAcc, so that each gets made.
int TouchAll(IAccessible* pAcc)
{
    long nCount = 0;
    pAcc->get_accChildCount(&nCount);
    // pAcc itself counts as one. For TWindow: client 1 + page one 1 + 5 + page two 1 + 1 = 9.
    int nTouched = 1;
    for (long i = 1; i <= nCount; ++i) {
        if (IAccessible* pChild = Child(pAcc, i)) {
            nTouched += TouchAll(pChild);
            pChild->Release();
        }
    }
    return nTouched;
}

class AccessibilityTest : public ::testing::Test {
protected:
    // OLE is initialised once for the whole suite, around every accessibility call the tests make.
    static void SetUpTestSuite() { ::OleInitialize(nullptr); }
    static void TearDownTestSuite() { ::OleUninitialize(); }
};

TEST_F(AccessibilityTest, HundredWindowsReleaseTheirNodes)
{
    // A baseline rather than zero, so nodes still alive from earlier tests do not upset the check.
    const LONG nBefore = CAccessibleUI::GetLiveCount();
    for (int i = 0; i < 100; ++i) {
        auto pWindow = std::make_unique<TWindow>();
        IAccessible* pClient = pWindow->Client();
        ASSERT_NE(pClient, nullptr);
        // Client, two pages, five controls on the first and one on the second.
        ASSERT_EQ(TouchAll(pClient), 9);
        // The client reference is dropped before the window goes. Otherwise the live count could
        // not return to the baseline.
        pClient->Release();
        // Half of the windows lose a control first: its node goes with it.
        if (i % 2 == 0) {
            pWindow->pPage->Remove(pWindow->pLabel);
            // Settling lets the removed control's deletion run while the window still exists.
            pWindow->host.Settle();
        }
        pWindow.reset();
        ASSERT_EQ(CAccessibleUI::GetLiveCount(), nBefore) << "cycle " << i;
    }
}

TEST_F(AccessibilityTest, NodesOfRemovedControlsAndWindowsAreDisconnected)
{
    const LONG nBefore = CAccessibleUI::GetLiveCount();
    auto pWindow = std::make_unique<TWindow>();
    IAccessible* pClient = pWindow->Client();
    ASSERT_NE(pClient, nullptr);
    IAccessible* pPage = Child(pClient, 1);
    ASSERT_NE(pPage, nullptr);
    // Child 3 of page one is the label: button, option, label, progress, skipped.
    IAccessible* pLabel = Child(pPage, 3);
    ASSERT_NE(pLabel, nullptr);
    BSTR bstr = nullptr;
    ASSERT_EQ(pLabel->get_accName(kSelf, &bstr), S_OK);
    EXPECT_STREQ(bstr, L"Caption");
    ::SysFreeString(bstr);

    // A removed control is deleted once the window's queue message is handled.
    pWindow->pPage->Remove(pWindow->pLabel);
    pWindow->host.Settle();
    bstr = nullptr;
    // Our reference keeps the node object alive, but its control is gone, so it answers
    // CO_E_OBJNOTCONNECTED.
    EXPECT_EQ(pLabel->get_accName(kSelf, &bstr), CO_E_OBJNOTCONNECTED);
    long nCount = 0;
    EXPECT_EQ(pPage->get_accChildCount(&nCount), S_OK);
    // Five controls less the removed label.
    EXPECT_EQ(nCount, 4);

    pWindow.reset();
    VARIANT role;
    // Once the window is destroyed, every node still referenced answers CO_E_OBJNOTCONNECTED, and
    // get_accChild also clears its out pointer.
    EXPECT_EQ(pPage->get_accRole(kSelf, &role), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(pClient->accHitTest(10, 10, &role), CO_E_OBJNOTCONNECTED);
    IDispatch* pDispatch = nullptr;
    EXPECT_EQ(pClient->get_accChild(ChildId(1), &pDispatch), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(pDispatch, nullptr);
    for (IAccessible* pAcc : {pLabel, pPage, pClient}) {
        pAcc->Release();
    }
    // The disconnected nodes are freed on their last Release, bringing the count back to the
    // baseline.
    EXPECT_EQ(CAccessibleUI::GetLiveCount(), nBefore);
}

TEST_F(AccessibilityTest, NodesAnswerLocationHitTestAndNavigation)
{
    TWindow window;
    IAccessible* pClient = window.Client();
    ASSERT_NE(pClient, nullptr);
    IAccessible* pPage = Child(pClient, 1);
    IAccessible* pButton = Child(pPage, 1);
    ASSERT_NE(pButton, nullptr);

    long x = 0, y = 0, cx = 0, cy = 0;
    // accLocation answers in screen coordinates, so the control's client rectangle is converted
    // with ClientToScreen before comparing.
    ASSERT_EQ(pButton->accLocation(&x, &y, &cx, &cy, kSelf), S_OK);
    RECT rc = window.pButton->GetPos();
    POINT pt = {rc.left, rc.top};
    ::ClientToScreen(window.host.Handle(), &pt);
    EXPECT_EQ(x, pt.x);
    EXPECT_EQ(y, pt.y);
    EXPECT_EQ(cx, rc.right - rc.left);
    EXPECT_EQ(cy, rc.bottom - rc.top);

    VARIANT hit;
    ::VariantInit(&hit);
    // Hit-testing the button's centre must return the very node Child returned, not a new one.
    ASSERT_EQ(pClient->accHitTest(x + cx / 2, y + cy / 2, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    EXPECT_EQ(hit.pdispVal, static_cast<IDispatch*>(pButton)) << "one node per control";
    ::VariantClear(&hit);

    VARIANT next;
    ::VariantInit(&next);
    // NAVDIR_NEXT from the first control reaches the second, the option named "Agree".
    ASSERT_EQ(pButton->accNavigate(NAVDIR_NEXT, kSelf, &next), S_OK);
    ASSERT_EQ(next.vt, VT_DISPATCH);
    IAccessible* pNext = nullptr;
    next.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&pNext));
    ::VariantClear(&next);
    BSTR bstr = nullptr;
    pNext->get_accName(kSelf, &bstr);
    EXPECT_STREQ(bstr, L"Agree");
    ::SysFreeString(bstr);
    pNext->Release();

    // The tab stop left out of the order is not focusable; the hidden page is invisible.
    VARIANT state;
    // Child 5 is the button with its tab stop off.
    IAccessible* pSkipped = Child(pPage, 5);
    ASSERT_EQ(pSkipped->get_accState(kSelf, &state), S_OK);
    EXPECT_EQ(state.lVal & STATE_SYSTEM_FOCUSABLE, 0);
    // Child 2 of the client is page two, made invisible in TWindow.
    IAccessible* pHidden = Child(pClient, 2);
    ASSERT_EQ(pHidden->get_accState(kSelf, &state), S_OK);
    EXPECT_NE(state.lVal & STATE_SYSTEM_INVISIBLE, 0);
    for (IAccessible* pAcc : {pHidden, pSkipped, pButton, pPage, pClient}) {
        pAcc->Release();
    }
}

// WinEvents raised by the window, recorded by an out-of-context hook on this thread.
class CEventLog {
public:
    // s_events is shared by every instance, so it is cleared on construction. The range
    // EVENT_OBJECT_SHOW to EVENT_OBJECT_VALUECHANGE takes in show, hide, focus and value change.
    // Out-of-context callbacks arrive only while this thread pumps messages.
    CEventLog()
    {
        s_events.clear();
        m_hHook = ::SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_VALUECHANGE, nullptr, &CEventLog::OnEvent,
                                    ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    // The log is declared after the window in the test, so it unhooks first and the window's
    // teardown events are not recorded.
    ~CEventLog() { ::UnhookWinEvent(m_hHook); }
    bool Hooked() const { return m_hHook != nullptr; }
    // The events of the window seen so far, as (event, child id) pairs.
    static std::vector<std::pair<DWORD, LONG>>& Events() { return s_events; }

private:
    // Only events on the client object are kept; those on the window itself or other objects are
    // dropped.
    static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD dwEvent, HWND, LONG idObject, LONG idChild, DWORD, DWORD)
    {
        if (idObject == OBJID_CLIENT) s_events.emplace_back(dwEvent, idChild);
    }

    // Static because the WinEvent callback is a plain function with no context pointer to reach an
    // instance.
    static inline std::vector<std::pair<DWORD, LONG>> s_events;
    HWINEVENTHOOK m_hHook = nullptr;
};

TEST_F(AccessibilityTest, FocusPageAndValueChangesRaiseEventsThatResolveToNodes)
{
    TWindow window;
    CEventLog log;
    ASSERT_TRUE(log.Hooked());
    // Four changes in the order the expected array lists them.
    window.host.manager.SetFocus(window.pOption);
    window.pHidden->SetVisible(true);
    window.pPage->SetVisible(false);
    window.pProgress->SetValue(40);
    // Pumping delivers the queued out-of-context callbacks, for up to 2000 ms.
    CHostWindow::PumpUntil([] { return CEventLog::Events().size() >= 4; }, 2000);
    const auto& events = CEventLog::Events();
    // Exactly four: any extra client event fails here.
    ASSERT_EQ(events.size(), 4u);
    const DWORD expected[] = {EVENT_OBJECT_FOCUS, EVENT_OBJECT_SHOW, EVENT_OBJECT_HIDE, EVENT_OBJECT_VALUECHANGE};
    const wchar_t* names[] = {L"Agree", nullptr, nullptr, nullptr};
    IAccessible* pClient = window.Client();
    ASSERT_NE(pClient, nullptr);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].first, expected[i]) << i;
        // The child id an event carries resolves through the client node, as clients look it up.
        IAccessible* pNode = Child(pClient, events[i].second);
        ASSERT_NE(pNode, nullptr) << i;
        if (names[i] != nullptr) {
            BSTR bstr = nullptr;
            pNode->get_accName(kSelf, &bstr);
            EXPECT_STREQ(bstr, names[i]);
            ::SysFreeString(bstr);
        }
        if (expected[i] == EVENT_OBJECT_VALUECHANGE) {
            BSTR bstr = nullptr;
            pNode->get_accValue(kSelf, &bstr);
            // The progress value 40 is read back as the text "40%".
            EXPECT_STREQ(bstr, L"40%");
            ::SysFreeString(bstr);
        }
        pNode->Release();
    }
    pClient->Release();
}

}  // namespace
