// The soft drop shadow around a top-level skinned window.
#pragma once

#include "core/UIDefines.h"

namespace SkinUI {

class CPaintManagerUI;

// Every paint manager owns one shadow and calls it at fixed points: once per process to register the
// shadow window class, when a tree is attached and whenever the window has been laid out. This first
// cut keeps those calls in place and draws nothing; the shadow window arrives with the window shadow.
class SKINUI_API CShadowUI {
public:
    CShadowUI() = default;
    virtual ~CShadowUI() = default;
    CShadowUI(const CShadowUI&) = delete;
    CShadowUI& operator=(const CShadowUI&) = delete;

    // Registers the shadow window class the first time; true then, false on later calls.
    static bool Initialize(HINSTANCE hInstance);
    // Creates the shadow for the manager's window when the window wants one.
    void Create(CPaintManagerUI* pPaintManager);
    // Redraws the shadow around hParent.
    void Update(HWND hParent);

private:
    static bool s_bRegistered;
};

}  // namespace SkinUI
