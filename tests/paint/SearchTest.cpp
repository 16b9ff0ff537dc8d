// Searches through a window's control tree by class, the counting search callback, Alt+letter shortcuts
// on a real window, and the release of library-allocated blocks.
#include "PaintTestSupport.h"

#include "control/ButtonUI.h"
#include "control/HorizontalLayoutUI.h"
#include "control/LabelUI.h"
#include "control/VerticalLayoutUI.h"
#include "render/RenderEngine.h"

#include <gtest/gtest.h>

#include <vector>

using PaintTest::CHostWindow;
using PaintTest::CRecorder;
using SkinUI::CButtonUI;
using SkinUI::CControlUI;
using SkinUI::CHorizontalLayoutUI;
using SkinUI::CLabelUI;
using SkinUI::CPaintManagerUI;
using SkinUI::CStdPtrArray;
using SkinUI::CVerticalLayoutUI;

namespace {

// root: label "a", row { button "b1", label "c", button "b2" }, button "b3". In search order (containers
// before their children): root, a, row, b1, c, b2, b3.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.Show();
        window.manager.AddNotifier(&recorder);
        root = new CVerticalLayoutUI;
        a = Add<CLabelUI>(root, L"a");
        row = new CHorizontalLayoutUI;
        row->SetFixedHeight(40);
        root->Add(row);
        b1 = Add<CButtonUI>(row, L"b1");
        c = Add<CLabelUI>(row, L"c");
        b2 = Add<CButtonUI>(row, L"b2");
        b3 = Add<CButtonUI>(root, L"b3");
        window.manager.AttachDialog(root);
        window.Settle();
    }
    void TearDown() override { window.manager.RemoveNotifier(&recorder); }

    template <class T>
    static T* Add(SkinUI::CContainerUI* pParent, LPCTSTR pstrName)
    {
        auto* pControl = new T;
        pControl->SetName(pstrName);
        pControl->SetFixedHeight(30);
        pParent->Add(pControl);
        return pControl;
    }
    static std::vector<CControlUI*> List(const CStdPtrArray* pList)
    {
        std::vector<CControlUI*> controls;
        for (int i = 0; i < pList->GetSize(); ++i)
            controls.push_back(static_cast<CControlUI*>(pList->GetAt(i)));
        return controls;
    }
    // Alt+letter as the keyboard delivers it, through the library's message loop step: the system key
    // is offered to the managers, then TranslateMessage makes the WM_SYSCHAR they act on.
    void AltLetter(WPARAM vk)
    {
        const LPARAM lScan = static_cast<LPARAM>(::MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC)) << 16;
        ::PostMessageW(window.Handle(), WM_SYSKEYDOWN, vk, lScan | 0x20000001);
        ::PostMessageW(window.Handle(), WM_SYSKEYUP, vk, lScan | static_cast<LPARAM>(0xE0000001u));
        window.Paint();
        MSG msg = {};
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (CPaintManagerUI::TranslateMessage(&msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        window.Settle();
    }
    int Clicks(const CControlUI* pControl) const
    {
        int n = 0;
        for (const auto& r : recorder.records)
            n += r.type == L"click" && r.pSource == pControl ? 1 : 0;
        return n;
    }

    CHostWindow window{300, 200};
    CRecorder recorder;
    CVerticalLayoutUI* root = nullptr;
    CHorizontalLayoutUI* row = nullptr;
    CLabelUI* a = nullptr;
    CLabelUI* c = nullptr;
    CButtonUI* b1 = nullptr;
    CButtonUI* b2 = nullptr;
    CButtonUI* b3 = nullptr;
};

TEST_F(SearchTest, FindSubControlByClassCountsMatchesInSearchOrder)
{
    CPaintManagerUI& pm = window.manager;
    const struct {
        CControlUI* pParent;
        LPCTSTR pstrClass;
        int iIndex;
        CControlUI* pExpected;
        const char* what;
    } cases[] = {
        {nullptr, L"*", 0, root, "any class, first: the root itself"},
        {nullptr, L"*", 2, row, "the third control counts the container before its children"},
        {nullptr, L"*", 6, b3, "the last control"},
        {nullptr, L"*", 7, nullptr, "past the end"},
        {nullptr, L"ButtonUI", 0, b1, "first button"},
        {nullptr, L"ButtonUI", 2, b3, "third button"},
        {nullptr, L"ButtonUI", 3, nullptr, "no fourth button"},
        {nullptr, L"buttonui", 0, nullptr, "class names compare with case"},
        {nullptr, L"LabelUI", 1, c, "second label, inside the row"},
        {row, L"ButtonUI", 1, b2, "below a parent"},
        {row, L"*", 0, row, "the parent counts itself"},
        {row, L"LabelUI", 1, nullptr, "only one label below the row"},
        {nullptr, L"ButtonUI", -1, nullptr, "negative index"},
        {nullptr, nullptr, 0, nullptr, "no class"},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(pm.FindSubControlByClass(t.pParent, t.pstrClass, t.iIndex), t.pExpected) << t.what;
    }
    // A long search leaves no stale slots for a shorter one.
    ASSERT_EQ(pm.FindSubControlByClass(nullptr, L"*", 6), b3);
    EXPECT_EQ(pm.FindSubControlByClass(nullptr, L"ButtonUI", 0), b1);
    EXPECT_EQ(pm.GetFoundControls()->GetSize(), 1);
}

TEST_F(SearchTest, FindSubControlsByClassCollectsEveryMatch)
{
    CPaintManagerUI& pm = window.manager;
    using V = std::vector<CControlUI*>;
    const struct {
        CControlUI* pParent;
        LPCTSTR pstrClass;
        V expected;
    } cases[] = {
        {nullptr, L"ButtonUI", V{b1, b2, b3}},
        {nullptr, L"*", V{root, a, row, b1, c, b2, b3}},
        {row, L"LabelUI", V{c}},
        {nullptr, L"EditUI", V{}},
        {nullptr, nullptr, V{}},
    };
    for (const auto& t : cases) {
        const CStdPtrArray* pFound = pm.FindSubControlsByClass(t.pParent, t.pstrClass);
        EXPECT_EQ(List(pFound), t.expected) << (t.pstrClass ? "class set" : "no class");
        // The result is the manager's found list, replaced by the next search.
        EXPECT_EQ(pFound, pm.GetFoundControls());
    }
}

TEST(SearchWithoutRoot, ClassSearchesFindNothing)
{
    CPaintManagerUI pm;
    EXPECT_EQ(pm.FindSubControlByClass(nullptr, L"*", 0), nullptr);
    EXPECT_EQ(pm.FindSubControlsByClass(nullptr, L"*")->GetSize(), 0);
}

TEST_F(SearchTest, CountingCallbackCountsUnderTheWalksFlagsAndNeverMatches)
{
    int nAll = 0;
    EXPECT_EQ(root->FindControl(CPaintManagerUI::__FindControlFromCount, &nAll, SkinUI::FIND_ALL), nullptr);
    EXPECT_EQ(nAll, 7);
    row->SetVisible(false);
    int nVisible = 0;
    EXPECT_EQ(root->FindControl(CPaintManagerUI::__FindControlFromCount, &nVisible, SkinUI::FIND_VISIBLE), nullptr);
    EXPECT_EQ(nVisible, 3);  // root, a, b3: the hidden row hides its children
    EXPECT_EQ(CPaintManagerUI::__FindControlFromCount(root, nullptr), nullptr);
}

TEST_F(SearchTest, AltLetterFocusesAndActivatesTheShortcutsControl)
{
    b2->SetShortcut(L'S');
    // The walk takes the topmost (last) child first: root, b3, row, b2, c, b1, a. A label passes its
    // shortcut on to the control after it in that order: c's goes to b1.
    c->SetShortcut(L'N');
    b3->SetShortcut(L'D');
    b3->SetEnabled(false);
    const struct {
        WPARAM vk;
        CControlUI* pExpected;
        const char* what;
    } cases[] = {
        {'S', b2, "a button's own shortcut, matched without case"},
        {'N', b1, "a label's shortcut goes to the next control"},
        {'D', nullptr, "a disabled control is passed over"},
        {'Q', nullptr, "no control has the letter"},
    };
    for (const auto& t : cases) {
        recorder.records.clear();
        window.manager.SetFocus(nullptr);
        AltLetter(t.vk);
        if (t.pExpected != nullptr) {
            EXPECT_EQ(window.manager.GetFocus(), t.pExpected) << t.what;
            EXPECT_EQ(Clicks(t.pExpected), 1) << t.what;
        } else {
            EXPECT_EQ(window.manager.GetFocus(), nullptr) << t.what;
            EXPECT_EQ(recorder.Count(L"click"), 0) << t.what;
        }
    }
    // A hidden control's shortcut is ignored.
    b2->SetVisible(false);
    window.Settle();
    recorder.records.clear();
    AltLetter('S');
    EXPECT_EQ(recorder.Count(L"click"), 0);
}

TEST(DeletePtr, ReleasesALibraryBufferAndIgnoresNull)
{
    CPaintManagerUI::DeletePtr(nullptr);
    // A file the library reads for its caller: its buffer goes back through DeletePtr. Under the heap
    // checker a mismatched release would be reported.
    wchar_t szPath[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    LPBYTE pData = nullptr;
    const DWORD dwSize = SkinUI::CRenderEngine::LoadImage2Memory(szPath, nullptr, pData, nullptr);
    ASSERT_GT(dwSize, 0u);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData[0], 'M');
    CPaintManagerUI::DeletePtr(pData);
}

}  // namespace
