#include "StandinPeer.h"

#include "HttpsRequest.h"
#include "StandinCa.h"
#include "TextConvert.h"

#include <fstream>
#include <map>

namespace {

std::map<std::string, int> g_ports;
std::wstring g_strLogFile;
std::wstring g_strProxyLogFile;

// Each byte becomes one wide character, which keeps ASCII paths and names unchanged.
std::wstring Widen(const std::string& strText)
{
    return std::wstring(strText.begin(), strText.end());
}

// For example, "--standin-ports=port=8443" with the name "--standin-ports" gives "port=8443"; on
// no match strValue is left untouched.
bool TakeArgument(const std::string& strArg, const char* pszName, std::string& strValue)
{
    const std::string strPrefix = std::string(pszName) + "=";
    if (strArg.compare(0, strPrefix.size(), strPrefix) != 0) return false;
    strValue = strArg.substr(strPrefix.size());
    return true;
}

// For example, "port=8443,alt_port=8444" sets both; items without '=' are skipped, a repeated name
// overwrites, and a non-numeric value makes std::stoi throw.
void ParsePorts(const std::string& strList)
{
    size_t nStart = 0;
    while (nStart < strList.size()) {
        const size_t nEnd = std::min(strList.find(',', nStart), strList.size());
        const std::string strItem = strList.substr(nStart, nEnd - nStart);
        const size_t nEquals = strItem.find('=');
        if (nEquals != std::string::npos) g_ports[strItem.substr(0, nEquals)] = std::stoi(strItem.substr(nEquals + 1));
        nStart = nEnd + 1;
    }
}

// Binary mode keeps any '\r' at the end of each line; a missing file gives no lines.
std::vector<std::string> ReadLines(const std::wstring& strFile)
{
    std::vector<std::string> aLines;
    std::ifstream log(strFile.c_str(), std::ios::binary);
    for (std::string strLine; std::getline(log, strLine);)
        aLines.push_back(strLine);
    return aLines;
}

}  // namespace

bool CStandinPeer::Init(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string strValue;
        if (TakeArgument(argv[i], "--standin-ports", strValue)) ParsePorts(strValue);
        if (TakeArgument(argv[i], "--standin-log", strValue)) g_strLogFile = Widen(strValue);
        if (TakeArgument(argv[i], "--standin-proxy-log", strValue)) g_strProxyLogFile = Widen(strValue);
    }
    return IsAvailable();
}

// Only the "port" entry and the post log are required; alt_port and the proxy log are not.
bool CStandinPeer::IsAvailable()
{
    return g_ports.count("port") != 0 && !g_strLogFile.empty();
}

int CStandinPeer::Port(const std::string& strName)
{
    const auto it = g_ports.find(strName);
    return it == g_ports.end() ? 0 : it->second;
}

std::wstring CStandinPeer::Origin(const std::string& strScenario, const std::string& strPort)
{
    std::wstring strOrigin = L"https://127.0.0.1:" + std::to_wstring(Port(strPort));
    if (!strScenario.empty()) strOrigin += L"/s/" + Widen(strScenario);
    return strOrigin;
}

std::vector<std::string> CStandinPeer::PostedBodies()
{
    return ReadLines(g_strLogFile);
}

std::vector<std::string> CStandinPeer::ProxyTargets()
{
    return ReadLines(g_strProxyLogFile);
}

bool CStandinPeer::SetPortScenario(const std::string& strScenario)
{
    // Through the second port, which answers even while the main one refuses or is untrusted.
    return Fetch("/standin/scenario?name=" + strScenario, "alt_port") == "ok";
}

std::string CStandinPeer::Fetch(const std::string& strPath, const std::string& strPort)
{
    const CStandinConfig config;
    CHttpsRequest request(config.Get());
    std::string strBody;
    request.CollectBody(strBody, 64 * 1024);
    // Any result other than CURLE_OK discards a partial body, so callers see an empty string.
    if (request.Perform(WideToUtf8(Origin("", strPort).c_str()) + strPath) != CURLE_OK) strBody.clear();
    return strBody;
}

const TTransferLimits CStandinConfig::kTestLimits = {
    2,     // nConnectTimeout
    2,     // nQueryTimeout
    2,     // nReportTimeout
    1000,  // nLowSpeedLimit
    2,     // nLowSpeedTime
    50,    // nRetryPauseMs
};

// Downloads go to the second port's origin; web and lookup go to the main port.
CStandinConfig::CStandinConfig()
    : m_strWeb(CStandinPeer::Origin()),
      m_strDownload(CStandinPeer::Origin("", "alt_port")),
      m_strLookup(CStandinPeer::Origin())
{
    Update();
}

CStandinConfig& CStandinConfig::Web(const std::wstring& strOrigin)
{
    m_strWeb = strOrigin;
    Update();
    return *this;
}

CStandinConfig& CStandinConfig::Lookup(const std::wstring& strOrigin)
{
    m_strLookup = strOrigin;
    Update();
    return *this;
}

void CStandinConfig::Update()
{
    m_config = {m_strWeb.c_str(), m_strDownload.c_str(), m_strLookup.c_str(), kStandinCaPem, kTestLimits};
}
