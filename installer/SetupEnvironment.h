// The environment the setup program starts with.
#pragma once

#include <windows.h>

#include <map>
#include <string>

// The system's variables, never the user's: the values of HKLM\SYSTEM\CurrentControlSet\Control\Session
// Manager\Environment (expandable ones expanded against this environment alone, never against the
// installer's own), and the per-machine ones the system gives every process (SystemRoot, windir,
// SystemDrive, COMPUTERNAME, the program and data folders), each taken from the system itself. TEMP and
// TMP name the protected folder the caller made for the run. Nothing of the user's registry, the
// installer's own environment (user PATH entries, profiler or loader variables) reaches the setup program.
class CSetupEnvironment {
public:
    // Names compare without letter case, as the system compares them.
    struct TNameLess {
        bool operator()(const std::wstring& strA, const std::wstring& strB) const;
    };
    using TVariables = std::map<std::wstring, std::wstring, TNameLess>;

    // The variables for a setup program whose temporary files go into strTempFolder.
    static TVariables Build(const std::wstring& strTempFolder);
    // The block CreateProcessW takes with CREATE_UNICODE_ENVIRONMENT: "name=value" texts in name order,
    // each ending in a zero unit, and one more zero unit at the end.
    static std::wstring ToBlock(const TVariables& variables);
    // strValue with each %NAME% that variables holds replaced by its value; other text stays as it is.
    static std::wstring Expand(const std::wstring& strValue, const TVariables& variables);
};
