// The sample setup program, served by the stand-in service as vexmora_online.exe in place of the
// product's real one. It takes the silent-install command line
//   /VERYSILENT /SP- /NORESTART /DIR="<folder>"
// creates the folder, installs Tarnwick.exe into it, creates the key Software\quilra\Vexmora under
// HKEY_LOCAL_MACHINE, writes one line to its standard output and exits with 0. The variant chosen at
// build time (SAMPLE_SETUP_VARIANT) instead fails with exit code 1, never ends, or writes a mebibyte of
// output before installing. Three variants start a second process, a copy of the program with the
// private switch /SECOND-PROCESS=<first process id>: HandOver exits with 0 at once and leaves the
// installation to the second process, which does it once the first has ended; HandOverHang exits with 0
// and leaves a second process that never ends; SpawnHang never ends, and neither does its second process.
// DumpEnvironment writes its whole environment ("env: NAME=value", one a line) before it installs.
#include "base/Handles.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

enum class EVariant { Normal, Fail, Hang, Chatty, HandOver, HandOverHang, SpawnHang, DumpEnvironment };
constexpr EVariant kVariant = EVariant::SAMPLE_SETUP_VARIANT;

// Exit codes.
enum : int { EXIT_INSTALLED = 0, EXIT_FAILED_ON_PURPOSE = 1, EXIT_BAD_COMMAND_LINE = 2, EXIT_INSTALL_ERROR = 3 };

constexpr int kTarnwickResourceId = 1;
constexpr wchar_t kProductKey[] = L"Software\\quilra\\Vexmora";
constexpr size_t kChattyBytes = 1024 * 1024;
constexpr wchar_t kSecondProcessSwitch[] = L"/SECOND-PROCESS=";
// How long a second process waits for the first one to end before it gives up.
constexpr DWORD kHandOverWaitMs = 60000;

struct TOptions {
    bool bVerySilent = false;
    std::wstring strDir;
    DWORD dwFirstProcessId = 0;  // set in a second process only
};

void WriteOut(const std::string& strText)
{
    const HANDLE hOut = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (hOut == nullptr || hOut == INVALID_HANDLE_VALUE) return;
    size_t nOffset = 0;
    while (nOffset < strText.size()) {
        DWORD dwWritten = 0;
        const DWORD dwChunk = static_cast<DWORD>(std::min<size_t>(strText.size() - nOffset, 64 * 1024));
        if (!::WriteFile(hOut, strText.data() + nOffset, dwChunk, &dwWritten, nullptr) || dwWritten == 0) return;
        nOffset += dwWritten;
    }
}

std::string ToUtf8(const std::wstring& strText)
{
    const int nBytes = ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 1) return std::string();
    std::string strUtf8(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), -1, strUtf8.data(), nBytes, nullptr, nullptr);
    strUtf8.resize(static_cast<size_t>(nBytes - 1));
    return strUtf8;
}

// Splits the way setup programs of this kind read their command line: words are separated by spaces,
// double quotes group words and are dropped, and a backslash is an ordinary character, so that
// /DIR="C:\Program Files\x\" names the folder C:\Program Files\x\ .
std::vector<std::wstring> SplitCommandLine(LPCWSTR pszLine)
{
    std::vector<std::wstring> aWords;
    std::wstring strWord;
    bool bQuoted = false;
    bool bInWord = false;
    for (LPCWSTR p = pszLine; *p != L'\0'; ++p) {
        if (*p == L'"') {
            bQuoted = !bQuoted;
            bInWord = true;
        } else if ((*p == L' ' || *p == L'\t') && !bQuoted) {
            if (bInWord) aWords.push_back(strWord);
            strWord.clear();
            bInWord = false;
        } else {
            strWord += *p;
            bInWord = true;
        }
    }
    if (bInWord) aWords.push_back(strWord);
    return aWords;
}

bool StartsWithNoCase(const std::wstring& strText, LPCWSTR pszPrefix)
{
    const size_t nLength = ::lstrlenW(pszPrefix);
    return strText.size() >= nLength && ::CompareStringOrdinal(strText.c_str(), static_cast<int>(nLength), pszPrefix,
                                                               static_cast<int>(nLength), TRUE) == CSTR_EQUAL;
}

// The first word is the program itself.
TOptions ParseOptions(const std::vector<std::wstring>& aWords)
{
    TOptions options;
    for (size_t i = 1; i < aWords.size(); ++i) {
        if (StartsWithNoCase(aWords[i], L"/DIR=")) {
            options.strDir = aWords[i].substr(5);
        } else if (aWords[i].size() == 11 && StartsWithNoCase(aWords[i], L"/VERYSILENT")) {
            options.bVerySilent = true;
        } else if (StartsWithNoCase(aWords[i], kSecondProcessSwitch)) {
            options.dwFirstProcessId = std::wcstoul(aWords[i].c_str() + ::lstrlenW(kSecondProcessSwitch), nullptr, 10);
        }
    }
    return options;
}

std::wstring WithoutTrailingSeparators(std::wstring strDir)
{
    while (strDir.size() > 3 && (strDir.back() == L'\\' || strDir.back() == L'/'))
        strDir.pop_back();
    return strDir;
}

bool CreateFolderTree(const std::wstring& strDir)
{
    const int nResult = ::SHCreateDirectoryExW(nullptr, WithoutTrailingSeparators(strDir).c_str(), nullptr);
    return nResult == ERROR_SUCCESS || nResult == ERROR_ALREADY_EXISTS || nResult == ERROR_FILE_EXISTS;
}

bool InstallTarnwick(const std::wstring& strDir)
{
    const HRSRC hInfo = ::FindResourceW(nullptr, MAKEINTRESOURCEW(kTarnwickResourceId), MAKEINTRESOURCEW(10));
    const HGLOBAL hData = hInfo ? ::LoadResource(nullptr, hInfo) : nullptr;
    const void* pBytes = hData ? ::LockResource(hData) : nullptr;
    const DWORD dwSize = hInfo ? ::SizeofResource(nullptr, hInfo) : 0;
    if (pBytes == nullptr || dwSize == 0) return false;

    const std::wstring strFile = WithoutTrailingSeparators(strDir) + L"\\Tarnwick.exe";
    const SkinUI::CFileHandle hFile(
        ::CreateFileW(strFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile) return false;
    DWORD dwWritten = 0;
    return ::WriteFile(hFile.Get(), pBytes, dwSize, &dwWritten, nullptr) && dwWritten == dwSize;
}

bool CreateProductKey()
{
    SkinUI::CRegKeyHandle hKey;
    return ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_WRITE, nullptr, hKey.Put(), nullptr) ==
           ERROR_SUCCESS;
}

void DumpEnvironment()
{
    const LPWCH pBlock = ::GetEnvironmentStringsW();
    if (pBlock == nullptr) return;
    std::string strOut;
    for (LPCWSTR p = pBlock; *p != L'\0'; p += ::lstrlenW(p) + 1)
        strOut += "env: " + ToUtf8(p) + "\n";
    ::FreeEnvironmentStringsW(pBlock);
    WriteOut(strOut);
}

void Chatter()
{
    std::string strLine = "vexmora_online: unpacking";
    strLine.append(100 - strLine.size() - 1, '.');
    strLine += '\n';
    std::string strOutput;
    while (strOutput.size() < kChattyBytes)
        strOutput += strLine;
    WriteOut(strOutput);
}

int Install(const TOptions& options)
{
    if (!CreateFolderTree(options.strDir) || !InstallTarnwick(options.strDir) || !CreateProductKey()) {
        WriteOut("vexmora_online: cannot install into " + ToUtf8(options.strDir) + "\n");
        return EXIT_INSTALL_ERROR;
    }
    WriteOut("vexmora_online: installed Tarnwick.exe into " + ToUtf8(options.strDir) + "\n");
    return EXIT_INSTALLED;
}

// Starts the copy of this program that carries on, with the same command line and standard output.
bool StartSecondProcess()
{
    std::wstring strCommandLine =
        std::wstring(::GetCommandLineW()) + L" " + kSecondProcessSwitch + std::to_wstring(::GetCurrentProcessId());
    wchar_t szProgram[MAX_PATH] = {};
    const DWORD dwLength = ::GetModuleFileNameW(nullptr, szProgram, MAX_PATH);
    if (dwLength == 0 || dwLength >= MAX_PATH) return false;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(szProgram, strCommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        WriteOut("vexmora_online: cannot start a second process\n");
        return false;
    }
    const SkinUI::CKernelHandle hThread(pi.hThread);
    const SkinUI::CKernelHandle hProcess(pi.hProcess);
    return true;
}

int RunFirstProcess()
{
    if (!StartSecondProcess()) return EXIT_INSTALL_ERROR;
    if (kVariant == EVariant::SpawnHang) {
        WriteOut("vexmora_online: hanging on purpose\n");
        ::Sleep(INFINITE);
    }
    WriteOut("vexmora_online: handed over to a second process\n");
    return EXIT_INSTALLED;
}

int RunSecondProcess(const TOptions& options)
{
    if (kVariant != EVariant::HandOver) {
        WriteOut("vexmora_online: second process waiting\n");
        ::Sleep(INFINITE);
    }
    const SkinUI::CKernelHandle hFirst(::OpenProcess(SYNCHRONIZE, FALSE, options.dwFirstProcessId));
    if (hFirst && ::WaitForSingleObject(hFirst.Get(), kHandOverWaitMs) != WAIT_OBJECT_0) return EXIT_INSTALL_ERROR;
    WriteOut("vexmora_online: second process takes over\n");
    return Install(options);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    const TOptions options = ParseOptions(SplitCommandLine(::GetCommandLineW()));
    if (!options.bVerySilent || options.strDir.empty()) {
        WriteOut("vexmora_online: expected /VERYSILENT and /DIR=\"<folder>\"\n");
        return EXIT_BAD_COMMAND_LINE;
    }
    if (options.dwFirstProcessId != 0) return RunSecondProcess(options);
    switch (kVariant) {
        case EVariant::Fail:
            WriteOut("vexmora_online: failing on purpose\n");
            return EXIT_FAILED_ON_PURPOSE;
        case EVariant::Hang:
            WriteOut("vexmora_online: hanging on purpose\n");
            ::Sleep(INFINITE);
            return EXIT_FAILED_ON_PURPOSE;
        case EVariant::Chatty:
            Chatter();
            return Install(options);
        case EVariant::DumpEnvironment:
            DumpEnvironment();
            return Install(options);
        case EVariant::HandOver:
        case EVariant::HandOverHang:
        case EVariant::SpawnHang:
            return RunFirstProcess();
        case EVariant::Normal:
            break;
    }
    return Install(options);
}
