/*
 * Reads one named resource into a heap buffer owned by the object. Load drops earlier content,
 * then reads from the folder when no resource ZIP is configured and from the archive otherwise.
 * Both readers check the size against the limit before allocating, and they free the buffer when a
 * read fails, so after any failure GetData is null and GetSize is zero. FindModuleResource stands
 * apart from this: it copies nothing and points into the module's own resource memory.
 */
#include "skin/ResourceFile.h"

#include "base/Handles.h"
#include "skin/ResourceSettings.h"
#include "skin/ZipArchive.h"

#include <shlwapi.h>

#include <new>

namespace SkinUI {

CResourceFile::EResult CResourceFile::Load(LPCTSTR pstrName, DWORD dwMaxSize)
{
    // Cleared first so any early failure leaves no stale content.
    m_pData.reset();
    m_dwSize = 0;
    if (CResourceSettings::GetResourceZip().IsEmpty()) return LoadFromFolder(pstrName, dwMaxSize);
    return LoadFromZip(pstrName, dwMaxSize);
}

CResourceFile::EResult CResourceFile::LoadFromFolder(LPCTSTR pstrName, DWORD dwMaxSize)
{
    // The name is appended to the resource folder as given, with no separator inserted.
    const CSkinString path = CResourceSettings::GetResourcePath() + pstrName;
    const CFileHandle hFile(
        ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile) return EResult::FileNotOpened;
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(hFile.Get(), &size)) return EResult::FileNotRead;
    // Emptiness is tested before the limit, so an empty file reports FileEmpty under any limit.
    if (size.QuadPart == 0) return EResult::FileEmpty;
    // The check is made in 64 bits: even with kNoSizeLimit, files of 4 GiB or more are refused, so
    // the cast below never truncates.
    if (ULONGLONG(size.QuadPart) > dwMaxSize) return EResult::FileTooLarge;
    const DWORD dwSize = DWORD(size.QuadPart);
    if (!Allocate(dwSize)) return EResult::FileNotRead;
    DWORD dwRead = 0;
    // A short read counts as failure too.
    if (!::ReadFile(hFile.Get(), m_pData.get(), dwSize, &dwRead, nullptr) || dwRead != dwSize) {
        m_pData.reset();
        m_dwSize = 0;
        return EResult::FileNotRead;
    }
    return EResult::Ok;
}

CResourceFile::EResult CResourceFile::LoadFromZip(LPCTSTR pstrName, DWORD dwMaxSize)
{
    CZipArchiveHandle hUncached;
    HZIPARCHIVE hZip = CResourceSettings::GetResourceZipHandle();
    // An uncached archive is opened for this read only, its password converted to ANSI for the ZIP
    // call.
    if (!CResourceSettings::IsCachedResourceZip()) {
        const std::string password = ZipPasswordToAnsi(CResourceSettings::GetResourceZipPwd());
        hUncached.Reset(OpenZipArchive(GetArchivePath(), password.c_str()));
        hZip = hUncached.Get();
    }
    if (hZip == nullptr) return EResult::ZipNotOpened;

    CSkinString entryName(pstrName);
    // "img\logo.png" is looked up as "img/logo.png"; true asks FindZipEntry to ignore case.
    entryName.Replace(L"\\", L"/");
    int index = -1;
    ZipEntryInfo info;
    if (!FindZipEntry(hZip, entryName, true, &index, &info)) return EResult::EntryNotFound;
    if (info.unc_size == 0) return EResult::FileEmpty;
    // Checking the uncompressed size before Allocate keeps the limit a cap on memory.
    if (info.unc_size > dwMaxSize) return EResult::FileTooLarge;
    if (!Allocate(info.unc_size)) return EResult::EntryNotExtracted;
    if (!IsZipSuccess(ExtractZipEntry(hZip, index, m_pData.get(), info.unc_size))) {
        m_pData.reset();
        m_dwSize = 0;
        return EResult::EntryNotExtracted;
    }
    return EResult::Ok;
}

CSkinString CResourceFile::GetArchivePath()
{
    const CSkinString& name = CResourceSettings::GetResourceZip();
    // An absolute name (the application object passes one) cannot be combined with the folder.
    if (!name.IsEmpty() && !::PathIsRelativeW(name)) return name;
    // A relative or empty name is joined to the resource folder.
    return CResourceSettings::GetResourcePath() + name;
}

bool CResourceFile::Allocate(DWORD dwSize)
{
    m_pData.reset(new (std::nothrow) BYTE[dwSize]);
    // The size is recorded only when allocation succeeded.
    m_dwSize = m_pData ? dwSize : 0;
    return m_pData != nullptr;
}

bool CResourceFile::FindModuleResource(HMODULE hModule, LPCTSTR pstrName, LPCTSTR pstrType, const BYTE*& pData,
                                       DWORD& dwSize)
{
    // Each step runs only when the one before succeeded; a zero-size resource counts as missing,
    // and nothing here needs releasing.
    const HRSRC hResource = ::FindResourceW(hModule, pstrName, pstrType);
    const HGLOBAL hGlobal = hResource != nullptr ? ::LoadResource(hModule, hResource) : nullptr;
    pData = hGlobal != nullptr ? static_cast<const BYTE*>(::LockResource(hGlobal)) : nullptr;
    dwSize = pData != nullptr ? ::SizeofResource(hModule, hResource) : 0;
    return dwSize != 0;
}

}  // namespace SkinUI
