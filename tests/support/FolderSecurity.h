// Reading and opening up a folder's access list, for tests of the folders the installer protects.
#pragma once

#include "base/Handles.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace TestSupport {

using CLocalDescriptor = SkinUI::CLocalMemory<PSECURITY_DESCRIPTOR>;

// The rights to change the folder or what it holds that its access list, read back, gives to ordinary
// users (Users, Authenticated Users, Everyone); everything when it cannot be read or has no list.
inline ACCESS_MASK ChangeRightsOfOrdinaryUsers(const std::wstring& strFolder)
{
    constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                          WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    PACL pDacl = nullptr;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (::GetNamedSecurityInfoW(strFolder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &pDacl,
                                nullptr, &pDescriptor) != ERROR_SUCCESS)
        return GENERIC_ALL;
    const CLocalDescriptor descriptor(pDescriptor);
    if (pDacl == nullptr) return GENERIC_ALL;
    ACCESS_MASK rights = 0;
    for (DWORD i = 0; i < pDacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* pAce = nullptr;
        if (!::GetAce(pDacl, i, reinterpret_cast<void**>(&pAce)) || pAce->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const PSID pSid = &pAce->SidStart;
        for (const WELL_KNOWN_SID_TYPE type : {WinBuiltinUsersSid, WinAuthenticatedUserSid, WinWorldSid})
            if (::IsWellKnownSid(pSid, type)) rights |= pAce->Mask & kChangeRights;
    }
    return rights;
}

// Gives everyone full control of the folder, as a user who made it in advance would; false when the
// access list cannot be set.
inline bool OpenToEveryone(const std::wstring& strFolder)
{
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, &pDescriptor,
                                                                nullptr))
        return false;
    const CLocalDescriptor descriptor(pDescriptor);
    PACL pDacl = nullptr;
    BOOL bPresent = FALSE;
    BOOL bDefaulted = FALSE;
    return ::GetSecurityDescriptorDacl(pDescriptor, &bPresent, &pDacl, &bDefaulted) &&
           ::SetNamedSecurityInfoW(const_cast<LPWSTR>(strFolder.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, pDacl, nullptr) == ERROR_SUCCESS;
}

}  // namespace TestSupport
