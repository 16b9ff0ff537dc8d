// The publisher check of a downloaded setup program: its Authenticode signature, and whether its signer
// is one this program accepts.
#pragma once

#include "Sha256.h"

#include <windows.h>

#include <wincrypt.h>

#include <string>
#include <vector>

// Who may publish the setup program. A pinned signing certificate (its SHA-256 thumbprint) names its
// holder alone; a pinned authority issues for many customers, so it counts only for a signing
// certificate whose subject's common name or organisation is strName.
struct TPublisherPins {
    std::vector<TSha256Digest> certificates;
    std::wstring strName;  // empty: no authority pin counts

    bool IsEmpty() const { return certificates.empty(); }
};

// The publishers this program was built to accept (VEXMORA_SETUP_SIGNERS and VEXMORA_SETUP_SIGNER_NAME;
// none: any publisher whose signature the system trusts). Every executable links a list of its own.
const TPublisherPins& BuiltInSetupSigners();

// Checks the file's signature with the system's Authenticode policy (WinVerifyTrust, revocation of every
// certificate but the root included), which must accept it, then checks the signer itself, as the
// system's policy does not everywhere: the digest the signer signed must be the one of the signed
// content, the signing certificate must be for code signing, and some certificate of its chain must be
// pinned (a pinned authority only with the expected name on the signing certificate); every certificate
// from the signing one up to the pinned one (without pins: the signing one) must be issued by the next
// and valid when the file was signed (the signing time the signer states, else the time the system
// verified the signature as of: a time stamp's, or now). Without pins a signature the system trusts
// from any publisher passes; unsigned or refused files never do.
class CSetupSignature {
public:
    enum EVerdict {
        VERDICT_ACCEPTED,          // every check held (without pins: all but the pin)
        VERDICT_NOT_TRUSTED,       // the system's policy refused the file (TrustResult says why)
        VERDICT_NO_SIGNER,         // no signing certificate could be read
        VERDICT_CONTENT_MISMATCH,  // the signed digest is not the one of the signed content
        VERDICT_UNKNOWN_DIGEST,    // the signer used a digest algorithm that is not accepted
        VERDICT_NOT_FOR_CODE,      // the signing certificate is not for code signing
        VERDICT_NOT_PINNED,        // no certificate of the signer's chain is pinned
        VERDICT_CHAIN_BROKEN,      // a certificate on the way to the pinned one is not issued by the next
        VERDICT_NOT_TIME_VALID,    // a certificate on that way was not valid when the file was signed
        VERDICT_NOT_NAMED,         // only an authority is pinned, and the signer is not the expected name
    };

    explicit CSetupSignature(const TPublisherPins& pins) : m_pins(pins) {}
    CSetupSignature(const CSetupSignature&) = delete;
    CSetupSignature& operator=(const CSetupSignature&) = delete;

    // Checks the file open as hFile (read access, held so nobody changes it meanwhile) at pszPath. True
    // when it may run: when the verdict is VERDICT_ACCEPTED.
    [[nodiscard]] bool Check(LPCWSTR pszPath, HANDLE hFile);

    EVerdict Verdict() const { return m_verdict; }
    // WinVerifyTrust's result (ERROR_SUCCESS when the system's policy accepted the file).
    LONG TrustResult() const { return m_nTrustResult; }
    // True when a signing certificate was found, verified or only named by the signature.
    bool SignerSeen() const { return m_bSignerSeen; }
    // Its subject's common name, control characters replaced, and its thumbprint.
    const std::string& SignerName() const { return m_strSignerName; }
    const TSha256Digest& SignerThumbprint() const { return m_signerThumbprint; }
    // One line for the install log: the verdict, WinVerifyTrust's result in words and hex, the signer.
    std::string Describe() const;

    // WinVerifyTrust's common results in words.
    static const char* TrustResultText(LONG nResult);
    static const char* VerdictText(EVerdict verdict);

private:
    class CTrustState;

    EVerdict CheckSigner(const CTrustState& state);
    EVerdict CheckPin(const std::vector<PCCERT_CONTEXT>& chain);
    void NoteClaimedSigner(const CTrustState& state);
    void NoteSigner(PCCERT_CONTEXT pCert, bool bVerified);

    const TPublisherPins m_pins;
    EVerdict m_verdict = VERDICT_NO_SIGNER;
    LONG m_nTrustResult = ERROR_SUCCESS;
    bool m_bSignerSeen = false;
    bool m_bSignerVerified = false;
    std::string m_strSignerName;
    TSha256Digest m_signerThumbprint = {};
    FILETIME m_signedAt = {};
    int m_nPinnedIndex = -1;  // the pinned certificate's place in the signer's chain
};
