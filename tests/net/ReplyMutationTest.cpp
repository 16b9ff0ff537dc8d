// Mutated replies of the address query and of the IP lookup, read by the installer's own parse
// functions under Wine's heap checking (see CMakeLists.txt). Every reply must give either a result the
// installer may use as it is, or the documented fallback.
#include "../support/MutationWatch.h"
#include "../support/Mutator.h"
#include "DownloadUrlQuery.h"
#include "UsageReport.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

using mutation::CMutationWatch;
using mutation::CMutator;

const std::vector<std::string> kAddressReplies = {
    R"({"state":0,"data":"{\"onlineUrl\":\"https://d.example/vexmora_online.exe\",)"
    R"(\"offlineUrl\":\"https://d.example/vexmora_offline.exe\"}"})",
    R"({"state":0,"data":{"onlineUrl":"https://d.example/on.exe","offlineUrl":"https://d.example/off.exe",)"
    R"("sha256":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08","size":4096}})",
    R"({"data":{"onlineUrl":"https://d.example/\u00e9.exe","offlineUrl":"https://d.example/x?a=1&b=2"}})",
};

// Seeds for the lookup reply: a script assignment with an IPv4 address, the same with an IPv6
// address, and a bare JSON object.
const std::vector<std::string> kLookupReplies = {
    R"(var returnCitySN = {"cip": "203.0.113.5", "cid": "00", "cname": "stand-in"};)",
    R"(var returnCitySN = {"cip": "2001:db8::5", "cid": "00", "cname": "stand-in"};)",
    R"({"cip":"198.51.100.7","cid":"00"})",
};

std::vector<std::string> JsonTokens()
{
    std::vector<std::string> tokens = mutation::MarkupTokens();
    // Adds these to the markup tokens: JSON structure, broken and surrogate escapes, the field
    // names the parsers look for, schemes, colons as in IPv6, deep nesting and odd numbers.
    for (const char* token : {"{",
                              "}",
                              "[",
                              "]",
                              ":",
                              ",",
                              "\\",
                              "\\u",
                              "\\ud800",
                              "\\u0000",
                              "null",
                              "\"state\":",
                              "\"data\":",
                              "\"onlineUrl\":",
                              "\"sha256\":",
                              "\"size\":",
                              "\"cip\":",
                              "https://",
                              "http://",
                              "::",
                              "1.2.3.4",
                              "[[[[[[[[[[",
                              "{\"a\":{\"a\":{\"a\":",
                              "-0",
                              "1.5"})
        tokens.push_back(token);
    return tokens;
}

// The scheme is matched without case, as addresses are.
bool IsHttps(const CUrlBuffer& url)
{
    // Compares only the first eight characters, the length of the scheme with its slashes.
    return _wcsnicmp(url.Get(), L"https://", 8) == 0;
}

bool IsJsonObject(const std::string& strText)
{
    const Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string strErrors;
    // False for text that does not parse and for valid JSON whose root is not an object, such as
    // an array or a number.
    return reader->parse(strText.data(), strText.data() + strText.size(), &value, &strErrors) && value.isObject();
}

TEST(ReplyMutation, AddressRepliesGiveHttpsAddressesOrNone)
{
    // Each test passes its own constant to BaseSeed, this one 0xA001 and the lookup test 0xA002.
    const unsigned seed = mutation::BaseSeed(0xA001);
    const std::vector<std::string> tokens = JsonTokens();
    int parsed = 0;
    CMutationWatch watch("address-reply", seed);
    for (int i = 0, n = mutation::InputCount(); i < n; ++i) {
        watch.Begin(i);
        CMutator mutator(seed, unsigned(i));
        // Input i starts from seed i mod 3, so with three seeds, inputs 0, 3 and 6 all start from
        // the first.
        std::string reply = kAddressReplies[i % kAddressReplies.size()];
        mutator.MutateText(reply, tokens, kAddressReplies);
        CUrlBuffer onlineUrl;
        CUrlBuffer offlineUrl;
        TPayloadCheck check;
        // A false return is the fallback and needs no check; only a reply that parses must give
        // usable results.
        if (CDownloadUrlQuery::ParseReply(reply, onlineUrl, offlineUrl, &check)) {
            ++parsed;
            watch.Decoded();
            EXPECT_TRUE(IsHttps(onlineUrl) && IsHttps(offlineUrl)) << CMutationWatch::Current();
            // When the reply asks for verification, the size it names must be positive.
            EXPECT_TRUE(!check.bVerify || check.nSize > 0) << CMutationWatch::Current();
        }
        // Stops at the first failing input, which the failure message names through
        // CMutationWatch::Current(), instead of repeating failures over the remaining inputs.
        if (HasFailure()) break;
    }
    // At least one mutated reply must still parse, or the checks above never ran.
    EXPECT_GT(parsed, 0);
}

TEST(ReplyMutation, LookupRepliesGiveAnAddressOrTheDefault)
{
    const unsigned seed = mutation::BaseSeed(0xA002);
    const std::vector<std::string> tokens = JsonTokens();
    int found = 0;
    CMutationWatch watch("lookup-reply", seed);
    for (int i = 0, n = mutation::InputCount(); i < n; ++i) {
        watch.Begin(i);
        CMutator mutator(seed, unsigned(i));
        std::string reply = kLookupReplies[i % kLookupReplies.size()];
        mutator.MutateText(reply, tokens, kLookupReplies);
        const std::string token = CUsageReport::AddressToken(reply);
        // Counts every input whose token differs from the default.
        found += token != CUsageReport::kDefaultAddressToken;
        if (token != CUsageReport::kDefaultAddressToken) watch.Decoded();
        // The report body must be a JSON object whatever token it is given, the default included;
        // the first argument cycles from 0 to 7.
        EXPECT_TRUE(IsJsonObject(CUsageReport::BuildReportBody(i % 8, token))) << CMutationWatch::Current();
        if (HasFailure()) break;
    }
    // At least one lookup reply must still yield an address, or the loop only exercised the
    // fallback.
    EXPECT_GT(found, 0);
}

}  // namespace
