#include "DownloadUrlQuery.h"

#include "HttpsRequest.h"
#include "TextConvert.h"

#include <json/json.h>

#include <cwchar>
#include <memory>

namespace {

constexpr char kQueryPath[] = "/quilra/getDownUrl?softType=VEXMORA";
constexpr wchar_t kDefaultOnlinePath[] = L"/down/down?path=vexmora_online.exe";
constexpr wchar_t kDefaultOfflinePath[] = L"/down/down?path=vexmora_offline.exe";
// The reply is a few hundred bytes; more is not an address reply.
constexpr size_t kMaxReplyBytes = 64 * 1024;

bool ParseJson(const std::string& strText, Json::Value& value)
{
    const Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string strErrors;
    return reader->parse(strText.data(), strText.data() + strText.size(), &value, &strErrors);
}

// A missing "state" counts as 0; one that is not a number is not 0.
bool IsSuccessState(const Json::Value& state)
{
    if (state.isNull()) return true;
    return state.isNumeric() && state.isConvertibleTo(Json::intValue) && state.asInt() == 0;
}

// The address record, given as an object or as a JSON text holding one.
bool ReadRecord(const Json::Value& data, Json::Value& record)
{
    if (data.isString()) return ParseJson(data.asString(), record) && record.isObject();
    if (!data.isObject()) return false;
    record = data;
    return true;
}

bool IsHttpsUrl(LPCWSTR pszUrl)
{
    return ::_wcsnicmp(pszUrl, L"https://", 8) == 0 && pszUrl[8] != L'\0';
}

// A shortened address is another address: one that does not fit, or holds a zero that would end it
// early, is refused whole.
bool StoreUrl(const Json::Value& member, CUrlBuffer& url)
{
    if (!member.isString()) return false;
    const std::string strUrl = member.asString();
    if (strUrl.find('\0') != std::string::npos) return false;
    return Utf8ToWide(url.Buffer(), strUrl.c_str(), url.Capacity()) && IsHttpsUrl(url.Get());
}

TPayloadCheck ReadPayloadCheck(const Json::Value& record)
{
    TPayloadCheck check;
    const Json::Value& sha256 = record["sha256"];
    const Json::Value& size = record["size"];
    if (!sha256.isString() || !size.isIntegral() || !size.isConvertibleTo(Json::uintValue) || size.asLargestUInt() == 0)
        return check;
    check.nSize = size.asLargestUInt();
    check.bVerify = CSha256::ParseHex(sha256.asString(), check.digest);
    return check;
}

}  // namespace

bool CDownloadUrlQuery::QueryDownloadUrls(CUrlBuffer& onlineUrl, CUrlBuffer& offlineUrl, TPayloadCheck* pCheck,
                                          CStepError* pError) const
{
    std::string strReply;
    const CURLcode result = FetchReply(strReply);
    const bool bParsed = result == CURLE_OK && ParseReply(strReply, onlineUrl, offlineUrl, pCheck);
    if (pError != nullptr) {
        *pError = result != CURLE_OK ? CStepError::Curl(result)
                  : bParsed          ? CStepError()
                                     : CStepError::Refused("the reply gives no usable addresses");
    }
    if (bParsed) return true;
    StoreDefaults(onlineUrl, offlineUrl);
    if (pCheck != nullptr) *pCheck = TPayloadCheck();
    return false;
}

bool CDownloadUrlQuery::ParseReply(const std::string& strReply, CUrlBuffer& onlineUrl, CUrlBuffer& offlineUrl,
                                   TPayloadCheck* pCheck)
{
    // JsonCpp throws on misuse and on allocation failure; neither may leave this function.
    try {
        Json::Value root;
        Json::Value record;
        if (!ParseJson(strReply, root) || !root.isObject() || !IsSuccessState(root["state"])) return false;
        if (!ReadRecord(root["data"], record)) return false;
        if (!StoreUrl(record["onlineUrl"], onlineUrl) || !StoreUrl(record["offlineUrl"], offlineUrl)) return false;
        if (pCheck != nullptr) *pCheck = ReadPayloadCheck(record);
        return true;
    } catch (...) {
        return false;
    }
}

void CDownloadUrlQuery::StoreDefaults(CUrlBuffer& onlineUrl, CUrlBuffer& offlineUrl) const
{
    // The build checks that the origin leaves room for the paths.
    if (!onlineUrl.Assign(m_config.pszDownloadOrigin) || !onlineUrl.Append(kDefaultOnlinePath)) onlineUrl.Clear();
    if (!offlineUrl.Assign(m_config.pszDownloadOrigin) || !offlineUrl.Append(kDefaultOfflinePath)) offlineUrl.Clear();
}

CURLcode CDownloadUrlQuery::FetchReply(std::string& strReply) const
{
    CHttpsRequest request(m_config);
    request.CollectBody(strReply, kMaxReplyBytes);
    request.SetTotalTimeout(m_config.limits.nQueryTimeout);
    curl_easy_setopt(request.Handle(), CURLOPT_HTTPGET, 1L);
    return request.Perform(WideToUtf8(m_config.pszWebOrigin) + kQueryPath);
}
