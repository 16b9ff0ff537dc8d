/*
 * Decides whether an object's security descriptor lets anyone but trusted principals change it:
 * the owner must be SYSTEM, Administrators, TrustedInstaller or an extra SID the caller names, and
 * each allow entry granting a change right must name one of them. OthersMayChangeSddl parses SDDL
 * text and OthersMayChangeObject reads the owner and DACL through a file handle, and both hand the
 * descriptor to OthersMayChange. Describe renders the same two parts as UTF-8 SDDL text. Every
 * failure to read or parse a descriptor makes these checks answer true, so an unreadable object
 * never counts as protected.
 */
#include "DescriptorRules.h"

#include "TextConvert.h"

#include "base/Handles.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace {

using CLocalDescriptor = SkinUI::CLocalMemory<PSECURITY_DESCRIPTOR>;
using CLocalText = SkinUI::CLocalMemory<LPWSTR>;

// Rights that change an object, what it holds, or who may do so (generic ones as files map them).
constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                      FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                      GENERIC_ALL | MAXIMUM_ALLOWED;

// NT SERVICE\TrustedInstaller, owner of the system's own folders.
constexpr wchar_t kTrustedInstallerSid[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The SID text is converted on each call; if the conversion fails, no SID counts as
// TrustedInstaller.
bool IsTrustedInstaller(PSID pSid)
{
    SkinUI::CLocalMemory<PSID> installer;
    return ::ConvertStringSidToSidW(kTrustedInstallerSid, installer.Put()) && ::EqualSid(pSid, installer.Get());
}

// SYSTEM, Administrators, TrustedInstaller, or pAlsoTrusted.
bool IsTrusted(PSID pSid, PSID pAlsoTrusted)
{
    return pSid != nullptr && ::IsValidSid(pSid) &&
           (::IsWellKnownSid(pSid, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(pSid, WinLocalSystemSid) ||
            IsTrustedInstaller(pSid) || (pAlsoTrusted != nullptr && ::EqualSid(pSid, pAlsoTrusted)));
}

// Deny entries are skipped, as they only take rights away; any entry type other than allow, or an
// entry that cannot be read, counts as letting others change.
bool ListLetsOthersChange(PACL pDacl, PSID pAlsoTrusted)
{
    for (DWORD i = 0; i < pDacl->AceCount; ++i) {
        ACE_HEADER* pHeader = nullptr;
        if (!::GetAce(pDacl, i, reinterpret_cast<void**>(&pHeader))) return true;
        if (pHeader->AceType == ACCESS_DENIED_ACE_TYPE) continue;
        if (pHeader->AceType != ACCESS_ALLOWED_ACE_TYPE) return true;
        auto* const pAce = reinterpret_cast<ACCESS_ALLOWED_ACE*>(pHeader);
        const PSID pSid = &pAce->SidStart;
        // An allow entry for an untrusted SID passes only when it grants no change right:
        // FILE_READ_DATA alone passes, FILE_WRITE_DATA makes the result true.
        if ((pAce->Mask & kChangeRights) == 0 || IsTrusted(pSid, pAlsoTrusted)) continue;
        // CREATOR OWNER is replaced by whoever makes an entry inside; making one is judged by the others.
        if ((pHeader->AceFlags & INHERIT_ONLY_ACE) != 0 && ::IsWellKnownSid(pSid, WinCreatorOwnerSid)) continue;
        return true;
    }
    // Reached when every entry passed, including for an empty DACL, which grants nobody anything.
    return false;
}

// The installer's own user, for the read-back of test builds.
std::vector<BYTE> OwnUser()
{
    SkinUI::CKernelHandle hToken;
    DWORD cbNeeded = 0;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, hToken.Put())) return {};
    ::GetTokenInformation(hToken.Get(), TokenUser, nullptr, 0, &cbNeeded);
    std::vector<BYTE> buffer(cbNeeded);
    // The first call only reports the size; a zero size or a failed second call gives an empty
    // buffer, and the caller then trusts no extra SID.
    if (cbNeeded == 0 || !::GetTokenInformation(hToken.Get(), TokenUser, buffer.data(), cbNeeded, &cbNeeded)) return {};
    return buffer;
}

}  // namespace

bool DescriptorRules::OthersMayChange(PSECURITY_DESCRIPTOR pDescriptor, PSID pAlsoTrusted)
{
    // A null or malformed descriptor is treated as changeable.
    if (pDescriptor == nullptr || !::IsValidSecurityDescriptor(pDescriptor)) return true;
    PSID pOwner = nullptr;
    PACL pDacl = nullptr;
    BOOL bDefaulted = FALSE;
    BOOL bPresent = FALSE;
    if (!::GetSecurityDescriptorOwner(pDescriptor, &pOwner, &bDefaulted) ||
        !::GetSecurityDescriptorDacl(pDescriptor, &bPresent, &pDacl, &bDefaulted))
        return true;
    // A missing DACL, or a present but null one, puts no limit on access, so both count as
    // changeable.
    if (!bPresent || pDacl == nullptr) return true;
    // An untrusted owner is enough on its own, since the owner can rewrite the DACL whatever it
    // says.
    return !IsTrusted(pOwner, pAlsoTrusted) || ListLetsOthersChange(pDacl, pAlsoTrusted);
}

bool DescriptorRules::OthersMayChangeSddl(LPCWSTR pszSddl, PSID pAlsoTrusted)
{
    CLocalDescriptor descriptor;
    if (pszSddl == nullptr ||
        !::ConvertStringSecurityDescriptorToSecurityDescriptorW(pszSddl, SDDL_REVISION_1, descriptor.Put(), nullptr))
        return true;
    return OthersMayChange(descriptor.Get(), pAlsoTrusted);
}

std::string DescriptorRules::Describe(HANDLE hObject)
{
    CLocalDescriptor descriptor;
    // Asks for owner and DACL only, reading the handle as a file or directory.
    if (::GetSecurityInfo(hObject, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, nullptr, nullptr, descriptor.Put()) != ERROR_SUCCESS)
        return std::string();
    CLocalText text;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.Get(), SDDL_REVISION_1,
                                                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                                                text.Put(), nullptr))
        return std::string();
    // An empty string means the descriptor could not be read or converted.
    return WideToUtf8(text.Get());
}

bool DescriptorRules::OthersMayChangeObject(HANDLE hObject)
{
    CLocalDescriptor descriptor;
    if (::GetSecurityInfo(hObject, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, nullptr, nullptr, descriptor.Put()) != ERROR_SUCCESS)
        return true;
#ifdef VEXMORA_READBACK_FALLBACK
    std::vector<BYTE> user = OwnUser();
    // The TOKEN_USER SID points inside the buffer, so user must stay alive through the call below.
    const PSID pUser = user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    return OthersMayChange(descriptor.Get(), pUser);
#else
    // Without the read-back option only SYSTEM, Administrators and TrustedInstaller count as
    // trusted.
    return OthersMayChange(descriptor.Get());
#endif
}
