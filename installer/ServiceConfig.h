// Where the installer's network steps go, whom they trust and how long they wait.
#pragma once

#include <windows.h>

// Time limits of the network steps, in seconds unless named otherwise.
struct TTransferLimits {
    long nConnectTimeout;  // to set up a connection, TLS handshake included (every request)
    long nQueryTimeout;    // the whole address query, so start-up never hangs on a slow service
    long nReportTimeout;   // each of the two requests of a usage report, so closing never hangs
    long nLowSpeedLimit;   // bytes per second: a download slower than this ...
    long nLowSpeedTime;    // ... for this many seconds has stalled and fails
    long nRetryPauseMs;    // milliseconds before resuming a broken download; doubles for each further try
};

// The three services and the trust anchors. An origin is "https://host[:port]", optionally followed by
// a path prefix, never by a final slash. Certificates and host names are always verified. The texts
// must outlive every object made with the configuration.
struct TServiceConfig {
    LPCWSTR pszWebOrigin;       // the maker's web service: address query and usage reports
    LPCWSTR pszDownloadOrigin;  // the download server of the default addresses
    LPCWSTR pszIpLookupOrigin;  // the public IP-lookup service
    const char* pszCaPem;       // PEM certificates trusted instead of the system's store, or null
    TTransferLimits limits;
};

// The configuration this build was made with (VEXMORA_*_ORIGIN and VEXMORA_CA_FILE at configure time);
// nothing at run time changes it.
const TServiceConfig& BuiltInServiceConfig();
