// The temporary folder of a test, and what the network tests ask of the files and processes in it.
#pragma once

#include "../support/TempFolder.h"

#include <string>

// True when no one holds the file open: it is missing, or it can be opened with no sharing at all.
bool NoHandleOpen(const std::wstring& strFile);
// True when the process has ended (or no longer exists).
bool ProcessEnded(unsigned long dwProcessId);
