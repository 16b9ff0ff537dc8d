// Helpers shared by the paint manager tests: a real top-level window whose every message is offered to
// its paint manager first (as the frame window does), controls that log what reaches them, and a
// notification recorder.
#pragma once

#include "../support/PumpUntil.h"
#include "control/ContainerUI.h"
#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"

#include <algorithm>
#include <string>
#include <vector>

namespace PaintTest {

// One event as a control received it.
struct TLogEntry {
    SkinUI::CControlUI* pReceiver;
    int nType;
    SkinUI::CControlUI* pSource;
    WPARAM wParam;

    bool operator==(const TLogEntry& other) const
    {
        return pReceiver == other.pReceiver && nType == other.nType && pSource == other.pSource;
    }
};

// Every probe appends what it receives here.
inline std::vector<TLogEntry>& EventLog()
{
    static std::vector<TLogEntry> s_log;
    return s_log;
}

// A control (or container) that logs its events, counts its paints and placements, and behaves as a
// button would: a button-up inside it notifies "click".
template <class Base>
class CProbe : public Base {
public:
    void Event(SkinUI::TEventUI& event) override
    {
        EventLog().push_back({this, event.nType, event.pSource, event.wParam});
        Base::Event(event);
    }
    void DoEvent(SkinUI::TEventUI& event) override
    {
        if (event.nType == SkinUI::EVENT_BUTTONUP && event.pSource == this &&
            ::PtInRect(&this->m_rcItem, event.ptCursor) && this->m_pManager != nullptr) {
            this->m_pManager->SendNotify(this, SkinUI::NOTIFY_CLICK);
        }
        Base::DoEvent(event);
    }
    UINT GetControlFlags() const override { return m_uFlags; }
    bool Paint(HDC hDC, const RECT& rcPaint, SkinUI::CControlUI* pStopControl) override
    {
        ++nPaints;
        lastPaint = rcPaint;
        return Base::Paint(hDC, rcPaint, pStopControl);
    }
    void SetPos(RECT rc, bool bNeedInvalidate = true) override
    {
        ++nPlacements;
        Base::SetPos(rc, bNeedInvalidate);
    }

    UINT m_uFlags = 0;
    int nPaints = 0;
    int nPlacements = 0;
    RECT lastPaint = {};
};

using CProbeControl = CProbe<SkinUI::CControlUI>;
using CProbeContainer = CProbe<SkinUI::CContainerUI>;

// A probe placed as a floating child at (x, y) with a fixed size, optionally coloured.
inline CProbeControl* MakeFloat(SkinUI::CContainerUI* pParent, int x, int y, int cx, int cy, DWORD dwColor = 0)
{
    auto* pControl = new CProbeControl;
    pControl->SetFloat(true);
    pControl->SetFixedXY(SIZE{x, y});
    pControl->SetFixedWidth(cx);
    pControl->SetFixedHeight(cy);
    pControl->SetBkColor(dwColor);
    pParent->Add(pControl);
    return pControl;
}

class CRecorder : public SkinUI::INotifyUI {
public:
    struct TRecord {
        std::wstring type;
        SkinUI::CControlUI* pSource;
        WPARAM wParam;
        DWORD dwThread;
    };
    void Notify(SkinUI::TNotifyUI& msg) override
    {
        records.push_back({msg.sMsgType.GetData(), msg.pSource, msg.wParam, ::GetCurrentThreadId()});
    }
    // The types received, optionally only those of one name.
    std::vector<std::wstring> Types(const wchar_t* only = nullptr) const
    {
        std::vector<std::wstring> types;
        for (const TRecord& r : records) {
            if (only == nullptr || r.type == only) types.push_back(r.type);
        }
        return types;
    }
    int Count(const wchar_t* type) const { return static_cast<int>(Types(type).size()); }
    std::vector<TRecord> records;
};

// A visible borderless top-level window at (x, y) on the screen; its procedure offers every message to
// the manager and leaves the rest to DefWindowProc.
class CHostWindow {
public:
    explicit CHostWindow(int cx = 200, int cy = 150, int x = 0, int y = 0, DWORD dwStyle = WS_POPUP,
                         HWND hWndParent = nullptr)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"VexmoraPaintTestHost";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", dwStyle, x, y, cx, cy, hWndParent, nullptr, wc.hInstance,
                                   nullptr);
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        manager.Init(m_hWnd, L"host");
    }
    // The manager still sees the window's last messages.
    ~CHostWindow() { ::DestroyWindow(m_hWnd); }
    CHostWindow(const CHostWindow&) = delete;
    CHostWindow& operator=(const CHostWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    // Shown without activation: Wine without a window manager takes seconds to hide or destroy a window
    // that was active.
    void Show() const { ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE); }
    void Activate() const { ::SetForegroundWindow(m_hWnd); }
    // Paints what is invalid now (WM_PAINT is sent at once).
    void Paint() const { ::UpdateWindow(m_hWnd); }
    // Paints, then handles every queued message, including the paints and notifications that follow.
    void Settle() const
    {
        Paint();
        Pump();
    }

    // Dispatches every message queued for this thread.
    static void Pump()
    {
        MSG msg = {};
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // Pumps until the predicate holds or the time is up; returns the predicate's last value.
    template <class Predicate>
    static bool PumpUntil(Predicate done, DWORD dwTimeoutMs = 3000)
    {
        return TestSupport::PumpUntil(&Pump, done, dwTimeoutMs);
    }

    // The off-screen pixel at a client point as 0xAARRGGBB (the surface must exist).
    DWORD Pixel(int x, int y) const
    {
        DIBSECTION dib = {};
        ::GetObjectW(manager.GetOffscreenBitmap(), sizeof(dib), &dib);
        ::GdiFlush();
        const auto* pBits = static_cast<const DWORD*>(dib.dsBm.bmBits);
        return pBits[(dib.dsBm.bmHeight - 1 - y) * dib.dsBm.bmWidth + x];
    }
    // Writes a value into every off-screen pixel.
    void FillOffscreen(DWORD dwValue) const
    {
        DIBSECTION dib = {};
        ::GetObjectW(manager.GetOffscreenBitmap(), sizeof(dib), &dib);
        ::GdiFlush();
        auto* pBits = static_cast<DWORD*>(dib.dsBm.bmBits);
        std::fill(pBits, pBits + dib.dsBm.bmWidth * dib.dsBm.bmHeight, dwValue);
    }
    SIZE OffscreenSize() const
    {
        BITMAP bm = {};
        if (::GetObjectW(manager.GetOffscreenBitmap(), sizeof(bm), &bm) == 0) return SIZE{};
        return SIZE{bm.bmWidth, bm.bmHeight};
    }

    SkinUI::CPaintManagerUI manager;

private:
    static LRESULT CALLBACK HostProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* pThis = reinterpret_cast<CHostWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (pThis != nullptr) {
            ++pThis->messagesSeen[uMsg & 0xFFFF];
            LRESULT lRes = 0;
            if (pThis->manager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
        }
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

    HWND m_hWnd = nullptr;

public:
    // How often each message number reached the window procedure.
    std::vector<int> messagesSeen = std::vector<int>(0x10000, 0);
};

inline LPARAM ClientPoint(int x, int y)
{
    return MAKELPARAM(x, y);
}

}  // namespace PaintTest
