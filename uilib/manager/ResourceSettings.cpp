// The paint manager's process-wide resource settings: the application module and where skin files,
// images and language files are read from.
#include "manager/PaintManagerUI.h"

#include "skin/ResourceFile.h"
#include "skin/ZipArchive.h"

namespace SkinUI {

HINSTANCE CPaintManagerUI::m_hInstance = nullptr;
HINSTANCE CPaintManagerUI::m_hResourceInstance = nullptr;
CSkinString CPaintManagerUI::m_pStrResourcePath;
CSkinString CPaintManagerUI::m_pStrResourceZip;
CSkinString CPaintManagerUI::m_pStrResourceZipPwd;
bool CPaintManagerUI::m_bCachedResourceZip = false;
HZIPARCHIVE CPaintManagerUI::m_hResourceZip = nullptr;
int CPaintManagerUI::m_nResType = 0;

namespace {
// Recorded as m_pStrResourceZip for an archive opened from memory; the memory overload of
// SetResourceZip compares against it to tell that such an archive is already open.
const wchar_t kMemoryZipName[] = L"membuffer";
}

void CPaintManagerUI::SetInstance(HINSTANCE hInst)
{
    m_hInstance = hInst;
}

HINSTANCE CPaintManagerUI::GetInstance()
{
    return m_hInstance;
}

// Returns the folder of the application module with its trailing backslash. For example, a module
// at "D:\\app\\bin\\app.exe" gives "D:\\app\\bin\\". The result is empty when no instance was set,
// when the call fails, or when the path filled the buffer.
CSkinString CPaintManagerUI::GetInstancePath()
{
    if (m_hInstance == nullptr) return CSkinString();
    wchar_t szModule[MAX_PATH + 1] = {};
    const DWORD len = ::GetModuleFileNameW(m_hInstance, szModule, MAX_PATH);
    // GetModuleFileNameW returns the buffer size when it truncates, so len == MAX_PATH means the
    // path is incomplete.
    if (len == 0 || len >= MAX_PATH) return CSkinString();
    CSkinString path(szModule);
    const int pos = path.ReverseFind(L'\\');
    return pos >= 0 ? path.Left(pos + 1) : CSkinString();
}

CSkinString CPaintManagerUI::GetCurrentPath()
{
    wchar_t szPath[MAX_PATH] = {};
    const DWORD len = ::GetCurrentDirectoryW(MAX_PATH, szPath);
    // GetCurrentDirectoryW returns the size it needs when the buffer is too small, so any len of
    // MAX_PATH or more is rejected.
    return len > 0 && len < MAX_PATH ? CSkinString(szPath) : CSkinString();
}

void CPaintManagerUI::SetCurrentPath(LPCTSTR pStrPath)
{
    ::SetCurrentDirectoryW(pStrPath);
}

void CPaintManagerUI::SetResourceDll(HINSTANCE hInst)
{
    m_hResourceInstance = hInst;
}

HINSTANCE CPaintManagerUI::GetResourceDll()
{
    // Falls back to the application module when no separate resource module was set.
    return m_hResourceInstance != nullptr ? m_hResourceInstance : m_hInstance;
}

void CPaintManagerUI::SetResourcePath(LPCTSTR pStrPath)
{
    m_pStrResourcePath = pStrPath;
    // An empty path stays empty. Otherwise a separator is appended so callers can add file names
    // directly: "skin" becomes "skin\\", while "skin/" is kept as it is.
    if (m_pStrResourcePath.IsEmpty()) return;
    const wchar_t last = m_pStrResourcePath[m_pStrResourcePath.GetLength() - 1];
    if (last != L'\\' && last != L'/') m_pStrResourcePath += L'\\';
}

const CSkinString& CPaintManagerUI::GetResourcePath()
{
    return m_pStrResourcePath;
}

void CPaintManagerUI::SetResourceType(int nType)
{
    m_nResType = nType;
}

int CPaintManagerUI::GetResourceType()
{
    return m_nResType;
}

void CPaintManagerUI::SetResourceZip(LPCTSTR pstrZip, bool bCachedResourceZip, LPCTSTR password)
{
    // Only the name and the caching mode are compared, so a call that changes just the password
    // does nothing.
    if (m_pStrResourceZip == pstrZip && m_bCachedResourceZip == bCachedResourceZip) return;
    // Copied first: the texts may be the current settings themselves.
    const CSkinString name(pstrZip);
    const CSkinString pwd(password);
    CloseResourceZip();
    m_pStrResourceZip = name;
    m_bCachedResourceZip = bCachedResourceZip;
    m_pStrResourceZipPwd = pwd;
    // Without caching, only the name and password are recorded, and m_hResourceZip stays null
    // after CloseResourceZip.
    if (!bCachedResourceZip) return;
    const std::string ansiPassword = ZipPasswordToAnsi(m_pStrResourceZipPwd);
    // The archive is opened at the path CResourceFile::GetArchivePath returns, with the password
    // converted by ZipPasswordToAnsi.
    m_hResourceZip = OpenZipArchive(CResourceFile::GetArchivePath(), ansiPassword.c_str());
}

void CPaintManagerUI::SetResourceZip(LPVOID pVoid, unsigned int len, LPCTSTR password)
{
    // While a memory archive is open, later calls keep the first buffer until CloseResourceZip or
    // a file-based SetResourceZip changes the name.
    if (m_pStrResourceZip == kMemoryZipName) return;
    const CSkinString pwd(password);
    CloseResourceZip();
    m_pStrResourceZip = kMemoryZipName;
    m_bCachedResourceZip = true;
    m_pStrResourceZipPwd = pwd;
    const std::string ansiPassword = ZipPasswordToAnsi(m_pStrResourceZipPwd);
    m_hResourceZip = OpenZipArchive(pVoid, len, ansiPassword.c_str());
}

void CPaintManagerUI::CloseResourceZip()
{
    // Clears every zip setting together, so IsCachedResourceZip returns false and
    // GetResourceZipHandle returns null afterwards.
    ReleaseZip(m_hResourceZip);
    m_hResourceZip = nullptr;
    m_pStrResourceZip.Empty();
    m_pStrResourceZipPwd.Empty();
    m_bCachedResourceZip = false;
}

const CSkinString& CPaintManagerUI::GetResourceZip()
{
    return m_pStrResourceZip;
}

const CSkinString& CPaintManagerUI::GetResourceZipPwd()
{
    return m_pStrResourceZipPwd;
}

HZIPARCHIVE CPaintManagerUI::GetResourceZipHandle()
{
    return m_hResourceZip;
}

bool CPaintManagerUI::IsCachedResourceZip()
{
    return m_bCachedResourceZip;
}

}  // namespace SkinUI
