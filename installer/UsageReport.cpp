/*
 * Sends one usage report. A GET to the lookup service returns the machine's public address, which
 * is cut out of the reply and accepted only when it parses as an IP address. A JSON body naming
 * the install event is then built and posted as application/json. Both requests cap the answer
 * they read and stop after the report time-out. A failed lookup falls back to the default address
 * token; only a failed post, or an exception, makes ReportUsage return false.
 */
#include "UsageReport.h"

#include "HttpsRequest.h"
#include "InstallState.h"
#include "TextConvert.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace {

constexpr char kLookupPath[] = "/cityjson/getip.aspx";
constexpr char kReportPath[] = "/client/userOperating";
constexpr char kAddressMarker[] = "\"cip\":";
// A lookup reply is a line of script and the report's answer is dropped: neither needs more room.
constexpr size_t kMaxAnswerBytes = 16 * 1024;
// The longest IPv6 address in text.
constexpr size_t kMaxAddressLength = 45;

const char* BodyPrefix(int nInstallState)
{
    switch (nInstallState) {
        case INSTALL_STATE_START:
            return "{\"softType\":\"VEXMORA\",\"operateType\":\"INSTALL_START\",\"ip\":";
        case INSTALL_STATE_USERABORT:
            return "{\"softType\":\"VEXMORA\",\"operateType\":\"INSTALL_USERABORT\",\"ip\":";
        case INSTALL_STATE_DOWNLOADFAIL:
            return "{\"softType\":\"VEXMORA\",\"operateType\":\"INSTALL_DOWNLOADFAIL\",\"ip\":";
        case INSTALL_STATE_DOWNLOADSUC:
            return "{\"softType\":\"VEXMORA\",\"operateType\":\"INSTALL_DOWNLOADSUC\",\"ip\":";
        default:
            // Any state not listed above reports the plain install event.
            return "{\"softType\":\"VEXMORA\",\"operateType\":\"INSTALL\",\"ip\":";
    }
}

std::string Trim(const std::string& strText)
{
    const char* const kSpace = " \t\r\n";
    const size_t nFirst = strText.find_first_not_of(kSpace);
    if (nFirst == std::string::npos) return std::string();
    // find_last_not_of cannot return npos here, because a non-space character exists; e.g. " x \n"
    // gives "x".
    return strText.substr(nFirst, strText.find_last_not_of(kSpace) - nFirst + 1);
}

bool IsIpAddress(const std::string& strAddress)
{
    // The length is checked first, so inet_pton never receives text longer than any address.
    if (strAddress.empty() || strAddress.size() > kMaxAddressLength) return false;
    in_addr v4 = {};
    in6_addr v6 = {};
    // inet_pton returns 1 only when the whole text is one valid address, so anything else in it
    // rejects the token.
    return ::inet_pton(AF_INET, strAddress.c_str(), &v4) == 1 || ::inet_pton(AF_INET6, strAddress.c_str(), &v6) == 1;
}

}  // namespace

bool CUsageReport::ReportUsage(const std::function<int()>& readState, CStepError* pError) const
{
    CStepError error;
    try {
        const std::string strToken = LookUpAddressToken();
        // The state is read only after the lookup returns, so the event reflects the install as it
        // stands when the body is built.
        error = Post(BuildReportBody(readState(), strToken));
    } catch (...) {
        // Any exception from the lookup, the state reader or the post becomes a refusal instead of
        // leaving this method.
        error = CStepError::Refused("an error inside the installer ended the report");
    }
    // pError receives a result in every case; on success it receives the default CStepError.
    if (pError != nullptr) *pError = error;
    return !error.IsError();
}

bool CUsageReport::ReportUsage(const std::atomic<int>& nInstallState, CStepError* pError) const
{
    // The atomic is captured by reference; ReportUsage calls the reader before it returns, so the
    // reference stays valid.
    return ReportUsage([&nInstallState] { return nInstallState.load(); }, pError);
}

std::string CUsageReport::AddressToken(const std::string& strLookupReply)
{
    const size_t nMarker = strLookupReply.find(kAddressMarker);
    if (nMarker == std::string::npos) return kDefaultAddressToken;
    // This skips past the marker but not its terminator, as sizeof also counts the trailing null.
    const std::string strRest = strLookupReply.substr(nMarker + sizeof(kAddressMarker) - 1);
    // The value ends at the first comma or at the end of the reply. For example, a marker followed
    // by ' "x", ...' yields "x" after trimming, and x after unquoting.
    std::string strAddress = Trim(strRest.substr(0, strRest.find(',')));
    // Quotes are stripped only when both ends carry one.
    if (strAddress.size() >= 2 && strAddress.front() == '"' && strAddress.back() == '"')
        strAddress = strAddress.substr(1, strAddress.size() - 2);
    // Only the characters of an address get through, so the token needs no escaping.
    return IsIpAddress(strAddress) ? "\"" + strAddress + "\"" : kDefaultAddressToken;
}

std::string CUsageReport::BuildReportBody(int nInstallState, const std::string& strAddressToken)
{
    return BodyPrefix(nInstallState) + strAddressToken + "}";
}

std::string CUsageReport::LookUpAddressToken() const
{
    std::string strReply;
    CHttpsRequest request(m_config);
    request.CollectBody(strReply, kMaxAnswerBytes);
    // The lookup has its own time-out, so together with the post a report can take two time-outs.
    request.SetTotalTimeout(m_config.limits.nReportTimeout);
    curl_easy_setopt(request.Handle(), CURLOPT_HTTPGET, 1L);
    // Any curl failure keeps the default token, and the report is still posted afterwards.
    if (request.Perform(WideToUtf8(m_config.pszIpLookupOrigin) + kLookupPath) != CURLE_OK) return kDefaultAddressToken;
    return AddressToken(strReply);
}

CStepError CUsageReport::Post(const std::string& strBody) const
{
    std::string strAnswer;
    CHttpsRequest request(m_config);
    const CCurlSlist headers(curl_slist_append(nullptr, "Content-Type: application/json"));
    // A null header list means no memory, and the post ends before any request is made.
    if (!headers) return CStepError::Curl(CURLE_OUT_OF_MEMORY);
    CURL* const h = request.Handle();
    request.CollectBody(strAnswer, kMaxAnswerBytes);
    request.SetTotalTimeout(m_config.limits.nReportTimeout);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.Get());
    // The length is given explicitly so curl sends exactly the body's bytes. Because
    // CURLOPT_POSTFIELDS does not copy, strBody must stay alive until Perform returns.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(strBody.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, strBody.c_str());
    const CURLcode result = request.Perform(WideToUtf8(m_config.pszWebOrigin) + kReportPath);
    // Only the transfer result counts: the service's answer is collected only to bound its size,
    // and is not examined.
    return result == CURLE_OK ? CStepError() : CStepError::Curl(result);
}
