// SHA-256, fed piece by piece as data arrives: on the processor's SHA extensions where it has them,
// otherwise through the system's cryptography (CNG).
#pragma once

#include "Sha256Ni.h"

#include "base/Handles.h"

#include <windows.h>

#include <bcrypt.h>

#include <array>
#include <cstdint>
#include <string>

using TSha256Digest = std::array<unsigned char, 32>;

// One running SHA-256 computation. Start (again) before the first Update; Finish ends it.
class CSha256 {
public:
    // Which implementation computes the digest. The product leaves the choice to the processor; the
    // tests name each one so that every implementation is checked on every machine that has it.
    enum class EEngine { Automatic, Processor, System };

    explicit CSha256(EEngine engine = EEngine::Automatic) : m_engine(engine) {}

    // Begins a new computation, dropping any running one; false when the system offers no SHA-256, or
    // the processor's extensions were asked for and it has none.
    [[nodiscard]] bool Start();
    [[nodiscard]] bool Update(const void* pData, size_t nBytes);
    // The digest of everything given since Start; the computation is over afterwards.
    [[nodiscard]] bool Finish(TSha256Digest& digest);

    // 64 hexadecimal digits (either case) into a digest; false for anything else.
    [[nodiscard]] static bool ParseHex(const std::string& strHex, TSha256Digest& digest);
    static std::string ToHex(const TSha256Digest& digest);

private:
    const EEngine m_engine;
    // The system's implementation is several times slower where it does not use the SHA extensions
    // (Wine's), which a download of hundreds of megabytes would feel.
    bool m_bOnProcessor = false;
    CSha256Ni m_onProcessor;
    SkinUI::CBCryptAlgorithm m_hAlgorithm;
    SkinUI::CBCryptHash m_hHash;
};

// What the address record says the setup program must be; bVerify is false when it says nothing.
struct TPayloadCheck {
    bool bVerify = false;
    TSha256Digest digest = {};
    std::uint64_t nSize = 0;
};
