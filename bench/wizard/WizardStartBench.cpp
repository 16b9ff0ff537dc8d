// Start to first paint of the wizard, against a bare Win32 window that paints one 650 x 416 bitmap.
// Each measurement is a fresh process (this program started again with "wizard" or "bare"), timed from
// the process's creation to the end of its first paint; the address query is answered at once by the
// stand-in service the program runs against.
#include "../BenchSupport.h"

#include "App.h"
#include "MainFrame.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Size of the bare window and of its bitmap: 650 x 416 = 270,400 pixels.
constexpr int kWidth = 650;
constexpr int kHeight = 416;
// Runs per mode; each loop pass starts one wizard process and one bare process.
constexpr int kRuns = 9;

// Milliseconds since this process was created.
double SinceProcessStart()
{
    FILETIME ftCreation = {}, ftExit = {}, ftKernel = {}, ftUser = {}, ftNow = {};
    ::GetProcessTimes(::GetCurrentProcess(), &ftCreation, &ftExit, &ftKernel, &ftUser);
    ::GetSystemTimeAsFileTime(&ftNow);
    // Joins the two 32-bit halves into one 64-bit tick count so the two times can be subtracted.
    const auto ticks = [](const FILETIME& ft) {
        return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    };
    // FILETIME counts 100-nanosecond ticks, so 10,000 ticks make one millisecond: a difference of
    // 1,234,500 ticks gives 123.45 ms.
    return static_cast<double>(ticks(ftNow) - ticks(ftCreation)) / 10000.0;
}

// The wizard as the installer starts it, up to its first paint.
int RunWizard()
{
    struct CBenchApp : SkinUI::CUIApplication {
    } app;
    app.SetResType_ZipResource(AppConfig::kSkinFolder, AppConfig::kSkinZipPassword, AppConfig::kSkinResourceId,
                               AppConfig::kSkinResourceType);
    // Only the library's start-up runs here: unlike CApp::InitInstance, no single-instance name is
    // taken and no language is chosen.
    if (!app.CUIApplication::InitInstance(::GetModuleHandleW(nullptr))) return 1;
    CMainFrame frame;
    // A failed start returns 1 and prints nothing, which Measure then reads as -1.
    if (frame.Create(nullptr, L"Vexmora", AppConfig::kMainWindowStyle, 0, 0, 0, 0, 0) == nullptr) return 1;
    ::ShowWindow(frame, SW_SHOWNOACTIVATE);
    ::UpdateWindow(frame);
    // UpdateWindow has already sent the first WM_PAINT by this line, so the figure marks the end
    // of the first paint; no message loop runs and the process returns right after.
    std::printf("%.2f\n", SinceProcessStart());
    return 0;
}

LRESULT CALLBACK BareProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Made on the first WM_PAINT and kept for the life of the process.
    static HBITMAP hBitmap = nullptr;
    if (uMsg == WM_PAINT) {
        if (hBitmap == nullptr) {
            BITMAPINFO bmi = {};
            bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bmi.bmiHeader.biWidth = kWidth;
            // A negative height makes the DIB top-down, so row 0 is the top row.
            bmi.bmiHeader.biHeight = -kHeight;
            bmi.bmiHeader.biPlanes = 1;
            bmi.bmiHeader.biBitCount = 32;
            void* pBits = nullptr;
            hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
            // At 32 bits per pixel each pixel is one DWORD, so 650 x 416 = 270,400 values give
            // every pixel the same value.
            std::fill_n(static_cast<DWORD*>(pBits), kWidth * kHeight, 0xFF3060C0u);
        }
        PAINTSTRUCT ps = {};
        const HDC hdc = ::BeginPaint(hWnd, &ps);
        const HDC hdcMem = ::CreateCompatibleDC(hdc);
        // The memory DC's original bitmap is selected back before DeleteDC, so the DC is deleted
        // with the object it was made with.
        const HGDIOBJ hOld = ::SelectObject(hdcMem, hBitmap);
        ::BitBlt(hdc, 0, 0, kWidth, kHeight, hdcMem, 0, 0, SRCCOPY);
        ::SelectObject(hdcMem, hOld);
        ::DeleteDC(hdcMem);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

int RunBare()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BareBenchWindow";
    ::RegisterClassW(&wc);
    // A borderless popup exactly the bitmap's size, so one BitBlt covers the whole client area.
    const HWND hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"bare", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                        wc.hInstance, nullptr);
    ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hWnd);
    std::printf("%.2f\n", SinceProcessStart());
    return 0;
}

// Starts this program in a mode and reads the figure it prints.
double Measure(const wchar_t* pszMode)
{
    wchar_t szSelf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    // The path is quoted so one with spaces stays a single argument; the child then sees the mode
    // as argv[1].
    std::wstring command = L"\"" + std::wstring(szSelf) + L"\" " + pszMode;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr, hWrite = nullptr;
    ::CreatePipe(&hRead, &hWrite, &sa, 0);
    ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    // The child's standard output is the pipe, so its printf lands here; standard error passes
    // straight through.
    si.hStdOutput = hWrite;
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command buffer, hence the string's non-const data().
    const BOOL bStarted =
        ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::CloseHandle(hWrite);
    // With the parent's write handle closed just above, ReadFile reports the end of the pipe once
    // the child exits; a copy left open here would keep ReadFile waiting.
    std::string output;
    char buffer[64];
    DWORD dwRead = 0;
    while (bStarted && ::ReadFile(hRead, buffer, sizeof(buffer), &dwRead, nullptr) && dwRead > 0)
        output.append(buffer, dwRead);
    ::CloseHandle(hRead);
    if (!bStarted) return -1;
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    // The child prints one line such as "123.45\n", which atof reads as 123.45; a failed start or
    // a child that printed nothing gives -1.
    return output.empty() ? -1 : std::atof(output.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Child modes: a process started by Measure runs one start-up, prints its figure and exits.
    if (argc > 1 && std::wcscmp(argv[1], L"wizard") == 0) return RunWizard();
    if (argc > 1 && std::wcscmp(argv[1], L"bare") == 0) return RunBare();
    std::vector<double> wizard;
    std::vector<double> bare;
    for (int i = 0; i < kRuns; ++i) {
        wizard.push_back(Measure(L"wizard"));
        bare.push_back(Measure(L"bare"));
    }
    const double dWizard = BenchSupport::Median(wizard);
    const double dBare = BenchSupport::Median(bare);
    std::printf("start to first paint, median of %d fresh processes:\n", kRuns);
    std::printf("  wizard (skin, address query, layered paint): %8.1f ms\n", dWizard);
    std::printf("  bare window painting one 650 x 416 bitmap:   %8.1f ms\n", dBare);
    // For example 120 ms against 90 ms gives 1.33, within the stated goal.
    std::printf("  ratio %.2f (goal: at most 1.5)\n", dWizard / dBare);
    return 0;
}
