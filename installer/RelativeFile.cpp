/*
 * Opens files and folders without following links: Open makes or opens one name inside an already
 * open folder through NtCreateFile, and OpenFolder opens a folder by path, then checks it is where
 * that path says. Both refuse reparse points, non-disk objects and the wrong kind of entry, and
 * give the system error in dwError. The native entry points are looked up in ntdll once and kept
 * in function statics. The remaining helpers give a handle's final path, check that its volume
 * keeps access lists, and ask the system to enforce the redirection trust policy.
 */
#include "RelativeFile.h"

#include <winternl.h>

namespace {

using NtCreateFileFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                        ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using RtlNtStatusToDosErrorFn = ULONG(NTAPI*)(NTSTATUS);
using SetProcessMitigationPolicyFn = BOOL(WINAPI*)(PROCESS_MITIGATION_POLICY, PVOID, SIZE_T);

// Native flag values are written out with their names. kNonDirectory and kCaseInsensitive share a
// value but go to different parameters: create options and object attributes.
constexpr ULONG kSynchronous = 0x00000020;                                 // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kNonDirectory = 0x00000040;                                // FILE_NON_DIRECTORY_FILE
constexpr ULONG kCaseInsensitive = 0x00000040;                             // OBJ_CASE_INSENSITIVE
constexpr NTSTATUS kNotADirectory = static_cast<NTSTATUS>(0xC0000103);     // STATUS_NOT_A_DIRECTORY
constexpr NTSTATUS kFileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);  // STATUS_FILE_IS_A_DIRECTORY

// ntdll is mapped into every process; its exports are looked up once.
template <typename TFunction>
TFunction NtdllFunction(const char* pszName)
{
    // GetModuleHandleW takes no reference and loads nothing. A missing export gives null, which
    // callers turn into an error instead of a call.
    const HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    return hNtdll != nullptr ? reinterpret_cast<TFunction>(reinterpret_cast<void*>(::GetProcAddress(hNtdll, pszName)))
                             : nullptr;
}

DWORD ErrorOf(NTSTATUS status)
{
    static const auto pToDos = NtdllFunction<RtlNtStatusToDosErrorFn>("RtlNtStatusToDosError");
    // Without the converter every status becomes ERROR_GEN_FAILURE, so a failure is never reported
    // as success.
    return pToDos != nullptr ? pToDos(status) : ERROR_GEN_FAILURE;
}

// FILE_CREATE fails when anything already exists at the name, and FILE_OPEN_IF opens or makes.
// Open, and any value outside the enumeration, ends up as FILE_OPEN.
ULONG Disposition(TRelativeOpen::EMode mode)
{
    switch (mode) {
        case TRelativeOpen::EMode::Create:
            return FILE_CREATE;
        case TRelativeOpen::EMode::OpenOrCreate:
            return FILE_OPEN_IF;
        case TRelativeOpen::EMode::Open:
            break;
    }
    return FILE_OPEN;
}

// A name with a separator, a colon (a stream) or a dot entry could reach outside hFolder or into
// another object, so only one plain component passes.
bool IsSingleName(const std::wstring& strName)
{
    return !strName.empty() && strName != L"." && strName != L".." &&
           strName.find_first_of(L"\\/:") == std::wstring::npos;
}

// A plain folder, or a plain file with one name, as asked; never a link.
bool IsPlainEntry(HANDLE h, bool bFolder)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    // Pipes, consoles and other devices fail the FILE_TYPE_DISK test.
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info)) return false;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
    const bool bIsFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A file that has more than one name is refused, as is a folder asked for as a file.
    return bIsFolder == bFolder && (bFolder || info.nNumberOfLinks == 1);
}

// "D:\x\" becomes "D:\x", while "D:\" stays as it is because it is only three characters long.
std::wstring WithoutFinalSeparator(std::wstring strPath)
{
    // A drive root keeps its separator.
    if (strPath.size() > 3 && (strPath.back() == L'\\' || strPath.back() == L'/')) strPath.pop_back();
    return strPath;
}

}  // namespace

SkinUI::CFileHandle RelativeFile::Open(HANDLE hFolder, const std::wstring& strName, const TRelativeOpen& how,
                                       DWORD& dwError, bool* pbMade)
{
    if (pbMade != nullptr) *pbMade = false;
    static const auto pCreate = NtdllFunction<NtCreateFileFn>("NtCreateFile");
    if (pCreate == nullptr) {
        dwError = ERROR_PROC_NOT_FOUND;
        return SkinUI::CFileHandle();
    }
    // UNICODE_STRING holds its byte length in a USHORT. A name of 32767 characters is 65534 bytes
    // and passes; one of 32768 characters would wrap.
    if (!IsSingleName(strName) || strName.size() * sizeof(wchar_t) > 0xFFFE) {
        dwError = ERROR_INVALID_NAME;
        return SkinUI::CFileHandle();
    }
    UNICODE_STRING name;
    name.Buffer = const_cast<PWSTR>(strName.c_str());
    name.Length = static_cast<USHORT>(strName.size() * sizeof(wchar_t));
    name.MaximumLength = name.Length;
    OBJECT_ATTRIBUTES attributes;
    // The name is resolved relative to hFolder, ignoring case. The security descriptor only
    // matters when the call creates the file.
    InitializeObjectAttributes(&attributes, &name, kCaseInsensitive, hFolder, how.pDescriptor);
    IO_STATUS_BLOCK status = {};
    // FILE_OPEN_REPARSE_POINT opens a link itself rather than its target, so IsPlainEntry sees and
    // refuses it.
    const ULONG ulOptions =
        (how.bFolder ? FILE_DIRECTORY_FILE : kNonDirectory) | kSynchronous | FILE_OPEN_REPARSE_POINT;
    HANDLE hRaw = nullptr;
    // Synchronous I/O needs SYNCHRONIZE, and IsPlainEntry's query needs FILE_READ_ATTRIBUTES,
    // whatever the caller asked for.
    const NTSTATUS result =
        pCreate(&hRaw, how.access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &status, nullptr,
                FILE_ATTRIBUTE_NORMAL, how.dwShare, Disposition(how.mode), ulOptions, nullptr, 0);
    if (result < 0) {
        // A folder where a file is asked for, or the reverse, is refused like a link.
        const bool bWrongKind = result == kNotADirectory || result == kFileIsADirectory;
        dwError = bWrongKind ? ERROR_CANT_ACCESS_FILE : ErrorOf(result);
        return SkinUI::CFileHandle();
    }
    // Once wrapped, the handle is closed when the entry is refused.
    SkinUI::CFileHandle hEntry(hRaw);
    if (!IsPlainEntry(hEntry.Get(), how.bFolder)) {
        dwError = ERROR_CANT_ACCESS_FILE;
        return SkinUI::CFileHandle();
    }
    dwError = ERROR_SUCCESS;
    // Information holds FILE_CREATED only when this call made the entry. With OpenOrCreate, this
    // flag is what tells the two outcomes apart.
    if (pbMade != nullptr) *pbMade = status.Information == FILE_CREATED;
    return hEntry;
}

SkinUI::CFileHandle RelativeFile::OpenFolder(const std::wstring& strPath, ACCESS_MASK access, DWORD dwShare,
                                             DWORD& dwError)
{
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder, and FILE_FLAG_OPEN_REPARSE_POINT
    // keeps a link from being followed.
    SkinUI::CFileHandle hFolder(::CreateFileW(strPath.c_str(), access | FILE_READ_ATTRIBUTES, dwShare, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                              nullptr));
    if (!hFolder) {
        dwError = ::GetLastError();
        return hFolder;
    }
    // A path that reaches the folder by another route gives a different final path and is refused.
    if (!IsPlainEntry(hFolder.Get(), true) || !IsAt(hFolder.Get(), strPath)) {
        dwError = ERROR_CANT_ACCESS_FILE;
        return SkinUI::CFileHandle();
    }
    dwError = ERROR_SUCCESS;
    return hFolder;
}

std::wstring RelativeFile::FinalPath(HANDLE h)
{
    // A final path longer than this buffer gives an empty string, which IsAt counts as no match.
    wchar_t szPath[MAX_PATH + 64];
    const DWORD dwLength =
        ::GetFinalPathNameByHandleW(h, szPath, ARRAYSIZE(szPath), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (dwLength == 0 || dwLength >= ARRAYSIZE(szPath)) return std::wstring();
    const std::wstring strPath(szPath, dwLength);
    // "\\?\UNC\srv\share\x" becomes "\\srv\share\x", and "\\?\D:\x" becomes "\\D:\x" without its
    // prefix, i.e. "D:\x".
    if (strPath.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + strPath.substr(8);
    if (strPath.rfind(L"\\\\?\\", 0) == 0) return strPath.substr(4);
    return strPath;
}

bool RelativeFile::IsAt(HANDLE h, const std::wstring& strPath)
{
    const std::wstring strFinal = WithoutFinalSeparator(FinalPath(h));
    const std::wstring strExpected = WithoutFinalSeparator(strPath);
    // Both lengths are checked first; the comparison is then ordinal and ignores case.
    return !strFinal.empty() && strFinal.size() == strExpected.size() &&
           ::CompareStringOrdinal(strFinal.c_str(), static_cast<int>(strFinal.size()), strExpected.c_str(),
                                  static_cast<int>(strExpected.size()), TRUE) == CSTR_EQUAL;
}

bool RelativeFile::KeepsAccessLists(HANDLE h, std::string& strWhy)
{
    const std::wstring strPath = FinalPath(h);
    DWORD dwFlags = 0;
    // A UNC path, or a drive letter that the system reports as remote, counts as a network drive.
    if (strPath.rfind(L"\\\\", 0) == 0 ||
        (strPath.size() >= 3 && strPath[1] == L':' && ::GetDriveTypeW(strPath.substr(0, 3).c_str()) == DRIVE_REMOTE)) {
        strWhy = "it is on a network drive, whose access rules another machine keeps";
    } else if (!::GetVolumeInformationByHandleW(h, nullptr, 0, nullptr, nullptr, &dwFlags, nullptr, 0)) {
        strWhy = "its volume cannot be examined (error " + std::to_string(::GetLastError()) + ")";
    } else if ((dwFlags & FILE_PERSISTENT_ACLS) == 0) {
        strWhy = "its volume keeps no access lists";
    } else {
        return true;
    }
    return false;
}

bool RelativeFile::TrustOnlyAdministratorsLinks()
{
    const HMODULE hKernel = ::GetModuleHandleW(L"kernel32.dll");
    const auto pSetPolicy = hKernel == nullptr ? nullptr
                                               : reinterpret_cast<SetProcessMitigationPolicyFn>(reinterpret_cast<void*>(
                                                     ::GetProcAddress(hKernel, "SetProcessMitigationPolicy")));
    // The function is looked up at run time, so a system without it gives false instead of failing
    // to load.
    if (pSetPolicy == nullptr) return false;
    PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY policy = {};
    policy.EnforceRedirectionTrust = 1;
    return pSetPolicy(ProcessRedirectionTrustPolicy, &policy, sizeof(policy)) != FALSE;
}
