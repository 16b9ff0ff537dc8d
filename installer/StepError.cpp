/*
 * Turns a step's recorded error into the text the install log shows. It uses the system's message
 * for Win32 codes, libcurl's for curl codes, and the stored reason for refusals.
 */
#include "StepError.h"

#include "TextConvert.h"

#include "base/Handles.h"

namespace {

// The system's text for a Win32 error in English where it has one, without the final line break;
// empty when it has none.
std::string SystemText(DWORD dwError)
{
    constexpr DWORD kFlags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    SkinUI::CLocalMemory<LPWSTR> pszText;
    // US English first, then language 0, the system's own search order, for a code that has no
    // English text.
    for (const DWORD dwLanguage : {static_cast<DWORD>(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)), DWORD{0}}) {
        if (::FormatMessageW(kFlags, nullptr, dwError, dwLanguage, reinterpret_cast<LPWSTR>(pszText.Put()), 0,
                             nullptr) != 0)
            break;
    }
    if (!pszText) return std::string();
    std::string strText = WideToUtf8(pszText.Get());
    // Trailing line breaks and spaces are cut so the text ends cleanly within one log line.
    while (!strText.empty() && (strText.back() == '\n' || strText.back() == '\r' || strText.back() == ' '))
        strText.pop_back();
    return strText;
}

}  // namespace

std::string CStepError::Describe() const
{
    switch (m_source) {
        case ESource::Win32: {
            const std::string strText = SystemText(Win32Code());
            return "error " + std::to_string(m_nCode) + (strText.empty() ? std::string() : ": " + strText);
        }
        case ESource::Curl:
            return "curl error " + std::to_string(m_nCode) + ": " + curl_easy_strerror(CurlCode());
        case ESource::Refused:
            // A refusal without a reason still yields text.
            return m_pszReason != nullptr ? m_pszReason : "refused";
        case ESource::None:
            break;
    }
    return "no error";
}
