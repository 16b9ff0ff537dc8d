// The sample setup program, served by the stand-in service as vexmora_online.exe in place of the
// product's real one. It takes the silent-install command line
//   /VERYSILENT /SP- /NORESTART /DIR="<folder>"
// creates the folder, installs Tarnwick.exe into it, creates the key Software\quilra\Vexmora under
// HKEY_LOCAL_MACHINE, writes one line to its standard output and exits with 0. The variant chosen at
// build time (SAMPLE_SETUP_VARIANT) instead fails with exit code 1, never ends, or writes a mebibyte of
// output before installing.
#include "core/Handles.h"

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum class EVariant { Normal, Fail, Hang, Chatty };
constexpr EVariant kVariant = EVariant::SAMPLE_SETUP_VARIANT;

// Exit codes.
enum : int { EXIT_INSTALLED = 0, EXIT_FAILED_ON_PURPOSE = 1, EXIT_BAD_COMMAND_LINE = 2, EXIT_INSTALL_ERROR = 3 };

constexpr int kTarnwickResourceId = 1;
constexpr wchar_t kProductKey[] = L"Software\\quilra\\Vexmora";
constexpr size_t kChattyBytes = 1024 * 1024;

struct TOptions {
    bool bVerySilent = false;
    std::wstring strDir;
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

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    const TOptions options = ParseOptions(SplitCommandLine(::GetCommandLineW()));
    if (!options.bVerySilent || options.strDir.empty()) {
        WriteOut("vexmora_online: expected /VERYSILENT and /DIR=\"<folder>\"\n");
        return EXIT_BAD_COMMAND_LINE;
    }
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
        case EVariant::Normal:
            break;
    }
    return Install(options);
}
