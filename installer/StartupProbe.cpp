/*
 * Writes timing checkpoints to standard output when the environment asks for them. Each Mark
 * measures the time from the process's creation to now and emits it as one line.
 */
#include "StartupProbe.h"

#include <windows.h>

#include <cstdio>

namespace StartupProbe {

namespace {

ULONGLONG Ticks(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

bool IsWanted()
{
    // Read once, so changing the variable after the first Mark has no effect.
    static const bool s_bWanted = ::GetEnvironmentVariableW(L"VEXMORA_START_PROBE", nullptr, 0) != 0;
    return s_bWanted;
}

}  // namespace

void Mark(const char* pszCheckpoint)
{
    if (!IsWanted()) return;
    FILETIME ftCreation = {}, ftExit = {}, ftKernel = {}, ftUser = {}, ftNow = {};
    ::GetProcessTimes(::GetCurrentProcess(), &ftCreation, &ftExit, &ftKernel, &ftUser);
    ::GetSystemTimePreciseAsFileTime(&ftNow);
    char szLine[96];
    const int nLength = std::snprintf(szLine, sizeof(szLine), "%s %.2f\n", pszCheckpoint,
                                      static_cast<double>(Ticks(ftNow) - Ticks(ftCreation)) / 10000.0);
    if (nLength <= 0 || static_cast<size_t>(nLength) >= sizeof(szLine)) return;
    DWORD dwWritten = 0;
    // One write per line, so lines of two threads never mix.
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), szLine, static_cast<DWORD>(nLength), &dwWritten, nullptr);
}

}  // namespace StartupProbe
