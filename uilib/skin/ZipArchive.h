// Read-only ZIP archive access for skin resources (internal to the library, not exported).
#pragma once

#include "base/Handles.h"
#include "base/UIDefines.h"

#include <string>

namespace SkinUI {

// An open archive. The byte source is a file opened for reading or a memory block, which is not copied
// and must stay valid while the handle lives. A handle is used by one thread at a time.
struct TZipArchive;
typedef TZipArchive* HZIPARCHIVE;

// One entry of the central directory. Single-disk archives without the 64-bit extensions only.
struct ZipEntryInfo {
    int index;
    // UTF-8 name decoded to UTF-16 and sanitised: no drive prefix, no leading separators, nothing up to
    // and including the last parent-directory step. Cut to fit.
    wchar_t name[MAX_PATH];
    // FILE_ATTRIBUTE_READONLY, _HIDDEN, _SYSTEM, _DIRECTORY and _ARCHIVE, from the external attributes as
    // the host system that made the entry writes them.
    DWORD attr;
    // UTC; the DOS time refined by an "UT" extra field when there is one.
    FILETIME atime;
    FILETIME ctime;
    FILETIME mtime;
    DWORD comp_size;
    DWORD unc_size;
};

// Outcome of an extraction; callers treat Ok and MoreData alike as success.
enum class ZipResult {
    Ok,             // the whole entry was produced and its CRC-32 matches
    MoreData,       // the buffer filled before the end of the entry
    BadArgument,    // null handle, index out of range, or no buffer
    Corrupt,        // headers disagree, data lies outside the source, or the stream is damaged
    Unsupported,    // a compression method other than stored or deflated
    WrongPassword,  // the encryption header does not match the password
};

// Opens an archive file or a memory block; null when no valid end record or central directory is found.
// The password is in the ANSI code page, as archivers encrypt with the 8-bit text; null means none.
HZIPARCHIVE OpenZipArchive(LPCTSTR pstrPath, LPCSTR pszPassword);
HZIPARCHIVE OpenZipArchive(const void* pData, DWORD dwSize, LPCSTR pszPassword);
void ReleaseZip(HZIPARCHIVE hZip);

// Number of entries in the central directory; 0 for a null handle.
int GetZipEntryCount(HZIPARCHIVE hZip);
// False for a null handle or an index out of range.
bool GetZipEntry(HZIPARCHIVE hZip, int index, ZipEntryInfo* pInfo);
// Finds the first entry whose stored name equals pstrName (compared as UTF-8; bIgnoreCase folds ASCII
// letters). No separator translation is done here. Names of 256 UTF-8 bytes or more are refused.
bool FindZipEntry(HZIPARCHIVE hZip, LPCTSTR pstrName, bool bIgnoreCase, int* pIndex, ZipEntryInfo* pInfo);
// Extracts an entry into pBuffer, writing at most dwSize bytes and never more than the declared size.
ZipResult ExtractZipEntry(HZIPARCHIVE hZip, int index, void* pBuffer, DWORD dwSize);
inline bool IsZipSuccess(ZipResult result)
{
    return result == ZipResult::Ok || result == ZipResult::MoreData;
}

// The password text in the ANSI code page.
std::string ZipPasswordToAnsi(LPCTSTR pstrPassword);

struct TZipArchiveTraits {
    using Handle = HZIPARCHIVE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ReleaseZip(h); }
};
using CZipArchiveHandle = CUniqueHandle<TZipArchiveTraits>;

}  // namespace SkinUI
