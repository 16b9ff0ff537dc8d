// Deterministic random corruptions of a real skin archive and of a skin document, fed through the ZIP
// reader, the resource settings and the XML loader. Run under Wine's heap checking (see CMakeLists.txt):
// every input must end in success or a documented failure, without touching memory it does not own.
// VEXMORA_MUTATIONS sets the number of inputs of each test (1000 by default; scripts/campaign.sh runs
// the full count).
#include "../control/ControlTestSupport.h"
#include "../support/MutationWatch.h"
#include "../support/Mutator.h"
#include "SkinTestSupport.h"
#include "base/Handles.h"
#include "builder/DialogBuilder.h"
#include "manager/PaintManagerUI.h"
#include "skin/LangManagerUI.h"
#include "skin/LangPackageUI.h"
#include "skin/ResourceManager.h"
#include "skin/XmlDocumentUI.h"
#include "skin/ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace skintest;
using mutation::CMutationWatch;
using mutation::CMutator;
using SkinUI::CPaintManagerUI;
using SkinUI::CXmlAttributeUI;
using SkinUI::CXmlDocumentUI;
using SkinUI::CXmlNodeUI;
using SkinUI::ZipEntryInfo;
using SkinUI::ZipResult;

namespace {

// Fill byte written after every extraction buffer; ExpectCanary checks that the tail still holds
// kCanarySize copies of it, so a write past the stated size shows up even where the heap checker
// would not see it.
const char kCanary = '\x3C';
const size_t kCanarySize = 32;
// Cap on the bytes one entry may ask for: a mutated size field can claim up to 0xFFFFFFFF bytes,
// and ExerciseArchive clamps its buffer to this instead of allocating that much.
const DWORD kMaxExtract = 16 * 1024 * 1024;
// Password of the archive built by EncryptedFixture, passed back when every fourth input of
// CorruptedArchivesFailCleanly is opened.
const char kPassword[] = "skin-key";

// Field positions (offset, width) of the ZIP records, for edits of lengths, sizes and offsets.
struct TField {
    size_t offset;
    size_t width;
};
// Offsets from the start of a local file header, per the ZIP format: flags, method, CRC, both
// sizes and the name and extra lengths; the width says whether EditZipField reads a WORD or a
// DWORD.
const TField kLocalFields[] = {{6, 2}, {8, 2}, {14, 4}, {18, 4}, {22, 4}, {26, 2}, {28, 2}};
// Central directory fields, from flags through the offset of the local header at 42, so edits can
// make an entry point outside the archive or past its own data.
const TField kCentralFields[] = {{8, 2},  {10, 2}, {16, 4}, {20, 4}, {24, 4}, {28, 2},
                                 {30, 2}, {32, 2}, {34, 2}, {38, 4}, {42, 4}};
// End-of-central-directory fields: disk numbers, entry counts, directory size and offset, and
// comment length.
const TField kEndFields[] = {{4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}};

// Generic markup tokens plus skin-specific ones (unclosed tags, deep nesting, self-inclusion, a
// negative font size, open attribute values) that MutateText may insert into a document.
std::vector<std::string> XmlTokens()
{
    std::vector<std::string> tokens = mutation::MarkupTokens();
    for (const char* token : {"</a>", "<a b=", "<Window><Window><Window>", "<Include source=\"MainFrame.xml\"/>",
                              "<Font id=\"0\" name=\"x\" size=\"-5\"/>", "<Default name=\"Button\" value=\"",
                              "<Style name=\"s\" value=\"", "style=\"s\" ", "<Text id=\"", "<String id=\""})
        tokens.push_back(token);
    return tokens;
}

// Rewrites one length, size, offset or count field of a record found by its signature.
void EditZipField(mutation::CMutator& mutator, std::string& bytes)
{
    // Pairs of (record start, field) over every occurrence of every signature, so a longer archive
    // with more entries offers proportionally more fields to edit.
    std::vector<std::pair<size_t, const TField*>> fields;
    const auto collect = [&](const char* signature, const TField* table, size_t count) {
        // Restarting at pos + 1 finds each occurrence once, including signatures that appear by
        // chance inside compressed data; those give meaningless but harmless edit targets.
        for (size_t pos = bytes.find(signature, 0, 4); pos != std::string::npos;
             pos = bytes.find(signature, pos + 1, 4)) {
            for (size_t i = 0; i < count; ++i)
                fields.emplace_back(pos, &table[i]);
        }
    };
    collect("PK\x03\x04", kLocalFields, std::size(kLocalFields));
    collect("PK\x01\x02", kCentralFields, std::size(kCentralFields));
    collect("PK\x05\x06", kEndFields, std::size(kEndFields));
    // With no signature left (earlier edits may have destroyed them all) the input still gets
    // corrupted, by flipping bits.
    if (fields.empty()) return mutator.FlipBits(bytes);
    const auto& chosen = fields[mutator.Below(fields.size())];
    const size_t at = chosen.first + chosen.second->offset;
    // A signature near the end can have fields that run past the buffer; such a pick leaves the
    // input unchanged instead of growing it.
    if (at + chosen.second->width > bytes.size()) return;
    const DWORD old = chosen.second->width == 2 ? GetWord(bytes, at) : GetDword(bytes, at);
    // Boundary and off-by-one values around the old one; DWORD arithmetic wraps, so old - 1 on a
    // zero field becomes 0xFFFFFFFF.
    const DWORD values[] = {0,
                            1,
                            old + 1,
                            old - 1,
                            old * 2,
                            old / 2,
                            0xFFFF,
                            0xFFFFFFFF,
                            DWORD(bytes.size()),
                            DWORD(mutator.Next()),
                            old + DWORD(mutator.Below(64))};
    const DWORD value = values[mutator.Below(std::size(values))];
    // A 2-byte field keeps only the low word: for a 70000-byte archive, DWORD(bytes.size()) is
    // stored as 4464.
    if (chosen.second->width == 2)
        PutWord(bytes, at, WORD(value));
    else
        PutDword(bytes, at, value);
}

void MutateArchive(mutation::CMutator& mutator, std::string& bytes)
{
    // A few rounds per input, each either a generic byte mutation or a structural field edit, so
    // inputs mix random damage with damage aimed at the ZIP structure.
    for (size_t n = 1 + mutator.Below(3); n > 0; --n) {
        if (mutator.Below(2) == 0)
            mutator.MutateBytes(bytes, {}, 1);
        else
            EditZipField(mutator, bytes);
    }
}

// Counters kept across all inputs of a test; the tests require both success and failure counts to
// be non-zero, which shows the mutations neither break everything nor leave everything valid.
struct TStats {
    int opened = 0;
    int refused = 0;
    int extracted = 0;
    int failedEntries = 0;
    int loaded = 0;
    int readErrors = 0;
    int parseErrors = 0;
    // Sum of the lengths of everything read, printed at the end so every read has an observable
    // result.
    size_t textRead = 0;
};

void ExpectCanary(const std::string& buffer, size_t size)
{
    EXPECT_EQ(buffer.compare(size, kCanarySize, std::string(kCanarySize, kCanary)), 0) << "wrote past the buffer";
}

// Reads every entry whole and by halves; the results must be those the reader documents.
void ExerciseArchive(SkinUI::HZIPARCHIVE hZip, TStats& stats)
{
    // GetZipEntryCount is asked on each pass, so a negative or zero count from a damaged directory
    // simply skips the loop.
    for (int i = 0; i < SkinUI::GetZipEntryCount(hZip); ++i) {
        ZipEntryInfo info = {};
        // ASSERT in a void helper returns only from ExerciseArchive; the enclosing test still sees
        // the failure through HasFailure and stops its loop.
        ASSERT_TRUE(GetZipEntry(hZip, i, &info));
        // Looking each entry up by its own, possibly mutated, name exercises the name search; the
        // result is not needed.
        FindZipEntry(hZip, info.name, true, nullptr, nullptr);
        const DWORD size = std::min(info.unc_size, kMaxExtract);
        // Allocating kCanarySize extra bytes beyond what the reader is told it may use lets
        // ExpectCanary detect overruns.
        std::string buffer(size + kCanarySize, kCanary);
        const ZipResult whole = ExtractZipEntry(hZip, i, &buffer[0], size);
        ExpectCanary(buffer, size);
        EXPECT_NE(whole, ZipResult::BadArgument);
        // When the clamp made the buffer smaller than the stated size, a full extraction cannot
        // truthfully succeed.
        if (size < info.unc_size) {
            EXPECT_NE(whole, ZipResult::Ok);
        }
        // The conditional yields a reference to one of the two counters, and that counter is
        // incremented.
        ++(whole == ZipResult::Ok ? stats.extracted : stats.failedEntries);

        // A buffer half the size must fail whenever the entry is not empty: unc_size 10 gives half
        // 5, which must not be Ok; unc_size 1 gives half 0, which also must not be Ok.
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
    // Pre-order walk: descend to the first child; when there is none, climb until a next sibling
    // appears. For <A><B/></A><C/> it visits A, B, climbs back to A, takes C, then climbs to the
    // document and stops. Depth from nested tokens therefore never grows the stack.
    size_t visited = 0;
    size_t& textLength = stats.textRead;
    CXmlNodeUI node = doc.first_child();
    while (node) {
        ++visited;
        textLength += wcslen(node.name()) + wcslen(node.value());
        for (CXmlAttributeUI attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
            textLength += wcslen(attr.name()) + wcslen(attr.value());
            // Each conversion's result is reduced modulo 2 and added to the count, so every
            // conversion runs on every mutated value and feeds the printed total.
            textLength += attr.as_uicolor() % 2 + size_t(attr.as_rect().left % 2) + size_t(attr.as_int() % 2);
        }
        CXmlNodeUI next = node.first_child();
        // Stopping at doc keeps the climb inside the document; a null parent also ends it.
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
    // Messages produced when the file or zip entry cannot be read at all; any other message counts
    // as a parse error. Matching is exact.
    static const std::set<std::wstring> kReadErrors = {L"Error opening file",     L"File is empty",
                                                       L"File too large",         L"Could not read file",
                                                       L"Error opening zip file", L"Could not find ziped file",
                                                       L"Could not unzip file"};
    return kReadErrors.count(error) != 0;
}

void LoadThroughSettings(TStats& stats)
{
    // Names are resolved through the current resource settings, so with SetResourceZip in effect
    // they are read out of the mutated archive; Empty.xml covers an entry with no content.
    for (LPCTSTR name : {L"MainFrame.xml", L"Lang\\English\\Text.xml", L"res.xml", L"Empty.xml"}) {
        CXmlDocumentUI doc;
        if (doc.load_file(name)) {
            ++stats.loaded;
            WalkDocument(doc, stats);
        } else {
            // A failed load must always explain itself with a non-empty message.
            EXPECT_GT(wcslen(doc.GetError()), 0u);
            ++(IsReadError(doc.GetError()) ? stats.readErrors : stats.parseErrors);
        }
    }
    // Both loads go through the same mutated archive; only their running to the end matters, so
    // results are ignored.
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
    // Re-packs every entry of the plain fixture with the password, even indices deflated and odd
    // ones stored, so both methods appear in encrypted form.
    std::vector<TZipFixtureEntry> entries;
    SkinUI::CZipArchiveHandle hZip;
    DWORD size = 0;
    const BYTE* data = FixtureArchive(&size);
    hZip.Reset(SkinUI::OpenZipArchive(data, size, nullptr));
    for (int i = 0; i < SkinUI::GetZipEntryCount(hZip.Get()); ++i) {
        ZipEntryInfo info = {};
        GetZipEntry(hZip.Get(), i, &info);
        std::string content(info.unc_size, '\0');
        ExtractZipEntry(hZip.Get(), i, &content[0], info.unc_size);
        TZipFixtureEntry entry = (i % 2 == 0 ? Deflated : Stored)(Utf8(info.name), content);
        entry.password = kPassword;
        entries.push_back(entry);
    }
    return BuildZip(entries).bytes;
}

// A file of the installer's own skin folder, a valid sample of what the product reads.
std::string InstallerSkinFile(const char* pszName)
{
    // Under Wine the Z: drive maps to the Unix root, so the source-tree path becomes a Windows
    // path. A missing file yields an empty string, which the size assertions in the tests catch.
    std::ifstream file(std::string("Z:") + VEXMORA_SKIN_SOURCE + "/" + pszName, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Makes a plain control of every element name the library does not know, so that mutated names are
// built (and painted) too instead of ending in a message box.
class CAnyControlCallback : public SkinUI::IDialogBuilderCallback {
public:
    // Returning a control for every name also makes the builder go on into the children of unknown
    // elements.
    SkinUI::CControlUI* CreateControl(LPCTSTR) override { return new SkinUI::CControlUI; }
};

class MutationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Drops any archive or resource path a test installed, so the next test starts from the
        // default settings.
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
    // Seed and count together make each input reproducible; the watch records which one is in
    // progress for the trace.
    const int iterations = mutation::InputCount(2000);
    const unsigned seed = mutation::BaseSeed(0x5A01);
    CMutationWatch watch("skin-zip", seed);
    for (int i = 0; i < iterations; ++i) {
        watch.Begin(i);
        SCOPED_TRACE(CMutationWatch::Current());
        CMutator mutator(seed, unsigned(i));
        // Every fourth input starts from the encrypted archive and is opened with the password,
        // the rest start from the plain one.
        const bool bEncrypted = i % 4 == 3;
        std::string bytes = bEncrypted ? encrypted : plain;
        MutateArchive(mutator, bytes);
        const char* password = bEncrypted ? kPassword : nullptr;

        SkinUI::CZipArchiveHandle hZip(SkinUI::OpenZipArchive(bytes.data(), DWORD(bytes.size()), password));
        ++(hZip ? stats.opened : stats.refused);
        if (hZip) watch.Decoded();
        if (hZip) ExerciseArchive(hZip.Get(), stats);
        // Every 25th input is also written to disk and opened by path; the file reader must accept
        // or refuse it exactly as the memory reader did.
        if (i % 25 == 0) {
            const std::wstring path = folder.Write(L"mutated.zip", bytes);
            SkinUI::CZipArchiveHandle hFile(SkinUI::OpenZipArchive(path.c_str(), password));
            EXPECT_EQ(bool(hFile), bool(hZip));
            if (hFile) ExerciseArchive(hFile.Get(), stats);
        }

        // Term clears the previous input's archive before the next one is installed; bytes
        // outlives LoadThroughSettings, so the archive's memory stays valid while it is read.
        CPaintManagerUI::Term();
        const std::wstring pwd = bEncrypted ? Widen(kPassword) : std::wstring();
        CPaintManagerUI::SetResourceZip(&bytes[0], unsigned(bytes.size()), pwd.c_str());
        LoadThroughSettings(stats);
        // Stopping at the first failing input keeps the report down to one reproducible case.
        if (HasFailure()) break;
    }
    std::printf("%d corrupted archives: opened %d, refused %d; entries extracted %d, failed %d\n", iterations,
                stats.opened, stats.refused, stats.extracted, stats.failedEntries);
    ReportDocuments(stats);
    // Requires the corpus to hold archives that open and archives that are refused, and entries
    // that extract and entries that fail.
    EXPECT_GT(stats.opened, 0);
    EXPECT_GT(stats.refused, 0);
    EXPECT_GT(stats.extracted, 0);
    EXPECT_GT(stats.failedEntries, 0);
}

TEST_F(MutationTest, CorruptedDocumentsFailCleanly)
{
    const std::string pristine = FixtureMainFrameXml();
    TStats stats;
    const std::vector<std::string> tokens = XmlTokens();
    const int iterations = mutation::InputCount(2000);
    const unsigned seed = mutation::BaseSeed(0x5A02);
    CMutationWatch watch("skin-xml", seed);
    for (int i = 0; i < iterations; ++i) {
        watch.Begin(i);
        SCOPED_TRACE(CMutationWatch::Current());
        CMutator mutator(seed, unsigned(i));
        std::string bytes = pristine;
        mutator.MutateText(bytes, tokens);
        CXmlDocumentUI doc;
        if (doc.load_buffer(bytes.data(), bytes.size())) {
            ++stats.loaded;
            watch.Decoded();
            // A document that loads must have at least one node.
            EXPECT_GT(WalkDocument(doc, stats), 0u);
        } else {
            ++stats.parseErrors;
            EXPECT_GT(wcslen(doc.GetError()), 0u);
        }
        // The same bytes as a UTF-16 text.
        std::wstring text(bytes.size() / 2, L'\0');
        // bytes.size() / 2 wide characters take the even prefix: 101 bytes give 50 characters from
        // 100 bytes; this relies on 2-byte wchar_t.
        std::copy_n(bytes.data(), text.size() * 2, reinterpret_cast<char*>(&text[0]));
        // Cut at the first null character so the string matches what load_string sees through
        // c_str(); with no null, find returns npos and the whole text is kept.
        text = text.substr(0, text.find(L'\0'));
        if (doc.load_string(text.c_str())) WalkDocument(doc, stats);
        if (HasFailure()) break;
    }
    std::printf("%d corrupted documents: ", iterations);
    ReportDocuments(stats);
    EXPECT_GT(stats.loaded, 0);
    EXPECT_GT(stats.parseErrors, 0);
}

TEST_F(MutationTest, CorruptedSkinsBuildAndPaint)
{
    const std::vector<std::string> samples = {InstallerSkinFile("MainFrame.xml"), InstallerSkinFile("MsgWnd.xml"),
                                              InstallerSkinFile("msg.xml"), FixtureMainFrameXml()};
    // Guards against an empty sample from a missing installer file, which would make the mutation
    // pointless.
    ASSERT_GT(samples[0].size(), 1000u);
    const std::vector<std::string> tokens = XmlTokens();
    CTempFolder folder;
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    CAnyControlCallback callback;
    // A 200x150 32-bit bitmap selected into a memory DC gives Paint a real surface of the size the
    // root is laid out to.
    SkinUI::CMemoryDCHandle hDC(::CreateCompatibleDC(nullptr));
    SkinUI::CBitmapHandle hBitmap(::CreateBitmap(200, 150, 1, 32, nullptr));
    ::SelectObject(hDC.Get(), hBitmap.Get());
    int built = 0;
    const int iterations = mutation::InputCount();
    const unsigned seed = mutation::BaseSeed(0x5A03);
    CMutationWatch watch("skin-build", seed);
    for (int i = 0; i < iterations; ++i) {
        watch.Begin(i);
        CMutator mutator(seed, unsigned(i));
        // Samples take turns by index; the whole sample list is also passed so MutateText can draw
        // from the other samples too.
        std::string bytes = samples[i % samples.size()];
        mutator.MutateText(bytes, tokens, samples);
        // The builder reads Mutated.xml by name from the temporary folder set as resource path.
        folder.Write(L"Mutated.xml", bytes);
        ControlTest::CTestWindow window;
        SkinUI::CDialogBuilder builder;
        SkinUI::CControlUI* const pRoot = builder.Create(L"Mutated.xml", nullptr, &callback, &window.manager);
        // A document that does not build is an accepted outcome; only built trees go on to layout
        // and painting.
        if (pRoot == nullptr) continue;
        ++built;
        watch.Decoded();
        // A built root must always attach; the message names the input because this test has no
        // SCOPED_TRACE.
        ASSERT_TRUE(window.manager.AttachDialog(pRoot)) << CMutationWatch::Current();
        pRoot->SetPos({0, 0, 200, 150});
        pRoot->Paint(hDC.Get(), {0, 0, 200, 150}, nullptr);
    }
    std::printf("%d of %d corrupted skins built\n", built, iterations);
    // More than a tenth must build, for example more than 100 of 1000, so that painting is
    // exercised often.
    EXPECT_GT(built, iterations / 10);
}

TEST_F(MutationTest, CorruptedLanguageFilesFailCleanly)
{
    const std::vector<std::string> tables = {InstallerSkinFile("Lang/English/StringTable.lng"),
                                             InstallerSkinFile("Lang/ChineseSimplified/StringTable.lng")};
    const std::vector<std::string> packages = {
        InstallerSkinFile("Lang/English/MainFrame.lng"), InstallerSkinFile("Lang/ChineseSimplified/MainFrame.lng"),
        InstallerSkinFile("Lang/English/MsgWnd.lng"), InstallerSkinFile("Lang/ChineseSimplified/MsgWnd.lng")};
    ASSERT_GT(packages[0].size(), 100u);
    const std::vector<std::string> tokens = XmlTokens();
    CTempFolder folder;
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    size_t textRead = 0;
    const int iterations = mutation::InputCount();
    const unsigned seed = mutation::BaseSeed(0x5A04);
    CMutationWatch watch("language", seed);
    for (int i = 0; i < iterations; ++i) {
        watch.Begin(i);
        CMutator mutator(seed, unsigned(i));
        std::string table = tables[i % tables.size()];
        std::string package = packages[i % packages.size()];
        // Even inputs mutate a string table and odd ones a package; both files are written each
        // time, so the other one is an unmutated sample.
        mutator.MutateText(i % 2 == 0 ? table : package, tokens, i % 2 == 0 ? tables : packages);
        folder.Write(L"Lang\\Mutated\\StringTable.lng", table);
        folder.Write(L"Lang\\Mutated\\MainFrame.lng", package);
        SkinUI::CLangManagerUI::SetLanguage(L"Lang\\Mutated", L"mu");
        SkinUI::CLangManagerUI languages;
        const SkinUI::CLangPackageUI* const pPackage = languages.AddPackage(L"MainFrame.xml");
        if (pPackage != nullptr) watch.Decoded();
        SkinUI::CLangPackageUI inline_package;
        const std::wstring text = Widen(package);
        // Only text that begins with a tag is handed to the inline loader; everything else goes
        // only through the file path.
        if (!text.empty() && text[0] == L'<') inline_package.LoadResource(text.c_str());
        // Identifiers from -1 probe a negative one along with the first 64 entries; every answer
        // is measured with wcslen, so a null or dangling return fails under the heap checker.
        for (int id = -1; id < 64; ++id) {
            textRead +=
                wcslen(SkinUI::CLangManagerUI::GetString(id)) + wcslen(SkinUI::CLangManagerUI::GetStringExtra(id));
            textRead += wcslen(inline_package.GetText(id)) + wcslen(inline_package.GetToolTip(id));
            if (pPackage != nullptr)
                textRead += wcslen(pPackage->GetText(id)) + wcslen(pPackage->GetToolTip(id)) +
                            wcslen(pPackage->GetTipValue(id));
        }
    }
    // Clears the global language so later tests do not read from the temporary folder.
    SkinUI::CLangManagerUI::SetLanguage(L"", L"");
    std::printf("%zu characters of corrupted language files read\n", textRead);
    EXPECT_GT(textRead, 0u);
}

}  // namespace
