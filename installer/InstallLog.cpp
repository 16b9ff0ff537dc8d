#include "InstallLog.h"

#include "TextConvert.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Numbered names tried after the default one (-2 to -9), then random ones.
constexpr int kNumberedNames = 9;
constexpr int kRandomNames = 16;
// Twelve random hexadecimal digits in each random name.
constexpr size_t kRandomSuffixBytes = 6;

std::string TimeStamp()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    char szStamp[64];
    std::snprintf(szStamp, sizeof(szStamp), "%04u-%02u-%02u %02u:%02u:%02u.%03u [%5lu] ", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, ::GetCurrentThreadId());
    return szStamp;
}

// The start notes of this process, stamped when noted.
struct TStartNotes {
    std::mutex lock;
    std::vector<std::string> aLines;
};

TStartNotes& StartNotes()
{
    static TStartNotes notes;
    return notes;
}

// strPath itself, never what a link there leads to, opened for writing by this process alone: no
// child inherits the handle, and others may only read. The handle must be a plain disk file with one
// name; otherwise it is closed and dwError is ERROR_CANT_ACCESS_FILE.
SkinUI::CFileHandle OpenChecked(const std::wstring& strPath, DWORD dwDisposition, DWORD& dwError)
{
    SkinUI::CFileHandle hFile(::CreateFileW(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, dwDisposition,
                                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    dwError = hFile ? ERROR_SUCCESS : ::GetLastError();
    BY_HANDLE_FILE_INFORMATION info = {};
    if (hFile && (::GetFileType(hFile.Get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(hFile.Get(), &info) ||
                  (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
                  info.nNumberOfLinks != 1)) {
        hFile.Reset();
        dwError = ERROR_CANT_ACCESS_FILE;
    }
    return hFile;
}

// Where the folders of strPath start: after "D:\" or after "\\server\share\"; 0 for other paths.
size_t FirstFolderStart(const std::wstring& strPath)
{
    if (strPath.size() >= 3 && strPath[1] == L':' && strPath[2] == L'\\') return 3;
    if (strPath.rfind(L"\\\\", 0) != 0) return 0;
    const size_t nShare = strPath.find(L'\\', 2);
    const size_t nShareEnd = nShare == std::wstring::npos ? nShare : strPath.find(L'\\', nShare + 1);
    return nShareEnd == std::wstring::npos ? strPath.size() : nShareEnd + 1;
}

// Every folder above strPath (below its root), each checked to be a folder and no link or junction and
// held open in aHeld, so that none of them can be renamed, deleted or replaced before the file is open.
// False when one is missing or is a link.
bool HoldParentFolders(const std::wstring& strPath, std::vector<SkinUI::CFileHandle>& aHeld)
{
    for (size_t nEnd = strPath.find(L'\\', FirstFolderStart(strPath)); nEnd != std::wstring::npos;
         nEnd = strPath.find(L'\\', nEnd + 1)) {
        const std::wstring strFolder = strPath.substr(0, nEnd);
        SkinUI::CFileHandle hFolder(::CreateFileW(strFolder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info = {};
        if (!hFolder || !::GetFileInformationByHandle(hFolder.Get(), &info)) return false;
        // Some file systems report a link only in the attributes of its name.
        const DWORD dwByName = ::GetFileAttributesW(strFolder.c_str());
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            ((info.dwFileAttributes | dwByName) & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return false;
        aHeld.push_back(std::move(hFolder));
    }
    return true;
}

// The file the caller named, made or emptied through the checked handle.
SkinUI::CFileHandle OpenGivenFile(const std::wstring& strPath)
{
    std::vector<SkinUI::CFileHandle> aFolders;
    if (!HoldParentFolders(strPath, aFolders)) return SkinUI::CFileHandle();
    DWORD dwError = 0;
    SkinUI::CFileHandle hFile = OpenChecked(strPath, OPEN_ALWAYS, dwError);
    if (hFile && !::SetEndOfFile(hFile.Get())) hFile.Reset();
    return hFile;
}

// A file made new under the default name or a fresh one; strPath is the name it got.
SkinUI::CFileHandle CreateDefaultFile(std::wstring& strPath)
{
    const std::wstring strDefault = CInstallLog::DefaultPath();
    const std::wstring strBase = strDefault.substr(0, strDefault.size() - 4);
    for (int nName = 1; nName <= kNumberedNames + kRandomNames; ++nName) {
        const std::wstring strSuffix = nName <= kNumberedNames ? std::to_wstring(nName) : RandomHex(kRandomSuffixBytes);
        if (strSuffix.empty()) break;
        strPath = nName == 1 ? strDefault : strBase + L"-" + strSuffix + L".log";
        DWORD dwError = 0;
        SkinUI::CFileHandle hFile = OpenChecked(strPath, CREATE_NEW, dwError);
        if (hFile || (dwError != ERROR_FILE_EXISTS && dwError != ERROR_ALREADY_EXISTS)) return hFile;
    }
    return SkinUI::CFileHandle();
}

}  // namespace

bool CInstallLog::Open(LPCWSTR pszPath)
{
    std::wstring strPath = pszPath != nullptr ? pszPath : L"";
    SkinUI::CFileHandle file = pszPath != nullptr ? OpenGivenFile(strPath) : CreateDefaultFile(strPath);
    if (!file) return false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_file = std::move(file);
        m_strPath = strPath;
    }
    TStartNotes& notes = StartNotes();
    const std::lock_guard<std::mutex> lock(notes.lock);
    for (const std::string& strLine : notes.aLines)
        WriteLine(strLine);
    return true;
}

void CInstallLog::AddStartNote(const std::string& strText)
{
    TStartNotes& notes = StartNotes();
    const std::lock_guard<std::mutex> lock(notes.lock);
    notes.aLines.push_back(TimeStamp() + strText);
}

std::wstring CInstallLog::Path() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_strPath;
}

void CInstallLog::Write(const char* pszFormat, ...) const
{
    va_list args;
    va_start(args, pszFormat);
    va_list copy;
    va_copy(copy, args);
    const int nLength = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    std::string strLine(nLength > 0 ? static_cast<size_t>(nLength) : 0, '\0');
    if (nLength > 0) std::vsnprintf(&strLine[0], strLine.size() + 1, pszFormat, args);
    va_end(args);
    WriteLine(TimeStamp() + strLine);
}

void CInstallLog::WriteBlock(const char* pszTitle, const std::string& strText) const
{
    std::string strBlock = TimeStamp() + pszTitle + " (" + std::to_string(strText.size()) + " bytes):";
    size_t nStart = 0;
    while (nStart < strText.size()) {
        size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strText.size();
        std::string strLine = strText.substr(nStart, nEnd - nStart);
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        strBlock += "\r\n    | " + strLine;
        nStart = nEnd + 1;
    }
    WriteLine(strBlock);
}

std::wstring CInstallLog::DefaultPath()
{
    wchar_t szTemp[MAX_PATH + 1];
    const DWORD dwLength = ::GetTempPathW(MAX_PATH + 1, szTemp);
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    wchar_t szName[64];
    std::swprintf(szName, 64, L"VexmoraSetup-%04u%02u%02u-%02u%02u%02u.log", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    const std::wstring strFolder = dwLength > 0 && dwLength <= MAX_PATH ? szTemp : L".\\";
    return strFolder + szName;
}

void CInstallLog::WriteLine(const std::string& strLine) const
{
    const std::string strRecord = strLine + "\r\n";
    const std::lock_guard<std::mutex> lock(m_lock);
    if (!m_file) return;
    // One call per line, straight to the system, so a line is never split or held back.
    DWORD dwWritten = 0;
    ::WriteFile(m_file.Get(), strRecord.data(), static_cast<DWORD>(strRecord.size()), &dwWritten, nullptr);
}
