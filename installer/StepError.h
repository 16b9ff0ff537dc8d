// What ended a step of the installation, for the install log: the system's (Win32) error code, libcurl's
// code, or a reason no call reported.
#pragma once

#include <windows.h>

#include <curl/curl.h>

#include <string>

class CStepError {
public:
    // No error: the step succeeded, or has not failed yet.
    CStepError() = default;

    [[nodiscard]] static CStepError Win32(DWORD dwError) { return CStepError(ESource::Win32, dwError, nullptr); }
    [[nodiscard]] static CStepError Curl(CURLcode code) { return CStepError(ESource::Curl, code, nullptr); }
    // A refusal of the step's own (a reply without addresses); pszReason must outlive the value.
    [[nodiscard]] static CStepError Refused(const char* pszReason)
    {
        return CStepError(ESource::Refused, 0, pszReason);
    }

    bool IsError() const { return m_source != ESource::None; }
    // The Win32 error code, ERROR_SUCCESS for errors of another kind.
    DWORD Win32Code() const { return m_source == ESource::Win32 ? static_cast<DWORD>(m_nCode) : ERROR_SUCCESS; }
    // libcurl's code, CURLE_OK for errors of another kind.
    CURLcode CurlCode() const { return m_source == ESource::Curl ? static_cast<CURLcode>(m_nCode) : CURLE_OK; }
    // "error 5: Access is denied.", "curl error 7: Couldn't connect to server", the reason, or "no error".
    std::string Describe() const;

private:
    enum class ESource { None, Win32, Curl, Refused };

    CStepError(ESource source, unsigned long nCode, const char* pszReason)
        : m_source(source), m_nCode(nCode), m_pszReason(pszReason)
    {
    }

    ESource m_source = ESource::None;
    unsigned long m_nCode = 0;
    const char* m_pszReason = nullptr;
};
