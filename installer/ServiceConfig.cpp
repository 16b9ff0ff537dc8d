#include "ServiceConfig.h"

#include "ServiceOrigins.h"

namespace {

// The connection time-out is the one the download has always had; the others keep start-up and a
// confirmed close short on a slow service, while a download may take as long as it keeps moving.
#ifndef VEXMORA_SHORT_LIMITS
constexpr TTransferLimits kLimits = {
    40,    // nConnectTimeout
    15,    // nQueryTimeout
    5,     // nReportTimeout
    1024,  // nLowSpeedLimit
    30,    // nLowSpeedTime
    1000,  // nRetryPauseMs
};
#else
// Builds against the local stand-in fail fast, so tests of the whole program stay short.
constexpr TTransferLimits kLimits = {
    10,    // nConnectTimeout
    4,     // nQueryTimeout
    3,     // nReportTimeout
    1024,  // nLowSpeedLimit
    6,     // nLowSpeedTime
    500,   // nRetryPauseMs
};
#endif

constexpr TServiceConfig kBuiltIn = {
    kBuiltInWebOrigin, kBuiltInDownloadOrigin, kBuiltInIpLookupOrigin, kBuiltInCaPem, kLimits,
};

}  // namespace

const TServiceConfig& BuiltInServiceConfig()
{
    return kBuiltIn;
}
