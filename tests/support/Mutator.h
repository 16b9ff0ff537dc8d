// Seeded mutations of valid sample inputs, shared by the mutation tests of every format the product
// reads. One input is fully given by its format, seed and index: the same three give the same bytes,
// so any input a run reports can be made again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace mutation {

// Inputs per format: VEXMORA_MUTATIONS, or nDefault (the short run of the test suite).
inline int InputCount(int nDefault = 1000)
{
    wchar_t text[32] = {};
    if (::GetEnvironmentVariableW(L"VEXMORA_MUTATIONS", text, 32) == 0) return nDefault;
    const int n = _wtoi(text);
    return n > 0 ? n : nDefault;
}

// The base seed of a run: VEXMORA_MUTATION_SEED, or the format's own default.
inline unsigned BaseSeed(unsigned nDefault)
{
    wchar_t text[32] = {};
    if (::GetEnvironmentVariableW(L"VEXMORA_MUTATION_SEED", text, 32) == 0) return nDefault;
    return static_cast<unsigned>(wcstoul(text, nullptr, 0));
}

// Tokens that upset markup readers: delimiters, entities, encodings marks and numbers at their limits.
inline const std::vector<std::string>& MarkupTokens()
{
    static const std::vector<std::string> tokens = {"<",
                                                    ">",
                                                    "/>",
                                                    "</",
                                                    "&",
                                                    "&amp;",
                                                    "&#x0;",
                                                    "&#xFFFFFFFF;",
                                                    "&#99999999999;",
                                                    "<![CDATA[",
                                                    "]]>",
                                                    "<!--",
                                                    "-->",
                                                    "<?",
                                                    "?>",
                                                    "<!DOCTYPE x [",
                                                    "\"",
                                                    "'",
                                                    "=",
                                                    " ",
                                                    "\r\n",
                                                    "\t",
                                                    "\xEF\xBB\xBF",
                                                    "\xFF\xFE",
                                                    "\xFE\xFF",
                                                    std::string("\0\0", 2),
                                                    "\xC3",
                                                    "\xF4\x90\x80\x80",
                                                    "\xED\xA0\x80",
                                                    "0",
                                                    "-1",
                                                    "65535",
                                                    "65536",
                                                    "2147483647",
                                                    "-2147483648",
                                                    "4294967296",
                                                    "99999999999999999999",
                                                    "0x7FFFFFFF",
                                                    "#FFFFFFFF",
                                                    "1e308",
                                                    "0,0,0,0",
                                                    "-9999,-9999,99999,99999",
                                                    ",,,",
                                                    "true",
                                                    "false",
                                                    "''",
                                                    "\"\"",
                                                    "%s%n",
                                                    "\\\\?\\"};
    return tokens;
}

class CMutator {
public:
    CMutator(unsigned seed, unsigned index)
    {
        std::seed_seq sequence{seed, index};
        m_rng.seed(sequence);
    }

    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(m_rng() % n); }
    unsigned Next() { return static_cast<unsigned>(m_rng()); }

    // One to nMaxEdits byte-level changes; others (may be empty) are spliced from.
    void MutateBytes(std::string& bytes, const std::vector<std::string>& others = {}, size_t nMaxEdits = 4)
    {
        for (size_t n = 1 + Below(nMaxEdits); n > 0; --n)
            MutateBytesOnce(bytes, others);
    }

    // Mostly token-level changes of a text, so that much of the result still reads as the format and
    // gets deep into its reader; sometimes byte-level ones.
    void MutateText(std::string& text, const std::vector<std::string>& tokens,
                    const std::vector<std::string>& others = {}, size_t nMaxEdits = 3)
    {
        for (size_t n = Below(2) == 0 ? 1 : 1 + Below(nMaxEdits); n > 0; --n) {
            switch (Below(8)) {
                case 0:
                    MutateBytesOnce(text, others);
                    break;
                case 1:
                case 2:
                    InsertToken(text, tokens);
                    break;
                case 3:
                case 4:
                    ReplaceWord(text, tokens);
                    break;
                case 5:
                    MoveLine(text);
                    break;
                case 6:
                    RepeatSpan(text);
                    break;
                default:
                    DeleteChunk(text);
                    break;
            }
        }
    }

    void FlipBits(std::string& bytes)
    {
        if (bytes.empty()) return;
        for (size_t n = 1 + Below(4); n > 0; --n)
            bytes[Below(bytes.size())] ^= static_cast<char>(1u << Below(8));
    }

    // A byte, word or double word set to a value at a limit, in either byte order.
    void SetInteresting(std::string& bytes)
    {
        static const uint32_t values[] = {0,      1,      0x7F,    0x80,       0xFF,       0x100,      0x7FFF,
                                          0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE};
        const size_t width = size_t(1) << Below(3);
        if (bytes.size() < width) return;
        const uint32_t value = values[Below(std::size(values))];
        const size_t at = Below(bytes.size() - width + 1);
        const bool bigEndian = Below(2) == 0;
        for (size_t i = 0; i < width; ++i) {
            const size_t shift = 8 * (bigEndian ? width - 1 - i : i);
            bytes[at + i] = static_cast<char>(value >> shift);
        }
    }

    void InsertChunk(std::string& bytes)
    {
        std::string chunk(1 + Below(32), '\0');
        for (char& c : chunk)
            c = static_cast<char>(Next());
        bytes.insert(Below(bytes.size() + 1), chunk);
    }

    void DeleteChunk(std::string& bytes) { bytes.erase(Below(bytes.size() + 1), 1 + Below(64)); }

    void DuplicateChunk(std::string& bytes)
    {
        const std::string chunk = bytes.substr(Below(bytes.size() + 1), 1 + Below(256));
        bytes.insert(Below(bytes.size() + 1), chunk);
    }

    // The head of the input followed by the tail of another.
    void Splice(std::string& bytes, const std::string& other)
    {
        bytes = bytes.substr(0, Below(bytes.size() + 1)) + other.substr(Below(other.size() + 1));
    }

    void Truncate(std::string& bytes) { bytes.resize(Below(bytes.size() + 1)); }

    void InsertToken(std::string& text, const std::vector<std::string>& tokens)
    {
        if (!tokens.empty()) text.insert(Below(text.size() + 1), tokens[Below(tokens.size())]);
    }

    // A run of letters and digits replaced by a token.
    void ReplaceWord(std::string& text, const std::vector<std::string>& tokens)
    {
        if (text.empty() || tokens.empty()) return;
        size_t begin = Below(text.size());
        while (begin > 0 && IsWordByte(text[begin - 1]))
            --begin;
        size_t end = begin;
        while (end < text.size() && IsWordByte(text[end]))
            ++end;
        text.replace(begin, end - begin, tokens[Below(tokens.size())]);
    }

    // A line moved to another place (its copy left behind half of the time).
    void MoveLine(std::string& text)
    {
        const size_t begin = text.rfind('\n', Below(text.size() + 1));
        const size_t from = begin == std::string::npos ? 0 : begin + 1;
        const size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from + 1);
        if (Below(2) == 0) text.erase(from, line.size());
        text.insert(Below(text.size() + 1), line);
    }

    // A short span repeated many times in place: deep nesting, long values, many siblings.
    void RepeatSpan(std::string& text)
    {
        const std::string span = text.substr(Below(text.size() + 1), 1 + Below(24));
        std::string repeated;
        for (size_t n = 2 + Below(Below(8) == 0 ? 5000 : 64); n > 0; --n)
            repeated += span;
        text.insert(Below(text.size() + 1), repeated);
    }

private:
    static bool IsWordByte(char c) { return isalnum(static_cast<unsigned char>(c)) != 0; }

    void MutateBytesOnce(std::string& bytes, const std::vector<std::string>& others)
    {
        switch (Below(7)) {
            case 0:
                FlipBits(bytes);
                break;
            case 1:
                SetInteresting(bytes);
                break;
            case 2:
                InsertChunk(bytes);
                break;
            case 3:
                DeleteChunk(bytes);
                break;
            case 4:
                DuplicateChunk(bytes);
                break;
            case 5:
                if (!others.empty()) {
                    Splice(bytes, others[Below(others.size())]);
                    break;
                }
                [[fallthrough]];
            default:
                Truncate(bytes);
                break;
        }
    }

    std::mt19937 m_rng;
};

}  // namespace mutation
