/*
 * Turns skin attribute strings into name matches, booleans, integers and colours. Each function
 * treats a null string as no match, false or 0.
 */
#include "control/AttributeValue.h"

#include <cwchar>

namespace SkinUI {

bool IsAttributeName(LPCTSTR pstrName, LPCTSTR pstrKeyword)
{
    return pstrName != nullptr && _wcsicmp(pstrName, pstrKeyword) == 0;
}

bool ParseAttributeBool(LPCTSTR pstrValue)
{
    return pstrValue != nullptr && _wcsicmp(pstrValue, L"true") == 0;
}

int ParseAttributeInt(LPCTSTR pstrValue)
{
    return pstrValue == nullptr ? 0 : static_cast<int>(wcstol(pstrValue, nullptr, 10));
}

DWORD ParseAttributeColor(LPCTSTR pstrValue, bool bSkipControls)
{
    if (pstrValue == nullptr) return 0;
    if (bSkipControls) {
        // Skips codes up to 32, so "\t #FF000000" is read as "#FF000000". It stops at the
        // terminator.
        while (*pstrValue != L'\0' && *pstrValue <= L' ')
            ++pstrValue;
    }
    if (*pstrValue == L'#') ++pstrValue;
    // "#FF3C8CE6" gives 0xFF3C8CE6, while "#3C8CE6" gives 0x003C8CE6, which has alpha 0.
    return static_cast<DWORD>(wcstoul(pstrValue, nullptr, 16));
}

}  // namespace SkinUI
