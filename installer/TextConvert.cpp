/*
 * Converts text between UTF-8 and UTF-16 with the Win32 code-page functions. Each conversion first
 * asks for the size of its result with no buffer, then fills a string of exactly that size. The
 * buffer-filling forms convert into a whole string first, then cut it at a character boundary and
 * terminate it. RandomHex turns bytes from the system's random generator into lowercase
 * hexadecimal.
 */
#include "TextConvert.h"

#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

std::wstring ConvertToWide(const char* pszUtf8)
{
    const size_t nBytes = std::strlen(pszUtf8);
    // A length above INT_MAX cannot be passed as the API's int count. Both that case and an empty
    // input give the empty string.
    if (nBytes == 0 || nBytes > INT_MAX) return std::wstring();
    // This first call, with no output buffer, returns the number of UTF-16 units the second call
    // will write.
    const int nUnits = ::MultiByteToWideChar(CP_UTF8, 0, pszUtf8, static_cast<int>(nBytes), nullptr, 0);
    if (nUnits <= 0) return std::wstring();
    std::wstring strWide(static_cast<size_t>(nUnits), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, pszUtf8, static_cast<int>(nBytes), strWide.data(), nUnits);
    return strWide;
}

bool IsUtf8Continuation(char ch)
{
    // A continuation byte has the form 10xxxxxx. For example, 0xA9 & 0xC0 gives 0x80, while the
    // lead byte 0xC3 gives 0xC0.
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

}  // namespace

bool Utf8ToWide(wchar_t* pszTarget, const char* pszUtf8, size_t nCapacity)
{
    if (pszTarget == nullptr || nCapacity == 0) return false;
    // The buffer is terminated before any other check, so it holds a valid empty string even when
    // the conversion below fails.
    pszTarget[0] = L'\0';
    if (pszUtf8 == nullptr || *pszUtf8 == '\0') return true;
    const std::wstring strWide = ConvertToWide(pszUtf8);
    if (strWide.empty()) return false;
    // One unit is left for the terminator. Example: capacity 3 and the text "a" plus one character
    // outside the BMP (3 units) gives nKeep 2, which ends on the high surrogate. nKeep falls to 1,
    // so the buffer holds "a" and the result is false.
    size_t nKeep = std::min(strWide.size(), nCapacity - 1);
    // A surrogate pair stays whole or goes.
    if (nKeep < strWide.size() && nKeep > 0 && IS_HIGH_SURROGATE(strWide[nKeep - 1])) --nKeep;
    ::wmemcpy(pszTarget, strWide.data(), nKeep);
    pszTarget[nKeep] = L'\0';
    return nKeep == strWide.size();
}

std::wstring Utf8ToWide(const char* pszUtf8)
{
    return pszUtf8 ? ConvertToWide(pszUtf8) : std::wstring();
}

std::string WideToUtf8(const wchar_t* pszWide)
{
    const size_t nUnits = pszWide ? ::wcslen(pszWide) : 0;
    if (nUnits == 0 || nUnits > INT_MAX) return std::string();
    const int nBytes =
        ::WideCharToMultiByte(CP_UTF8, 0, pszWide, static_cast<int>(nUnits), nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0) return std::string();
    std::string strUtf8(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, pszWide, static_cast<int>(nUnits), strUtf8.data(), nBytes, nullptr, nullptr);
    return strUtf8;
}

bool WideToUtf8(char* pszTarget, const wchar_t* pszWide, size_t nCapacity)
{
    if (pszTarget == nullptr || nCapacity == 0) return false;
    pszTarget[0] = '\0';
    if (pszWide == nullptr || *pszWide == L'\0') return true;
    const std::string strUtf8 = WideToUtf8(pszWide);
    if (strUtf8.empty()) return false;
    size_t nKeep = std::min(strUtf8.size(), nCapacity - 1);
    // Cutting before a continuation byte would split a character: drop the whole character.
    if (nKeep < strUtf8.size()) {
        // This walks back while the byte at the cut is a continuation, so the cut lands on a lead
        // byte. Example: "aé" is 61 C3 A9; capacity 3 keeps 2, byte 2 is A9, so nKeep falls to 1
        // and only "a" is copied.
        while (nKeep > 0 && IsUtf8Continuation(strUtf8[nKeep]))
            --nKeep;
    }
    std::memcpy(pszTarget, strUtf8.data(), nKeep);
    pszTarget[nKeep] = '\0';
    return nKeep == strUtf8.size();
}

std::wstring RandomHex(size_t nBytes)
{
    std::vector<BYTE> bytes(nBytes);
    // When the generator fails, the empty string is returned rather than digits from bytes it
    // never filled.
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return L"";
    std::wstring strHex;
    for (const BYTE b : bytes) {
        // The high nibble comes first: byte 0x3F gives '3' then 'f', and the result is twice
        // nBytes long.
        strHex += L"0123456789abcdef"[b >> 4];
        strHex += L"0123456789abcdef"[b & 15];
    }
    return strHex;
}
