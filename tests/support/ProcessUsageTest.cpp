// The counters the leak checks rely on see what is deliberately leaked, and see it given back.
#include "ProcessUsage.h"

#include "base/Handles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Each kind is made three times and released again, and the counter must rise by exactly three and
// then fall back.
TEST(ProcessUsage, LiveGdiObjectsCountsEachKindOfObject)
{
    const struct {
        const char* kind;
        std::function<HGDIOBJ()> make;
    } cases[] = {
        {"bitmap", [] { return static_cast<HGDIOBJ>(::CreateBitmap(4, 4, 1, 32, nullptr)); }},
        {"brush", [] { return static_cast<HGDIOBJ>(::CreateSolidBrush(RGB(1, 2, 3))); }},
        {"pen", [] { return static_cast<HGDIOBJ>(::CreatePen(PS_SOLID, 1, RGB(1, 2, 3))); }},
        {"font", [] { return static_cast<HGDIOBJ>(::CreateFontW(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma")); }},
        {"region", [] { return static_cast<HGDIOBJ>(::CreateRectRgn(0, 0, 4, 4)); }},
        {"memory dc", [] { return static_cast<HGDIOBJ>(::CreateCompatibleDC(nullptr)); }},
    };
    // Memory DCs have to be freed with DeleteDC and all other objects with DeleteObject, so the
    // kind is read back with GetObjectType.
    const auto release = [](HGDIOBJ h) {
        return ::GetObjectType(h) == OBJ_MEMDC ? ::DeleteDC(static_cast<HDC>(h)) : ::DeleteObject(h);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // What the first object of a kind makes once for the process is not counted.
        release(c.make());
        // The baseline is taken after the warm-up make and release, so that the check below counts
        // only the three leaked objects, e.g. 40 before gives 43.
        const int nBefore = TestSupport::LiveGdiObjects();
        std::vector<HGDIOBJ> leaked;
        for (int i = 0; i < 3; ++i)
            leaked.push_back(c.make());
        EXPECT_EQ(TestSupport::LiveGdiObjects(), nBefore + 3);
        for (const HGDIOBJ h : leaked)
            release(h);
        EXPECT_EQ(TestSupport::LiveGdiObjects(), nBefore);
    }
}

TEST(ProcessUsage, KernelHandlesCountsEachKindOfHandle)
{
    const struct {
        const char* kind;
        std::function<HANDLE()> make;
    } cases[] = {
        {"event", [] { return ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }},
        {"mutex", [] { return ::CreateMutexW(nullptr, FALSE, nullptr); }},
        {"duplicate of this process",
         [] {
             // Duplicating the GetCurrentProcess pseudo handle gives a real handle in the process
             // table, which the counter can see.
             HANDLE h = nullptr;
             ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &h, 0, FALSE,
                               DUPLICATE_SAME_ACCESS);
             return h;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // No warm-up is done here, so each kind must add exactly one handle per call.
        const int nBefore = TestSupport::KernelHandles();
        std::vector<SkinUI::CKernelHandle> leaked;
        for (int i = 0; i < 3; ++i)
            leaked.emplace_back(c.make());
        EXPECT_EQ(TestSupport::KernelHandles(), nBefore + 3);
        // Destroying the three CKernelHandle wrappers is expected to bring the count back to the
        // baseline.
        leaked.clear();
        EXPECT_EQ(TestSupport::KernelHandles(), nBefore);
    }
}
