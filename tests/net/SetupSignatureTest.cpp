// The publisher check of a downloaded setup program, on the held file: what the system's Authenticode
// policy says and what the installer checks itself, with the publisher pinned, its authority, or nothing.
#include "../support/ProcessUsage.h"
#include "PackageDownload.h"
#include "SetupSignature.h"
#include "StandinCa.h"
#include "StandinPeer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

using EVerdict = CSetupSignature::EVerdict;

// PIN_AUTHORITY names the publisher ("Vexmora Test Publisher"); PIN_AUTHORITY_UNNAMED names no one.
enum EPin { PIN_NONE, PIN_PUBLISHER, PIN_AUTHORITY, PIN_AUTHORITY_UNNAMED, PIN_EXPIRED_PUBLISHER };

// Where the system's policy is laxer than Windows' (Wine's accepts untrusted roots, expired and TLS
// certificates, forged issuers and digests), its result is not what the case is about.
constexpr LONG kAnyResult = 1;

struct TSignatureCase {
    const char* pszName;
    const char* pszScenario;     // the stand-in serves the setup program of this scenario ...
    const wchar_t* pszMadeFile;  // ... unless the file was made next to this program (signature_cases.py)
    EPin pin;
    bool bRuns;
    EVerdict verdict;
    LONG nTrustResult;
    const char* pszSigner;  // the common name of the signer seen; empty: none
};

void PrintTo(const TSignatureCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

TPublisherPins Pins(EPin pin)
{
    const bool bAuthority = pin == PIN_AUTHORITY || pin == PIN_AUTHORITY_UNNAMED;
    const char* pszHex = pin == PIN_PUBLISHER           ? kStandinPublisherSha256
                         : bAuthority                   ? kStandinCaSha256
                         : pin == PIN_EXPIRED_PUBLISHER ? kStandinExpiredPublisherSha256
                                                        : nullptr;
    TSha256Digest digest = {};
    if (pszHex == nullptr || !CSha256::ParseHex(pszHex, digest)) return {};
    return {{digest}, pin == PIN_AUTHORITY ? L"Vexmora Test Publisher" : L""};
}

// A file held as a download holds it: nobody else may write to it, rename or delete it.
CHeldFile Hold(const std::wstring& strFile)
{
    SkinUI::CFileHandle hNoDelete(::CreateFileW(strFile.c_str(), GENERIC_READ | DELETE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                nullptr));
    SkinUI::CFileHandle hNoWrite(::CreateFileW(strFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, 0, nullptr));
    return CHeldFile(std::move(hNoDelete), std::move(hNoWrite));
}

std::filesystem::path ProgramFolder()
{
    wchar_t szSelf[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    return std::filesystem::path(szSelf).parent_path();
}

// A copy of a file made next to this program (signature_cases.py), held.
CHeldFile HoldMade(const wchar_t* pszName, const std::wstring& strCopy)
{
    EXPECT_TRUE(::CopyFileW((ProgramFolder() / pszName).c_str(), strCopy.c_str(), TRUE)) << "made at build time";
    return Hold(strCopy);
}

// The setup program the stand-in serves for the scenario, downloaded into strTarget and held.
CHeldFile Download(const char* pszScenario, const std::wstring& strTarget)
{
    const CStandinConfig config;
    CPackageDownload download(config.Get());
    const std::wstring strUrl = CStandinPeer::Origin(pszScenario) + L"/down/down?path=vexmora_online.exe";
    EXPECT_TRUE(download.Download(strUrl.c_str(), strTarget.c_str(), nullptr));
    return download.TakeHeldFile();
}

class SetupSignatureTest : public testing::TestWithParam<TSignatureCase> {
protected:
    void SetUp() override { ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py"; }

    CTempFolder m_folder;
    const std::wstring m_strFile = m_folder.File(L"vexmora_online.exe");
};

TEST_P(SetupSignatureTest, RunsOnlyWhatThePinAccepts)
{
    const TSignatureCase& c = GetParam();
    const CHeldFile file =
        c.pszMadeFile != nullptr ? HoldMade(c.pszMadeFile, m_strFile) : Download(c.pszScenario, m_strFile);
    ASSERT_TRUE(file.IsValid());

    CSetupSignature signature(Pins(c.pin));
    EXPECT_EQ(signature.Check(m_strFile.c_str(), file.Get()), c.bRuns) << signature.Describe();
    EXPECT_EQ(signature.Verdict(), c.verdict) << signature.Describe();
    if (c.nTrustResult != kAnyResult) {
        EXPECT_EQ(signature.TrustResult(), c.nTrustResult) << signature.Describe();
    }
    EXPECT_EQ(signature.SignerSeen() ? signature.SignerName() : "", c.pszSigner) << signature.Describe();
}

constexpr EVerdict kAccepted = CSetupSignature::VERDICT_ACCEPTED;
constexpr EVerdict kNotTrusted = CSetupSignature::VERDICT_NOT_TRUSTED;
constexpr const char* kPublisher = "Vexmora Test Publisher";
constexpr const char* kOther = "Other Test Publisher";

constexpr EVerdict kNotNamed = CSetupSignature::VERDICT_NOT_NAMED;
constexpr EVerdict kNotTimeValid = CSetupSignature::VERDICT_NOT_TIME_VALID;
constexpr const char* kExpired = "Expired Test Publisher";

const TSignatureCase kSignatureCases[] = {
    // A pinned signing certificate alone names the publisher.
    {"PinnedPublisher", "", nullptr, PIN_PUBLISHER, true, kAccepted, ERROR_SUCCESS, kPublisher},
    {"Unsigned", "sign-none", nullptr, PIN_PUBLISHER, false, kNotTrusted, TRUST_E_NOSIGNATURE, ""},
    {"OtherPublisherOfTheSameAuthority", "sign-other", nullptr, PIN_PUBLISHER, false,
     CSetupSignature::VERDICT_NOT_PINNED, kAnyResult, kOther},
    {"OneByteChanged", "sign-tampered", nullptr, PIN_PUBLISHER, false, kNotTrusted, TRUST_E_BAD_DIGEST, kPublisher},
    {"ExpiredWhenSigned", "sign-expired", nullptr, PIN_EXPIRED_PUBLISHER, false, kNotTimeValid, kAnyResult, kExpired},
    {"ChangedWithItsDigestRewritten", nullptr, L"forged_digest.exe", PIN_PUBLISHER, false,
     CSetupSignature::VERDICT_CONTENT_MISMATCH, kAnyResult, kPublisher},
    {"WeakDigest", nullptr, L"signed_with_sha1.exe", PIN_PUBLISHER, false, CSetupSignature::VERDICT_UNKNOWN_DIGEST,
     kAnyResult, kPublisher},
    // A pinned authority counts only for the publisher of the expected name, by common name or
    // organisation, given once.
    {"AuthorityPinnedAcceptsThePublisher", nullptr, L"publisher_and_issuer.exe", PIN_AUTHORITY, true, kAccepted,
     ERROR_SUCCESS, kPublisher},
    {"AuthorityPinnedAcceptsThePublishersOrganisation", nullptr, L"organisation_and_issuer.exe", PIN_AUTHORITY, true,
     kAccepted, ERROR_SUCCESS, "Vexmora Release Signing"},
    {"AuthorityPinnedRefusesAnotherCustomer", nullptr, L"other_and_issuer.exe", PIN_AUTHORITY, false, kNotNamed,
     kAnyResult, kOther},
    {"AuthorityPinnedRefusesANameGivenTwice", nullptr, L"named_twice_and_issuer.exe", PIN_AUTHORITY, false, kNotNamed,
     kAnyResult, kOther},
    {"AuthorityWithoutANameRefusesThePublisher", nullptr, L"publisher_and_issuer.exe", PIN_AUTHORITY_UNNAMED, false,
     kNotNamed, kAnyResult, kPublisher},
    {"AuthorityWithoutANameRefusesAnotherCustomer", nullptr, L"other_and_issuer.exe", PIN_AUTHORITY_UNNAMED, false,
     kNotNamed, kAnyResult, kOther},
    {"AuthorityPinnedRefusesItsTlsCertificate", nullptr, L"signed_for_tls.exe", PIN_AUTHORITY, false,
     CSetupSignature::VERDICT_NOT_FOR_CODE, kAnyResult, "Vexmora stand-in server"},
    {"AuthorityPinnedRefusesAForgerWithItsName", nullptr, L"forged_issuer.exe", PIN_AUTHORITY, false,
     CSetupSignature::VERDICT_CHAIN_BROKEN, kAnyResult, kPublisher},
    {"AuthorityNotInTheSignature", "", nullptr, PIN_AUTHORITY, false, CSetupSignature::VERDICT_NOT_PINNED, kAnyResult,
     kPublisher},
    // Without pins the system's policy must accept the signature, and the signing certificate must hold.
    {"NoPinSigned", "", nullptr, PIN_NONE, true, kAccepted, ERROR_SUCCESS, kPublisher},
    {"NoPinUnsigned", "sign-none", nullptr, PIN_NONE, false, kNotTrusted, TRUST_E_NOSIGNATURE, ""},
    {"NoPinOneByteChanged", "sign-tampered", nullptr, PIN_NONE, false, kNotTrusted, TRUST_E_BAD_DIGEST, kPublisher},
    {"NoPinExpiredWhenSigned", "sign-expired", nullptr, PIN_NONE, false, kNotTimeValid, kAnyResult, kExpired},
    {"NoPinNotForCode", nullptr, L"signed_for_tls.exe", PIN_NONE, false, CSetupSignature::VERDICT_NOT_FOR_CODE,
     kAnyResult, "Vexmora stand-in server"},
    {"NoPinChangedWithItsDigestRewritten", nullptr, L"forged_digest.exe", PIN_NONE, false,
     CSetupSignature::VERDICT_CONTENT_MISMATCH, kAnyResult, kPublisher},
    // Wine's policy trusts the test authority, which no Windows machine does (CERT_E_UNTRUSTEDROOT there).
    {"NoPinOtherPublisher", "sign-other", nullptr, PIN_NONE, true, kAccepted, kAnyResult, kOther},
};

INSTANTIATE_TEST_SUITE_P(Files, SetupSignatureTest, testing::ValuesIn(kSignatureCases),
                         [](const testing::TestParamInfo<TSignatureCase>& info) { return info.param.pszName; });

// What the install log gets: the verdict, the system's result in words and hex, the signer's name and
// thumbprint, and where its chain is pinned. Without the held file nothing is checked by name.
TEST(SetupSignatureDescriptionTest, NamesResultSignerAndPin)
{
    CTempFolder folder;
    const std::wstring strFile = folder.File(L"vexmora_online.exe");
    const CHeldFile file = HoldMade(L"publisher_and_issuer.exe", strFile);
    CSetupSignature signature(Pins(PIN_AUTHORITY));
    ASSERT_TRUE(signature.Check(strFile.c_str(), file.Get()));
    std::string strPublisher = kStandinPublisherSha256;
    for (char& ch : strPublisher)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string strExpected =
        "the signature holds (its issuer 1 up the chain is pinned); WinVerifyTrust 0x00000000 (trusted); "
        "signer \"Vexmora Test Publisher\" sha256 " +
        strPublisher + ", signed ";
    EXPECT_EQ(signature.Describe().compare(0, strExpected.size(), strExpected), 0) << signature.Describe();

    const CHeldFile none;
    CSetupSignature withoutFile(Pins(PIN_PUBLISHER));
    EXPECT_FALSE(withoutFile.Check(strFile.c_str(), none.Get()));
    EXPECT_EQ(withoutFile.Describe(),
              "the system does not trust the signature; WinVerifyTrust 0x00000006 (no file to check); no signer");
}

// Every check gives back what it took, also when the system stops early (a changed file's signer is
// only named). Heap use is compared over many checks after a warm-up, so a leak of a few dozen bytes a
// check already exceeds the allowance, which only covers the system's caches settling.
TEST(SetupSignatureUsageTest, ChecksLeaveNoHandlesOrMemoryBehind)
{
    ASSERT_TRUE(CStandinPeer::IsAvailable()) << "run through tools/standin/with_standin.py";
    constexpr int kChecks = 200;
    constexpr long long kAllowedBytes = 8 * 1024;
    CTempFolder folder;
    const std::wstring strSigned = folder.File(L"signed.exe");
    const std::wstring strChanged = folder.File(L"changed.exe");
    const CHeldFile signedFile = HoldMade(L"publisher_and_issuer.exe", strSigned);
    const CHeldFile changedFile = Download("sign-tampered", strChanged);
    const auto checkBoth = [&] {
        CSetupSignature signature(Pins(PIN_AUTHORITY));
        EXPECT_TRUE(signature.Check(strSigned.c_str(), signedFile.Get()));
        EXPECT_FALSE(signature.Check(strChanged.c_str(), changedFile.Get()));
        EXPECT_TRUE(signature.SignerSeen());
    };
    for (int i = 0; i < 10; ++i)
        checkBoth();
    const int nHandles = TestSupport::KernelHandles();
    const SIZE_T nHeap = TestSupport::HeapBusyBytes();
    for (int i = 0; i < kChecks; ++i)
        checkBoth();
    const long long nGrowth = static_cast<long long>(TestSupport::HeapBusyBytes()) - static_cast<long long>(nHeap);
    EXPECT_EQ(TestSupport::KernelHandles(), nHandles);
    EXPECT_LT(nGrowth, kAllowedBytes) << nGrowth / kChecks << " bytes per pair of checks";
}

}  // namespace
