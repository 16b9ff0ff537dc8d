// Usage reports: how the installation goes, posted to the maker's web service.
#pragma once

#include "ServiceConfig.h"
#include "StepError.h"

#include <atomic>
#include <functional>
#include <string>

// One usage report: asks the IP-lookup service (GET /cityjson/getip.aspx) for the machine's public
// address, then posts {"softType":"VEXMORA","operateType":"<event>","ip":"<address>"} to the web
// service (POST /client/userOperating). The event comes from the install state read after the lookup.
// The address is taken from the "cip": member of the lookup reply and used only when it is an IPv4 or
// IPv6 address, so the body is always valid JSON; otherwise, and when the lookup fails, it is
// "192.168.2.1". Each request gives up after the report time-out; failures are silent.
class CUsageReport {
public:
    static constexpr char kDefaultAddressToken[] = "\"192.168.2.1\"";

    explicit CUsageReport(const TServiceConfig& config) : m_config(config) {}

    // Blocks for at most twice the report time-out; true when the service accepted the report. readState
    // gives the install state when the event is chosen; pError (may be null) receives why a report
    // was not accepted.
    [[nodiscard]] bool ReportUsage(const std::function<int()>& readState, CStepError* pError = nullptr) const;
    [[nodiscard]] bool ReportUsage(const std::atomic<int>& nInstallState, CStepError* pError = nullptr) const;

    // The address token for the body: the address of the reply as a JSON string, or the default.
    static std::string AddressToken(const std::string& strLookupReply);
    // The whole body for an install state (unknown states report "INSTALL").
    static std::string BuildReportBody(int nInstallState, const std::string& strAddressToken);

private:
    std::string LookUpAddressToken() const;
    [[nodiscard]] CStepError Post(const std::string& strBody) const;

    const TServiceConfig m_config;
};
