// Deterministic random corruptions of a real skin archive and of a skin document, fed through the ZIP
// reader, the resource settings and the XML loader. Run under Wine's heap checking (see CMakeLists.txt):
// every input must end in success or a documented failure, without touching memory it does not own.
// VEXMORA_MUTATIONS sets the number of iterations of each test (2000 by default).
#include "SkinTestSupport.h"
#include "core/PaintManagerUI.h"
#include "skin/ResourceManager.h"
#include "skin/XmlDocumentUI.h"
#include "skin/ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace skintest;
using SkinUI::CPaintManagerUI;
using SkinUI::CXmlAttributeUI;
using SkinUI::CXmlDocumentUI;
using SkinUI::CXmlNodeUI;
using SkinUI::ZipEntryInfo;
using SkinUI::ZipResult;

namespace {

const char kCanary = '\x3C';
const size_t kCanarySize = 32;
const DWORD kMaxExtract = 16 * 1024 * 1024;
const char kPassword[] = "skin-key";

int Iterations()
{
    wchar_t text[32] = {};
    if (::GetEnvironmentVariableW(L"VEXMORA_MUTATIONS", text, 32) == 0) return 2000;
    return std::max(1, _wtoi(text));
}

// Field positions (offset, width) of the ZIP records, for edits of lengths, sizes and offsets.
struct TField {
    size_t offset;
    size_t width;
};
const TField kLocalFields[] = {{6, 2}, {8, 2}, {14, 4}, {18, 4}, {22, 4}, {26, 2}, {28, 2}};
const TField kCentralFields[] = {{8, 2},  {10, 2}, {16, 4}, {20, 4}, {24, 4}, {28, 2},
                                 {30, 2}, {32, 2}, {34, 2}, {38, 4}, {42, 4}};
const TField kEndFields[] = {{4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}};

const char* const kXmlTokens[] = {"<",
                                  ">",
                                  "&",
                                  "&amp;",
                                  "&#x0;",
                                  "&#xFFFFFFFF;",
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
                                  "</a>",
                                  "<a b=",
                                  "\r\n",
                                  "\xEF\xBB\xBF",
                                  "\xFF\xFE",
                                  "\xFE\xFF",
                                  "\0\0",
                                  "\xC3",
                                  "\xF4\x90\x80\x80",
                                  "<Window><Window><Window>"};

class CMutator {
public:
    explicit CMutator(unsigned seed) : m_rng(seed) {}

    size_t Below(size_t n) { return n == 0 ? 0 : size_t(m_rng()) % n; }

    void FlipBytes(std::string& bytes)
    {
        if (bytes.empty()) return;
        for (size_t n = 1 + Below(8); n > 0; --n)
            bytes[Below(bytes.size())] ^= char(1 + Below(255));
    }

    void Truncate(std::string& bytes) { bytes.resize(Below(bytes.size())); }

    // Rewrites one length, size, offset or count field of a record found by its signature.
    void EditZipField(std::string& bytes)
    {
        std::vector<std::pair<size_t, const TField*>> fields;
        const auto collect = [&](const char* signature, const TField* table, size_t count) {
            for (size_t pos = bytes.find(signature, 0, 4); pos != std::string::npos;
                 pos = bytes.find(signature, pos + 1, 4)) {
                for (size_t i = 0; i < count; ++i)
                    fields.emplace_back(pos, &table[i]);
            }
        };
        collect("PK\x03\x04", kLocalFields, std::size(kLocalFields));
        collect("PK\x01\x02", kCentralFields, std::size(kCentralFields));
        collect("PK\x05\x06", kEndFields, std::size(kEndFields));
        if (fields.empty()) return FlipBytes(bytes);
        const auto& chosen = fields[Below(fields.size())];
        const size_t at = chosen.first + chosen.second->offset;
        if (at + chosen.second->width > bytes.size()) return;
        const DWORD old = chosen.second->width == 2 ? GetWord(bytes, at) : GetDword(bytes, at);
        const DWORD values[] = {0,
                                1,
                                old + 1,
                                old - 1,
                                old * 2,
                                old / 2,
                                0xFFFF,
                                0xFFFFFFFF,
                                DWORD(bytes.size()),
                                DWORD(m_rng()),
                                old + DWORD(Below(64))};
        const DWORD value = values[Below(std::size(values))];
        if (chosen.second->width == 2)
            PutWord(bytes, at, WORD(value));
        else
            PutDword(bytes, at, value);
    }

    void MutateArchive(std::string& bytes)
    {
        for (size_t n = 1 + Below(3); n > 0; --n) {
            switch (Below(4)) {
                case 0:
                    FlipBytes(bytes);
                    break;
                case 1:
                    Truncate(bytes);
                    break;
                default:
                    EditZipField(bytes);
                    break;
            }
        }
    }

    // Mostly one change, so that a good share of the documents still parse and get walked.
    void MutateDocument(std::string& bytes)
    {
        for (size_t n = Below(4) == 0 ? 2 : 1; n > 0; --n) {
            switch (Below(5)) {
                case 0:
                    FlipBytes(bytes);
                    break;
                case 1:
                    Truncate(bytes);
                    break;
                case 2: {
                    const char* token = kXmlTokens[Below(std::size(kXmlTokens))];
                    const size_t length = token[0] == '\0' ? 2 : std::char_traits<char>::length(token);
                    bytes.insert(Below(bytes.size() + 1), token, length);
                    break;
                }
                case 3:
                    bytes.erase(Below(bytes.size() + 1), Below(64));
                    break;
                default: {
                    const size_t from = Below(bytes.size() + 1);
                    const std::string span = bytes.substr(from, Below(256));
                    bytes.insert(Below(bytes.size() + 1), span);
                    break;
                }
            }
        }
    }

private:
    std::mt19937 m_rng;
};

struct TStats {
    int opened = 0;
    int refused = 0;
    int extracted = 0;
    int failedEntries = 0;
    int loaded = 0;
    int readErrors = 0;
    int parseErrors = 0;
    size_t textRead = 0;
};

void ExpectCanary(const std::string& buffer, size_t size)
{
    EXPECT_EQ(buffer.compare(size, kCanarySize, std::string(kCanarySize, kCanary)), 0) << "wrote past the buffer";
}

// Reads every entry whole and by halves; the results must be those the reader documents.
void ExerciseArchive(SkinUI::HZIPARCHIVE hZip, TStats& stats)
{
    for (int i = 0; i < SkinUI::GetZipEntryCount(hZip); ++i) {
        ZipEntryInfo info = {};
        ASSERT_TRUE(GetZipEntry(hZip, i, &info));
        FindZipEntry(hZip, info.name, true, nullptr, nullptr);
        const DWORD size = std::min(info.unc_size, kMaxExtract);
        std::string buffer(size + kCanarySize, kCanary);
        const ZipResult whole = ExtractZipEntry(hZip, i, &buffer[0], size);
        ExpectCanary(buffer, size);
        EXPECT_NE(whole, ZipResult::BadArgument);
        if (size < info.unc_size) {
            EXPECT_NE(whole, ZipResult::Ok);
        }
        ++(whole == ZipResult::Ok ? stats.extracted : stats.failedEntries);

        const DWORD half = size / 2;
        std::string part(half + kCanarySize, kCanary);
        const ZipResult partial = ExtractZipEntry(hZip, i, &part[0], half);
        ExpectCanary(part, half);
        if (half < info.unc_size) {
            EXPECT_NE(partial, ZipResult::Ok);
        }
    }
}

// Visits every node and attribute without recursion, reading each text and converting each value as
// the builder would; returns the number of nodes.
size_t WalkDocument(const CXmlDocumentUI& doc, TStats& stats)
{
    size_t visited = 0;
    size_t& textLength = stats.textRead;
    CXmlNodeUI node = doc.first_child();
    while (node) {
        ++visited;
        textLength += wcslen(node.name()) + wcslen(node.value());
        for (CXmlAttributeUI attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
            textLength += wcslen(attr.name()) + wcslen(attr.value());
            textLength += attr.as_uicolor() % 2 + size_t(attr.as_rect().left % 2) + size_t(attr.as_int() % 2);
        }
        CXmlNodeUI next = node.first_child();
        while (!next && node && node != doc) {
            next = node.next_sibling();
            if (!next) node = node.parent();
        }
        node = next;
    }
    return visited;
}

bool IsReadError(LPCTSTR error)
{
    static const std::set<std::wstring> kReadErrors = {L"Error opening file",     L"File is empty",
                                                       L"File too large",         L"Could not read file",
                                                       L"Error opening zip file", L"Could not find ziped file",
                                                       L"Could not unzip file"};
    return kReadErrors.count(error) != 0;
}

void LoadThroughSettings(TStats& stats)
{
    for (LPCTSTR name : {L"MainFrame.xml", L"Lang\\English\\Text.xml", L"res.xml", L"Empty.xml"}) {
        CXmlDocumentUI doc;
        if (doc.load_file(name)) {
            ++stats.loaded;
            WalkDocument(doc, stats);
        } else {
            EXPECT_GT(wcslen(doc.GetError()), 0u);
            ++(IsReadError(doc.GetError()) ? stats.readErrors : stats.parseErrors);
        }
    }
    SkinUI::CResourceManager::GetInstance()->LoadResource(L"res.xml");
    SkinUI::CResourceManager::GetInstance()->LoadLanguage(L"Lang\\Chinese\\Text.xml");
}

void ReportDocuments(const TStats& s)
{
    std::printf("documents loaded %d, read errors %d, parse errors %d; %zu characters read\n", s.loaded, s.readErrors,
                s.parseErrors, s.textRead);
}

// The fixture skin, plus the same files in an encrypted archive built here.
std::string EncryptedFixture()
{
    std::vector<TZipEntrySpec> entries;
    SkinUI::CZipArchiveHandle hZip;
    DWORD size = 0;
    const BYTE* data = FixtureArchive(&size);
    hZip.Reset(SkinUI::OpenZipArchive(data, size, nullptr));
    for (int i = 0; i < SkinUI::GetZipEntryCount(hZip.Get()); ++i) {
        ZipEntryInfo info = {};
        GetZipEntry(hZip.Get(), i, &info);
        std::string content(info.unc_size, '\0');
        ExtractZipEntry(hZip.Get(), i, &content[0], info.unc_size);
        TZipEntrySpec entry = (i % 2 == 0 ? Deflated : Stored)(Utf8(info.name), content);
        entry.password = kPassword;
        entries.push_back(entry);
    }
    return BuildZip(entries).bytes;
}

class MutationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        CPaintManagerUI::Term();
        CPaintManagerUI::SetResourcePath(L"");
    }
};

TEST_F(MutationTest, CorruptedArchivesFailCleanly)
{
    const std::string plain = FixtureArchiveBytes();
    const std::string encrypted = EncryptedFixture();
    CTempFolder folder;
    TStats stats;
    const int iterations = Iterations();
    for (int i = 0; i < iterations; ++i) {
        SCOPED_TRACE("iteration " + std::to_string(i));
        CMutator mutator{unsigned(i)};
        const bool bEncrypted = i % 4 == 3;
        std::string bytes = bEncrypted ? encrypted : plain;
        mutator.MutateArchive(bytes);
        const char* password = bEncrypted ? kPassword : nullptr;

        SkinUI::CZipArchiveHandle hZip(SkinUI::OpenZipArchive(bytes.data(), DWORD(bytes.size()), password));
        ++(hZip ? stats.opened : stats.refused);
        if (hZip) ExerciseArchive(hZip.Get(), stats);
        if (i % 25 == 0) {
            const std::wstring path = folder.Write(L"mutated.zip", bytes);
            SkinUI::CZipArchiveHandle hFile(SkinUI::OpenZipArchive(path.c_str(), password));
            EXPECT_EQ(bool(hFile), bool(hZip));
            if (hFile) ExerciseArchive(hFile.Get(), stats);
        }

        CPaintManagerUI::Term();
        const std::wstring pwd = bEncrypted ? Widen(kPassword) : std::wstring();
        CPaintManagerUI::SetResourceZip(&bytes[0], unsigned(bytes.size()), pwd.c_str());
        LoadThroughSettings(stats);
        if (HasFailure()) break;
    }
    std::printf("%d corrupted archives: opened %d, refused %d; entries extracted %d, failed %d\n", iterations,
                stats.opened, stats.refused, stats.extracted, stats.failedEntries);
    ReportDocuments(stats);
    EXPECT_GT(stats.opened, 0);
    EXPECT_GT(stats.refused, 0);
    EXPECT_GT(stats.extracted, 0);
    EXPECT_GT(stats.failedEntries, 0);
}

TEST_F(MutationTest, CorruptedDocumentsFailCleanly)
{
    const std::string pristine = FixtureMainFrameXml();
    TStats stats;
    const int iterations = Iterations();
    for (int i = 0; i < iterations; ++i) {
        SCOPED_TRACE("iteration " + std::to_string(i));
        CMutator mutator(unsigned(i) + 0x10000);
        std::string bytes = pristine;
        mutator.MutateDocument(bytes);
        CXmlDocumentUI doc;
        if (doc.load_buffer(bytes.data(), bytes.size())) {
            ++stats.loaded;
            EXPECT_GT(WalkDocument(doc, stats), 0u);
        } else {
            ++stats.parseErrors;
            EXPECT_GT(wcslen(doc.GetError()), 0u);
        }
        // The same bytes as a UTF-16 text.
        std::wstring text(bytes.size() / 2, L'\0');
        std::copy_n(bytes.data(), text.size() * 2, reinterpret_cast<char*>(&text[0]));
        text = text.substr(0, text.find(L'\0'));
        if (doc.load_string(text.c_str())) WalkDocument(doc, stats);
        if (HasFailure()) break;
    }
    std::printf("%d corrupted documents: ", iterations);
    ReportDocuments(stats);
    EXPECT_GT(stats.loaded, 0);
    EXPECT_GT(stats.parseErrors, 0);
}

}  // namespace
