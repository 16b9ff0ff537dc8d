// The control tree: searches by name and point, ownership and delayed clean-up (run under Wine's heap
// checking), focus, events travelling up the tree, timers, tab-page notifications and the pane animation.
#include "ControlTestSupport.h"

#include "control/ContainerUI.h"
#include "control/HorizontalLayoutUI.h"
#include "control/TabLayoutUI.h"
#include "control/VerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ControlTest::CCountedControl;
using ControlTest::CCountedLayout;
using ControlTest::CRecorder;
using ControlTest::CTestWindow;
using SkinUI::CContainerUI;
using SkinUI::CControlUI;
using SkinUI::CPaintManagerUI;
using SkinUI::CTabLayoutUI;
using SkinUI::CVerticalLayoutUI;
using SkinUI::TEventUI;

namespace {

CControlUI* CALLBACK MatchAll(CControlUI* pControl, LPVOID)
{
    return pControl;
}

CControlUI* CALLBACK CollectNamed(CControlUI* pControl, LPVOID pData)
{
    if (!pControl->GetName().IsEmpty())
        static_cast<std::vector<std::wstring>*>(pData)->push_back(pControl->GetName().GetData());
    return nullptr;
}

// root (0,0,200,100), inset 10 on every side
//   left  (10,10,100,90): a layout holding "leaf_a" (10,10,100,50) and "leaf_b" (10,50,100,90)
//   right (100,10,190,90): a control named "right"
class SearchTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        pRoot = new SkinUI::CHorizontalLayoutUI;
        pRoot->ApplyAttributeList(L"name=\"root\" inset=\"10,10,10,10\"");
        pLeft = new CVerticalLayoutUI;
        pLeft->ApplyAttributeList(L"name=\"left\" width=\"90\"");
        pLeafA = MakeLeaf(L"leaf_a");
        pLeafB = MakeLeaf(L"leaf_b");
        pLeft->Add(pLeafA);
        pLeft->Add(pLeafB);
        pRight = MakeLeaf(L"right");
        pRoot->Add(pLeft);
        pRoot->Add(pRight);
        manager.AttachDialog(pRoot);
        pRoot->SetPos(RECT{0, 0, 200, 100}, false);
    }

    static CControlUI* MakeLeaf(LPCTSTR name)
    {
        auto* pControl = new CControlUI;
        pControl->SetName(name);
        return pControl;
    }

    CControlUI* At(int x, int y) const { return manager.FindControl(POINT{x, y}); }

    CPaintManagerUI manager;
    CContainerUI* pRoot = nullptr;
    CContainerUI* pLeft = nullptr;
    CControlUI* pLeafA = nullptr;
    CControlUI* pLeafB = nullptr;
    CControlUI* pRight = nullptr;
};

TEST_F(SearchTree, ByName)
{
    EXPECT_EQ(manager.FindControl(L"leaf_b"), pLeafB);
    EXPECT_EQ(manager.FindControl(L"LEAF_B"), nullptr);  // the index is case-sensitive
    EXPECT_EQ(manager.FindSubControlByName(nullptr, L"LEAF_B"), pLeafB);
    EXPECT_EQ(manager.FindSubControlByName(pLeft, L"right"), nullptr);
    EXPECT_EQ(manager.FindSubControlByName(nullptr, L""), nullptr);
    EXPECT_EQ(static_cast<CContainerUI*>(pRoot)->FindSubControl(L"Leaf_A"), pLeafA);

    // A control added later is filed too; a duplicate name maps to the one filed last.
    CControlUI* pDuplicate = MakeLeaf(L"leaf_a");
    pLeft->Add(pDuplicate);
    EXPECT_EQ(manager.FindControl(L"leaf_a"), pDuplicate);
    EXPECT_EQ(manager.FindSubControlByName(nullptr, L"leaf_a"), pLeafA);
    // Destroying the filed control removes its name.
    pLeft->Remove(pDuplicate, true);
    delete pDuplicate;
    EXPECT_EQ(manager.FindControl(L"leaf_a"), nullptr);
}

TEST_F(SearchTree, ByPointRespectsVisibilityEnabledStateAndHitTesting)
{
    EXPECT_EQ(At(50, 20), pLeafA);
    EXPECT_EQ(At(50, 60), pLeafB);
    EXPECT_EQ(At(150, 50), pRight);
    EXPECT_EQ(At(5, 5), pRoot);  // inside the inset: the container itself
    EXPECT_EQ(At(250, 50), nullptr);

    pLeafB->SetMouseEnabled(false);
    EXPECT_EQ(At(50, 60), pLeft);  // mouse-disabled controls are not hit; their container is
    pLeft->SetMouseChildEnabled(false);
    EXPECT_EQ(At(50, 20), pLeft);
    pLeft->SetMouseEnabled(false);
    EXPECT_EQ(At(50, 20), pRoot);

    pRight->SetVisible(false);
    EXPECT_EQ(At(150, 50), pRoot);
    pRoot->SetVisible(false);
    EXPECT_EQ(At(150, 50), nullptr);
}

TEST_F(SearchTree, FlagsOrderAndFilterTheWalk)
{
    std::vector<std::wstring> names;
    pRoot->FindControl(CollectNamed, &names, SkinUI::FIND_ALL);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"leaf_a", L"leaf_b", L"left", L"right", L"root"}));

    names.clear();
    pRoot->FindControl(CollectNamed, &names, SkinUI::FIND_SELF_FIRST | SkinUI::FIND_TOP_FIRST);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"root", L"right", L"left", L"leaf_b", L"leaf_a"}));

    pLeft->SetEnabled(false);  // passed down to the children
    names.clear();
    pRoot->FindControl(CollectNamed, &names, SkinUI::FIND_ENABLED);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"right", L"root"}));

    pLeft->SetEnabled(true);
    pLeafA->SetVisible(false);
    names.clear();
    pRoot->FindControl(CollectNamed, &names, SkinUI::FIND_VISIBLE);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"leaf_b", L"left", L"right", L"root"}));

    EXPECT_EQ(pRoot->FindControl(MatchAll, nullptr, SkinUI::FIND_SELF_FIRST), pRoot);
    EXPECT_EQ(pRoot->FindControl(MatchAll, nullptr, SkinUI::FIND_TOP_FIRST), pRight);
    EXPECT_EQ(pRoot->FindControl(MatchAll, nullptr, SkinUI::FIND_ALL), pLeafA);  // FIND_ALL ignores visibility
}

TEST_F(SearchTree, HidingAContainerHidesItsSubtreeWithoutTouchingTheChildrensFlags)
{
    pLeft->SetVisible(false);
    EXPECT_FALSE(pLeafA->IsVisible());
    pLeft->SetVisible(true);
    EXPECT_TRUE(pLeafA->IsVisible());
    // A child added to a hidden container starts internally invisible.
    pLeft->SetVisible(false);
    CControlUI* pLate = MakeLeaf(L"late");
    pLeft->Add(pLate);
    EXPECT_FALSE(pLate->IsVisible());
    pLeft->SetVisible(true);
    EXPECT_TRUE(pLate->IsVisible());
}

TEST_F(SearchTree, HidingTheFocusedControlClearsTheFocus)
{
    CRecorder recorder;
    manager.AddNotifier(&recorder);
    pLeafA->SetFocus();
    EXPECT_EQ(manager.GetFocus(), pLeafA);
    EXPECT_TRUE(pLeafA->IsFocused());
    pLeafA->SetVisible(false);
    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(recorder.Types(), (std::vector<std::wstring>{L"setfocus", L"killfocus"}));

    pLeafB->SetEnabled(false);
    pLeafB->SetFocus();  // a disabled control does not take the focus
    EXPECT_EQ(manager.GetFocus(), nullptr);
    pRight->SetFocus();
    pLeft->SetVisible(false);  // the focus is elsewhere: nothing changes
    EXPECT_EQ(manager.GetFocus(), pRight);
    manager.RemoveNotifier(&recorder);
}

TEST_F(SearchTree, EventsTravelUpUnlessHandled)
{
    CRecorder recorder;
    manager.AddNotifier(&recorder);
    std::vector<int> seen;
    struct CCatcher {
        std::vector<int>* pSeen;
        bool OnEvent(void* pParam)
        {
            pSeen->push_back(static_cast<TEventUI*>(pParam)->nType);
            return true;
        }
    } catcher{&seen};
    pLeafA->OnEvent += SkinUI::MakeDelegate(&catcher, &CCatcher::OnEvent);
    pLeafA->OnEvent += SkinUI::MakeDelegate(&catcher, &CCatcher::OnEvent);  // duplicates are ignored

    TEventUI menu;
    menu.nType = SkinUI::EVENT_CONTEXTMENU;
    pLeafA->Event(menu);
    EXPECT_TRUE(recorder.records.empty());  // travelled up the parent chain unhandled
    pLeft->SetContextMenuUsed(true);
    pLeafA->Event(menu);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].type, L"menu");
    EXPECT_EQ(recorder.records[0].pSource, pLeft);
    EXPECT_EQ(seen, (std::vector<int>{SkinUI::EVENT_CONTEXTMENU, SkinUI::EVENT_CONTEXTMENU}));

    TEventUI timer;
    timer.nType = SkinUI::EVENT_TIMER;
    timer.wParam = 9990;  // also pane-animation timers notify
    pRight->Event(timer);
    EXPECT_EQ(recorder.records.back().type, L"timer");
    EXPECT_EQ(recorder.records.back().wParam, WPARAM{9990});
    manager.RemoveNotifier(&recorder);
}

TEST(Ownership, ContainersOwnTheirChildrenAndDestroyThemOnce)
{
    ASSERT_EQ(CCountedControl::s_nLive, 0);
    {
        auto pRoot = std::make_unique<CCountedLayout>();
        for (int i = 0; i < 3; ++i) {
            auto* pInner = new CCountedLayout;
            for (int j = 0; j < 4; ++j) {
                pInner->Add(new CCountedControl);
            }
            pRoot->Add(pInner);
        }
        EXPECT_EQ(CCountedControl::s_nLive, 12);
        EXPECT_EQ(CCountedLayout::s_nLive, 4);

        // Without a manager removal destroys at once; with the flag the child survives and is ours.
        auto* pInner = static_cast<CContainerUI*>(pRoot->GetItemAt(0));
        EXPECT_TRUE(pInner->RemoveAt(0));
        EXPECT_EQ(CCountedControl::s_nLive, 11);
        CControlUI* pKept = pInner->GetItemAt(0);
        EXPECT_TRUE(pInner->Remove(pKept, true));
        EXPECT_EQ(CCountedControl::s_nLive, 11);
        EXPECT_FALSE(pInner->Remove(pKept));
        EXPECT_FALSE(pInner->RemoveAt(7));
        CControlUI* pLast = pInner->GetItemAt(1);
        EXPECT_FALSE(pInner->SetItemIndex(pLast, 2));  // out of range: the child stays where it was
        EXPECT_TRUE(pInner->SetItemIndex(pLast, 0));
        EXPECT_EQ(pInner->GetItemIndex(pLast), 0);
        delete pKept;
        EXPECT_EQ(CCountedControl::s_nLive, 10);

        // A container that does not auto-destroy leaves its removed children alive.
        pInner->SetAutoDestroy(false);
        std::unique_ptr<CControlUI> pOrphans[] = {std::unique_ptr<CControlUI>(pInner->GetItemAt(0)),
                                                  std::unique_ptr<CControlUI>(pInner->GetItemAt(1))};
        pInner->RemoveAll();
        EXPECT_EQ(pInner->GetCount(), 0);
        EXPECT_EQ(CCountedControl::s_nLive, 10);
    }
    EXPECT_EQ(CCountedControl::s_nLive, 0);
    EXPECT_EQ(CCountedLayout::s_nLive, 0);
}

TEST(Ownership, RemovalThroughAManagerWaitsForTheQueueMessage)
{
    CTestWindow window;
    {
        auto* pRoot = new CCountedLayout;
        window.manager.AttachDialog(pRoot);
        CControlUI* pChildren[3] = {new CCountedControl, new CCountedControl, new CCountedControl};
        pChildren[0]->SetName(L"doomed");
        for (CControlUI* p : pChildren) {
            pRoot->Add(p);
        }

        // The child removes itself from inside its own event handler: it must stay alive until the handler
        // has returned.
        struct CSelfRemover {
            CContainerUI* pParent;
            CControlUI* pSelf;
            bool OnEvent(void*)
            {
                pParent->Remove(pSelf);
                EXPECT_EQ(pSelf->GetParent(), nullptr);  // detached at once, still alive
                EXPECT_EQ(CCountedControl::s_nLive, 3);
                return true;
            }
        } remover{pRoot, pChildren[0]};
        pChildren[0]->OnEvent += SkinUI::MakeDelegate(&remover, &CSelfRemover::OnEvent);
        TEventUI event;
        event.nType = SkinUI::EVENT_BUTTONDOWN;
        pChildren[0]->Event(event);
        EXPECT_EQ(CCountedControl::s_nLive, 3);
        EXPECT_EQ(window.manager.FindControl(L"doomed"), pChildren[0]);

        window.Pump();
        EXPECT_EQ(CCountedControl::s_nLive, 2);
        EXPECT_EQ(window.manager.FindControl(L"doomed"), nullptr);

        pRoot->RemoveAll();
        EXPECT_EQ(CCountedControl::s_nLive, 2);
        window.Pump();
        EXPECT_EQ(CCountedControl::s_nLive, 0);

        // Replacing the root hands the old tree to the delayed clean-up as well.
        pRoot->Add(new CCountedControl);
        window.manager.AttachDialog(new CCountedLayout);
        EXPECT_EQ(CCountedLayout::s_nLive, 2);
        window.Pump();
        EXPECT_EQ(CCountedLayout::s_nLive, 1);
        EXPECT_EQ(CCountedControl::s_nLive, 0);

        // Whatever still waits when the manager goes is deleted with it.
        static_cast<CContainerUI*>(window.manager.GetRoot())->Add(new CCountedControl);
        static_cast<CContainerUI*>(window.manager.GetRoot())->RemoveAll();
    }
    EXPECT_EQ(CCountedControl::s_nLive, 1);  // still queued
}

TEST(Ownership, TheManagerDeletesItsTreeAndQueuedControls)
{
    EXPECT_EQ(CCountedControl::s_nLive, 0);  // the previous test's manager deleted the queued control
    {
        CPaintManagerUI manager;
        auto* pRoot = new CCountedLayout;
        manager.AttachDialog(pRoot);
        for (int i = 0; i < 5; ++i) {
            pRoot->Add(new CCountedControl);
        }
        pRoot->RemoveAt(0);  // queued: no window to post to
        EXPECT_EQ(CCountedControl::s_nLive, 5);
    }
    EXPECT_EQ(CCountedControl::s_nLive, 0);
    EXPECT_EQ(CCountedLayout::s_nLive, 0);
}

TEST(Ownership, ReferenceCountingDeletesOnTheLastRelease)
{
    auto* pControl = new CCountedControl;
    pControl->__AddRef();
    pControl->__ReleaseRef();
    EXPECT_EQ(CCountedControl::s_nLive, 1);
    pControl->__ReleaseRef();
    EXPECT_EQ(CCountedControl::s_nLive, 0);
}

TEST(Timers, TicksArriveAsTimerEventsAndNotifications)
{
    CTestWindow window;
    CRecorder recorder;
    window.manager.AddNotifier(&recorder);
    auto* pRoot = new CVerticalLayoutUI;
    window.manager.AttachDialog(pRoot);
    auto* pControl = new CControlUI;
    pRoot->Add(pControl);

    EXPECT_TRUE(pControl->SetTimer(7, 10));
    EXPECT_FALSE(pControl->SetTimer(7, 10));  // already running
    ASSERT_TRUE(window.PumpUntil([&] { return !recorder.records.empty(); }));
    EXPECT_EQ(recorder.records[0].type, L"timer");
    EXPECT_EQ(recorder.records[0].pSource, pControl);
    EXPECT_EQ(recorder.records[0].wParam, WPARAM{7});
    pControl->KillTimer(7);
    EXPECT_TRUE(pControl->SetTimer(7, 10));  // a stopped timer can be started again

    // Destroying the control kills its timers: while a live control's timer of the same period ticks
    // three times, no tick reaches the dead one.
    auto* pWitness = new CControlUI;
    pRoot->Add(pWitness);
    pRoot->Remove(pControl);
    window.Pump();
    recorder.records.clear();
    ASSERT_TRUE(pWitness->SetTimer(8, 10));
    ASSERT_TRUE(window.PumpUntil([&] { return recorder.records.size() >= 3; }));
    for (const auto& record : recorder.records)
        EXPECT_EQ(record.pSource, pWitness);
    window.manager.RemoveNotifier(&recorder);

    CControlUI detached;
    EXPECT_FALSE(detached.SetTimer(1, 10));  // no manager, no timer
    CPaintManagerUI windowless;
    detached.SetManager(&windowless, nullptr, false);
    EXPECT_FALSE(detached.SetTimer(1, 10));  // no window to deliver the ticks to
    detached.SetManager(nullptr, nullptr, false);
}

TEST(TabLayoutNotifications, SwitchingAnnouncesNewAndPreviousPage)
{
    CPaintManagerUI manager;
    CRecorder recorder;
    manager.AddNotifier(&recorder);
    auto* pTab = new CTabLayoutUI;
    manager.AttachDialog(pTab);
    CControlUI* pages[3] = {new CControlUI, new CControlUI, new CControlUI};
    pages[0]->SetName(L"page_home");
    pages[2]->SetName(L"page_install");
    for (CControlUI* p : pages) {
        pTab->Add(p);
    }
    recorder.records.clear();

    EXPECT_TRUE(pTab->SelectItem(0));  // the current page: nothing happens
    EXPECT_TRUE(recorder.records.empty());

    EXPECT_TRUE(pTab->SelectItem(2));  // the new page also takes the focus ("setfocus")
    recorder.KeepTypesStartingWith(L"tab");
    ASSERT_EQ(recorder.Types(), (std::vector<std::wstring>{L"tabselect", L"tabactiveform", L"tabnoactiveform"}));
    for (const auto& r : recorder.records) {
        EXPECT_EQ(r.wParam, WPARAM{2});
        EXPECT_EQ(r.lParam, LPARAM{0});
    }
    EXPECT_EQ(recorder.records[0].pSource, pTab);
    EXPECT_EQ(recorder.records[1].pSource, pages[2]);
    EXPECT_EQ(recorder.records[2].pSource, pages[0]);

    recorder.records.clear();
    EXPECT_TRUE(pTab->SelectForm(L"PAGE_INSTALL"));  // already current: only the form notifications
    EXPECT_EQ(recorder.Types(), (std::vector<std::wstring>{L"tabactiveform", L"tabnoactiveform"}));
    EXPECT_FALSE(pTab->SelectForm(L"missing"));
    EXPECT_EQ(pTab->GetCurForm().GetData(), std::wstring(L"page_install"));

    recorder.records.clear();
    pTab->Remove(pages[2]);  // the first page becomes current without notifications
    EXPECT_TRUE(recorder.records.empty());
    EXPECT_EQ(pTab->GetCurSel(), 0);
    EXPECT_TRUE(pages[0]->IsVisible());
    manager.RemoveNotifier(&recorder);
}

TEST(PaneVisibility, NeedsAScaleAnimation)
{
    CControlUI plain;
    plain.SetPaneVisible(false);  // no animation kind: nothing at all
    EXPECT_TRUE(plain.IsPaneVisible());
    EXPECT_TRUE(plain.IsVisible());

    // Without a timer the pane goes straight to its end state.
    CControlUI pane;
    pane.SetAttribute(L"animation", L"scalevertical");
    pane.SetFixedWidth(40);
    pane.SetFixedHeight(30);
    pane.SetPaneVisible(false);
    EXPECT_FALSE(pane.IsPaneVisible());
    EXPECT_FALSE(pane.IsVisible());
    pane.SetPaneVisible(true);
    EXPECT_TRUE(pane.IsVisible());
    EXPECT_EQ(pane.EstimateSize(SIZE{}).cy, 30);
}

TEST(PaneVisibility, AnimatesThroughTheManagersTimer)
{
    CTestWindow window;
    auto* pRoot = new CVerticalLayoutUI;
    window.manager.AttachDialog(pRoot);
    pRoot->SetPos(RECT{0, 0, 100, 200}, false);
    auto* pPane = new CControlUI;
    pPane->ApplyAttributeList(L"animation=\"scalevertical\" framecount=\"4\" framedelay=\"10\" height=\"80\"");
    pRoot->Add(pPane);
    pRoot->SetPos(RECT{0, 0, 100, 200}, false);

    pPane->SetPaneVisible(false);
    EXPECT_TRUE(pPane->IsVisible());  // shrinking first
    // Showing again right away stops the hide: the pane must not disappear afterwards.
    pPane->SetPaneVisible(true);
    ASSERT_TRUE(window.PumpUntil([&] { return !pPane->IsAnimationRunning(9990); }));
    // Longer than the hide would have taken: a timer of the frame delay ticks more times than the pane
    // has frames.
    CRecorder recorder;
    window.manager.AddNotifier(&recorder);
    auto* pWitness = new CControlUI;
    pRoot->Add(pWitness);
    ASSERT_TRUE(pWitness->SetTimer(8, 10));
    ASSERT_TRUE(window.PumpUntil([&] { return recorder.records.size() > 6; }));
    pWitness->KillTimer(8);
    window.manager.RemoveNotifier(&recorder);
    EXPECT_TRUE(pPane->IsVisible());

    pPane->SetPaneVisible(false);
    ASSERT_TRUE(window.PumpUntil([&] { return !pPane->IsVisible(); }));
    EXPECT_EQ(pPane->EstimateSize(SIZE{}).cy, 1);
}

}  // namespace
