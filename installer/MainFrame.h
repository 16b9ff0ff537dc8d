// The installer's wizard window.
#pragma once

#include "core/UIFrameWnd.h"

// Temporary shell of the wizard: a borderless window of the wizard's size that says what it is and
// ends the program when it is closed. The skinned pages replace it once the skin builder exists.
class CMainFrame : public SkinUI::CUIFrameWnd {
protected:
    LPCTSTR GetWindowClassName() const override { return L"MainFrame"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    void InitWindow() override;
    void OnFinalMessage(HWND hWnd) override;

private:
    void Paint();
};
