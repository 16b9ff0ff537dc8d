/*
 * Implements a UTF-16 string whose m_pstr points either at the inline buffer or at a block of the
 * process heap. IsInline tells which by comparing the two. Assign and Append are the only methods
 * that change the storage: the assignment, append and concatenation operators all route through
 * them. Both copy a source that lies inside the string's own storage before touching that storage.
 * Formatting, 8-bit conversion and Replace first build their text in a zeroed scratch block owned
 * by HeapText, and then Assign it.
 */
#include "base/SkinString.h"

#include "base/Handles.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>

namespace SkinUI {

namespace {

// A zeroed scratch block of the process heap; null when the heap is exhausted.
using HeapText = CHeapMemory<LPTSTR>;

HeapText AllocZeroedText(size_t cch)
{
    // HEAP_ZERO_MEMORY makes every unit zero, so text written into the block is terminated even
    // when it is shorter than the block.
    return HeapText(static_cast<LPTSTR>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, cch * sizeof(TCHAR))));
}

LPCTSTR OrEmpty(LPCTSTR pstr)
{
    return pstr != nullptr ? pstr : L"";
}

int TextLength(LPCTSTR pstr)
{
    return static_cast<int>(wcslen(pstr));
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

// Every constructor starts m_pstr at the inline buffer, which is what IsInline treats as the
// inline state.
CSkinString::CSkinString() : m_pstr(m_szBuffer)
{
    m_szBuffer[0] = L'\0';
}

CSkinString::CSkinString(TCHAR ch) : m_pstr(m_szBuffer)
{
    m_szBuffer[0] = ch;
    m_szBuffer[1] = L'\0';
}

CSkinString::CSkinString(const CSkinString& src) : m_pstr(m_szBuffer)
{
    // The buffer is terminated first, so the string is a valid empty text when Assign inspects it.
    m_szBuffer[0] = L'\0';
    Assign(src.m_pstr);
}

CSkinString::CSkinString(LPCTSTR lpsz, int nLength) : m_pstr(m_szBuffer)
{
    m_szBuffer[0] = L'\0';
    Assign(lpsz, nLength);
}

CSkinString::~CSkinString()
{
    FreeHeapBlock();
}

bool CSkinString::IsInline() const
{
    return m_pstr == m_szBuffer;
}

// Texts taken from this string itself must be copied before the storage is reused or reallocated.
bool CSkinString::PointsIntoStorage(LPCTSTR pstr) const
{
    const auto p = reinterpret_cast<std::uintptr_t>(pstr);
    const auto first = reinterpret_cast<std::uintptr_t>(m_pstr);
    // An inline string's range is its whole buffer, while a heap string's range ends at its
    // terminator. Take a heap text of length 70 at address A: pointers A through A+70 count as
    // inside.
    const auto last =
        reinterpret_cast<std::uintptr_t>(IsInline() ? m_szBuffer + INLINE_UNITS - 1 : m_pstr + GetLength());
    return p >= first && p <= last;
}

void CSkinString::FreeHeapBlock()
{
    if (!IsInline()) {
        ::HeapFree(::GetProcessHeap(), 0, m_pstr);
        // Only the pointer moves back to the buffer. The buffer's old contents remain, so callers
        // must write or terminate it afterwards.
        m_pstr = m_szBuffer;
    }
}

void CSkinString::Empty()
{
    FreeHeapBlock();
    m_szBuffer[0] = L'\0';
}

int CSkinString::GetLength() const
{
    return TextLength(m_pstr);
}

bool CSkinString::IsEmpty() const
{
    return m_pstr[0] == L'\0';
}

void CSkinString::Assign(LPCTSTR pstr, int nLength)
{
    pstr = OrEmpty(pstr);
    if (nLength < 0) {
        nLength = TextLength(pstr);
    }
    // An assignment like s.Assign(s.GetData() + 2) would read from storage that this call frees or
    // overwrites. The temporary copy is a separate object, so the recursive call always takes the
    // normal path.
    if (PointsIntoStorage(pstr)) {
        const CSkinString copy(pstr, nLength);
        Assign(copy.m_pstr, nLength);
        return;
    }
    const size_t cchNeeded = static_cast<size_t>(nLength) + 1;
    // Texts shorter than HEAP_LENGTH return to the inline buffer. Longer ones reuse the current
    // heap block when HeapSize shows room, or else get a new block.
    if (nLength < HEAP_LENGTH) {
        FreeHeapBlock();
    } else if (IsInline() || ::HeapSize(::GetProcessHeap(), 0, m_pstr) < cchNeeded * sizeof(TCHAR)) {
        const auto block = static_cast<LPTSTR>(::HeapAlloc(::GetProcessHeap(), 0, cchNeeded * sizeof(TCHAR)));
        // If the allocation fails, the string keeps its old text. The old block is freed only
        // after the new one exists.
        if (block == nullptr) {
            return;
        }
        FreeHeapBlock();
        m_pstr = block;
    }
    // A source shorter than nLength is padded. Assign(L"ab", 5) needs 6 units, copies 2 and zeroes
    // 4, after which GetLength reports 2.
    const size_t cchCopy = wcsnlen(pstr, static_cast<size_t>(nLength));
    memcpy(m_pstr, pstr, cchCopy * sizeof(TCHAR));
    memset(m_pstr + cchCopy, 0, (cchNeeded - cchCopy) * sizeof(TCHAR));
}

void CSkinString::Append(LPCTSTR pstr)
{
    if (pstr == nullptr) {
        return;
    }
    // This is the same self-source guard as in Assign, since a reallocation or wcscat could
    // overrun or move the source.
    if (PointsIntoStorage(pstr)) {
        const CSkinString copy(pstr);
        Append(copy.m_pstr);
        return;
    }
    const int nNewLength = GetLength() + TextLength(pstr);
    if (nNewLength >= HEAP_LENGTH) {
        const size_t cbNeeded = (static_cast<size_t>(nNewLength) + 1) * sizeof(TCHAR);
        // An inline string moves to a new block carrying its current text. A heap string is grown
        // with HeapReAlloc. On either failure, the string is left unchanged.
        if (IsInline()) {
            const auto block = static_cast<LPTSTR>(::HeapAlloc(::GetProcessHeap(), 0, cbNeeded));
            if (block == nullptr) {
                return;
            }
            wcscpy(block, m_szBuffer);
            m_pstr = block;
        } else {
            const auto block = static_cast<LPTSTR>(::HeapReAlloc(::GetProcessHeap(), 0, m_pstr, cbNeeded));
            if (block == nullptr) {
                return;
            }
            m_pstr = block;
        }
    } else if (!IsInline()) {
        wcscpy(m_szBuffer, m_pstr);
        FreeHeapBlock();
    }
    // Each branch above leaves room for nNewLength units plus the terminator.
    wcscat(m_pstr, pstr);
}

LPCTSTR CSkinString::GetData() const
{
    return m_pstr;
}

CSkinString::operator LPCTSTR() const
{
    return m_pstr;
}

TCHAR CSkinString::GetAt(int nIndex) const
{
    return m_pstr[nIndex];
}

TCHAR CSkinString::operator[](int nIndex) const
{
    return m_pstr[nIndex];
}

void CSkinString::SetAt(int nIndex, TCHAR ch)
{
    if (nIndex >= 0 && nIndex < GetLength()) {
        m_pstr[nIndex] = ch;
    }
}

CSkinString& CSkinString::operator=(const CSkinString& src)
{
    Assign(src.m_pstr);
    return *this;
}

CSkinString& CSkinString::operator=(LPCTSTR pstr)
{
    Assign(pstr);
    return *this;
}

CSkinString& CSkinString::operator=(TCHAR ch)
{
    const TCHAR sz[2] = {ch, L'\0'};
    Assign(sz);
    return *this;
}

CSkinString& CSkinString::operator=(LPCSTR pstr)
{
    if (pstr == nullptr) {
        Empty();
        return *this;
    }
    const int cch = static_cast<int>(strlen(pstr));
    // The zeroed block makes a failed conversion assign the empty text. A failed allocation leaves
    // the string unchanged.
    const HeapText wide = AllocZeroedText(static_cast<size_t>(cch) + 1);
    if (wide) {
        ::MultiByteToWideChar(::GetACP(), 0, pstr, -1, wide.Get(), cch + 1);
        Assign(wide.Get());
    }
    return *this;
}

CSkinString& CSkinString::operator+=(LPCSTR pstr)
{
    if (pstr == nullptr) {
        return *this;
    }
    const int cch = static_cast<int>(strlen(pstr));
    const HeapText wide = AllocZeroedText(static_cast<size_t>(cch) + 1);
    if (wide) {
        ::MultiByteToWideChar(::GetACP(), 0, pstr, -1, wide.Get(), cch + 1);
        Append(wide.Get());
    }
    return *this;
}

CSkinString& CSkinString::operator+=(const CSkinString& src)
{
    Append(src.m_pstr);
    return *this;
}

CSkinString& CSkinString::operator+=(LPCTSTR pstr)
{
    Append(pstr);
    return *this;
}

CSkinString& CSkinString::operator+=(TCHAR ch)
{
    const TCHAR sz[2] = {ch, L'\0'};
    Append(sz);
    return *this;
}

CSkinString CSkinString::operator+(const CSkinString& src) const
{
    // The copy is made first, so appending this string to itself goes through the copy's storage.
    CSkinString result(*this);
    result.Append(src.m_pstr);
    return result;
}

CSkinString CSkinString::operator+(LPCTSTR pstr) const
{
    CSkinString result(*this);
    result.Append(pstr);
    return result;
}

int CSkinString::Compare(LPCTSTR pstr) const
{
    return wcscmp(m_pstr, OrEmpty(pstr));
}

int CSkinString::CompareNoCase(LPCTSTR pstr) const
{
    return _wcsicmp(m_pstr, OrEmpty(pstr));
}

bool CSkinString::operator==(LPCTSTR pstr) const
{
    return Compare(pstr) == 0;
}

bool CSkinString::operator!=(LPCTSTR pstr) const
{
    return Compare(pstr) != 0;
}

bool CSkinString::operator<(LPCTSTR pstr) const
{
    return Compare(pstr) < 0;
}

bool CSkinString::operator<=(LPCTSTR pstr) const
{
    return Compare(pstr) <= 0;
}

bool CSkinString::operator>(LPCTSTR pstr) const
{
    return Compare(pstr) > 0;
}

bool CSkinString::operator>=(LPCTSTR pstr) const
{
    return Compare(pstr) >= 0;
}

void CSkinString::MakeUpper()
{
    _wcsupr(m_pstr);
}

void CSkinString::MakeLower()
{
    _wcslwr(m_pstr);
}

CSkinString CSkinString::Left(int nLength) const
{
    // Left(-3) gives the empty text; Left(100) on "abc" gives "abc".
    return CSkinString(m_pstr, Clamp(nLength, 0, GetLength()));
}

CSkinString CSkinString::Mid(int iPos, int nLength) const
{
    const int nTotal = GetLength();
    // For "hello", Mid(1, 3) gives "ell" and Mid(2) gives "llo". Mid(9) clamps the start to 5,
    // leaving 0 units and the empty text.
    iPos = Clamp(iPos, 0, nTotal);
    if (nLength < 0 || nLength > nTotal - iPos) {
        nLength = nTotal - iPos;
    }
    if (nLength <= 0) {
        return CSkinString();
    }
    return CSkinString(m_pstr + iPos, nLength);
}

CSkinString CSkinString::Right(int nLength) const
{
    const int nTotal = GetLength();
    nLength = Clamp(nLength, 0, nTotal);
    // For "hello", Right(2) starts at unit 3 and gives "lo".
    return CSkinString(m_pstr + nTotal - nLength, nLength);
}

int CSkinString::Find(TCHAR ch, int iPos) const
{
    // Start 0 is accepted even on an empty string. Searching for L'\0' finds the terminator and
    // returns the length.
    if (iPos != 0 && (iPos < 0 || iPos >= GetLength())) {
        return -1;
    }
    LPCTSTR p = wcschr(m_pstr + iPos, ch);
    return p != nullptr ? static_cast<int>(p - m_pstr) : -1;
}

int CSkinString::Find(LPCTSTR pstr, int iPos) const
{
    if (pstr == nullptr || (iPos != 0 && (iPos < 0 || iPos > GetLength()))) {
        return -1;
    }
    // Some CRTs find no empty text at the end of a string; an empty text occurs wherever the search starts.
    if (pstr[0] == L'\0') {
        return iPos;
    }
    LPCTSTR p = wcsstr(m_pstr + iPos, pstr);
    return p != nullptr ? static_cast<int>(p - m_pstr) : -1;
}

int CSkinString::ReverseFind(TCHAR ch) const
{
    LPCTSTR p = wcsrchr(m_pstr, ch);
    return p != nullptr ? static_cast<int>(p - m_pstr) : -1;
}

int CSkinString::Replace(LPCTSTR pstrFrom, LPCTSTR pstrTo)
{
    if (pstrFrom == nullptr || pstrFrom[0] == L'\0') {
        return 0;
    }
    pstrTo = OrEmpty(pstrTo);
    const size_t cchFrom = wcslen(pstrFrom);
    const size_t cchTo = wcslen(pstrTo);

    int nCount = 0;
    // Each search resumes after the whole match, so matches never overlap: "aaa" contains "aa"
    // once.
    for (LPCTSTR p = wcsstr(m_pstr, pstrFrom); p != nullptr; p = wcsstr(p + cchFrom, pstrFrom)) {
        ++nCount;
    }
    if (nCount == 0) {
        return 0;
    }

    // For "a-b-c" with "-" replaced by "--", the result length is 5 - 2 + 4 = 7.
    const size_t cchResult = wcslen(m_pstr) - nCount * cchFrom + nCount * cchTo;
    const HeapText result = AllocZeroedText(cchResult + 1);
    if (!result) {
        return 0;
    }
    LPTSTR out = result.Get();
    LPCTSTR in = m_pstr;
    // The second pass follows the same non-overlapping rule as the count, so it writes exactly
    // cchResult units.
    for (LPCTSTR p = wcsstr(in, pstrFrom); p != nullptr; p = wcsstr(in, pstrFrom)) {
        const size_t cchKeep = static_cast<size_t>(p - in);
        memcpy(out, in, cchKeep * sizeof(TCHAR));
        memcpy(out + cchKeep, pstrTo, cchTo * sizeof(TCHAR));
        out += cchKeep + cchTo;
        in = p + cchFrom;
    }
    // The text after the last match is copied along with its terminator.
    wcscpy(out, in);
    // The result is in the scratch block, not in this string, so Assign copies it directly. If the
    // allocation failed earlier, the method returns 0 without changing the string.
    Assign(result.Get(), static_cast<int>(cchResult));
    return nCount;
}

int CSkinString::InnerFormat(LPCTSTR pstrFormat, va_list argList)
{
    if (pstrFormat == nullptr) {
        return -1;
    }
    va_list argMeasure;
    // Measuring consumes a va_list, so the length is taken from a copy and argList stays intact
    // for the real write.
    va_copy(argMeasure, argList);
    // _vscwprintf counts the output without its terminator, so the buffer is one unit longer.
    const int nLength = _vscwprintf(pstrFormat, argMeasure);
    va_end(argMeasure);
    if (nLength < 0) {
        return -1;
    }
    const HeapText buffer = AllocZeroedText(static_cast<size_t>(nLength) + 1);
    if (!buffer) {
        return -1;
    }
    const int nWritten = _vsnwprintf(buffer.Get(), static_cast<size_t>(nLength) + 1, pstrFormat, argList);
    if (nWritten < 0) {
        return -1;
    }
    Assign(buffer.Get(), nWritten);
    return nWritten;
}

int __cdecl CSkinString::Format(LPCTSTR pstrFormat, ...)
{
    va_list argList;
    va_start(argList, pstrFormat);
    const int nResult = InnerFormat(pstrFormat, argList);
    va_end(argList);
    return nResult;
}

int __cdecl CSkinString::SmallFormat(LPCTSTR pstrFormat, ...)
{
    if (pstrFormat == nullptr) {
        return -1;
    }
    // One unit short of the buffer, so a cut output still ends in the terminator.
    TCHAR szBuffer[INLINE_UNITS] = {};
    va_list argList;
    va_start(argList, pstrFormat);
    // A cut output still reaches Assign below, so the string keeps the first 63 units even though
    // a negative value is returned.
    const int nResult = _vsnwprintf(szBuffer, INLINE_UNITS - 1, pstrFormat, argList);
    va_end(argList);
    Assign(szBuffer);
    return nResult;
}

}  // namespace SkinUI
