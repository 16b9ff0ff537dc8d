// The paint manager: one per skinned window, plus the process-wide resource settings.
#pragma once

#include "core/SkinString.h"
#include "core/UIDefines.h"

namespace SkinUI {

class CLangManagerUI;

// Hosts a window's control tree. This first cut holds only the process-wide settings (module handles,
// where skin resources come from), the window binding, the language manager and the message loop; the
// control tree, painting and input arrive with the control classes.
class SKINUI_API CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    void Init(HWND hWnd, LPCTSTR pstrName = nullptr);
    HWND GetPaintWindow() const { return m_hWndPaint; }
    // Marks the whole window for repainting.
    void Invalidate();
    CLangManagerUI* GetLangManager() const { return m_pLangManager; }

    // Process-wide module and resource settings.
    static void SetInstance(HINSTANCE hInst);
    static HINSTANCE GetInstance();
    // Folder of the module file of the instance, with a trailing backslash; empty without an instance.
    static CSkinString GetInstancePath();
    static CSkinString GetCurrentPath();
    static void SetCurrentPath(LPCTSTR pStrPath);
    static void SetResourceDll(HINSTANCE hInst);
    // The module searched for executable resources: the resource DLL, else the instance.
    static HINSTANCE GetResourceDll();
    // Stores the folder, appending a backslash unless it is empty or already ends in a separator.
    static void SetResourcePath(LPCTSTR pStrPath);
    static const CSkinString& GetResourcePath();
    static void SetResourceType(int nType);
    static int GetResourceType();
    // A ZIP archive relative to the resource folder; with bCachedResourceZip it stays open.
    static void SetResourceZip(LPCTSTR pstrZip, bool bCachedResourceZip = false, LPCTSTR password = nullptr);
    // A ZIP archive held in memory, named "membuffer". Only the first one given is kept; the bytes must
    // stay valid for the life of the process.
    static void SetResourceZip(LPVOID pVoid, unsigned int len, LPCTSTR password = nullptr);
    static const CSkinString& GetResourceZip();
    static const CSkinString& GetResourceZipPwd();
    static bool IsCachedResourceZip();

    // Runs the UI thread's message loop until WM_QUIT.
    static void MessageLoop();
    // Releases the process-wide tables at library shutdown.
    static void Term();

private:
    HWND m_hWndPaint = nullptr;
    CLangManagerUI* m_pLangManager;

    static HINSTANCE m_hInstance;
    static HINSTANCE m_hResourceInstance;
    static CSkinString m_pStrResourcePath;
    static CSkinString m_pStrResourceZip;
    static CSkinString m_pStrResourceZipPwd;
    static bool m_bCachedResourceZip;
    static LPVOID m_pResourceZipData;
    static unsigned int m_nResourceZipSize;
    static int m_nResType;
};

}  // namespace SkinUI
