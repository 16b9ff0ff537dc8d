/*
 * Holds installer folders by open handle. Open walks to the parent by name with traverse-only
 * access. Every subfolder, the first one included, then goes through OpenInside, which asks
 * RelativeFile to open or make the entry relative to the held parent with the protected
 * descriptor. Hold then checks where the handle landed before taking it. Remove deletes by the
 * kept path and only then lets the handle go, so the folder itself can be removed.
 */
#include "SecureFolder.h"

#include "DescriptorRules.h"
#include "TextConvert.h"

#include <sddl.h>

namespace {

// Only a name that already exists leads to another try, so sixteen collisions in a row end the
// search.
constexpr int kFreshNameTries = 16;
// Sixteen random hexadecimal digits in a fresh name.
constexpr size_t kFreshNameBytes = 8;

using CLocalDescriptor = SkinUI::CLocalMemory<PSECURITY_DESCRIPTOR>;

// Builds kProtectedSddl into a descriptor freed from the local heap; on failure it stays empty,
// which OpenInside checks before any entry is made.
CLocalDescriptor ProtectedDescriptor()
{
    CLocalDescriptor descriptor;
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(CSecureFolder::kProtectedSddl, SDDL_REVISION_1,
                                                           descriptor.Put(), nullptr);
    return descriptor;
}

// The two codes that mean the entry itself is unfit get fixed reasons; any other code is reported
// with pszWhat and its number.
std::string ErrorText(const char* pszWhat, DWORD dwError)
{
    if (dwError == ERROR_CANT_ACCESS_FILE) return "it is a link or junction, or not a folder";
    if (dwError == ERROR_SHARING_VIOLATION) return "someone else holds it open for writing or deleting";
    return std::string(pszWhat) + " (error " + std::to_string(dwError) + ")";
}

// Deletes what pszFolder holds, depth first; a link or junction inside is removed itself, never entered.
bool DeleteContents(const std::wstring& strFolder)
{
    WIN32_FIND_DATAW data;
    const SkinUI::CFindHandle hFind(
        ::FindFirstFileExW((strFolder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    // A search that finds nothing counts as done; any other failure to list counts as not all
    // deleted.
    if (!hFind) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    bool bAll = true;
    do {
        const std::wstring strName = data.cFileName;
        if (strName == L"." || strName == L"..") continue;
        const std::wstring strPath = strFolder + L"\\" + strName;
        const bool bLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // The recursive call stands before && bAll so it still runs after an earlier failure;
            // a reparse point is only removed, so nothing behind it is reached.
            if (!bLink) bAll = DeleteContents(strPath) && bAll;
            bAll = ::RemoveDirectoryW(strPath.c_str()) && bAll;
        } else {
            ::SetFileAttributesW(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
            // The attributes were reset just before, so a read-only file can still be deleted.
            bAll = ::DeleteFileW(strPath.c_str()) && bAll;
        }
    } while (::FindNextFileW(hFind.Get(), &data));
    return bAll;
}

// The folder above strPath and the last name, split at the last separator (a drive root keeps its own).
bool SplitPath(const std::wstring& strPath, std::wstring& strParent, std::wstring& strName)
{
    const size_t nSeparator = strPath.find_last_of(L'\\');
    // No separator, or one at the very end, leaves no name: "Setup" and "C:\A\" are both refused.
    if (nSeparator == std::wstring::npos || nSeparator + 1 >= strPath.size()) return false;
    strParent = strPath.substr(0, nSeparator);
    // "C:\Setup" gives "C:", which names the drive's current folder rather than its root, so the
    // separator is put back to make "C:\".
    if (strParent.size() == 2 && strParent[1] == L':') strParent += L'\\';
    strName = strPath.substr(nSeparator + 1);
    return true;
}

}  // namespace

bool CSecureFolder::Open(LPCWSTR pszPath, bool bCreate, std::string& strWhy)
{
    Close();
    std::wstring strParent;
    std::wstring strName;
    if (pszPath == nullptr || !SplitPath(pszPath, strParent, strName)) {
        strWhy = "it names no folder inside another";
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    DWORD dwError = ERROR_SUCCESS;
    // The parent is only walked through: whatever it is, the folder is judged by its own open.
    CSecureFolder parent;
    parent.m_hFolder = RelativeFile::OpenFolder(strParent, FILE_TRAVERSE | SYNCHRONIZE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, dwError);
    if (!parent.IsOpen()) {
        strWhy = ErrorText("the folder above it cannot be opened", dwError);
        ::SetLastError(dwError);
        return false;
    }
    // The kept path drops the separator SplitPath added to a root, so OpenInside joins "C:" and
    // "Setup" into "C:\Setup", the path IsAt compares with.
    parent.m_strPath = strParent.back() == L'\\' ? strParent.substr(0, strParent.size() - 1) : strParent;
    const TRelativeOpen::EMode mode = bCreate ? TRelativeOpen::EMode::OpenOrCreate : TRelativeOpen::EMode::Open;
    if (!parent.OpenInside(strName, mode, *this, strWhy)) return false;
    // Checked on the folder's own handle after the open, so it concerns the volume actually
    // reached.
    if (!RelativeFile::KeepsAccessLists(m_hFolder.Get(), strWhy)) {
        Close();
        ::SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    return true;
}

bool CSecureFolder::CreateFreshSubfolder(LPCWSTR pszPrefix, CSecureFolder& subfolder, std::string& strWhy) const
{
    for (int nTry = 0; nTry < kFreshNameTries; ++nTry) {
        const std::wstring strRandom = RandomHex(kFreshNameBytes);
        if (strRandom.empty()) {
            strWhy = "the system gives no random bytes for a fresh name";
            return false;
        }
        std::string strTried;
        // Each attempt writes into strTried, so strWhy is set only when the search gives up.
        if (OpenInside(pszPrefix + strRandom, TRelativeOpen::EMode::Create, subfolder, strTried)) return true;
        // OpenInside turns ERROR_FILE_EXISTS into ERROR_ALREADY_EXISTS, so this single test
        // catches a collision however the system reports it.
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            strWhy = strTried;
            return false;
        }
    }
    strWhy = "every fresh name is taken";
    return false;
}

bool CSecureFolder::CreateSubfolder(LPCWSTR pszName, CSecureFolder& subfolder, std::string& strWhy) const
{
    return OpenInside(pszName, TRelativeOpen::EMode::Create, subfolder, strWhy);
}

bool CSecureFolder::OpenSubfolder(LPCWSTR pszName, CSecureFolder& subfolder, std::string& strWhy) const
{
    return OpenInside(pszName, TRelativeOpen::EMode::Open, subfolder, strWhy);
}

bool CSecureFolder::OpenInside(const std::wstring& strName, TRelativeOpen::EMode mode, CSecureFolder& subfolder,
                               std::string& strWhy) const
{
    subfolder.Close();
    // Made afresh for each call and released on return, after RelativeFile::Open has used it.
    const CLocalDescriptor descriptor = ProtectedDescriptor();
    if (!descriptor) {
        strWhy = "the protected access list cannot be made";
        return false;
    }
    TRelativeOpen how;
    how.bFolder = true;
    how.mode = mode;
    how.access = kHeldAccess;
    how.dwShare = kHeldSharing;
    how.pDescriptor = descriptor.Get();
    DWORD dwError = ERROR_SUCCESS;
    bool bMade = false;
    // bMade separates a folder this call created from one that OpenOrCreate found, and that
    // decides whether Hold reads its list back.
    SkinUI::CFileHandle hFolder = RelativeFile::Open(m_hFolder.Get(), strName, how, dwError, &bMade);
    if (!hFolder) {
        strWhy = dwError == ERROR_ALREADY_EXISTS || dwError == ERROR_FILE_EXISTS
                     ? "something of that name exists already"
                     : ErrorText("it cannot be opened or made", dwError);
        ::SetLastError(dwError == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : dwError);
        return false;
    }
    // A folder made just now must read back protected; an existing one is only walked through.
    if (!subfolder.Hold(std::move(hFolder), m_strPath + L"\\" + strName, bMade, strWhy)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

bool CSecureFolder::Hold(SkinUI::CFileHandle hFolder, const std::wstring& strPath, bool bMade, std::string& strWhy)
{
    // A handle whose system path differs from strPath is refused; being taken by value, it is
    // closed when this returns false.
    if (!RelativeFile::IsAt(hFolder.Get(), strPath)) {
        strWhy = "it was reached at " + WideToUtf8(RelativeFile::FinalPath(hFolder.Get()).c_str()) + " instead";
        return false;
    }
    if (bMade && DescriptorRules::OthersMayChangeObject(hFolder.Get())) {
        strWhy =
            "others may change it although it was made protected (" + DescriptorRules::Describe(hFolder.Get()) + ")";
        return false;
    }
    m_hFolder = std::move(hFolder);
    m_strPath = strPath;
    m_strState = bMade ? "made protected" : "held (existing; nothing in it is adopted)";
    return true;
}

bool CSecureFolder::Remove()
{
    if (!IsOpen()) return false;
    const bool bContents = DeleteContents(m_strPath);
    // Our own handle shares no deletion: let it go first.
    Close();
    return ::RemoveDirectoryW(m_strPath.c_str()) && bContents;
}
