/*
 * Creates links on the disk for tests and removes them again. File and folder symbolic links come
 * from CreateSymbolicLinkW, and a junction comes from writing a mount-point reparse record onto a
 * newly made empty folder. When the system call yields no link, a Unix symbolic link is made by
 * starting /bin/ln through Wine's path conversions. The constructor sets m_bMade when the link
 * exists and m_bUnix when the Unix tool was started, and the destructor uses both to choose
 * /bin/rm, DeleteFileW or RemoveDirectoryW. Unix tools run detached, so their effect is awaited by
 * polling the link's existence.
 */
#include "FileLink.h"

#include "base/Handles.h"

#include <winioctl.h>

#include <cstring>
#include <vector>

namespace {

// How long PollUntil waits for a started Unix tool to take effect, in milliseconds.
constexpr DWORD kUnixToolMs = 10000;

// Wine's path conversions (kernel32 exports them only under Wine); each result is freed with HeapFree.
using PathConversion = LPVOID(CDECL*)(LPCVOID);

// Finds the named kernel32 export at run time and calls it; returns null when the export is
// absent, so a null result stands both for "not under Wine" and for a failed conversion.
LPVOID Convert(const char* pszFunction, LPCVOID pPath)
{
    const auto pConvert = reinterpret_cast<PathConversion>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), pszFunction)));
    return pConvert != nullptr ? pConvert(pPath) : nullptr;
}

// Empty when the conversion is unavailable or fails; callers test for that before building a
// command.
std::string UnixPathOf(const std::wstring& strPath)
{
    const SkinUI::CHeapMemory<LPVOID> pUnix(Convert("wine_get_unix_file_name", strPath.c_str()));
    if (!pUnix) return "";
    return static_cast<const char*>(pUnix.Get());
}

// Polls a state the Unix side changes; Wine cannot wait for a Unix process to end.
template <typename Predicate>
bool PollUntil(Predicate predicate)
{
    // The deadline is fixed once; the predicate is tested before the deadline, so a state that
    // already holds returns at once, and after the deadline passes the predicate still gets one
    // more test before false.
    for (const ULONGLONG ullEnd = ::GetTickCount64() + kUnixToolMs;; ::Sleep(50)) {
        if (predicate()) return true;
        if (::GetTickCount64() > ullEnd) return false;
    }
}

// Starts a Unix tool (Wine runs Unix programs given by their Windows path); true when it started.
bool StartUnixTool(const char* pszTool, const std::string& strArguments)
{
    // CreateProcessW needs the tool's Windows path, so the Unix path is converted first; no
    // conversion means no start.
    const SkinUI::CHeapMemory<LPVOID> pDos(Convert("wine_get_dos_file_name", pszTool));
    if (!pDos) return false;
    const std::wstring strTool = static_cast<LPCWSTR>(pDos.Get());
    // The tool path is quoted; each byte of the arguments becomes one wide character.
    std::wstring strCommand = L"\"" + strTool + L"\" " + std::wstring(strArguments.begin(), strArguments.end());
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // strCommand.data() is passed because CreateProcessW may write into its command-line buffer.
    if (!::CreateProcessW(strTool.c_str(), strCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    // Both handles are only wrapped for release; the tool is not waited for, callers poll for its
    // effect instead.
    const SkinUI::CKernelHandle hThread(pi.hThread);
    const SkinUI::CKernelHandle hProcess(pi.hProcess);
    return true;
}

bool Exists(const std::wstring& strPath)
{
    return ::GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The mount-point record of a junction to strTarget (an absolute Windows path).
std::vector<BYTE> MountPointRecord(const std::wstring& strTarget)
{
    const std::wstring strSubstitute = L"\\??\\" + strTarget;
    const WORD cbSubstitute = static_cast<WORD>(strSubstitute.size() * sizeof(wchar_t));
    const WORD cbPrint = static_cast<WORD>(strTarget.size() * sizeof(wchar_t));
    // Tag, data length, reserved; then the four offsets and lengths and both names with terminators.
    const WORD cbData = static_cast<WORD>(8 + cbSubstitute + 2 + cbPrint + 2);
    std::vector<BYTE> aRecord(8 + cbData, 0);
    const DWORD dwTag = IO_REPARSE_TAG_MOUNT_POINT;
    // Data length, reserved, substitute offset 0, substitute length, print offset just past the
    // substitute and its two-byte terminator, print length.
    const WORD aHeader[] = {cbData, 0, 0, cbSubstitute, static_cast<WORD>(cbSubstitute + 2), cbPrint};
    std::memcpy(aRecord.data(), &dwTag, 4);
    std::memcpy(aRecord.data() + 4, aHeader, sizeof(aHeader));
    // Names start at byte 16, after the tag, lengths and four offset words; the terminators stay
    // the zeros the vector was filled with.
    std::memcpy(aRecord.data() + 16, strSubstitute.c_str(), cbSubstitute);
    std::memcpy(aRecord.data() + 16 + cbSubstitute + 2, strTarget.c_str(), cbPrint);
    return aRecord;
}

}  // namespace

CFileLink::CFileLink(EKind kind, const std::wstring& strLink, const std::wstring& strTarget)
    : m_kind(kind), m_strLink(strLink)
{
    // A junction has no Unix fallback: when MakeJunction fails the link is simply not made.
    if (kind == EKind::Junction) {
        m_bMade = MakeJunction(strTarget);
        return;
    }
    // The unprivileged flag lets a non-elevated process create the link where the system allows
    // it; folder links also need the directory flag.
    const DWORD dwFlags =
        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (kind == EKind::FolderLink ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    // Success needs both the call and an existing link afterwards, since under Wine the call makes
    // nothing.
    m_bMade = ::CreateSymbolicLinkW(strLink.c_str(), strTarget.c_str(), dwFlags) && Exists(strLink);
    if (m_bMade) return;
    const std::string strUnixLink = UnixPathOf(strLink);
    const std::string strUnixTarget = UnixPathOf(strTarget);
    // m_bUnix only says the tool started; if the link never appears m_bMade stays false and the
    // destructor removes nothing.
    m_bUnix = !strUnixLink.empty() && !strUnixTarget.empty() &&
              StartUnixTool("/bin/ln", "-s \"" + strUnixTarget + "\" \"" + strUnixLink + "\"");
    m_bMade = m_bUnix && PollUntil([&] { return Exists(strLink); });
}

CFileLink::~CFileLink()
{
    // A link never confirmed is left alone, so a name that already existed is never deleted.
    if (!m_bMade) return;
    if (m_bUnix) {
        // rm -f removes the link itself, not what it points to; the wait lets the next test see
        // the name gone.
        if (StartUnixTool("/bin/rm", "-f \"" + UnixPathOf(m_strLink) + "\""))
            PollUntil([&] { return !Exists(m_strLink); });
    } else if (m_kind == EKind::FileLink) {
        ::DeleteFileW(m_strLink.c_str());
    } else {
        ::RemoveDirectoryW(m_strLink.c_str());
    }
}

bool CFileLink::IsReportedAsLink() const
{
    const DWORD dwAttributes = ::GetFileAttributesW(m_strLink.c_str());
    // The INVALID_FILE_ATTRIBUTES test comes first because that value has every bit set, the
    // reparse bit included.
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool CFileLink::MakeJunction(const std::wstring& strTarget)
{
    // The junction needs a folder this call creates; an existing name makes it fail without
    // touching it.
    if (!::CreateDirectoryW(m_strLink.c_str(), nullptr)) return false;
    // Backup semantics are needed to open a folder, and opening the reparse point itself keeps the
    // handle on the new folder.
    const SkinUI::CFileHandle hFolder(::CreateFileW(m_strLink.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                                    nullptr));
    std::vector<BYTE> aRecord = MountPointRecord(strTarget);
    DWORD dwReturned = 0;
    // The handle test covers a failed open; on any failure the folder made above is removed again,
    // so nothing is left behind.
    if (hFolder && ::DeviceIoControl(hFolder.Get(), FSCTL_SET_REPARSE_POINT, aRecord.data(),
                                     static_cast<DWORD>(aRecord.size()), nullptr, 0, &dwReturned, nullptr))
        return true;
    ::RemoveDirectoryW(m_strLink.c_str());
    return false;
}
