// Tarnwick, the small product program the sample setup program installs: one plain window that says
// what it is, and a line on the standard output when it starts.
#include <windows.h>

namespace {

// The same name registers the class and creates the window, so both must change together.
constexpr wchar_t kClassName[] = L"Tarnwick";

LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // BeginPaint validates the update region; without it the window would keep receiving WM_PAINT.
    if (uMsg == WM_PAINT) {
        PAINTSTRUCT ps = {};
        const HDC hdc = ::BeginPaint(hWnd, &ps);
        RECT rc = {};
        ::GetClientRect(hWnd, &rc);
        ::DrawTextW(hdc, L"Tarnwick", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    // Posting the quit message makes GetMessageW return 0, which ends the loop below and the
    // program with exit code 0.
    if (uMsg == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void SayStarted()
{
    const HANDLE hOut = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (hOut == nullptr || hOut == INVALID_HANDLE_VALUE) return;
    // The size less one drops the terminating null, so 18 bytes are written.
    static const char kLine[] = "Tarnwick: started\n";
    DWORD dwWritten = 0;
    ::WriteFile(hOut, kLine, sizeof(kLine) - 1, &dwWritten, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nShowCmd)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index is passed as a brush by adding one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    if (!::RegisterClassW(&wc)) return 1;
    const HWND hWnd = ::CreateWindowExW(0, kClassName, L"Tarnwick", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                        320, 200, nullptr, nullptr, hInstance, nullptr);
    if (hWnd == nullptr) return 1;
    ::ShowWindow(hWnd, nShowCmd);
    SayStarted();
    MSG msg = {};
    // The loop stops on an error (-1) as well as on WM_QUIT (0).
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
