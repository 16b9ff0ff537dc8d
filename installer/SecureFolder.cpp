#include "SecureFolder.h"

#include "TextConvert.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace {

// Rights that change a folder, what it holds, or who may do so.
constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                      FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                      GENERIC_ALL;
// Enough to read and change the folder's security, list it and hold it; never follows a reparse point.
constexpr DWORD kFolderAccess =
    READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kFolderFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
constexpr int kFreshNameTries = 16;
// Sixteen random hexadecimal digits in a fresh name.
constexpr size_t kFreshNameBytes = 8;

using CLocalDescriptor = SkinUI::CLocalMemory<PSECURITY_DESCRIPTOR>;
using CLocalText = SkinUI::CLocalMemory<LPWSTR>;

CLocalDescriptor ProtectedDescriptor()
{
    CLocalDescriptor descriptor;
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(CSecureFolder::kProtectedSddl, SDDL_REVISION_1,
                                                           descriptor.Put(), nullptr);
    return descriptor;
}

std::string ErrorText(const char* pszWhat, DWORD dwError)
{
    return std::string(pszWhat) + " (error " + std::to_string(dwError) + ")";
}

// Enables the privileges an administrator holds to open and take over a folder whatever its access list
// says, and restores the earlier state when it goes.
class CPrivilegeScope {
public:
    CPrivilegeScope()
    {
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, m_hToken.Put())) return;
        for (const LPCWSTR pszName : {SE_TAKE_OWNERSHIP_NAME, SE_RESTORE_NAME, SE_BACKUP_NAME}) {
            TOKEN_PRIVILEGES privilege = {1, {{{0, 0}, SE_PRIVILEGE_ENABLED}}};
            if (!::LookupPrivilegeValueW(nullptr, pszName, &privilege.Privileges[0].Luid)) continue;
            TOKEN_PRIVILEGES previous = {};
            DWORD cbPrevious = sizeof(previous);
            if (::AdjustTokenPrivileges(m_hToken.Get(), FALSE, &privilege, sizeof(previous), &previous, &cbPrevious) &&
                ::GetLastError() == ERROR_SUCCESS)
                m_aPrevious.push_back(previous);
        }
    }
    ~CPrivilegeScope()
    {
        for (TOKEN_PRIVILEGES& previous : m_aPrevious)
            ::AdjustTokenPrivileges(m_hToken.Get(), FALSE, &previous, 0, nullptr, nullptr);
    }
    CPrivilegeScope(const CPrivilegeScope&) = delete;
    CPrivilegeScope& operator=(const CPrivilegeScope&) = delete;

private:
    SkinUI::CKernelHandle m_hToken;
    std::vector<TOKEN_PRIVILEGES> m_aPrevious;
};

// The user of this process's token, for the read-back of file systems that keep no owner of their own.
std::vector<BYTE> OwnUser()
{
    SkinUI::CKernelHandle hToken;
    DWORD cbNeeded = 0;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, hToken.Put())) return {};
    ::GetTokenInformation(hToken.Get(), TokenUser, nullptr, 0, &cbNeeded);
    std::vector<BYTE> buffer(cbNeeded);
    if (cbNeeded == 0 || !::GetTokenInformation(hToken.Get(), TokenUser, buffer.data(), cbNeeded, &cbNeeded)) return {};
    return buffer;
}

bool IsAdministratorsOrSystem(PSID pSid)
{
    return pSid != nullptr &&
           (::IsWellKnownSid(pSid, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(pSid, WinLocalSystemSid));
}

enum class ESafety {
    Protected,        // owned by Administrators or SYSTEM, protected list, only they may change it
    OnlyAdminsAndUs,  // no one but SYSTEM, Administrators and this process's own user may change it
    Open,             // someone else may change it, or it could not be read
};

// Whether anyone but SYSTEM, Administrators (and pOwnUser, when given) may change the folder, judged by
// every entry of its access list, inherit-only entries included (they reach what is made inside).
bool OthersMayChange(PACL pDacl, PSID pOwnUser)
{
    if (pDacl == nullptr) return true;  // no list: everyone may do everything
    for (DWORD i = 0; i < pDacl->AceCount; ++i) {
        ACE_HEADER* pHeader = nullptr;
        if (!::GetAce(pDacl, i, reinterpret_cast<void**>(&pHeader))) return true;
        if (pHeader->AceType == ACCESS_DENIED_ACE_TYPE) continue;
        if (pHeader->AceType != ACCESS_ALLOWED_ACE_TYPE) return true;  // kinds this check does not read
        auto* const pAce = reinterpret_cast<ACCESS_ALLOWED_ACE*>(pHeader);
        const PSID pSid = &pAce->SidStart;
        if ((pAce->Mask & kChangeRights) == 0 || IsAdministratorsOrSystem(pSid)) continue;
        if (pOwnUser != nullptr && ::EqualSid(pSid, pOwnUser)) continue;
        return true;
    }
    return false;
}

ESafety JudgeSecurity(HANDLE hFolder, std::string* pstrRead = nullptr)
{
    PSID pOwner = nullptr;
    PACL pDacl = nullptr;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (::GetSecurityInfo(hFolder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &pOwner,
                          nullptr, &pDacl, nullptr, &pDescriptor) != ERROR_SUCCESS)
        return ESafety::Open;
    const CLocalDescriptor descriptor(pDescriptor);
    if (pstrRead != nullptr) {
        LPWSTR pszSddl = nullptr;
        if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
                pDescriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &pszSddl,
                nullptr))
            *pstrRead = WideToUtf8(CLocalText(pszSddl).Get());
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD dwRevision = 0;
    ::GetSecurityDescriptorControl(pDescriptor, &control, &dwRevision);
    if (IsAdministratorsOrSystem(pOwner) && (control & SE_DACL_PROTECTED) != 0 && !OthersMayChange(pDacl, nullptr))
        return ESafety::Protected;
    std::vector<BYTE> user = OwnUser();
    if (user.empty()) return ESafety::Open;
    const PSID pUser = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    const bool bOwnerTrusted = IsAdministratorsOrSystem(pOwner) || (pOwner != nullptr && ::EqualSid(pOwner, pUser));
    return bOwnerTrusted && !OthersMayChange(pDacl, pUser) ? ESafety::OnlyAdminsAndUs : ESafety::Open;
}

// Deletes what pszFolder holds, depth first; a link or junction inside is removed itself, never entered.
bool DeleteContents(const std::wstring& strFolder)
{
    WIN32_FIND_DATAW data;
    const SkinUI::CFindHandle hFind(
        ::FindFirstFileExW((strFolder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
    if (!hFind) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    bool bAll = true;
    do {
        const std::wstring strName = data.cFileName;
        if (strName == L"." || strName == L"..") continue;
        const std::wstring strPath = strFolder + L"\\" + strName;
        const bool bLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (!bLink) bAll = DeleteContents(strPath) && bAll;
            bAll = ::RemoveDirectoryW(strPath.c_str()) && bAll;
        } else {
            ::SetFileAttributesW(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
            bAll = ::DeleteFileW(strPath.c_str()) && bAll;
        }
    } while (::FindNextFileW(hFind.Get(), &data));
    return bAll;
}

}  // namespace

bool CSecureFolder::Open(LPCWSTR pszPath, bool bCreate, std::string& strWhy)
{
    Close();
    m_strPath = pszPath;
    if (bCreate) {
        const CLocalDescriptor descriptor = ProtectedDescriptor();
        SECURITY_ATTRIBUTES sa = {sizeof(sa), descriptor.Get(), FALSE};
        // An existing folder (or anything else at the name) is judged below, never replaced.
        if (!::CreateDirectoryW(pszPath, &sa) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            strWhy = ErrorText("it cannot be created", ::GetLastError());
            return false;
        }
    }
    return OpenExisting(pszPath, strWhy) && MakeSafe(strWhy);
}

bool CSecureFolder::OpenExisting(LPCWSTR pszPath, std::string& strWhy)
{
    const CPrivilegeScope privileges;
    // No delete sharing: while held, the folder cannot be renamed, removed or swapped for a junction.
    m_hFolder.Reset(::CreateFileW(pszPath, kFolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  kFolderFlags, nullptr));
    if (!m_hFolder) {
        strWhy = ErrorText("it cannot be opened", ::GetLastError());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(m_hFolder.Get(), &info)) {
        strWhy = ErrorText("it cannot be examined", ::GetLastError());
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        strWhy = "it is a link or junction";
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        strWhy = "it is not a folder";
    } else {
        return true;
    }
    Close();
    return false;
}

bool CSecureFolder::MakeSafe(std::string& strWhy)
{
    if (JudgeSecurity(m_hFolder.Get()) == ESafety::Protected) {
        m_strState = "protected";
        return true;
    }
    if (!TakeOver(strWhy)) {
        Close();
        return false;
    }
    std::string strRead;
    switch (JudgeSecurity(m_hFolder.Get(), &strRead)) {
        case ESafety::Protected:
            m_strState = "taken over";
            return true;
        case ESafety::OnlyAdminsAndUs:
            m_strState = "taken over; the file system keeps only part of it (" + strRead + ")";
            return true;
        case ESafety::Open:
            break;
    }
    strWhy = "others may still change it after the takeover (" + strRead + ")";
    Close();
    return false;
}

bool CSecureFolder::TakeOver(std::string& strWhy)
{
    const CLocalDescriptor descriptor = ProtectedDescriptor();
    PSID pOwner = nullptr;
    PACL pDacl = nullptr;
    BOOL bPresent = FALSE;
    BOOL bDefaulted = FALSE;
    if (!descriptor || !::GetSecurityDescriptorOwner(descriptor.Get(), &pOwner, &bDefaulted) ||
        !::GetSecurityDescriptorDacl(descriptor.Get(), &bPresent, &pDacl, &bDefaulted)) {
        strWhy = "the protected access list cannot be made";
        return false;
    }
    const CPrivilegeScope privileges;
    // Ownership first: the owner may always rewrite the access list.
    DWORD dwError = ::SetSecurityInfo(m_hFolder.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, pOwner, nullptr,
                                      nullptr, nullptr);
    if (dwError != ERROR_SUCCESS) {
        strWhy = ErrorText("its ownership cannot be taken", dwError);
        return false;
    }
    dwError = ::SetSecurityInfo(m_hFolder.Get(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                pDacl, nullptr);
    if (dwError != ERROR_SUCCESS) {
        strWhy = ErrorText("its access list cannot be set", dwError);
        return false;
    }
    return true;
}

bool CSecureFolder::CreateFreshSubfolder(LPCWSTR pszPrefix, CSecureFolder& subfolder, std::string& strWhy) const
{
    const CLocalDescriptor descriptor = ProtectedDescriptor();
    SECURITY_ATTRIBUTES sa = {sizeof(sa), descriptor.Get(), FALSE};
    for (int nTry = 0; nTry < kFreshNameTries; ++nTry) {
        const std::wstring strRandom = RandomHex(kFreshNameBytes);
        if (strRandom.empty()) {
            strWhy = "the system gives no random bytes for a fresh name";
            return false;
        }
        const std::wstring strPath = m_strPath + L"\\" + pszPrefix + strRandom;
        if (::CreateDirectoryW(strPath.c_str(), &sa)) {
            return subfolder.Open(strPath.c_str(), false, strWhy);
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            strWhy = ErrorText("no folder can be made in it", ::GetLastError());
            return false;
        }
    }
    strWhy = "every fresh name is taken";
    return false;
}

bool CSecureFolder::Remove()
{
    if (!IsOpen()) return false;
    const bool bContents = DeleteContents(m_strPath);
    // Our own handle shares no deletion: let it go first.
    Close();
    return ::RemoveDirectoryW(m_strPath.c_str()) && bContents;
}
