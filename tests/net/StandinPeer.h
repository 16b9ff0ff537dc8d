// The stand-in service a test program runs against, and small helpers around the steps under test.
#pragma once

#include "ServiceConfig.h"

#include <string>
#include <vector>

// Where the running stand-in listens; tools/standin/with_standin.py passes it to the test program.
class CStandinPeer {
public:
    // Takes --standin-ports=..., --standin-log=... and --standin-proxy-log=... from the command line; false
    // when they are missing.
    static bool Init(int argc, char** argv);
    static bool IsAvailable();

    // A port of the ready line: "port", "alt_port", "untrusted_port", "wronghost_port", "oldtls_port",
    // "silent_port", "refuse_port", "proxy_port".
    static int Port(const std::string& strName);
    // https://127.0.0.1:<port>, followed by /s/<scenario> when a scenario is given.
    static std::wstring Origin(const std::string& strScenario = "", const std::string& strPort = "port");
    // Every posted usage report so far, one body per entry.
    static std::vector<std::string> PostedBodies();
    // Every target ("127.0.0.1:<port>") the stand-in's proxy was asked to tunnel to so far, in order.
    static std::vector<std::string> ProxyTargets();
    // Sets the main port's scenario for every later request (for programs whose origin is built in);
    // besides the request scenarios, "refuse" and "untrusted" of the whole port.
    static bool SetPortScenario(const std::string& strScenario);
    // The reply of GET <port>path, or the empty text when there is none.
    static std::string Fetch(const std::string& strPath, const std::string& strPort = "port");
};

// A service configuration pointing at the stand-in, with the stand-in's authority (built in at build
// time) and short limits. Every service is on the main port with no scenario until changed; the
// download server of the default addresses is the alt port, so defaults are told apart from replies.
class CStandinConfig {
public:
    CStandinConfig();
    CStandinConfig(const CStandinConfig&) = delete;
    CStandinConfig& operator=(const CStandinConfig&) = delete;

    CStandinConfig& Web(const std::wstring& strOrigin);
    CStandinConfig& Lookup(const std::wstring& strOrigin);
    const TServiceConfig& Get() const { return m_config; }

    static const TTransferLimits kTestLimits;

private:
    void Update();

    std::wstring m_strWeb;
    std::wstring m_strDownload;
    std::wstring m_strLookup;
    TServiceConfig m_config = {};
};
