/*
 * Keeps process-wide resource settings in static members: the application and resource modules,
 * the resource folder and type, and a ZIP source with its password. The two SetResourceZip
 * overloads share one path. They call CloseResourceZip, store the new name, flag and password, and
 * for a cached source open the archive into s_hResourceZip. GetResourceZipHandle then hands that
 * archive to readers. Nothing here locks, so callers must keep the calls on one thread.
 */
#include "skin/ResourceSettings.h"

#include "skin/ResourceFile.h"

namespace SkinUI {

HINSTANCE CResourceSettings::s_hInstance = nullptr;
HINSTANCE CResourceSettings::s_hResourceInstance = nullptr;
CSkinString CResourceSettings::s_sResourcePath;
CSkinString CResourceSettings::s_sResourceZip;
CSkinString CResourceSettings::s_sResourceZipPwd;
bool CResourceSettings::s_bCachedResourceZip = false;
CZipArchiveHandle CResourceSettings::s_hResourceZip;
int CResourceSettings::s_nResType = 0;

namespace {
// Marks a memory archive in s_sResourceZip. The memory overload compares against it to keep only
// the first buffer.
const wchar_t kMemoryZipName[] = L"membuffer";
}

void CResourceSettings::SetInstance(HINSTANCE hInst)
{
    s_hInstance = hInst;
}

HINSTANCE CResourceSettings::GetInstance()
{
    return s_hInstance;
}

CSkinString CResourceSettings::GetInstancePath()
{
    if (s_hInstance == nullptr) return CSkinString();
    wchar_t szModule[MAX_PATH + 1] = {};
    const DWORD len = ::GetModuleFileNameW(s_hInstance, szModule, MAX_PATH);
    // GetModuleFileNameW returns the buffer size when it truncates, so a length of MAX_PATH or
    // more is treated as no path rather than a cut one.
    if (len == 0 || len >= MAX_PATH) return CSkinString();
    CSkinString path(szModule);
    const int pos = path.ReverseFind(L'\\');
    // For example "C:\App\app.exe" gives pos 6 and Left(7) "C:\App\".
    return pos >= 0 ? path.Left(pos + 1) : CSkinString();
}

CSkinString CResourceSettings::GetCurrentPath()
{
    wchar_t szPath[MAX_PATH] = {};
    const DWORD len = ::GetCurrentDirectoryW(MAX_PATH, szPath);
    // GetCurrentDirectoryW returns 0 on failure, and the size it needs (terminator included) when
    // the buffer is too small; both give an empty string.
    return len > 0 && len < MAX_PATH ? CSkinString(szPath) : CSkinString();
}

void CResourceSettings::SetCurrentPath(LPCTSTR pStrPath)
{
    ::SetCurrentDirectoryW(pStrPath);
}

void CResourceSettings::SetResourceDll(HINSTANCE hInst)
{
    s_hResourceInstance = hInst;
}

HINSTANCE CResourceSettings::GetResourceDll()
{
    return s_hResourceInstance != nullptr ? s_hResourceInstance : s_hInstance;
}

void CResourceSettings::SetResourcePath(LPCTSTR pStrPath)
{
    s_sResourcePath = pStrPath;
    if (s_sResourcePath.IsEmpty()) return;
    // "skins" becomes "skins\", while "skins\" and "skins/" stay as they are; the empty check
    // above keeps this index from being -1.
    const wchar_t last = s_sResourcePath[s_sResourcePath.GetLength() - 1];
    if (last != L'\\' && last != L'/') s_sResourcePath += L'\\';
}

const CSkinString& CResourceSettings::GetResourcePath()
{
    return s_sResourcePath;
}

void CResourceSettings::SetResourceType(int nType)
{
    s_nResType = nType;
}

int CResourceSettings::GetResourceType()
{
    return s_nResType;
}

void CResourceSettings::SetResourceZip(LPCTSTR pstrZip, bool bCachedResourceZip, LPCTSTR password)
{
    // The password takes no part in this check, so the same name and flag with a new password
    // leave the old password in place.
    if (s_sResourceZip == pstrZip && s_bCachedResourceZip == bCachedResourceZip) return;
    // Copied first: the texts may be the current settings themselves.
    const CSkinString name(pstrZip);
    const CSkinString pwd(password);
    // The previous cached archive is released before the new one is opened into the same handle.
    CloseResourceZip();
    s_sResourceZip = name;
    s_bCachedResourceZip = bCachedResourceZip;
    s_sResourceZipPwd = pwd;
    if (!bCachedResourceZip) return;
    // OpenZipArchive takes a narrow password; ansiPassword must outlive the call, which holds
    // because it lives until the end of this function.
    const std::string ansiPassword = ZipPasswordToAnsi(s_sResourceZipPwd);
    s_hResourceZip.Reset(OpenZipArchive(CResourceFile::GetArchivePath(), ansiPassword.c_str()));
}

void CResourceSettings::SetResourceZip(LPVOID pVoid, unsigned int len, LPCTSTR password)
{
    // The password is not compared, so a second buffer is ignored whatever its password until
    // CloseResourceZip empties the name.
    if (s_sResourceZip == kMemoryZipName) return;
    const CSkinString pwd(password);
    CloseResourceZip();
    s_sResourceZip = kMemoryZipName;
    s_bCachedResourceZip = true;
    s_sResourceZipPwd = pwd;
    const std::string ansiPassword = ZipPasswordToAnsi(s_sResourceZipPwd);
    s_hResourceZip.Reset(OpenZipArchive(pVoid, len, ansiPassword.c_str()));
}

void CResourceSettings::CloseResourceZip()
{
    s_hResourceZip.Reset();
    // Emptying the name lets both SetResourceZip overloads run again, even with the same name as
    // before.
    s_sResourceZip.Empty();
    s_sResourceZipPwd.Empty();
    s_bCachedResourceZip = false;
}

const CSkinString& CResourceSettings::GetResourceZip()
{
    return s_sResourceZip;
}

const CSkinString& CResourceSettings::GetResourceZipPwd()
{
    return s_sResourceZipPwd;
}

HZIPARCHIVE CResourceSettings::GetResourceZipHandle()
{
    return s_hResourceZip.Get();
}

bool CResourceSettings::IsCachedResourceZip()
{
    return s_bCachedResourceZip;
}

}  // namespace SkinUI
