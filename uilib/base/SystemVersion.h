// The running system's version, for choosing between calls and libraries that older systems lack.
#pragma once

#include <windows.h>

namespace SkinUI {

// True when the system is at least version dwMajor.dwMinor (6.1 is Windows 7, 6.3 Windows 8.1). Asked
// through VerifyVersionInfoW, which answers for the real system rather than for a compatibility mode's
// version number.
inline bool IsSystemVersionAtLeast(DWORD dwMajor, DWORD dwMinor)
{
    OSVERSIONINFOEXW osvi = {};
    osvi.dwOSVersionInfoSize = sizeof(osvi);
    osvi.dwMajorVersion = dwMajor;
    osvi.dwMinorVersion = dwMinor;
    DWORDLONG mask = 0;
    mask = ::VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = ::VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    mask = ::VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return ::VerifyVersionInfoW(&osvi, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
}

}  // namespace SkinUI
