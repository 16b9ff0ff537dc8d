// Usage reports against the stand-in service: the body posted for each install state and lookup reply
// (read back from the stand-in's log), the default address when the lookup fails, and the bounded time
// a report takes however the services behave.
#include "InstallState.h"
#include "StandinPeer.h"
#include "UsageReport.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// One row of the parameterised test: the test name, the install state handed to ReportUsage, the
// scenario and port name given to CStandinPeer::Origin for the lookup, and the exact body the log
// must hold.
struct TReportCase {
    const char* pszName;
    int nState;
    const char* pszLookupScenario;
    const char* pszLookupPort;
    const char* pszBody;
};

// Uses the steady clock, so changes of the wall clock cannot disturb the timing checks.
double SecondsSince(Clock::time_point tStart)
{
    return std::chrono::duration<double>(Clock::now() - tStart).count();
}

// True only when the text parses as a JSON object whose "ip" member is a string. A parse error, a
// non-object, or a missing or non-string "ip" gives false.
bool IsJsonObject(const std::string& strText)
{
    const Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string strErrors;
    return reader->parse(strText.data(), strText.data() + strText.size(), &value, &strErrors) && value.isObject() &&
           value["ip"].isString();
}

class UsageReportTest : public testing::TestWithParam<TReportCase> {
protected:
    // A failed ASSERT in SetUp stops the test before its body runs, so no case reports against a
    // missing peer.
    void SetUp() override { ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py"; }

    // Sends one report and returns the body the stand-in received.
    std::string Report(CStandinConfig& config, const std::atomic<int>& nState, bool bAccepted = true)
    {
        // The body count is taken before the report, so a body belongs to this report only when
        // exactly one new entry appears. Any other count returns "(no body posted)", which never
        // equals an expected body.
        const size_t nBefore = CStandinPeer::PostedBodies().size();
        const Clock::time_point tStart = Clock::now();
        EXPECT_EQ(CUsageReport(config.Get()).ReportUsage(nState), bAccepted);
        // The report may take two report timeouts plus two seconds of slack. For example, a
        // timeout of 3 allows 8 seconds.
        EXPECT_LE(SecondsSince(tStart), 2 * CStandinConfig::kTestLimits.nReportTimeout + 2.0);
        const std::vector<std::string> aBodies = CStandinPeer::PostedBodies();
        return aBodies.size() == nBefore + 1 ? aBodies.back() : std::string("(no body posted)");
    }
};

TEST_P(UsageReportTest, PostsTheEventAndTheCheckedAddress)
{
    const TReportCase& c = GetParam();
    CStandinConfig config;
    // Only the lookup origin is set here; the web origin keeps the config's own setting.
    config.Lookup(CStandinPeer::Origin(c.pszLookupScenario, c.pszLookupPort));
    // The state is atomic because Report takes it as std::atomic, and StateIsReadAfterTheLookup
    // writes it from another thread.
    const std::atomic<int> nState{c.nState};
    const std::string strBody = Report(config, nState);
    EXPECT_EQ(strBody, c.pszBody);
    EXPECT_TRUE(IsJsonObject(strBody)) << strBody;
}

const TReportCase kReportCases[] = {
    {"StartWithAddress", INSTALL_STATE_START, "", "port",
     R"({"softType":"VEXMORA","operateType":"INSTALL_START","ip":"203.0.113.5"})"},
    {"UserAbortWithIpv6", INSTALL_STATE_USERABORT, "ip-v6", "port",
     R"({"softType":"VEXMORA","operateType":"INSTALL_USERABORT","ip":"2001:db8::5"})"},
    {"DownloadFailWithUnquotedAddress", INSTALL_STATE_DOWNLOADFAIL, "ip-unquoted", "port",
     R"({"softType":"VEXMORA","operateType":"INSTALL_DOWNLOADFAIL","ip":"198.51.100.7"})"},
    {"DownloadSucWithInjection", INSTALL_STATE_DOWNLOADSUC, "ip-inject", "port",
     R"({"softType":"VEXMORA","operateType":"INSTALL_DOWNLOADSUC","ip":"192.168.2.1"})"},
    {"DoneWithHostName", INSTALL_STATE_DONE, "ip-name", "port",
     R"({"softType":"VEXMORA","operateType":"INSTALL","ip":"192.168.2.1"})"},
    {"UnknownStateWithoutMarker", 7, "ip-nomarker", "port",
     R"({"softType":"VEXMORA","operateType":"INSTALL","ip":"192.168.2.1"})"},
    {"AddressWithoutComma", INSTALL_STATE_START, "ip-nocomma", "port",
     R"({"softType":"VEXMORA","operateType":"INSTALL_START","ip":"192.168.2.1"})"},
    {"LookupStatus404", INSTALL_STATE_START, "404", "port",
     R"({"softType":"VEXMORA","operateType":"INSTALL_START","ip":"192.168.2.1"})"},
    {"LookupStalled", INSTALL_STATE_DONE, "stall", "port",
     R"({"softType":"VEXMORA","operateType":"INSTALL","ip":"192.168.2.1"})"},
    {"LookupDown", INSTALL_STATE_DOWNLOADFAIL, "", "refuse_port",
     R"({"softType":"VEXMORA","operateType":"INSTALL_DOWNLOADFAIL","ip":"192.168.2.1"})"},
    {"LookupUntrusted", INSTALL_STATE_DOWNLOADSUC, "", "untrusted_port",
     R"({"softType":"VEXMORA","operateType":"INSTALL_DOWNLOADSUC","ip":"192.168.2.1"})"},
};

// Each case is named by pszName, so names must be unique and valid as test identifiers.
INSTANTIATE_TEST_SUITE_P(Bodies, UsageReportTest, testing::ValuesIn(kReportCases),
                         [](const testing::TestParamInfo<TReportCase>& info) { return info.param.pszName; });

TEST_F(UsageReportTest, StateIsReadAfterTheLookup)
{
    CStandinConfig config;
    // The lookup's reply pauses halfway for 1.5 seconds; the state changes meanwhile.
    config.Lookup(CStandinPeer::Origin("pause-half"));
    std::atomic<int> nState{INSTALL_STATE_START};
    // The write lands 500 ms in, well inside the lookup's 1.5-second pause.
    std::thread changer([&nState] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        nState = INSTALL_STATE_DONE;
    });
    const std::string strBody = Report(config, nState);
    // Joining before the thread object goes is required: destroying a joinable std::thread calls
    // std::terminate.
    changer.join();
    // operateType "INSTALL" proves the state was read after the change, not when ReportUsage was
    // called.
    EXPECT_EQ(strBody, R"({"softType":"VEXMORA","operateType":"INSTALL","ip":"203.0.113.5"})");
}

TEST_F(UsageReportTest, ServiceThatDoesNotAnswerCostsAtMostTheTimeOut)
{
    CStandinConfig config;
    // Only the web origin stalls; the lookup keeps its default and still supplies 203.0.113.5.
    config.Web(CStandinPeer::Origin("stall"));
    const std::atomic<int> nState{INSTALL_STATE_USERABORT};
    // The stand-in logs the body on arrival, then keeps the answer back.
    EXPECT_EQ(Report(config, nState, false),
              R"({"softType":"VEXMORA","operateType":"INSTALL_USERABORT","ip":"203.0.113.5"})");
}

TEST_F(UsageReportTest, ServiceDownFailsQuietly)
{
    CStandinConfig config;
    // Web returns the config, so the calls chain. Report is not used because no body can be
    // logged; the time bound is checked directly.
    config.Web(CStandinPeer::Origin("", "refuse_port")).Lookup(CStandinPeer::Origin("", "refuse_port"));
    const std::atomic<int> nState{INSTALL_STATE_USERABORT};
    const Clock::time_point tStart = Clock::now();
    EXPECT_FALSE(CUsageReport(config.Get()).ReportUsage(nState));
    EXPECT_LE(SecondsSince(tStart), 2 * CStandinConfig::kTestLimits.nReportTimeout + 2.0);
}

}  // namespace
