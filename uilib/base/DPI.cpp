/*
 * Implements CDPI's scale bookkeeping and its run-time lookups of system DPI calls. SystemFunction
 * resolves exports by name from Shcore.dll or User32.dll. Below Windows 6.3 the Shcore calls are
 * skipped, and monitor DPI comes from the screen DC's LOGPIXELSX. UseWindow first refreshes the
 * stored awareness, then passes the window's monitor DPI to SetScale. Every conversion reads
 * m_Awareness to choose between no scaling, the first scale and the current scale.
 */
#include "base/DPI.h"

#include "base/SystemVersion.h"

namespace SkinUI {

namespace {

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
using GetProcessDpiAwarenessFn = HRESULT(WINAPI*)(HANDLE, PROCESS_DPI_AWARENESS*);
using SetProcessDpiAwarenessFn = HRESULT(WINAPI*)(PROCESS_DPI_AWARENESS);
using GetWindowDpiAwarenessContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
using GetAwarenessFromDpiAwarenessContextFn = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);

constexpr int kDefaultDPI = 96;

// Windows 8.1 (6.3) or later: the system has the Shcore.dll scaling calls.
bool IsWindows81OrGreater()
{
    return IsSystemVersionAtLeast(6, 3);
}

// An export of a system module, loading the module on first use (it stays loaded with the process).
template <typename Fn>
Fn SystemFunction(LPCWSTR pstrModule, LPCSTR pstrName)
{
    // A module already in the process is reused first, so no extra load happens for it.
    HMODULE hModule = ::GetModuleHandleW(pstrModule);
    // Only the system folder's copy: a module of that name beside the program is never loaded.
    if (hModule == nullptr) hModule = ::LoadLibraryExW(pstrModule, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (hModule == nullptr) return nullptr;
    // The cast through void* turns the FARPROC into the requested pointer type. A missing export
    // yields null, which every caller tests before calling.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(hModule, pstrName)));
}

}  // namespace

CDPI::CDPI()
{
    SetScale(kDefaultDPI);
}

int CDPI::GetDPIOfMonitor(HMONITOR hMonitor)
{
    if (!IsWindows81OrGreater()) {
        const HDC hScreen = ::GetDC(nullptr);
        const int iDPI = ::GetDeviceCaps(hScreen, LOGPIXELSX);
        ::ReleaseDC(nullptr, hScreen);
        // A zero reading from the screen DC falls back to 96.
        return iDPI > 0 ? iDPI : kDefaultDPI;
    }
    const auto pGetDpiForMonitor = SystemFunction<GetDpiForMonitorFn>(L"Shcore.dll", "GetDpiForMonitor");
    // No monitor is a caller's mistake, not the system's: no message box for it.
    if (pGetDpiForMonitor == nullptr || hMonitor == nullptr) return kDefaultDPI;
    UINT dpiX = kDefaultDPI;
    UINT dpiY = kDefaultDPI;
    if (FAILED(pGetDpiForMonitor(hMonitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY))) {
        ::MessageBoxW(nullptr, L"GetDpiForMonitor failed", L"Notification", MB_OK);
        return kDefaultDPI;
    }
    return static_cast<int>(dpiX);
}

int CDPI::GetDPIOfMonitorNearestToPoint(POINT pt)
{
    return GetDPIOfMonitor(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST));
}

int CDPI::GetMainMonitorDPI()
{
    // (1, 1) lies on the primary monitor, whose top-left corner is the virtual-screen origin (0,
    // 0).
    return GetDPIOfMonitorNearestToPoint(POINT{1, 1});
}

PROCESS_DPI_AWARENESS CDPI::GetDPIAwareness()
{
    if (!IsWindows81OrGreater()) return m_Awareness;
    const auto pGet = SystemFunction<GetProcessDpiAwarenessFn>(L"Shcore.dll", "GetProcessDpiAwareness");
    PROCESS_DPI_AWARENESS awareness = m_Awareness;
    // When the query fails, the stored awareness is kept and returned unchanged.
    if (pGet != nullptr && SUCCEEDED(pGet(nullptr, &awareness))) m_Awareness = awareness;
    return m_Awareness;
}

bool CDPI::SetDPIAwareness(PROCESS_DPI_AWARENESS Awareness)
{
    if (!IsWindows81OrGreater()) {
        m_Awareness = Awareness;
        return false;
    }
    const auto pSet = SystemFunction<SetProcessDpiAwarenessFn>(L"Shcore.dll", "SetProcessDpiAwareness");
    if (pSet == nullptr || FAILED(pSet(Awareness))) return false;
    m_Awareness = Awareness;
    return true;
}

void CDPI::UseWindow(HWND hWnd)
{
    GetDPIAwareness();
    const auto pGetContext =
        SystemFunction<GetWindowDpiAwarenessContextFn>(L"User32.dll", "GetWindowDpiAwarenessContext");
    const auto pGetAwareness =
        SystemFunction<GetAwarenessFromDpiAwarenessContextFn>(L"User32.dll", "GetAwarenessFromDpiAwarenessContext");
    if (pGetContext != nullptr && pGetAwareness != nullptr) {
        // DPI_AWARENESS values 0, 1 and 2 match PROCESS_DPI_AWARENESS's unaware, system-aware and
        // per-monitor values, so the cast maps them directly. DPI_AWARENESS_INVALID (-1) keeps the
        // process awareness read just before.
        const DPI_AWARENESS awareness = pGetAwareness(pGetContext(hWnd));
        if (awareness != DPI_AWARENESS_INVALID) m_Awareness = static_cast<PROCESS_DPI_AWARENESS>(awareness);
    }
    SetScale(static_cast<UINT>(GetDPIOfMonitor(::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST))));
}

void CDPI::SetScale(UINT uDPI)
{
    // MulDiv rounds to nearest: 144 DPI gives 150, 120 gives 125, and 96 gives 100.
    m_nScale = ::MulDiv(static_cast<int>(uDPI), 100, 96);
    if (m_nScaleFirst == 0) m_nScaleFirst = m_nScale;
}

int CDPI::GetScale() const
{
    if (m_Awareness == PROCESS_DPI_UNAWARE) return 100;
    if (m_Awareness == PROCESS_SYSTEM_DPI_AWARE) return m_nScaleFirst;
    return m_nScale;
}

int CDPI::GetDPI() const
{
    if (m_Awareness == PROCESS_DPI_UNAWARE) return 96;
    // The DPI is derived back from the scale, so a scale of 150 gives MulDiv(150, 96, 100) = 144.
    return ::MulDiv(GetScale(), 96, 100);
}

int CDPI::Scale(int iValue) const
{
    if (m_Awareness == PROCESS_DPI_UNAWARE) return iValue;
    return ::MulDiv(iValue, GetScale(), 100);
}

int CDPI::ScaleBack(int iValue) const
{
    if (m_Awareness == PROCESS_DPI_UNAWARE) return iValue;
    return ::MulDiv(iValue, 100, GetScale());
}

RECT CDPI::Scale(RECT rc) const
{
    Scale(&rc);
    return rc;
}

void CDPI::Scale(RECT* pRect) const
{
    const int cx = pRect->right - pRect->left;
    const int cy = pRect->bottom - pRect->top;
    pRect->left = Scale(pRect->left);
    pRect->top = Scale(pRect->top);
    // Width and height are scaled on their own, so a rectangle's size does not depend on where it
    // sits. At scale 125, {1, 1, 2, 2} keeps width 1 and ends at 2, where scaling the right edge
    // directly would give 3.
    pRect->right = pRect->left + Scale(cx);
    pRect->bottom = pRect->top + Scale(cy);
}

void CDPI::ScaleBack(RECT* pRect) const
{
    const int cx = pRect->right - pRect->left;
    const int cy = pRect->bottom - pRect->top;
    pRect->left = ScaleBack(pRect->left);
    pRect->top = ScaleBack(pRect->top);
    pRect->right = pRect->left + ScaleBack(cx);
    pRect->bottom = pRect->top + ScaleBack(cy);
}

SIZE CDPI::Scale(SIZE sz) const
{
    Scale(&sz);
    return sz;
}

void CDPI::Scale(SIZE* pSize) const
{
    pSize->cx = Scale(pSize->cx);
    pSize->cy = Scale(pSize->cy);
}

}  // namespace SkinUI
