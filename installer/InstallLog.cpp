#include "InstallLog.h"

#include "TextConvert.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string TimeStamp()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    char szStamp[64];
    std::snprintf(szStamp, sizeof(szStamp), "%04u-%02u-%02u %02u:%02u:%02u.%03u [%5lu] ", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, ::GetCurrentThreadId());
    return szStamp;
}

}  // namespace

bool CInstallLog::Open(LPCWSTR pszPath)
{
    std::wstring strPath = pszPath != nullptr ? pszPath : DefaultPath();
    // Runs started within the same second keep a log each.
    const std::wstring strBase = strPath.substr(0, strPath.size() - 4);
    for (int nRun = 2;
         pszPath == nullptr && nRun < 100 && ::GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES; ++nRun)
        strPath = strBase + L"-" + std::to_wstring(nRun) + L".log";
    SkinUI::CStdioFile file(::_wfopen(strPath.c_str(), L"wb"));
    if (!file) return false;
    const std::lock_guard<std::mutex> lock(m_lock);
    m_file = std::move(file);
    m_strPath = strPath;
    return true;
}

std::wstring CInstallLog::Path() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_strPath;
}

void CInstallLog::Write(const char* pszFormat, ...)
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

void CInstallLog::WriteBlock(const char* pszTitle, const std::string& strText)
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

void CInstallLog::WriteLine(const std::string& strLine)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (!m_file) return;
    std::fwrite(strLine.data(), 1, strLine.size(), m_file.Get());
    std::fputs("\r\n", m_file.Get());
    std::fflush(m_file.Get());
}
