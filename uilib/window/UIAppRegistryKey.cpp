/*
 * Stores application settings either in the registry under
 * HKEY_CURRENT_USER\software\<company>\<application>\<section> or in an INI file, and each call
 * picks between them by whether SetRegistryKey was given a company. Every registry operation opens
 * fresh handles through GetAppRegistryKey, then GetSectionKey, creating missing keys along the
 * way, and CRegKeyHandle closes them when it leaves scope. The public read and write methods route
 * through GetValue and WriteString, so INI-mode integers and bytes end up as text written by
 * WriteString. SetRegistryKey must run before any read or write: until then neither member is set,
 * integer and string reads return their defaults, and writes fail.
 */
#include "window/UIAppRegistryKey.h"

#include <vector>

namespace SkinUI {

namespace {

// Every key is opened or created with both read and write rights, so one handle serves queries,
// sets and deletes alike.
constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;
// GetPrivateProfileStringW cuts texts longer than 4095 characters, keeping room for the
// terminator.
constexpr DWORD kIniTextCapacity = 4096;

// A null pointer becomes an empty optional, which is how a missing company or file is told apart
// from an empty string later.
std::optional<std::wstring> CopyOrNull(LPCTSTR psz)
{
    return psz != nullptr ? std::optional<std::wstring>(psz) : std::nullopt;
}

// Opens pszName below hParent, creating it when absent; a null name or an API failure yields the
// invalid handle that callers test with operator bool.
CRegKeyHandle CreateSubKey(HKEY hParent, LPCTSTR pszName)
{
    CRegKeyHandle key;
    if (pszName == nullptr) return key;
    DWORD dwDisposition = 0;
    if (::RegCreateKeyExW(hParent, pszName, 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess, nullptr, key.Put(),
                          &dwDisposition) != ERROR_SUCCESS) {
        // Reset makes a failed call come back as the invalid handle callers test for, whatever Put
        // left in the slot.
        key.Reset();
    }
    return key;
}

}  // namespace

// Both arguments are copied, so the caller's buffers need not outlive this call; a null company
// switches every later operation to INI mode.
void CUIAppRegistryKey::SetRegistryKey(LPCTSTR pszCompany, LPCTSTR pszAppOrFile)
{
    m_strCompany = CopyOrNull(pszCompany);
    m_strAppOrFile = CopyOrNull(pszAppOrFile);
}

CRegKeyHandle CUIAppRegistryKey::GetAppRegistryKey() const
{
    CRegKeyHandle software;
    // Both names are required; "software" is only opened, not created, so failing to open it ends
    // the chain.
    if (!m_strCompany || !m_strAppOrFile ||
        ::RegOpenKeyExW(HKEY_CURRENT_USER, L"software", 0, kAccess, software.Put()) != ERROR_SUCCESS) {
        return CRegKeyHandle();
    }
    // Each level is created as needed, first <company> under software and then <application> under
    // it; the intermediate handles close as they leave scope.
    const CRegKeyHandle company = CreateSubKey(software.Get(), m_strCompany->c_str());
    if (!company) return CRegKeyHandle();
    return CreateSubKey(company.Get(), m_strAppOrFile->c_str());
}

CRegKeyHandle CUIAppRegistryKey::GetSectionKey(LPCTSTR pszSection) const
{
    const CRegKeyHandle app = GetAppRegistryKey();
    if (!app) return CRegKeyHandle();
    // A null section passes through to CreateSubKey and gives an invalid handle, so every
    // section-level read and write then fails.
    return CreateSubKey(app.Get(), pszSection);
}

bool CUIAppRegistryKey::QueryInt(LPCTSTR pszSection, LPCTSTR pszKey, int& nValue) const
{
    const CRegKeyHandle section = GetSectionKey(pszSection);
    if (!section) return false;
    DWORD dwValue = 0;
    // cb starts at four bytes; a stored value larger than that makes the query fail, and the
    // caller gets false.
    DWORD cb = sizeof(dwValue);
    if (::RegQueryValueExW(section.Get(), pszKey, nullptr, nullptr, reinterpret_cast<BYTE*>(&dwValue), &cb) !=
        ERROR_SUCCESS) {
        return false;
    }
    // The DWORD is reinterpreted as int, so the 0xFFFFFFFF that WriteInt(-1) stores reads back as
    // -1.
    nValue = static_cast<int>(dwValue);
    return true;
}

bool CUIAppRegistryKey::QueryString(LPCTSTR pszSection, LPCTSTR pszKey, CSkinString& strValue) const
{
    const CRegKeyHandle section = GetSectionKey(pszSection);
    if (!section) return false;
    DWORD cb = 0;
    // This first query passes no buffer and only reports the stored size, in bytes, into cb.
    if (::RegQueryValueExW(section.Get(), pszKey, nullptr, nullptr, nullptr, &cb) != ERROR_SUCCESS) return false;
    // One spare unit: a stored text is not guaranteed to carry its terminator.
    std::vector<wchar_t> buffer(cb / sizeof(wchar_t) + 2, L'\0');
    // A stored "abc" with its terminator gives cb = 8, so the vector holds 8/2 + 2 = 6 wchar_t and
    // the last two stay zero.
    if (::RegQueryValueExW(section.Get(), pszKey, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &cb) !=
        ERROR_SUCCESS) {
        return false;
    }
    strValue = buffer.data();
    return true;
}

// GetValue's success flag is dropped; the result is the stored value or nDefault, converted to
// UINT so that -1 comes back as 0xFFFFFFFF.
UINT CUIAppRegistryKey::ReadInt(LPCTSTR pszSection, LPCTSTR pszKey, int nDefault)
{
    int nValue = nDefault;
    GetValue(pszSection, pszKey, nValue, nDefault);
    return static_cast<UINT>(nValue);
}

// Returns 1 when the value came from storage and 0 when nDefault was used; in INI mode
// GetPrivateProfileIntW substitutes nDefault itself, so any read with a file returns 1.
int CUIAppRegistryKey::GetValue(LPCTSTR pszSection, LPCTSTR pszKey, int& nValue, int nDefault)
{
    if (!IsRegistryMode()) {
        if (IniFile() == nullptr) {
            nValue = nDefault;
            return 0;
        }
        // GetPrivateProfileIntW returns UINT; casting back to int restores a negative default such
        // as -5.
        nValue = static_cast<int>(::GetPrivateProfileIntW(pszSection, pszKey, nDefault, IniFile()));
        return 1;
    }
    if (QueryInt(pszSection, pszKey, nValue)) return 1;
    nValue = nDefault;
    return 0;
}

int CUIAppRegistryKey::WriteInt(LPCTSTR pszSection, LPCTSTR pszKey, int nValue)
{
    if (!IsRegistryMode()) {
        // Sixteen wide characters hold the longest %d output, "-2147483648", which needs 12 with
        // its terminator.
        wchar_t szValue[16] = {};
        ::wsprintfW(szValue, L"%d", nValue);
        // INI integers are stored as decimal text, so WriteInt(42) writes "42" through the same
        // path as strings.
        return WriteString(pszSection, pszKey, szValue);
    }
    const CRegKeyHandle section = GetSectionKey(pszSection);
    const DWORD dwValue = static_cast<DWORD>(nValue);
    // A negative value is stored as its two's-complement DWORD, -1 as 0xFFFFFFFF; the result is 1
    // only when the section opened and the set succeeded.
    return section && ::RegSetValueExW(section.Get(), pszKey, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue),
                                       sizeof(dwValue)) == ERROR_SUCCESS;
}

CSkinString CUIAppRegistryKey::ReadString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszDefault)
{
    CSkinString strValue;
    GetValue(pszSection, pszKey, strValue, pszDefault);
    return strValue;
}

// Same return convention as the integer GetValue; with a file, GetPrivateProfileStringW supplies
// the default itself, or an empty text for a null default.
int CUIAppRegistryKey::GetValue(LPCTSTR pszSection, LPCTSTR pszKey, CSkinString& strValue, LPCTSTR pszDefault)
{
    if (!IsRegistryMode()) {
        if (IniFile() == nullptr) {
            strValue = pszDefault;
            return 0;
        }
        // The zero-filled buffer's length is also the count passed to the API, so the read cannot
        // overrun it.
        std::vector<wchar_t> buffer(kIniTextCapacity, L'\0');
        ::GetPrivateProfileStringW(pszSection, pszKey, pszDefault != nullptr ? pszDefault : L"", buffer.data(),
                                   kIniTextCapacity, IniFile());
        strValue = buffer.data();
        return 1;
    }
    if (QueryString(pszSection, pszKey, strValue)) return 1;
    strValue = pszDefault;
    return 0;
}

int CUIAppRegistryKey::WriteString(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszValue)
{
    if (!IsRegistryMode()) {
        // A null key or value goes straight to WritePrivateProfileStringW, which then deletes the
        // whole section or just that key.
        return IniFile() != nullptr && ::WritePrivateProfileStringW(pszSection, pszKey, pszValue, IniFile());
    }
    if (pszKey == nullptr) {
        const CRegKeyHandle app = GetAppRegistryKey();
        // RegDeleteKeyW fails when the section key has subkeys of its own; 0 is then returned and
        // nothing is removed.
        return app && pszSection != nullptr && ::RegDeleteKeyW(app.Get(), pszSection) == ERROR_SUCCESS;
    }
    const CRegKeyHandle section = GetSectionKey(pszSection);
    if (!section) return 0;
    if (pszValue == nullptr) return ::RegDeleteValueW(section.Get(), pszKey) == ERROR_SUCCESS;
    // The size is in bytes and includes the terminator: "abc" gives (3 + 1) * 2 = 8.
    const DWORD cb = static_cast<DWORD>((::lstrlenW(pszValue) + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(section.Get(), pszKey, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszValue), cb) ==
           ERROR_SUCCESS;
}

int CUIAppRegistryKey::ReadBinary(LPCTSTR pszSection, LPCTSTR pszKey, BYTE** ppData, UINT* pBytes)
{
    // Both outputs are reset before the mode is checked, so a failed read never leaves the caller
    // holding stale data.
    if (ppData == nullptr || pBytes == nullptr) return 0;
    *ppData = nullptr;
    *pBytes = 0;
    if (!IsRegistryMode()) {
        const CSkinString text = ReadString(pszSection, pszKey, nullptr);
        // Two letters make one byte, so an odd trailing letter is ignored, and an empty text gives
        // 0 bytes and failure.
        const int nBytes = text.GetLength() / 2;
        if (nBytes == 0) return 0;
        *ppData = new BYTE[nBytes];
        // Each pair is the low nibble, then the high nibble: "PB" gives 15 + 16 * 1 = 0x1F, the
        // reverse of WriteBinary.
        for (int i = 0; i < nBytes; ++i) {
            (*ppData)[i] = static_cast<BYTE>((text[2 * i] - L'A') + 16 * (text[2 * i + 1] - L'A'));
        }
        *pBytes = static_cast<UINT>(nBytes);
        return 1;
    }
    const CRegKeyHandle section = GetSectionKey(pszSection);
    DWORD cb = 0;
    if (!section || ::RegQueryValueExW(section.Get(), pszKey, nullptr, nullptr, nullptr, &cb) != ERROR_SUCCESS) {
        return 0;
    }
    // At least one byte is allocated, so a zero-length value still yields a pointer the caller can
    // pass to delete[].
    BYTE* pData = new BYTE[cb > 0 ? cb : 1];
    // cb holds the buffer size going in and the actual size coming out, and that size becomes
    // *pBytes.
    if (::RegQueryValueExW(section.Get(), pszKey, nullptr, nullptr, pData, &cb) != ERROR_SUCCESS) {
        // Ownership passes to the caller only on success, so the buffer is freed here on failure.
        delete[] pData;
        return 0;
    }
    *ppData = pData;
    *pBytes = cb;
    return 1;
}

int CUIAppRegistryKey::WriteBinary(LPCTSTR pszSection, LPCTSTR pszKey, const BYTE* pData, UINT nBytes)
{
    if (IsRegistryMode()) {
        const CRegKeyHandle section = GetSectionKey(pszSection);
        return section && ::RegSetValueExW(section.Get(), pszKey, 0, REG_BINARY, pData, nBytes) == ERROR_SUCCESS;
    }
    // The text starts filled with 'A', and each byte then overwrites its own two slots.
    std::wstring text(static_cast<size_t>(nBytes) * 2, L'A');
    for (UINT i = 0; i < nBytes; ++i) {
        // 0xA5 becomes 'F' (5) and then 'K' (10).
        text[2 * i] = static_cast<wchar_t>(L'A' + (pData[i] & 0x0F));
        text[2 * i + 1] = static_cast<wchar_t>(L'A' + ((pData[i] >> 4) & 0x0F));
    }
    return WriteString(pszSection, pszKey, text.c_str());
}

// Both SetValue overloads only forward, to WriteString and WriteInt.
int CUIAppRegistryKey::SetValue(LPCTSTR pszSection, LPCTSTR pszKey, LPCTSTR pszValue)
{
    return WriteString(pszSection, pszKey, pszValue);
}

int CUIAppRegistryKey::SetValue(LPCTSTR pszSection, LPCTSTR pszKey, int nValue)
{
    return WriteInt(pszSection, pszKey, nValue);
}

}  // namespace SkinUI
