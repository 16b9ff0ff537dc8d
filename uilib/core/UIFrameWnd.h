// The frame window class that applications derive their skinned windows from.
#pragma once

#include "core/PaintManagerUI.h"
#include "core/WindowWnd.h"

namespace SkinUI {

class CUIApplication;

// A top-level window with its own paint manager. It answers the application's single-instance message
// (sent by a second copy of the program) by showing, restoring and raising itself. Building from a
// skin file, caption dragging and notification maps arrive with the skin builder.
class SKINUI_API CUIFrameWnd : public CWindowWnd {
public:
    CUIFrameWnd() = default;

    CPaintManagerUI* GetManager() { return &m_pm; }
    // Set by CUIApplication::Run on the main window; lets the window recognise the single-instance message.
    void SetApplication(CUIApplication* pApp) { m_pApp = pApp; }

protected:
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // Called once the window is ready; where subclasses look up their controls.
    virtual void InitWindow() {}

    CPaintManagerUI m_pm;

private:
    bool IsSingleInstanceMessage(UINT uMsg) const;

    CUIApplication* m_pApp = nullptr;
};

}  // namespace SkinUI
