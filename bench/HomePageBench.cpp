// The installer's home page, the real wizard built from MainFrame.xml of the skin package embedded in
// this program, repainted the ways a user makes it repaint: a hover over "btn_Install" (on and off) and
// the licence option toggled, beside full repaints. Each repaint is split as the paint manager records
// it (the library's layout check and painting of the invalid area into its off-screen surface, then
// handing that area to the screen) and set against the floor on the same window in the same round: a
// bare BitBlt (normal window) or UpdateLayeredWindowIndirect (layered) of the same rectangle from a
// ready bitmap, and a bare WM_PAINT copying the same area in a window of the same size. The page runs as
// the wizard does (a normal window), then made layered. The full repaint is also set against a WM_PAINT
// that copies a ready bitmap of the whole window.
#include "BenchSupport.h"

#include "App.h"
#include "InstallerLanguage.h"
#include "MainFrame.h"
#include "base/Handles.h"
#include "control/ControlUI.h"
#include "manager/WindowSurface.h"
#include "skin/LangManagerUI.h"

#include <cstdio>

using namespace BenchSupport;
using SkinUI::CWindowSurface;

namespace {

constexpr int kWidth = 650;
constexpr int kHeight = 416;
constexpr int kRuns = 200;

// The floor window's ready picture.
HDC g_hdcPicture = nullptr;

LRESULT CALLBACK FloorProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PAINT) {
        PAINTSTRUCT ps = {};
        const HDC hdc = ::BeginPaint(hWnd, &ps);
        const RECT& rc = ps.rcPaint;
        ::BitBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, g_hdcPicture, rc.left, rc.top, SRCCOPY);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    if (uMsg == WM_ERASEBKGND) return 1;
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// A client-sized 32-bit picture in a memory DC, opaque.
class CReadyPicture {
public:
    CReadyPicture() : m_dc(::CreateCompatibleDC(nullptr))
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* pBits = nullptr;
        m_bitmap.Reset(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0));
        std::fill(static_cast<DWORD*>(pBits), static_cast<DWORD*>(pBits) + kWidth * kHeight, 0xFF304050u);
        m_old = ::SelectObject(m_dc.Get(), m_bitmap.Get());
    }
    ~CReadyPicture() { ::SelectObject(m_dc.Get(), m_old); }
    CReadyPicture(const CReadyPicture&) = delete;
    CReadyPicture& operator=(const CReadyPicture&) = delete;
    HDC DC() const { return m_dc.Get(); }

private:
    SkinUI::CMemoryDCHandle m_dc;
    SkinUI::CBitmapHandle m_bitmap;
    HGDIOBJ m_old = nullptr;
};

// A normal window of the wizard's size whose WM_PAINT copies the invalid area of a ready picture: the
// plainest repaint a window can have.
class CFloorWindow {
public:
    CFloorWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = FloorProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VexmoraHomeFloor";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        g_hdcPicture = m_picture.DC();
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(m_hWnd);
        Pump();
    }
    ~CFloorWindow()
    {
        ::DestroyWindow(m_hWnd);
        g_hdcPicture = nullptr;
    }
    CFloorWindow(const CFloorWindow&) = delete;
    CFloorWindow& operator=(const CFloorWindow&) = delete;

    // One repaint of rc (the whole window for null).
    double Repaint(const RECT* prc) const
    {
        return TimeOnce([&] {
            ::InvalidateRect(m_hWnd, prc, FALSE);
            ::UpdateWindow(m_hWnd);
        });
    }

private:
    CReadyPicture m_picture;
    HWND m_hWnd = nullptr;
};

double TicksToMicroseconds(LONGLONG llTicks)
{
    LARGE_INTEGER frequency = {};
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(llTicks) * 1e6 / static_cast<double>(frequency.QuadPart);
}

// One kind of repaint: the whole of it as the caller saw it, the library's part and the presentation
// as the paint manager recorded them, and the bare presentation of the same rectangle.
struct TSeries {
    std::vector<double> whole;
    std::vector<double> library;
    std::vector<double> present;
    std::vector<double> bare;
    std::vector<double> barePaint;
    std::vector<double> rest;
    RECT rcLast = {};

    // Records the paint just made; false when nothing was painted.
    bool Add(double dWhole)
    {
        const CWindowSurface::TPaintTimes& times = CWindowSurface::GetLastPaintTimes();
        if (::IsRectEmpty(&times.rcPaint)) return false;
        whole.push_back(dWhole);
        library.push_back(TicksToMicroseconds(times.llLayout + times.llPaint));
        present.push_back(TicksToMicroseconds(times.llPresent));
        rest.push_back(dWhole - library.back() - present.back());
        rcLast = times.rcPaint;
        return true;
    }
};

POINT Centre(const RECT& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

LPARAM At(POINT pt)
{
    return MAKELPARAM(pt.x, pt.y);
}

// The bare presentation of rc on hWnd: what the paint manager's own handing over costs at least.
double TimeBarePresent(HWND hWnd, bool bLayered, const RECT& rc, const CReadyPicture& picture)
{
    const HDC hdcScreen = ::GetDC(hWnd);
    const double dTime = TimeOnce([&] {
        if (bLayered) {
            SIZE size = {kWidth, kHeight};
            POINT ptSrc = {0, 0};
            const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            UPDATELAYEREDWINDOWINFO info = {};
            info.cbSize = sizeof(info);
            info.hdcDst = hdcScreen;
            info.psize = &size;
            info.hdcSrc = picture.DC();
            info.pptSrc = &ptSrc;
            info.pblend = &blend;
            info.dwFlags = ULW_ALPHA;
            info.prcDirty = &rc;
            ::UpdateLayeredWindowIndirect(hWnd, &info);
        } else {
            ::BitBlt(hdcScreen, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, picture.DC(), rc.left, rc.top,
                     SRCCOPY);
        }
        ::GdiFlush();
    });
    ::ReleaseDC(hWnd, hdcScreen);
    return dTime;
}

struct TPageSeries {
    TSeries full;
    TSeries hover;
    TSeries option;
};

// Paired rounds on the wizard's window: a full repaint, the hover on and off, the licence option
// toggled, each followed by the bare presentation of the rectangle it painted.
bool TimePage(HWND hWnd, SkinUI::CPaintManagerUI& manager, bool bLayered, const CFloorWindow& floor,
              TPageSeries& series)
{
    SkinUI::CControlUI* pInstall = manager.FindControl(L"btn_Install");
    SkinUI::CControlUI* pOption = manager.FindControl(L"opt_User");
    if (pInstall == nullptr || pOption == nullptr) return false;
    const CReadyPicture picture;
    const POINT ptInstall = Centre(pInstall->GetPos());
    const POINT ptOption = Centre(pOption->GetPos());
    const POINT ptAway = {5, kHeight / 2};
    const auto repaint = [&](TSeries& into, const std::function<void()>& change) {
        change();
        if (!into.Add(TimeOnce([hWnd] { ::UpdateWindow(hWnd); }))) return false;
        into.bare.push_back(TimeBarePresent(hWnd, bLayered, into.rcLast, picture));
        into.barePaint.push_back(floor.Repaint(&into.rcLast));
        return true;
    };
    const auto toggle = [&] {
        ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, At(ptOption));
        ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(ptOption));
        ::SendMessageW(hWnd, WM_LBUTTONUP, 0, At(ptOption));
        ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, At(ptAway));
    };
    for (int i = 0; i < kRuns; ++i) {
        // The option is toggled off and on again, so the install button can be hovered in every round.
        const bool bOk = repaint(series.full, [&] { manager.Invalidate(); }) &&
                         repaint(series.hover, [&] { ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, At(ptInstall)); }) &&
                         repaint(series.hover, [&] { ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, At(ptAway)); }) &&
                         repaint(series.option, toggle) && repaint(series.option, toggle);
        if (!bOk) return false;
        Pump();
    }
    return true;
}

std::string Size(const RECT& rc)
{
    return std::to_string(rc.right - rc.left) + " x " + std::to_string(rc.bottom - rc.top);
}

void Report(const char* pszKind, const TPageSeries& series)
{
    const auto row = [](const char* pszWhat, const std::vector<double>& values) {
        std::printf("    %-50s %s\n", pszWhat, Describe(Stats(values), "us").c_str());
    };
    const std::pair<const char*, const TSeries*> aKinds[] = {
        {"full repaint", &series.full}, {"hover over btn_Install", &series.hover}, {"licence option", &series.option}};
    for (const auto& [pszName, pSeries] : aKinds) {
        std::printf("  %s %s, last area %s:\n", pszKind, pszName, Size(pSeries->rcLast).c_str());
        row("whole repaint (UpdateWindow)", pSeries->whole);
        row("library: layout check and painting", pSeries->library);
        row("presentation by the paint manager", pSeries->present);
        row("of which the rest (WM_PAINT, BeginPaint, EndPaint)", pSeries->rest);
        row(pszKind[0] == 'l' ? "bare UpdateLayeredWindowIndirect of the same area" : "bare BitBlt of the same area",
            pSeries->bare);
        row("bare WM_PAINT copying the same area (normal window)", pSeries->barePaint);
    }
    const std::string strKind = pszKind;
    PrintFigure((strKind + " home page: library work for the hover / for a full repaint").c_str(),
                Stats(series.hover.library), Stats(series.full.library), "us", false, "<=", 0.10);
    PrintFigure((strKind + " home page: whole hover repaint / bare presentation of its area").c_str(),
                Stats(series.hover.whole), Stats(series.hover.bare), "us", false, "<=", 1.3);
    PrintFigure((strKind + " home page: whole licence-option repaint / bare presentation of its area").c_str(),
                Stats(series.option.whole), Stats(series.option.bare), "us", false, "<=", 1.3);
    if (strKind == "normal") {
        PrintFigure("normal home page: whole hover repaint / bare WM_PAINT copying its area", Stats(series.hover.whole),
                    Stats(series.hover.barePaint), "us", false, nullptr, 0);
    }
}

}  // namespace

int main()
{
    struct CBenchApp : SkinUI::CUIApplication {
    } app;
    app.SetResType_ZipResource(AppConfig::kSkinFolder, AppConfig::kSkinZipPassword, AppConfig::kSkinResourceId,
                               AppConfig::kSkinResourceType);
    if (!app.CUIApplication::InitInstance(::GetModuleHandleW(nullptr))) return 1;
    SkinUI::CLangManagerUI::SetLanguage(AppConfig::kEnglishLangFolder, AppConfig::kEnglishLangName);
    TPageSeries normal;
    TPageSeries layered;
    std::vector<double> floor;
    {
        const CFloorWindow floorWindow;
        CMainFrame frame;
        if (frame.Create(nullptr, L"", AppConfig::kMainWindowStyle, 0, 0, 0, 0, 0) == nullptr) return 1;
        ::ShowWindow(frame, SW_SHOWNOACTIVATE);
        ::UpdateWindow(frame);
        // The home page must have its picture, or an almost empty repaint would be timed.
        if (frame.GetManager()->GetImage(L"page_home.png") == nullptr) {
            std::fprintf(stderr, "the home page's background was not drawn\n");
            return 1;
        }
        if (!TimePage(frame, *frame.GetManager(), false, floorWindow, normal)) {
            std::fprintf(stderr, "a repaint of the home page painted nothing\n");
            return 1;
        }
        frame.GetManager()->SetLayered(true);
        ::UpdateWindow(frame);
        if (!TimePage(frame, *frame.GetManager(), true, floorWindow, layered)) {
            std::fprintf(stderr, "a repaint of the layered home page painted nothing\n");
            return 1;
        }
        ::DestroyWindow(frame);
        for (int i = 0; i < kRuns; ++i)
            floor.push_back(floorWindow.Repaint(nullptr));
    }
    std::printf("home page from the embedded skin, %d x %d window, %d paired rounds, median (min ... max):\n", kWidth,
                kHeight, kRuns);
    Report("normal", normal);
    Report("layered", layered);
    std::printf("  %-52s %s\n", "floor: WM_PAINT copying a ready bitmap", Describe(Stats(floor), "us").c_str());
    PrintFigure("home page full repaint / WM_PAINT copying a ready bitmap", Stats(normal.full.whole), Stats(floor),
                "us", false, "<=", 4);
    app.ExitInstance();
    return 0;
}
