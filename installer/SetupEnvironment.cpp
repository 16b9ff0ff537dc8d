/*
 * Builds the setup program's environment as a case-insensitive map. Per-machine values from system
 * calls go in first, then the machine's registry environment, with plain values stored before
 * expandable ones are expanded against the map. TEMP and TMP are set last to the run's folder.
 * ToBlock flattens the map for CreateProcessW.
 */
#include "SetupEnvironment.h"

#include "base/Handles.h"

#include <shlobj.h>

#include <cwchar>
#include <vector>

namespace {

constexpr wchar_t kSystemEnvironmentKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
// A longer value in that key is not one the system keeps there.
constexpr DWORD kMaxValueBytes = 64 * 1024;

// Pairs a variable name with the known folder whose path becomes its value; ProgramData and
// ALLUSERSPROFILE share one folder.
struct TKnownFolderVariable {
    LPCWSTR pszName;
    const KNOWNFOLDERID* pFolder;
};

// The folders the system names in every process's environment.
const TKnownFolderVariable kFolderVariables[] = {
    {L"ProgramFiles", &FOLDERID_ProgramFiles},
    {L"ProgramFiles(x86)", &FOLDERID_ProgramFilesX86},
    {L"CommonProgramFiles", &FOLDERID_ProgramFilesCommon},
    {L"CommonProgramFiles(x86)", &FOLDERID_ProgramFilesCommonX86},
    {L"ProgramData", &FOLDERID_ProgramData},
    {L"ALLUSERSPROFILE", &FOLDERID_ProgramData},
    {L"PUBLIC", &FOLDERID_Public},
};

void AddPerMachine(CSetupEnvironment::TVariables& variables)
{
    wchar_t szWindows[MAX_PATH];
    // A length of MAX_PATH or more means the buffer was too small, and the three variables are
    // then left out rather than cut short.
    const UINT uLength = ::GetSystemWindowsDirectoryW(szWindows, MAX_PATH);
    if (uLength > 0 && uLength < MAX_PATH) {
        variables[L"SystemRoot"] = szWindows;
        variables[L"windir"] = szWindows;
        // SystemDrive is the letter and colon of the Windows folder, so "C:\Windows" gives "C:".
        if (uLength >= 2 && szWindows[1] == L':') variables[L"SystemDrive"] = std::wstring(szWindows, 2);
    }
    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD dwComputer = ARRAYSIZE(szComputer);
    if (::GetComputerNameW(szComputer, &dwComputer)) variables[L"COMPUTERNAME"] = szComputer;
    for (const TKnownFolderVariable& folder : kFolderVariables) {
        SkinUI::CCoTaskMemory<PWSTR> pszPath;
        if (SUCCEEDED(::SHGetKnownFolderPath(*folder.pFolder, KF_FLAG_DONT_VERIFY, nullptr, pszPath.Put())))
            variables[folder.pszName] = pszPath.Get();
    }
}

// The string values of the system's environment key, each with whether it is to be expanded.
void AddFromRegistry(CSetupEnvironment::TVariables& variables)
{
    SkinUI::CRegKeyHandle hKey;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSystemEnvironmentKey, 0, KEY_QUERY_VALUE, hKey.Put()) != ERROR_SUCCESS)
        return;
    std::vector<std::pair<std::wstring, std::wstring>> aExpandable;
    for (DWORD dwIndex = 0;; ++dwIndex) {
        wchar_t szName[256];
        DWORD dwName = ARRAYSIZE(szName);
        DWORD dwType = 0;
        // The buffer is one zero unit longer than cbData allows, so even a value that fills
        // kMaxValueBytes without a terminator still ends in a zero. A longer value fails the call
        // and is skipped.
        std::vector<BYTE> data(kMaxValueBytes + sizeof(wchar_t));
        DWORD cbData = kMaxValueBytes;
        const LSTATUS nResult =
            ::RegEnumValueW(hKey.Get(), dwIndex, szName, &dwName, nullptr, &dwType, data.data(), &cbData);
        if (nResult == ERROR_NO_MORE_ITEMS) break;
        // Skipped here are failed reads, other types, names over 255 units and the unnamed default
        // value.
        if (nResult != ERROR_SUCCESS || (dwType != REG_SZ && dwType != REG_EXPAND_SZ) || dwName == 0) continue;
        // Registry strings need not end in a zero unit.
        std::wstring strValue(reinterpret_cast<const wchar_t*>(data.data()), cbData / sizeof(wchar_t));
        strValue.resize(std::wcslen(strValue.c_str()));
        const std::wstring strName(szName, dwName);
        // A name holding '=' could not be written as name=value in the block.
        if (strName.find(L'=') != std::wstring::npos) continue;
        if (dwType == REG_EXPAND_SZ) {
            aExpandable.emplace_back(strName, strValue);
        } else if (variables.count(strName) == 0) {
            variables[strName] = strValue;
        }
    }
    for (const auto& [strName, strValue] : aExpandable) {
        // The values are expanded in enumeration order against the map as it stands.
        // "%SystemRoot%\system32" takes SystemRoot from AddPerMachine, and a later value may use
        // one expanded before it.
        if (variables.count(strName) == 0) variables[strName] = CSetupEnvironment::Expand(strValue, variables);
    }
}

}  // namespace

bool CSetupEnvironment::TNameLess::operator()(const std::wstring& strA, const std::wstring& strB) const
{
    // TRUE ignores letter case, so "Path" and "PATH" are one key and the first one stored wins.
    return ::CompareStringOrdinal(strA.c_str(), static_cast<int>(strA.size()), strB.c_str(),
                                  static_cast<int>(strB.size()), TRUE) == CSTR_LESS_THAN;
}

CSetupEnvironment::TVariables CSetupEnvironment::Build(const std::wstring& strTempFolder)
{
    TVariables variables;
    // What the system itself says comes first and is never overridden by the key.
    AddPerMachine(variables);
    AddFromRegistry(variables);
    // Set last, so these two replace whatever the key holds for them.
    variables[L"TEMP"] = strTempFolder;
    variables[L"TMP"] = strTempFolder;
    return variables;
}

std::wstring CSetupEnvironment::ToBlock(const TVariables& variables)
{
    std::wstring strBlock;
    for (const auto& [strName, strValue] : variables) {
        strBlock += strName + L"=" + strValue;
        strBlock += L'\0';
    }
    strBlock += L'\0';
    return strBlock;
}

std::wstring CSetupEnvironment::Expand(const std::wstring& strValue, const TVariables& variables)
{
    std::wstring strOut;
    size_t nAt = 0;
    while (nAt < strValue.size()) {
        const size_t nOpen = strValue.find(L'%', nAt);
        const size_t nClose = nOpen == std::wstring::npos ? nOpen : strValue.find(L'%', nOpen + 1);
        // A % with no partner ends the search; the rest of the text is copied as it is.
        if (nClose == std::wstring::npos) break;
        // With only B known, "%X%%B%" gives "%X%" followed by B's value. X is unknown, and so is
        // the empty name between the middle percent signs; only then does %B% match.
        const auto found = variables.find(strValue.substr(nOpen + 1, nClose - nOpen - 1));
        strOut += strValue.substr(nAt, nOpen - nAt);
        if (found == variables.end()) {
            // Not a variable: the first % stays, and the second may open the next one.
            strOut += L'%';
            nAt = nOpen + 1;
        } else {
            strOut += found->second;
            nAt = nClose + 1;
        }
    }
    return strOut + strValue.substr(nAt);
}
