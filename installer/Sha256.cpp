/*
 * Computes SHA-256 on either the processor's SHA extensions or a CNG hash object, and converts
 * digests to and from hexadecimal text. Start picks the engine and records the choice in
 * m_bOnProcessor, which Update and Finish follow; each computation needs Start, any number of
 * Updates, then one Finish.
 */
#include "Sha256.h"

#include <algorithm>
#include <climits>

namespace {

int HexValue(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

}  // namespace

bool CSha256::Start()
{
    // The processor is asked only once per process, on the first Start of any object.
    static const bool s_bProcessorHasIt = CSha256Ni::IsSupported();
    m_hHash.Reset();
    m_bOnProcessor = false;
    // An explicit request for the extensions fails rather than falling back to the system.
    if (m_engine == EEngine::Processor && !s_bProcessorHasIt) return false;
    m_bOnProcessor = m_engine == EEngine::Processor || (m_engine == EEngine::Automatic && s_bProcessorHasIt);
    if (m_bOnProcessor) {
        m_onProcessor.Start();
        return true;
    }
    // The algorithm provider is opened once per object and kept across computations; only the hash
    // object is made anew.
    if (!m_hAlgorithm &&
        !BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(m_hAlgorithm.Put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return false;
    // No object buffer: the system keeps the hash state itself.
    return BCRYPT_SUCCESS(::BCryptCreateHash(m_hAlgorithm.Get(), m_hHash.Put(), nullptr, 0, nullptr, 0, 0));
}

bool CSha256::Update(const void* pData, size_t nBytes)
{
    if (m_bOnProcessor) {
        m_onProcessor.Update(pData, nBytes);
        return true;
    }
    if (!m_hHash) return false;
    auto* pBytes = static_cast<PUCHAR>(const_cast<void*>(pData));
    // The call takes at most a ULONG of bytes at a time.
    while (nBytes > 0) {
        // Example on a 64-bit build: 5 GiB goes in as one ULONG_MAX piece, then the remaining 1
        // GiB plus one byte.
        const ULONG nPiece = nBytes > ULONG_MAX ? ULONG_MAX : static_cast<ULONG>(nBytes);
        if (!BCRYPT_SUCCESS(::BCryptHashData(m_hHash.Get(), pBytes, nPiece, 0))) return false;
        pBytes += nPiece;
        nBytes -= nPiece;
    }
    return true;
}

bool CSha256::Finish(TSha256Digest& digest)
{
    if (m_bOnProcessor) {
        unsigned char bytes[CSha256Ni::kDigestBytes];
        m_onProcessor.Finish(bytes);
        std::copy(bytes, bytes + sizeof(bytes), digest.begin());
        // After this, an Update or Finish without Start takes the system path, where the hash
        // handle Start reset makes it fail.
        m_bOnProcessor = false;
        return true;
    }
    if (!m_hHash) return false;
    const bool bOk =
        BCRYPT_SUCCESS(::BCryptFinishHash(m_hHash.Get(), digest.data(), static_cast<ULONG>(digest.size()), 0));
    // The hash object is released even when finishing failed, so a later Update fails until Start.
    m_hHash.Reset();
    return bOk;
}

bool CSha256::ParseHex(const std::string& strHex, TSha256Digest& digest)
{
    if (strHex.size() != digest.size() * 2) return false;
    for (size_t i = 0; i < digest.size(); ++i) {
        const int nHigh = HexValue(strHex[2 * i]);
        const int nLow = HexValue(strHex[2 * i + 1]);
        if (nHigh < 0 || nLow < 0) return false;
        // Example: "a7" gives 10 * 16 + 7 = 167.
        digest[i] = static_cast<unsigned char>(nHigh * 16 + nLow);
    }
    return true;
}

std::string CSha256::ToHex(const TSha256Digest& digest)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string strHex;
    for (const unsigned char byte : digest) {
        strHex += kDigits[byte >> 4];
        strHex += kDigits[byte & 15];
    }
    return strHex;
}
