// Scope guards for the wait cursor and for suspended window redrawing.
#pragma once

#include "base/UIDefines.h"

namespace SkinUI {

class CPaintManagerUI;

// Shows the system wait cursor for its lifetime, then restores the cursor it replaced.
class SKINUI_API CSkinWaitCursor {
public:
    CSkinWaitCursor();
    CSkinWaitCursor(const CSkinWaitCursor&) = delete;
    CSkinWaitCursor& operator=(const CSkinWaitCursor&) = delete;
    ~CSkinWaitCursor();

private:
    HCURSOR m_hOrigCursor;
};

// Suspends redrawing of the manager's window for its lifetime (WM_SETREDRAW), then repaints the whole
// window. Does nothing while the manager has no valid window.
class SKINUI_API CLockWindowUpdateUI {
public:
    explicit CLockWindowUpdateUI(CPaintManagerUI* pManager);
    CLockWindowUpdateUI(const CLockWindowUpdateUI&) = delete;
    CLockWindowUpdateUI& operator=(const CLockWindowUpdateUI&) = delete;
    ~CLockWindowUpdateUI();

private:
    HWND GetValidWindow() const;

    CPaintManagerUI* m_pManager;
};

}  // namespace SkinUI
