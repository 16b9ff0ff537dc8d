#include "SetupSignature.h"

#include "TextConvert.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
// Signer names longer than this are cut in the log.
constexpr size_t kMaxNameChars = 128;

// No window: the check never asks anyone anything.
HWND NoWindow()
{
    return reinterpret_cast<HWND>(INVALID_HANDLE_VALUE);
}

// CryptDecodeObject into a buffer of its own; null when the encoding does not decode as pszType.
template <typename T>
const T* Decode(LPCSTR pszType, const BYTE* pbEncoded, DWORD cbEncoded, std::vector<BYTE>& buffer)
{
    DWORD cbDecoded = 0;
    if (!::CryptDecodeObject(kEncoding, pszType, pbEncoded, cbEncoded, 0, nullptr, &cbDecoded) || cbDecoded < sizeof(T))
        return nullptr;
    buffer.resize(cbDecoded);
    if (!::CryptDecodeObject(kEncoding, pszType, pbEncoded, cbEncoded, 0, buffer.data(), &cbDecoded)) return nullptr;
    return reinterpret_cast<const T*>(buffer.data());
}

// The single value of the signed attribute pszOid, or null when it is missing or given more than once.
const CRYPT_ATTR_BLOB* SignedAttribute(const CMSG_SIGNER_INFO& signer, LPCSTR pszOid)
{
    const CRYPT_ATTR_BLOB* pValue = nullptr;
    for (DWORD i = 0; i < signer.AuthAttrs.cAttr; ++i) {
        const CRYPT_ATTRIBUTE& attribute = signer.AuthAttrs.rgAttr[i];
        if (std::strcmp(attribute.pszObjId, pszOid) != 0) continue;
        if (pValue != nullptr || attribute.cValue != 1) return nullptr;
        pValue = &attribute.rgValue[0];
    }
    return pValue;
}

// The digest algorithms a signer may use, by the name the system's cryptography knows them by; null for
// any other (the weak ones included).
LPCWSTR DigestAlgorithm(LPCSTR pszOid)
{
    if (pszOid == nullptr) return nullptr;
    if (std::strcmp(pszOid, szOID_NIST_sha256) == 0) return BCRYPT_SHA256_ALGORITHM;
    if (std::strcmp(pszOid, szOID_NIST_sha384) == 0) return BCRYPT_SHA384_ALGORITHM;
    if (std::strcmp(pszOid, szOID_NIST_sha512) == 0) return BCRYPT_SHA512_ALGORITHM;
    return nullptr;
}

bool Digest(LPCWSTR pszAlgorithm, const BYTE* pbData, ULONG cbData, std::vector<BYTE>& digest)
{
    SkinUI::CBCryptAlgorithm hAlgorithm;
    SkinUI::CBCryptHash hHash;
    DWORD cbDigest = 0;
    ULONG cbResult = 0;
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(hAlgorithm.Put(), pszAlgorithm, nullptr, 0)) ||
        !BCRYPT_SUCCESS(::BCryptGetProperty(hAlgorithm.Get(), BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&cbDigest),
                                            sizeof(cbDigest), &cbResult, 0)) ||
        !BCRYPT_SUCCESS(::BCryptCreateHash(hAlgorithm.Get(), hHash.Put(), nullptr, 0, nullptr, 0, 0)) ||
        !BCRYPT_SUCCESS(::BCryptHashData(hHash.Get(), const_cast<PUCHAR>(pbData), cbData, 0)))
        return false;
    digest.resize(cbDigest);
    return BCRYPT_SUCCESS(::BCryptFinishHash(hHash.Get(), digest.data(), cbDigest, 0));
}

// The contents of the DER sequence that fills the whole of the encoding (tag and length left out), or
// false when the encoding is anything else.
bool SequenceContents(const std::vector<BYTE>& encoding, size_t& nStart)
{
    if (encoding.size() < 2 || encoding[0] != 0x30) return false;
    size_t nLength = encoding[1];
    nStart = 2;
    if (nLength >= 0x80) {
        const size_t nBytes = nLength & 0x7F;
        if (nBytes == 0 || nBytes > 4 || encoding.size() < 2 + nBytes) return false;
        nLength = 0;
        for (size_t i = 0; i < nBytes; ++i)
            nLength = (nLength << 8) | encoding[2 + i];
        nStart += nBytes;
    }
    return nLength == encoding.size() - nStart;
}

// The signer signed a digest of the signed content, which in turn holds the digest of the file. The
// system checks the file against the content and the signature over the signer's attributes, but not
// everywhere the digest of those attributes against the content: without this a changed file whose new
// digest was written into the content would pass.
CSetupSignature::EVerdict CheckSignedContent(HCRYPTMSG hMsg, const CMSG_SIGNER_INFO& signer)
{
    const LPCWSTR pszAlgorithm = DigestAlgorithm(signer.HashAlgorithm.pszObjId);
    if (pszAlgorithm == nullptr) return CSetupSignature::VERDICT_UNKNOWN_DIGEST;
    DWORD cbContent = 0;
    if (!::CryptMsgGetParam(hMsg, CMSG_CONTENT_PARAM, 0, nullptr, &cbContent))
        return CSetupSignature::VERDICT_CONTENT_MISMATCH;
    std::vector<BYTE> content(cbContent);
    size_t nStart = 0;
    std::vector<BYTE> digest;
    std::vector<BYTE> buffer;
    const CRYPT_ATTR_BLOB* pSigned = SignedAttribute(signer, szOID_RSA_messageDigest);
    const CRYPT_DATA_BLOB* pSignedDigest =
        pSigned != nullptr ? Decode<CRYPT_DATA_BLOB>(X509_OCTET_STRING, pSigned->pbData, pSigned->cbData, buffer)
                           : nullptr;
    const bool bMatches =
        ::CryptMsgGetParam(hMsg, CMSG_CONTENT_PARAM, 0, content.data(), &cbContent) && cbContent == content.size() &&
        SequenceContents(content, nStart) &&
        Digest(pszAlgorithm, content.data() + nStart, static_cast<ULONG>(content.size() - nStart), digest) &&
        pSignedDigest != nullptr && pSignedDigest->cbData == digest.size() &&
        std::equal(digest.begin(), digest.end(), pSignedDigest->pbData);
    return bMatches ? CSetupSignature::VERDICT_ACCEPTED : CSetupSignature::VERDICT_CONTENT_MISMATCH;
}

// A certificate that names the uses of its key must name code signing.
bool ForCodeSigning(PCCERT_CONTEXT pCert)
{
    const CERT_INFO& info = *pCert->pCertInfo;
    const CERT_EXTENSION* pExtension =
        ::CertFindExtension(szOID_ENHANCED_KEY_USAGE, info.cExtension, const_cast<PCERT_EXTENSION>(info.rgExtension));
    if (pExtension == nullptr) return true;
    std::vector<BYTE> buffer;
    const auto* pUsage =
        Decode<CERT_ENHKEY_USAGE>(X509_ENHANCED_KEY_USAGE, pExtension->Value.pbData, pExtension->Value.cbData, buffer);
    if (pUsage == nullptr) return false;
    for (DWORD i = 0; i < pUsage->cUsageIdentifier; ++i) {
        if (std::strcmp(pUsage->rgpszUsageIdentifier[i], szOID_PKIX_KP_CODE_SIGNING) == 0) return true;
    }
    return false;
}

// When the file was signed: the signing time the signer states, else the time the system verified the
// signature as of (a time stamp's, or now).
FILETIME SigningTime(const CRYPT_PROVIDER_SGNR& signer)
{
    const CRYPT_ATTR_BLOB* pTime = SignedAttribute(*signer.psSigner, szOID_RSA_signingTime);
    FILETIME ft = {};
    DWORD cbTime = sizeof(ft);
    if (pTime != nullptr &&
        ::CryptDecodeObject(kEncoding, PKCS_UTC_TIME, pTime->pbData, pTime->cbData, 0, &ft, &cbTime))
        return ft;
    if (signer.sftVerifyAsOf.dwLowDateTime != 0 || signer.sftVerifyAsOf.dwHighDateTime != 0)
        return signer.sftVerifyAsOf;
    ::GetSystemTimeAsFileTime(&ft);
    return ft;
}

bool IssuedBy(PCCERT_CONTEXT pSubject, PCCERT_CONTEXT pIssuer)
{
    return ::CryptVerifyCertificateSignatureEx(0, X509_ASN_ENCODING, CRYPT_VERIFY_CERT_SIGN_SUBJECT_CERT,
                                               const_cast<PCERT_CONTEXT>(pSubject), CRYPT_VERIFY_CERT_SIGN_ISSUER_CERT,
                                               const_cast<PCERT_CONTEXT>(pIssuer), 0, nullptr) != FALSE;
}

TSha256Digest Thumbprint(PCCERT_CONTEXT pCert)
{
    CSha256 hash;
    TSha256Digest digest = {};
    if (!hash.Start() || !hash.Update(pCert->pbCertEncoded, pCert->cbCertEncoded) || !hash.Finish(digest)) digest = {};
    return digest;
}

// The subject's common name, fit for one line of the log: control characters replaced, cut when long.
std::string CommonName(PCCERT_CONTEXT pCert)
{
    wchar_t szName[kMaxNameChars + 1] = {};
    ::CertGetNameStringW(pCert, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(szOID_COMMON_NAME), szName,
                         static_cast<DWORD>(kMaxNameChars + 1));
    for (wchar_t& ch : szName) {
        if (ch != 0 && (ch < 0x20 || (ch >= 0x7F && ch < 0xA0))) ch = L'?';
    }
    return WideToUtf8(szName);
}

// The text of a name's attribute, whatever string type it is encoded as.
std::wstring ValueText(const CERT_RDN_ATTR& attr)
{
    auto* const pValue = const_cast<CERT_RDN_VALUE_BLOB*>(&attr.Value);
    const DWORD cchText = ::CertRDNValueToStrW(attr.dwValueType, pValue, nullptr, 0);
    if (cchText <= 1) return std::wstring();
    std::wstring strText(cchText, L'\0');
    ::CertRDNValueToStrW(attr.dwValueType, pValue, strText.data(), cchText);
    strText.resize(cchText - 1);
    return strText;
}

// True when the subject's common name or organisation is strName: the only one of its kind in the
// subject, compared whole (a name given twice, or cut short, never matches).
bool SubjectNamed(PCCERT_CONTEXT pCert, const std::wstring& strName)
{
    std::vector<BYTE> buffer;
    const CERT_NAME_BLOB& subject = pCert->pCertInfo->Subject;
    const auto* pName = Decode<CERT_NAME_INFO>(X509_NAME, subject.pbData, subject.cbData, buffer);
    if (pName == nullptr || strName.empty()) return false;
    for (const LPCSTR pszOid : {szOID_COMMON_NAME, szOID_ORGANIZATION_NAME}) {
        int nSeen = 0;
        bool bMatches = false;
        for (DWORD i = 0; i < pName->cRDN; ++i) {
            const CERT_RDN& rdn = pName->rgRDN[i];
            for (DWORD j = 0; j < rdn.cRDNAttr; ++j) {
                const CERT_RDN_ATTR& attr = rdn.rgRDNAttr[j];
                if (std::strcmp(attr.pszObjId, pszOid) != 0) continue;
                ++nSeen;
                bMatches = ValueText(attr) == strName;
            }
        }
        if (nSeen == 1 && bMatches) return true;
    }
    return false;
}

// The signer's certificates from the signing one up to the root (or as far as they go).
std::vector<PCCERT_CONTEXT> SignerChain(CRYPT_PROVIDER_SGNR* pSigner)
{
    std::vector<PCCERT_CONTEXT> chain;
    for (DWORD i = 0; i < pSigner->csCertChain; ++i) {
        const CRYPT_PROVIDER_CERT* pCert = ::WTHelperGetProvCertFromChain(pSigner, i);
        if (pCert == nullptr || pCert->pCert == nullptr) break;
        chain.push_back(pCert->pCert);
    }
    const CERT_CHAIN_CONTEXT* pContext = pSigner->pChainContext;
    if (chain.empty() && pContext != nullptr && pContext->cChain > 0) {
        const CERT_SIMPLE_CHAIN& simple = *pContext->rgpChain[0];
        for (DWORD i = 0; i < simple.cElement; ++i)
            chain.push_back(simple.rgpElement[i]->pCertContext);
    }
    return chain;
}

std::string TimeText(const FILETIME& ft)
{
    SYSTEMTIME st = {};
    if (!::FileTimeToSystemTime(&ft, &st)) return "an unreadable time";
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%04u-%02u-%02u %02u:%02u:%02u UTC", st.wYear, st.wMonth, st.wDay, st.wHour,
                  st.wMinute, st.wSecond);
    return szText;
}

}  // namespace

// One WinVerifyTrust verification and the state it keeps (the signer, its chain, the message) until
// it is closed again.
class CSetupSignature::CTrustState {
public:
    CTrustState(LPCWSTR pszPath, HANDLE hFile)
    {
        m_file.cbStruct = sizeof(m_file);
        m_file.pcwszFilePath = pszPath;
        m_file.hFile = hFile;
        m_data.cbStruct = sizeof(m_data);
        m_data.dwUIChoice = WTD_UI_NONE;
        // A revoked signing certificate (a stolen key) must stop the file; roots are not revoked this way.
        // Whether an unanswered revocation check also stops it is the system's Authenticode policy.
        m_data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
        m_data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
        m_data.dwUnionChoice = WTD_CHOICE_FILE;
        m_data.pFile = &m_file;
        m_data.dwStateAction = WTD_STATEACTION_VERIFY;
        m_nResult = ::WinVerifyTrust(NoWindow(), &m_action, &m_data);
    }
    ~CTrustState()
    {
        if (m_data.hWVTStateData == nullptr) return;
        m_data.dwStateAction = WTD_STATEACTION_CLOSE;
        ::WinVerifyTrust(NoWindow(), &m_action, &m_data);
    }
    CTrustState(const CTrustState&) = delete;
    CTrustState& operator=(const CTrustState&) = delete;

    LONG Result() const { return m_nResult; }
    CRYPT_PROVIDER_DATA* Provider() const
    {
        return m_data.hWVTStateData != nullptr ? ::WTHelperProvDataFromStateData(m_data.hWVTStateData) : nullptr;
    }
    // The first signer, as far as the verification got with it; null when it got nowhere.
    CRYPT_PROVIDER_SGNR* Signer() const
    {
        CRYPT_PROVIDER_DATA* pProvider = Provider();
        if (pProvider == nullptr || pProvider->csSigners == 0) return nullptr;
        return ::WTHelperGetProvSignerFromChain(pProvider, 0, FALSE, 0);
    }

private:
    GUID m_action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO m_file = {};
    WINTRUST_DATA m_data = {};
    LONG m_nResult = ERROR_SUCCESS;
};

bool CSetupSignature::Check(LPCWSTR pszPath, HANDLE hFile)
{
    m_bSignerSeen = false;
    m_nPinnedIndex = -1;
    if (hFile == nullptr || hFile == INVALID_HANDLE_VALUE) {
        // Without the held file the system would open the name again, which may by then be another file.
        m_nTrustResult = ERROR_INVALID_HANDLE;
        m_verdict = VERDICT_NOT_TRUSTED;
        return false;
    }
    const CTrustState state(pszPath, hFile);
    m_nTrustResult = state.Result();
    const EVerdict signerVerdict = CheckSigner(state);
    if (!m_bSignerSeen) NoteClaimedSigner(state);
    m_verdict = m_nTrustResult != ERROR_SUCCESS ? VERDICT_NOT_TRUSTED : signerVerdict;
    return m_verdict == VERDICT_ACCEPTED;
}

CSetupSignature::EVerdict CSetupSignature::CheckSigner(const CTrustState& state)
{
    const CRYPT_PROVIDER_DATA* pProvider = state.Provider();
    CRYPT_PROVIDER_SGNR* pSigner = state.Signer();
    if (pSigner == nullptr || pSigner->psSigner == nullptr || pProvider->hMsg == nullptr) return VERDICT_NO_SIGNER;
    const std::vector<PCCERT_CONTEXT> chain = SignerChain(pSigner);
    if (chain.empty()) return VERDICT_NO_SIGNER;
    NoteSigner(chain[0], true);
    m_signedAt = SigningTime(*pSigner);
    const EVerdict content = CheckSignedContent(pProvider->hMsg, *pSigner->psSigner);
    if (content != VERDICT_ACCEPTED) return content;
    if (!ForCodeSigning(chain[0])) return VERDICT_NOT_FOR_CODE;
    const EVerdict pin = CheckPin(chain);
    if (pin != VERDICT_ACCEPTED) return pin;
    // Without pins the signing certificate alone is looked at.
    const size_t nLast = m_nPinnedIndex > 0 ? static_cast<size_t>(m_nPinnedIndex) : 0;
    for (size_t i = 0; i <= nLast; ++i) {
        if (i < nLast && !IssuedBy(chain[i], chain[i + 1])) return VERDICT_CHAIN_BROKEN;
        if (::CertVerifyTimeValidity(&m_signedAt, chain[i]->pCertInfo) != 0) return VERDICT_NOT_TIME_VALID;
    }
    return VERDICT_ACCEPTED;
}

CSetupSignature::EVerdict CSetupSignature::CheckPin(const std::vector<PCCERT_CONTEXT>& chain)
{
    if (m_pins.IsEmpty()) return VERDICT_ACCEPTED;
    const std::vector<TSha256Digest>& pinned = m_pins.certificates;
    for (size_t i = 0; i < chain.size() && m_nPinnedIndex < 0; ++i) {
        if (std::find(pinned.begin(), pinned.end(), Thumbprint(chain[i])) != pinned.end())
            m_nPinnedIndex = static_cast<int>(i);
    }
    if (m_nPinnedIndex < 0) return VERDICT_NOT_PINNED;
    // An authority vouches for every customer it issues to; only the expected one is the publisher.
    if (m_nPinnedIndex > 0 && !SubjectNamed(chain[0], m_pins.strName)) return VERDICT_NOT_NAMED;
    return VERDICT_ACCEPTED;
}

// A file the system refused early (a changed one) may still name its signer; it is shown, not trusted.
void CSetupSignature::NoteClaimedSigner(const CTrustState& state)
{
    const CRYPT_PROVIDER_DATA* pProvider = state.Provider();
    if (pProvider == nullptr || pProvider->hMsg == nullptr) return;
    DWORD cbInfo = 0;
    if (!::CryptMsgGetParam(pProvider->hMsg, CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &cbInfo) ||
        cbInfo < sizeof(CERT_INFO))
        return;
    std::vector<BYTE> buffer(cbInfo);
    if (!::CryptMsgGetParam(pProvider->hMsg, CMSG_SIGNER_CERT_INFO_PARAM, 0, buffer.data(), &cbInfo)) return;
    // The signature's own certificates are one of the stores the system searched.
    for (DWORD i = 0; i < pProvider->chStores && !m_bSignerSeen; ++i) {
        const SkinUI::CCertContext cert(::CertGetSubjectCertificateFromStore(
            pProvider->pahStores[i], kEncoding, reinterpret_cast<PCERT_INFO>(buffer.data())));
        if (cert) NoteSigner(cert.Get(), false);
    }
}

void CSetupSignature::NoteSigner(PCCERT_CONTEXT pCert, bool bVerified)
{
    m_bSignerSeen = true;
    m_bSignerVerified = bVerified;
    m_strSignerName = CommonName(pCert);
    m_signerThumbprint = Thumbprint(pCert);
}

std::string CSetupSignature::Describe() const
{
    char szResult[32];
    std::snprintf(szResult, sizeof(szResult), "0x%08lX", static_cast<unsigned long>(m_nTrustResult));
    std::string strText = VerdictText(m_verdict);
    if (m_verdict == VERDICT_ACCEPTED && m_nPinnedIndex >= 0) {
        strText += m_nPinnedIndex == 0 ? " (the signing certificate is pinned)"
                                       : " (its issuer " + std::to_string(m_nPinnedIndex) + " up the chain is pinned)";
    }
    strText += std::string("; WinVerifyTrust ") + szResult + " (" + TrustResultText(m_nTrustResult) + ")";
    if (!m_bSignerSeen) return strText + "; no signer";
    strText += "; signer \"" + m_strSignerName + "\" sha256 " + CSha256::ToHex(m_signerThumbprint);
    return strText + (m_bSignerVerified ? ", signed " + TimeText(m_signedAt) : " (named by the file, not verified)");
}

const char* CSetupSignature::TrustResultText(LONG nResult)
{
    static const struct {
        LONG nResult;
        const char* pszText;
    } kTexts[] = {
        {ERROR_SUCCESS, "trusted"},
        {TRUST_E_NOSIGNATURE, "not signed"},
        {TRUST_E_BAD_DIGEST, "the file does not match its signature"},
        {TRUST_E_CERT_SIGNATURE, "a signature in it does not verify"},
        {TRUST_E_SUBJECT_FORM_UNKNOWN, "not a file that can be signed"},
        {TRUST_E_PROVIDER_UNKNOWN, "no provider for this kind of file"},
        {TRUST_E_EXPLICIT_DISTRUST, "the signer is explicitly distrusted"},
        {TRUST_E_SUBJECT_NOT_TRUSTED, "the signer is not trusted"},
        {TRUST_E_NO_SIGNER_CERT, "the signing certificate is missing"},
        {TRUST_E_COUNTER_SIGNER, "the time stamp does not verify"},
        {CERT_E_EXPIRED, "a certificate has expired or is not yet valid"},
        {CERT_E_UNTRUSTEDROOT, "the root authority is not trusted"},
        {CERT_E_CHAINING, "the chain does not reach a root authority"},
        {CERT_E_REVOKED, "a certificate is revoked"},
        {CERT_E_REVOCATION_FAILURE, "revocation could not be checked"},
        {CERT_E_WRONG_USAGE, "a certificate is not for code signing"},
        {CRYPT_E_SECURITY_SETTINGS, "refused by the system's security settings"},
        {ERROR_INVALID_HANDLE, "no file to check"},
    };
    for (const auto& text : kTexts) {
        if (text.nResult == nResult) return text.pszText;
    }
    return "not trusted";
}

const char* CSetupSignature::VerdictText(EVerdict verdict)
{
    static const char* const kTexts[] = {
        "the signature holds",
        "the system does not trust the signature",
        "no signing certificate",
        "the signed digest is not the one of the signed content",
        "the signature's digest algorithm is not accepted",
        "the signing certificate is not for code signing",
        "signed by a publisher that is not accepted",
        "a certificate on the way to the pinned one is not issued by the next",
        "a certificate was not valid when the file was signed",
        "signed under a pinned authority, but not by the expected publisher",
    };
    static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == VERDICT_NOT_NAMED + 1, "a text for every verdict");
    return kTexts[verdict];
}
