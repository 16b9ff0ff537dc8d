// The address query: where the setup program and the offline package are downloaded from.
#pragma once

#include "ServiceConfig.h"
#include "Sha256.h"
#include "StackString.h"
#include "StepError.h"

#include <string>

using CUrlBuffer = CStackString<520>;

// Asks the maker's web service (GET /quilra/getDownUrl?softType=VEXMORA) for the address of the online
// setup program and of the offline package. The reply is JSON: "state" 0 (or missing) and "data", the
// address record as an object or as a JSON text holding one, with the texts "onlineUrl" and
// "offlineUrl". Both must be https addresses: one is downloaded and run elevated, the other opened by
// the shell. Anything else, or no reply within the query time-out, gives the defaults on the download
// server. An address longer than 519 units, or holding a zero, makes the reply unusable (it is never cut). When the
// record also carries "sha256" (64 hexadecimal digits) and "size" (a whole number of bytes above 0) for the setup
// program, they become its payload check; without both, or with either malformed, there is none.
class CDownloadUrlQuery {
public:
    explicit CDownloadUrlQuery(const TServiceConfig& config) : m_config(config) {}

    // Fills both addresses from the service, or both from the defaults; true when they came from the
    // service. Blocks for at most the query time-out.
    // pCheck (may be null) receives the payload check; the defaults have none. pError (may be null)
    // receives why the defaults were taken: libcurl's error, or a reply without usable addresses.
    [[nodiscard]] bool QueryDownloadUrls(CUrlBuffer& onlineUrl, CUrlBuffer& offlineUrl, TPayloadCheck* pCheck = nullptr,
                                         CStepError* pError = nullptr) const;

    // Takes both addresses, and the payload check when pCheck is given, from a reply body; false when
    // it does not give the addresses (the buffers may then hold anything).
    [[nodiscard]] static bool ParseReply(const std::string& strReply, CUrlBuffer& onlineUrl, CUrlBuffer& offlineUrl,
                                         TPayloadCheck* pCheck = nullptr);
    // <download origin>/down/down?path=vexmora_online.exe and ...vexmora_offline.exe.
    void StoreDefaults(CUrlBuffer& onlineUrl, CUrlBuffer& offlineUrl) const;

private:
    [[nodiscard]] CURLcode FetchReply(std::string& strReply) const;

    const TServiceConfig m_config;
};
