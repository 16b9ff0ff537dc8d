#include "ServiceConfig.h"

#include "ServiceOrigins.h"

namespace {

// The connection time-out is the one the download has always had; the others keep start-up and a
// confirmed close short on a slow service, while a download may take as long as it keeps moving.
constexpr TTransferLimits kReleaseLimits = {
    40,    // nConnectTimeout
    15,    // nQueryTimeout
    5,     // nReportTimeout
    1024,  // nLowSpeedLimit
    30,    // nLowSpeedTime
    1000,  // nRetryPauseMs
};

constexpr TServiceConfig kBuiltIn = {
    kBuiltInWebOrigin, kBuiltInDownloadOrigin, kBuiltInIpLookupOrigin, kBuiltInCaPem, kReleaseLimits,
};

}  // namespace

const TServiceConfig& BuiltInServiceConfig()
{
    return kBuiltIn;
}
