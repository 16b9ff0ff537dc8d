// Helpers of the skin builder tests: a watcher that answers the builder's message boxes, a description
// of a built tree and the builder's small skins carried as resources.
#pragma once

#include "control/ContainerUI.h"
#include "control/ControlUI.h"

#include <windows.h>

#include <string>
#include <vector>

namespace buildertest {

// Resource ids (type "XMLRES") of the small skins in data/builder.
constexpr UINT kSmallSkin = 150;
constexpr UINT kPartSkin = 151;
constexpr UINT kWithPartSkin = 152;

// The bytes of one of those resources.
inline std::string SkinResource(UINT id)
{
    const HMODULE hModule = ::GetModuleHandleW(nullptr);
    const HRSRC hResource = ::FindResourceW(hModule, MAKEINTRESOURCEW(id), L"XMLRES");
    if (hResource == nullptr) return std::string();
    const void* pData = ::LockResource(::LoadResource(hModule, hResource));
    return std::string(static_cast<const char*>(pData), ::SizeofResource(hModule, hResource));
}

// While it lives, every dialog box the test thread opens is recorded (caption and text) and closed
// with IDOK as soon as it has been initialised, so a message box never waits for a user.
class CMessageBoxWatcher {
public:
    struct TBox {
        std::wstring caption;
        std::wstring text;
    };

    CMessageBoxWatcher()
    {
        s_pActive = this;
        m_hHook = ::SetWindowsHookExW(WH_CALLWNDPROCRET, &Hook, nullptr, ::GetCurrentThreadId());
    }
    ~CMessageBoxWatcher()
    {
        ::UnhookWindowsHookEx(m_hHook);
        s_pActive = nullptr;
    }
    CMessageBoxWatcher(const CMessageBoxWatcher&) = delete;
    CMessageBoxWatcher& operator=(const CMessageBoxWatcher&) = delete;

    bool Hooked() const { return m_hHook != nullptr; }
    std::vector<TBox> boxes;

private:
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        const auto* pMsg = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (nCode == HC_ACTION && pMsg->message == WM_INITDIALOG && s_pActive != nullptr) {
            wchar_t caption[256] = {};
            wchar_t text[1024] = {};
            ::GetWindowTextW(pMsg->hwnd, caption, 256);
            // The message text is the box's static control 0xFFFF.
            ::GetDlgItemTextW(pMsg->hwnd, 0xFFFF, text, 1024);
            s_pActive->boxes.push_back({caption, text});
            ::PostMessageW(pMsg->hwnd, WM_COMMAND, IDOK, 0);
        }
        return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    }

    static inline CMessageBoxWatcher* s_pActive = nullptr;
    HHOOK m_hHook = nullptr;
};

inline SkinUI::IContainerUI* Container(SkinUI::CControlUI* pControl)
{
    return static_cast<SkinUI::IContainerUI*>(pControl->GetInterface(L"IContainer"));
}

// "Class(name,text,width,height)[children;...]" for the whole tree below pControl.
inline std::wstring Describe(SkinUI::CControlUI* pControl)
{
    if (pControl == nullptr) return L"null";
    std::wstring s = pControl->GetClass();
    s += L"(" + std::wstring(pControl->GetName().GetData()) + L"," + pControl->GetText().GetData() + L"," +
         std::to_wstring(pControl->GetFixedWidth()) + L"," + std::to_wstring(pControl->GetFixedHeight()) + L")";
    if (SkinUI::IContainerUI* pContainer = Container(pControl)) {
        s += L"[";
        for (int i = 0; i < pContainer->GetCount(); ++i)
            s += Describe(pContainer->GetItemAt(i)) + L";";
        s += L"]";
    }
    return s;
}

// The names of the direct children of a container.
inline std::vector<std::wstring> ChildNames(SkinUI::CControlUI* pControl)
{
    std::vector<std::wstring> names;
    SkinUI::IContainerUI* pContainer = Container(pControl);
    for (int i = 0; pContainer != nullptr && i < pContainer->GetCount(); ++i)
        names.push_back(pContainer->GetItemAt(i)->GetName().GetData());
    return names;
}

}  // namespace buildertest
