// Conversions between the UTF-8 of the network and the UTF-16 of everything else.
#pragma once

#include <windows.h>

#include <string>

// Converts pszUtf8 into pszTarget, a buffer of nCapacity units: cut to capacity - 1 units (never inside
// a character) and always terminated; a null text gives the empty text. False when the text was cut or
// could not be converted, or nCapacity is 0.
bool Utf8ToWide(wchar_t* pszTarget, const char* pszUtf8, size_t nCapacity);

// Converts pszWide into pszTarget, a buffer of nCapacity bytes: cut to capacity - 1 bytes (never inside
// a character) and always terminated; a null text gives the empty text. False when the text was cut or
// could not be converted, or nCapacity is 0.
[[nodiscard]] bool WideToUtf8(char* pszTarget, const wchar_t* pszWide, size_t nCapacity);

// The whole text as UTF-8; a null text gives the empty text.
std::string WideToUtf8(const wchar_t* pszWide);
// The whole text as UTF-16; a null or invalid text gives the empty text.
std::wstring Utf8ToWide(const char* pszUtf8);

// nBytes from the system's random generator as lowercase hexadecimal digits, for names nobody can
// guess in advance; the empty text when the generator fails.
std::wstring RandomHex(size_t nBytes);
