// Helpers shared by the control tests: a control that counts its instances, a notification recorder and
// a real window whose messages reach a paint manager.
#pragma once

#include "../support/PumpUntil.h"
#include "control/ControlUI.h"
#include "control/VerticalLayoutUI.h"
#include "manager/PaintManagerUI.h"

#include <string>
#include <vector>

namespace ControlTest {

// Counts live instances so that tests can see leaks and double frees.
template <class Base>
class CCounted : public Base {
public:
    CCounted() { ++s_nLive; }
    ~CCounted() override { --s_nLive; }
    static int s_nLive;
};

template <class Base>
int CCounted<Base>::s_nLive = 0;

using CCountedControl = CCounted<SkinUI::CControlUI>;
using CCountedLayout = CCounted<SkinUI::CVerticalLayoutUI>;

// One delivered notification.
struct TRecord {
    std::wstring type;
    SkinUI::CControlUI* pSource;
    WPARAM wParam;
    LPARAM lParam;
};

class CRecorder : public SkinUI::INotifyUI {
public:
    void Notify(SkinUI::TNotifyUI& msg) override
    {
        records.push_back({msg.sMsgType.GetData(), msg.pSource, msg.wParam, msg.lParam});
    }
    void KeepTypesStartingWith(const std::wstring& prefix)
    {
        std::vector<TRecord> kept;
        for (const TRecord& r : records) {
            if (r.type.compare(0, prefix.size(), prefix) == 0) kept.push_back(r);
        }
        records = kept;
    }
    std::vector<std::wstring> Types() const
    {
        std::vector<std::wstring> types;
        for (const TRecord& r : records)
            types.push_back(r.type);
        return types;
    }
    std::vector<TRecord> records;
};

// A hidden top-level window with a paint manager bound to it. Pump() hands the window's queued messages
// to the manager first, as the frame window does.
class CTestWindow {
public:
    CTestWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VexmoraControlTestWindow";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, wc.hInstance,
                                   nullptr);
        manager.Init(m_hWnd);
    }
    ~CTestWindow() { ::DestroyWindow(m_hWnd); }
    CTestWindow(const CTestWindow&) = delete;
    CTestWindow& operator=(const CTestWindow&) = delete;

    HWND Handle() const { return m_hWnd; }

    // Handles every message queued for the window.
    void Pump()
    {
        MSG msg = {};
        while (::PeekMessageW(&msg, m_hWnd, 0, 0, PM_REMOVE)) {
            LRESULT lRes = 0;
            if (!manager.MessageHandler(msg.message, msg.wParam, msg.lParam, lRes)) ::DispatchMessageW(&msg);
        }
    }

    // Pumps until the predicate holds or the time is up; returns the predicate's last value.
    template <class Predicate>
    bool PumpUntil(Predicate done, DWORD dwTimeoutMs = 3000)
    {
        return TestSupport::PumpUntil([this] { Pump(); }, done, dwTimeoutMs);
    }

    SkinUI::CPaintManagerUI manager;

private:
    HWND m_hWnd = nullptr;
};

}  // namespace ControlTest
