// SHA-256 in software, on the processor's SHA extensions.
#pragma once

#include <cstddef>
#include <cstdint>

// One running SHA-256 computation on the SHA-NI instructions, several times faster than a portable
// implementation. Use it only where IsSupported says the processor has them.
class CSha256Ni {
public:
    static constexpr size_t kDigestBytes = 32;

    // True when the processor offers the SHA extensions and the SSE levels they need.
    static bool IsSupported();

    // Begins a new computation.
    void Start();
    void Update(const void* pData, size_t nBytes);
    // The digest of everything given since Start; Start again before the next use.
    void Finish(unsigned char (&digest)[kDigestBytes]);

private:
    static constexpr size_t kBlockBytes = 64;

    std::uint32_t m_state[8] = {};
    unsigned char m_block[kBlockBytes] = {};
    size_t m_nBlockBytes = 0;    // bytes waiting in m_block
    std::uint64_t m_nTotal = 0;  // bytes given since Start
};
