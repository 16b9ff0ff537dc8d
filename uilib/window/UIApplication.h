// The process-level application object: COM/OLE, the skin source, the single-instance guard, the main
// window and the message loop.
#pragma once

#include "base/Handles.h"
#include "base/SkinString.h"
#include "base/UIDefines.h"
#include "window/UIAppRegistryKey.h"

namespace SkinUI {

class CUIFrameWnd;

// Exactly one exists per process (UIGetApp returns it). Life cycle:
//   construct -> SetSingleApplication / one SetResType_* call -> InitInstance (a derived class creates
//   the main window there) -> Run -> ExitInstance.
// When InitInstance fails, ExitInstance is not called.
class SKINUI_API CUIApplication {
public:
    CUIApplication();
    virtual ~CUIApplication();
    CUIApplication(const CUIApplication&) = delete;
    CUIApplication& operator=(const CUIApplication&) = delete;

    // Where skin files come from; each call selects one kind of source.
    // A folder relative to the executable's folder (kind 1).
    virtual void SetResType_File(LPCTSTR pstrPath);
    // An index document held as an executable resource (kind 3).
    virtual void SetResType_Resource(LPCTSTR pstrPath, LPCTSTR pstrResName, LPCTSTR pstrResType);
    // A ZIP file relative to the executable's folder (kind 2).
    virtual void SetResType_ZIP(LPCTSTR pstrPath, LPCTSTR pstrZipFile, bool bCached = true, LPCTSTR pstrPwd = nullptr);
    // A ZIP archive stored as an executable resource with integer id nID (kind 4).
    virtual void SetResType_ZipResource(LPCTSTR pstrPath, LPCTSTR pstrPwd, UINT nID, LPCTSTR pstrType);

    // Initialises COM and OLE, the skin source and the single-instance guard. Returns false when COM
    // fails or another instance holds the guard (that instance is signalled first).
    virtual bool InitInstance(HINSTANCE hInstance);
    // Runs the message loop until WM_QUIT.
    virtual void Run();

    virtual UINT GetProfileIntW(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault);
    virtual int WriteProfileInt(LPCTSTR pszSection, LPCTSTR pszKey, int nValue);
    virtual CSkinString GetProfileStringW(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault = nullptr);
    virtual int WriteProfileStringW(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszValue);
    virtual int GetProfileBinary(LPCTSTR pszSection, LPCTSTR pszKey, BYTE** ppData, UINT* pBytes);
    virtual int WriteProfileBinary(LPCTSTR pszSection, LPCTSTR pszKey, const BYTE* pData, UINT nBytes);

    // Deletes the main window object, releases the guard and shuts the library, OLE and COM down.
    virtual int ExitInstance();
    // Hands the recorded skin source to the paint manager.
    virtual void InitResource();

    // Enables the guard; false (and no change) for a null or empty name.
    bool SetSingleApplication(bool bSingle, LPCTSTR pstrName);
    void SetRegistryKey(LPCTSTR pszCompany, LPCTSTR pszAppOrFile);
    void SetAppName(LPCTSTR pstrName);
    const CSkinString& GetAppName() const;
    // The executable's folder with a trailing backslash, known after InitInstance.
    CSkinString GetAppPath() const;
    CUIFrameWnd* GetMainWnd() const;
    // The registered message a second instance broadcasts; 0 without the guard.
    UINT GetSingleInstanceMessage() const;

protected:
    CUIAppRegistryKey m_RegistryKey;
    CUIFrameWnd* m_pMainWnd = nullptr;  // owned; created by the derived InitInstance
    CSkinString m_strInstancePath;
    CSkinString m_strAppName;
    int m_nResType = 0;
    CSkinString m_strResPath;
    CSkinString m_strResName;
    CSkinString m_strResType;
    CSkinString m_strZipFile;
    bool m_bCachedZip = false;
    CSkinString m_strZipPwd;
    UINT m_nZipResID = 0;
    CSkinString m_strZipResType;
    bool m_bSingleApp = false;
    CSkinString m_strSingleName;
    CKernelHandle m_hSingleMutex;
    UINT m_uSingleMessage = 0;

private:
    // Opens the ZIP resource for kind 4; false when it is missing or empty.
    bool LoadZipResource();
    // Takes the guard; false when another instance holds it.
    bool AcquireSingleInstance();
};

// The process's application object.
SKINUI_API CUIApplication* UIGetApp();

}  // namespace SkinUI
