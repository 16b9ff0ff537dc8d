// Fixed-size UTF-16 text buffers for paths, addresses and command lines.
#pragma once

#include <windows.h>

#include <cwchar>

// A zero-terminated UTF-16 text in a buffer of N units, terminator included. Assign and Append refuse a
// text that does not fit and leave the buffer as it was, so a path or command line is never cut or
// overflowed; every caller has to handle the refusal.
template <size_t N>
class CStackString {
public:
    static_assert(N > 1, "room for at least one unit and the terminator");

    static constexpr size_t Capacity() { return N; }
    LPCWSTR Get() const { return m_sz; }
    size_t Length() const { return ::wcsnlen(m_sz, N - 1); }
    bool IsEmpty() const { return m_sz[0] == L'\0'; }
    void Clear() { m_sz[0] = L'\0'; }

    // A null text counts as the empty text.
    [[nodiscard]] bool Assign(LPCWSTR psz)
    {
        const size_t nLength = psz ? ::wcslen(psz) : 0;
        if (nLength >= N) return false;
        ::wmemmove(m_sz, psz ? psz : L"", nLength);
        m_sz[nLength] = L'\0';
        return true;
    }
    [[nodiscard]] bool Append(LPCWSTR psz)
    {
        const size_t nOld = Length();
        const size_t nLength = psz ? ::wcslen(psz) : 0;
        if (nOld + nLength >= N) return false;
        ::wmemmove(m_sz + nOld, psz ? psz : L"", nLength);
        m_sz[nOld + nLength] = L'\0';
        return true;
    }
    // Writable room of N units for APIs that store a terminated text of at most N units.
    wchar_t* Buffer() { return m_sz; }

private:
    wchar_t m_sz[N] = {};
};
