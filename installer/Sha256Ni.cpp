#include "Sha256Ni.h"

#include <cpuid.h>
#include <immintrin.h>

#include <cstring>

namespace {

alignas(16) constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Compresses nBlocks blocks of 64 bytes into the state (a..h). The instructions keep the state as the
// pairs ABEF and CDGH and take two rounds at a time; the message words are expanded four at a time, each
// group's words derived from the four groups before it.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressBlocks(std::uint32_t* pState, const unsigned char* pData,
                                                                size_t nBlocks)
{
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pState)), 0xB1);
    __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pState + 4)), 0x1B);
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);  // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);       // CDGH

    for (; nBlocks > 0; --nBlocks, pData += 64) {
        const __m128i abefBefore = state0;
        const __m128i cdghBefore = state1;
        __m128i words[4];
        // Unrolled, so the words stay in registers.
#pragma GCC unroll 16
        for (int nGroup = 0; nGroup < 16; ++nGroup) {
            __m128i& current = words[nGroup % 4];
            if (nGroup < 4) {
                current =
                    _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pData + 16 * nGroup)), byteSwap);
            }
            __m128i message =
                _mm_add_epi32(current, _mm_load_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * nGroup)));
            state1 = _mm_sha256rnds2_epu32(state1, state0, message);
            if (nGroup >= 3 && nGroup <= 14) {
                // The next group's words: its part from four groups back (already through msg1), the
                // words of two and one group back.
                __m128i& next = words[(nGroup + 1) % 4];
                next = _mm_add_epi32(next, _mm_alignr_epi8(current, words[(nGroup + 3) % 4], 4));
                next = _mm_sha256msg2_epu32(next, current);
            }
            message = _mm_shuffle_epi32(message, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, message);
            if (nGroup >= 1 && nGroup <= 12) {
                // The first part of the words three groups ahead, from the previous group's and these.
                __m128i& ahead = words[(nGroup + 3) % 4];
                ahead = _mm_sha256msg1_epu32(ahead, current);
            }
        }
        state0 = _mm_add_epi32(state0, abefBefore);
        state1 = _mm_add_epi32(state1, cdghBefore);
    }

    tmp = _mm_shuffle_epi32(state0, 0x1B);        // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);     // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);  // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);     // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pState), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pState + 4), state1);
}

}  // namespace

bool CSha256Ni::IsSupported()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    const bool bSse = (ecx & bit_SSSE3) != 0 && (ecx & bit_SSE4_1) != 0;
    if (!bSse || !__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    return (ebx & bit_SHA) != 0;
}

void CSha256Ni::Start()
{
    std::memcpy(m_state, kInitialState, sizeof(m_state));
    m_nBlockBytes = 0;
    m_nTotal = 0;
}

void CSha256Ni::Update(const void* pData, size_t nBytes)
{
    auto* pBytes = static_cast<const unsigned char*>(pData);
    m_nTotal += nBytes;
    if (m_nBlockBytes > 0) {
        const size_t nTake = nBytes < kBlockBytes - m_nBlockBytes ? nBytes : kBlockBytes - m_nBlockBytes;
        std::memcpy(m_block + m_nBlockBytes, pBytes, nTake);
        m_nBlockBytes += nTake;
        pBytes += nTake;
        nBytes -= nTake;
        if (m_nBlockBytes < kBlockBytes) return;
        CompressBlocks(m_state, m_block, 1);
        m_nBlockBytes = 0;
    }
    const size_t nWhole = nBytes / kBlockBytes;
    if (nWhole > 0) CompressBlocks(m_state, pBytes, nWhole);
    pBytes += nWhole * kBlockBytes;
    m_nBlockBytes = nBytes - nWhole * kBlockBytes;
    std::memcpy(m_block, pBytes, m_nBlockBytes);
}

void CSha256Ni::Finish(unsigned char (&digest)[kDigestBytes])
{
    const std::uint64_t nBits = m_nTotal * 8;
    // A 1 bit, zeros up to 8 bytes before a block's end, the length in bits, big-endian.
    unsigned char padding[kBlockBytes * 2] = {0x80};
    const size_t nZeros = (m_nBlockBytes < 56 ? 56 : 120) - m_nBlockBytes;
    for (int i = 0; i < 8; ++i)
        padding[nZeros + i] = static_cast<unsigned char>(nBits >> (56 - 8 * i));
    Update(padding, nZeros + 8);
    for (size_t i = 0; i < 8; ++i) {
        for (size_t k = 0; k < 4; ++k)
            digest[4 * i + k] = static_cast<unsigned char>(m_state[i] >> (24 - 8 * k));
    }
}
