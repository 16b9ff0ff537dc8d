// UTF-16 string with a small inline buffer, the text type of the whole library.
#pragma once

#include "base/UIDefines.h"

#include <cstdarg>

namespace SkinUI {

// A zero-terminated UTF-16 string. Texts of up to 62 code units live in an inline buffer and cost no
// heap allocation (control names, attribute values, notification types); longer ones live in a block
// of the process heap. The length is not stored: GetLength counts up to the terminator.
// A null text is taken as the empty text wherever a text is assigned or appended.
class SKINUI_API CSkinString {
public:
    CSkinString();
    explicit CSkinString(TCHAR ch);
    CSkinString(const CSkinString& src);
    // nLength < 0 takes the text up to its terminator.
    CSkinString(LPCTSTR lpsz, int nLength = -1);
    ~CSkinString();

    // Frees a heap block and returns to the empty inline text.
    void Empty();
    int GetLength() const;
    bool IsEmpty() const;

    // Copies nLength code units (nLength < 0: the whole text); a shorter source is padded with zeros.
    void Assign(LPCTSTR pstr, int nLength = -1);
    void Append(LPCTSTR pstr);

    // Valid until the next modifying call.
    LPCTSTR GetData() const;
    operator LPCTSTR() const;

    // No range test: nIndex must lie within 0 ... GetLength().
    TCHAR GetAt(int nIndex) const;
    TCHAR operator[](int nIndex) const;
    // Ignored unless nIndex lies within 0 ... GetLength() - 1, so the terminator cannot be lost.
    void SetAt(int nIndex, TCHAR ch);

    CSkinString& operator=(const CSkinString& src);
    CSkinString& operator=(LPCTSTR pstr);
    CSkinString& operator=(TCHAR ch);
    // 8-bit texts are converted with the process ANSI code page; null empties the string.
    CSkinString& operator=(LPCSTR pstr);
    // Null changes nothing.
    CSkinString& operator+=(LPCSTR pstr);
    CSkinString& operator+=(const CSkinString& src);
    CSkinString& operator+=(LPCTSTR pstr);
    CSkinString& operator+=(TCHAR ch);

    CSkinString operator+(const CSkinString& src) const;
    CSkinString operator+(LPCTSTR pstr) const;

    // Ordinal comparison of code units; a null text compares as the empty text.
    int Compare(LPCTSTR pstr) const;
    // Compares as if both texts were lower-cased in the current locale.
    int CompareNoCase(LPCTSTR pstr) const;
    bool operator==(LPCTSTR pstr) const;
    bool operator!=(LPCTSTR pstr) const;
    bool operator<(LPCTSTR pstr) const;
    bool operator<=(LPCTSTR pstr) const;
    bool operator>(LPCTSTR pstr) const;
    bool operator>=(LPCTSTR pstr) const;

    void MakeUpper();
    void MakeLower();

    // Counts are clamped to the text; a start outside the text is clamped to it.
    CSkinString Left(int nLength) const;
    CSkinString Mid(int iPos, int nLength = -1) const;
    CSkinString Right(int nLength) const;

    // Index of the first occurrence at or after iPos, or -1. A non-zero iPos must lie within the text
    // (for a text it may also equal the length, and an empty text is found at iPos).
    int Find(TCHAR ch, int iPos = 0) const;
    int Find(LPCTSTR pstr, int iPos = 0) const;
    int ReverseFind(TCHAR ch) const;
    // Replaces every occurrence left to right without searching the inserted text again; returns the
    // number of replacements (0 for a null or empty pstrFrom).
    int Replace(LPCTSTR pstrFrom, LPCTSTR pstrTo);

    // printf-style formatting with the CRT's wide specifiers and no length limit; returns the number of
    // code units produced, or -1 on a formatting error (the string is then unchanged).
    int __cdecl Format(LPCTSTR pstrFormat, ...);
    // Like Format but cut to 63 code units; returns a negative value when the output was cut.
    int __cdecl SmallFormat(LPCTSTR pstrFormat, ...);
    int InnerFormat(LPCTSTR pstrFormat, va_list argList);

private:
    enum {
        INLINE_UNITS = 64,  // inline buffer size, terminator included
        HEAP_LENGTH = 63,   // texts of this length or longer are kept on the heap
    };

    bool IsInline() const;
    bool PointsIntoStorage(LPCTSTR pstr) const;
    void FreeHeapBlock();

    LPTSTR m_pstr;
    TCHAR m_szBuffer[INLINE_UNITS];
};

}  // namespace SkinUI
