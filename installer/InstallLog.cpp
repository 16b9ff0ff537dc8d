#include "InstallLog.h"

#include "DescriptorRules.h"
#include "RelativeFile.h"
#include "SecureFolder.h"
#include "TextConvert.h"

#include <sddl.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Numbered names tried after the default one (-2 to -9), then random ones.
constexpr int kNumberedNames = 9;
constexpr int kRandomNames = 16;
// Twelve random hexadecimal digits in each random name.
constexpr size_t kRandomSuffixBytes = 6;
// A new log: the system and administrators may change it, everyone may read it.
constexpr wchar_t kLogSddl[] = L"O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)";
// The fresh folder of a default log whose %TEMP% others may change, inside the system's temporary folder.
constexpr wchar_t kLogFolderPrefix[] = L"VexmoraSetup-";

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

// The file strName inside the held folder hFolder (at strPath), never what a link there leads to, opened
// for writing by this process alone: no child inherits the handle, and others may only read. It must be
// a plain disk file with one name, found inside that folder; otherwise dwError is ERROR_CANT_ACCESS_FILE.
SkinUI::CFileHandle OpenChecked(HANDLE hFolder, const std::wstring& strPath, TRelativeOpen::EMode mode, DWORD& dwError)
{
    SkinUI::CLocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(kLogSddl, SDDL_REVISION_1, descriptor.Put(), nullptr);
    TRelativeOpen how;
    how.mode = mode;
    how.access = GENERIC_WRITE;
    how.dwShare = FILE_SHARE_READ;
    how.pDescriptor = descriptor.Get();
    const std::wstring strName = strPath.substr(strPath.find_last_of(L'\\') + 1);
    SkinUI::CFileHandle hFile = RelativeFile::Open(hFolder, strName, how, dwError);
    // Against the folder's own final path: %TEMP% may be given in short names.
    if (hFile && !RelativeFile::IsAt(hFile.Get(), RelativeFile::FinalPath(hFolder) + L"\\" + strName)) {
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
        SkinUI::CFileHandle hFolder(::CreateFileW(strFolder.c_str(),
                                                  FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL,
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

// Every folder above strPath held (see HoldParentFolders), the last one closed to everyone but
// administrators; false otherwise.
bool HoldClosedFolders(const std::wstring& strPath, std::vector<SkinUI::CFileHandle>& aHeld)
{
    return HoldParentFolders(strPath, aHeld) && !aHeld.empty() &&
           !DescriptorRules::OthersMayChangeObject(aHeld.back().Get());
}

// The file the caller named, made or emptied through the checked handle.
SkinUI::CFileHandle OpenGivenFile(const std::wstring& strPath)
{
    std::vector<SkinUI::CFileHandle> aFolders;
    if (!HoldClosedFolders(strPath, aFolders)) return SkinUI::CFileHandle();
    DWORD dwError = 0;
    SkinUI::CFileHandle hFile =
        OpenChecked(aFolders.back().Get(), strPath, TRelativeOpen::EMode::OpenOrCreate, dwError);
    if (hFile && !::SetEndOfFile(hFile.Get())) hFile.Reset();
    return hFile;
}

// A file made new inside hFolder under strDefault's name or a fresh one; strPath is the name it got.
SkinUI::CFileHandle CreateNewIn(HANDLE hFolder, const std::wstring& strDefault, std::wstring& strPath)
{
    const std::wstring strBase = strDefault.substr(0, strDefault.size() - 4);
    for (int nName = 1; nName <= kNumberedNames + kRandomNames; ++nName) {
        const std::wstring strSuffix = nName <= kNumberedNames ? std::to_wstring(nName) : RandomHex(kRandomSuffixBytes);
        if (strSuffix.empty()) break;
        strPath = nName == 1 ? strDefault : strBase + L"-" + strSuffix + L".log";
        DWORD dwError = 0;
        SkinUI::CFileHandle hFile = OpenChecked(hFolder, strPath, TRelativeOpen::EMode::Create, dwError);
        if (hFile || (dwError != ERROR_FILE_EXISTS && dwError != ERROR_ALREADY_EXISTS)) return hFile;
    }
    return SkinUI::CFileHandle();
}

// The default log: in %TEMP% when every folder on its path is held and the last is closed to everyone
// but administrators, otherwise in a fresh protected folder made inside the system's temporary folder.
SkinUI::CFileHandle CreateDefaultFile(std::wstring& strPath)
{
    const std::wstring strDefault = CInstallLog::DefaultPath();
    std::vector<SkinUI::CFileHandle> aFolders;
    if (HoldClosedFolders(strDefault, aFolders)) return CreateNewIn(aFolders.back().Get(), strDefault, strPath);
    wchar_t szWindows[MAX_PATH];
    const UINT uLength = ::GetSystemWindowsDirectoryW(szWindows, MAX_PATH);
    if (uLength == 0 || uLength >= MAX_PATH) return SkinUI::CFileHandle();
    CSecureFolder systemTemp;
    CSecureFolder logFolder;
    std::string strWhy;
    if (!systemTemp.Open((std::wstring(szWindows) + L"\\Temp").c_str(), false, strWhy) ||
        !systemTemp.CreateFreshSubfolder(kLogFolderPrefix, logFolder, strWhy))
        return SkinUI::CFileHandle();
    const std::wstring strName = strDefault.substr(strDefault.find_last_of(L'\\'));
    return CreateNewIn(logFolder.Handle(), logFolder.Path() + strName, strPath);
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
