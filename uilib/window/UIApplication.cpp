/*
 * Holds the process-wide application object: it records which skin source was chosen, then during
 * InitInstance starts COM and OLE, hands that source to CPaintManagerUI and takes the optional
 * single-instance mutex. The constructor publishes this into s_pApp for UIGetApp, and the
 * destructor clears it only while it still points here. Run links the main window back to the
 * application so it can answer the single-instance message, then pumps messages; ExitInstance
 * tears everything down in reverse. Profile calls are forwarded to the embedded CUIAppRegistryKey.
 */
#include "window/UIApplication.h"

#include "manager/PaintManagerUI.h"
#include "skin/ResourceFile.h"
#include "skin/ResourceManager.h"
#include "window/UIFrameWnd.h"

#include <objbase.h>
#include <ole2.h>

namespace SkinUI {

namespace {
// Holds the last constructed application; a later construction overwrites it.
CUIApplication* s_pApp = nullptr;
// The index document loaded for folder skins (kind 1) and ZIP-resource skins (kind 4).
const wchar_t kResourceIndex[] = L"res.xml";
}  // namespace

CUIApplication* UIGetApp()
{
    return s_pApp;
}

CUIApplication::CUIApplication()
{
    s_pApp = this;
}

CUIApplication::~CUIApplication()
{
    // The guard keeps a destroyed older object from clearing a newer application's pointer.
    if (s_pApp == this) s_pApp = nullptr;
}

void CUIApplication::SetResType_File(LPCTSTR pstrPath)
{
    m_nResType = 1;
    m_strResPath = pstrPath;
}

void CUIApplication::SetResType_Resource(LPCTSTR pstrPath, LPCTSTR pstrResName, LPCTSTR pstrResType)
{
    m_nResType = 3;
    m_strResPath = pstrPath;
    m_strResName = pstrResName;
    m_strResType = pstrResType;
}

void CUIApplication::SetResType_ZIP(LPCTSTR pstrPath, LPCTSTR pstrZipFile, bool bCached, LPCTSTR pstrPwd)
{
    m_nResType = 2;
    m_strResPath = pstrPath;
    m_strZipFile = pstrZipFile;
    m_bCachedZip = bCached;
    m_strZipPwd = pstrPwd;
}

void CUIApplication::SetResType_ZipResource(LPCTSTR pstrPath, LPCTSTR pstrPwd, UINT nID, LPCTSTR pstrType)
{
    m_nResType = 4;
    m_strResPath = pstrPath;
    m_strZipPwd = pstrPwd;
    m_nZipResID = nID;
    m_strZipResType = pstrType;
}

bool CUIApplication::InitInstance(HINSTANCE hInstance)
{
    // A failed CoInitialize returns before anything else is set up.
    if (FAILED(::CoInitialize(nullptr))) return false;
    ::OleInitialize(nullptr);
    CPaintManagerUI::SetInstance(hInstance);
    m_strInstancePath = CPaintManagerUI::GetInstancePath();
    InitResource();
    // Resources load before the guard is checked, so a second instance also loads them before it
    // returns false.
    return AcquireSingleInstance();
}

bool CUIApplication::AcquireSingleInstance()
{
    // Without a name the guard counts as acquired, and m_uSingleMessage stays 0.
    if (!m_bSingleApp || m_strSingleName.IsEmpty()) return true;
    // Every instance registers the same name and so gets the same message number, which the
    // running main window compares against.
    m_uSingleMessage = ::RegisterWindowMessageW(m_strSingleName);
    m_hSingleMutex.Reset(::CreateMutexW(nullptr, FALSE, m_strSingleName));
    // GetLastError must be read right after CreateMutexW; ERROR_ALREADY_EXISTS means the named
    // mutex already existed, and the handle is still kept in m_hSingleMutex.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return true;
    DWORD dwRecipients = BSM_APPLICATIONS;
    ::BroadcastSystemMessageW(BSF_NOHANG, &dwRecipients, m_uSingleMessage, 0, 0);
    return false;
}

void CUIApplication::InitResource()
{
    CPaintManagerUI::SetResourceType(m_nResType);
    // The kind is read back from the paint manager, so the switch follows whatever SetResourceType
    // accepted.
    const int nKind = CPaintManagerUI::GetResourceType();
    // Paths are joined to the executable's folder: "C:\App\" plus "skin\" gives "C:\App\skin\".
    CPaintManagerUI::SetResourcePath(m_strInstancePath + m_strResPath);
    switch (nKind) {
        case 1:
            CResourceManager::GetInstance()->LoadResource(kResourceIndex, nullptr);
            break;
        case 2:
            // The ZIP file's path is also taken relative to the executable's folder.
            CPaintManagerUI::SetResourceZip(m_strInstancePath + m_strZipFile, true, nullptr);
            break;
        case 3:
            // Kind 3 loads the index named m_strResName from resource type m_strResType.
            CResourceManager::GetInstance()->LoadResource(m_strResName.GetData(), m_strResType);
            break;
        case 4:
            // The index is loaded only when the archive resource was found.
            if (LoadZipResource()) CResourceManager::GetInstance()->LoadResource(kResourceIndex, nullptr);
            break;
        default:
            break;
    }
}

bool CUIApplication::LoadZipResource()
{
    const BYTE* pData = nullptr;
    DWORD dwSize = 0;
    // Only the low word of the id is used, because MAKEINTRESOURCEW takes a 16-bit value; an id of
    // 0x10065 is looked up as 0x65.
    if (!CResourceFile::FindModuleResource(CPaintManagerUI::GetResourceDll(), MAKEINTRESOURCEW(LOWORD(m_nZipResID)),
                                           m_strZipResType, pData, dwSize)) {
        return false;
    }
    // A module's resources stay mapped while the module is loaded, so the bytes outlive this call.
    CPaintManagerUI::SetResourceZip(const_cast<BYTE*>(pData), dwSize, m_strZipPwd);
    return true;
}

void CUIApplication::Run()
{
    // The link must exist before the loop so the first broadcast is recognised; with no main
    // window, the loop still runs.
    if (m_pMainWnd != nullptr) m_pMainWnd->SetApplication(this);
    CPaintManagerUI::MessageLoop();
}

int CUIApplication::ExitInstance()
{
    // Teardown runs main window, mutex, library, OLE, then COM, the reverse of InitInstance.
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    // Releasing the mutex lets a later launch become the running instance.
    m_hSingleMutex.Reset();
    CPaintManagerUI::Term();
    ::OleUninitialize();
    ::CoUninitialize();
    return 0;
}

UINT CUIApplication::GetProfileIntW(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault)
{
    return m_RegistryKey.ReadInt(pszSection, pszKey, nDefault);
}

int CUIApplication::WriteProfileInt(LPCTSTR pszSection, LPCTSTR pszKey, int nValue)
{
    return m_RegistryKey.WriteInt(pszSection, pszKey, nValue);
}

CSkinString CUIApplication::GetProfileStringW(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault)
{
    return m_RegistryKey.ReadString(pszSection, pszKey, pszDefault);
}

int CUIApplication::WriteProfileStringW(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszValue)
{
    return m_RegistryKey.WriteString(pszSection, pszKey, pszValue);
}

int CUIApplication::GetProfileBinary(LPCTSTR pszSection, LPCTSTR pszKey, BYTE** ppData, UINT* pBytes)
{
    return m_RegistryKey.ReadBinary(pszSection, pszKey, ppData, pBytes);
}

int CUIApplication::WriteProfileBinary(LPCTSTR pszSection, LPCTSTR pszKey, const BYTE* pData, UINT nBytes)
{
    return m_RegistryKey.WriteBinary(pszSection, pszKey, pData, nBytes);
}

bool CUIApplication::SetSingleApplication(bool bSingle, LPCTSTR pstrName)
{
    // A null or empty name is rejected without touching the current settings.
    if (pstrName == nullptr || pstrName[0] == L'\0') return false;
    m_bSingleApp = bSingle;
    m_strSingleName = pstrName;
    return true;
}

void CUIApplication::SetRegistryKey(LPCTSTR pszCompany, LPCTSTR pszAppOrFile)
{
    m_RegistryKey.SetRegistryKey(pszCompany, pszAppOrFile);
}

void CUIApplication::SetAppName(LPCTSTR pstrName)
{
    m_strAppName = pstrName;
}

const CSkinString& CUIApplication::GetAppName() const
{
    return m_strAppName;
}

CSkinString CUIApplication::GetAppPath() const
{
    // Returns a copy, which is empty before InitInstance.
    return m_strInstancePath;
}

CUIFrameWnd* CUIApplication::GetMainWnd() const
{
    return m_pMainWnd;
}

UINT CUIApplication::GetSingleInstanceMessage() const
{
    return m_uSingleMessage;
}

}  // namespace SkinUI
