// The ZIP reader: entry kinds, names, both byte sources, encryption and a table of damaged archives.
#include "SkinTestSupport.h"
#include "skin/ZipArchive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace skintest;
using SkinUI::CZipArchiveHandle;
using SkinUI::ExtractZipEntry;
using SkinUI::FindZipEntry;
using SkinUI::GetZipEntry;
using SkinUI::GetZipEntryCount;
using SkinUI::OpenZipArchive;
using SkinUI::ZipEntryInfo;
using SkinUI::ZipResult;

namespace {

// Guard byte written after each extraction buffer. If any guard byte changes, ExtractZipEntry
// wrote past the size it was given.
const char kCanary = '\x5A';
// Number of guard bytes placed after the extraction buffer; Extract compares all of them after the
// call.
const size_t kCanarySize = 64;

// Opens an archive either from memory or from a file written for it.
class CArchiveSource {
public:
    // Members are destroyed in reverse order of declaration. The handle in m_hZip is therefore
    // released before the temporary folder is removed and before m_bytes is freed.
    CArchiveSource(const std::string& bytes, bool bFromFile, const char* password = nullptr) : m_bytes(bytes)
    {
        if (bFromFile) {
            // Write puts the bytes in archive.zip inside the temporary folder and returns that
            // file's path. The password goes to the file overload of OpenZipArchive.
            const std::wstring path = m_folder.Write(L"archive.zip", m_bytes);
            m_hZip.Reset(OpenZipArchive(path.c_str(), password));
        } else {
            // Opens from the member copy of the bytes, not from the constructor's argument, with
            // the size narrowed to DWORD.
            m_hZip.Reset(OpenZipArchive(m_bytes.data(), DWORD(m_bytes.size()), password));
        }
    }

    // Null when OpenZipArchive refused the archive; the damaged-archive table tests exactly this.
    SkinUI::HZIPARCHIVE Get() const { return m_hZip.Get(); }

private:
    std::string m_bytes;
    CTempFolder m_folder;
    CZipArchiveHandle m_hZip;
};

// Result of one extraction: the return code, the first size bytes of the buffer, and whether every
// guard byte survived.
struct TExtraction {
    ZipResult result;
    std::string data;
    bool canaryIntact;
};

// Extracts into a buffer of the given size followed by guard bytes that must stay untouched.
TExtraction Extract(SkinUI::HZIPARCHIVE hZip, int index, DWORD size)
{
    // The buffer is the requested size followed by the guard, all preset to kCanary. For a size of
    // 1000 it holds 1064 bytes, and the last 64 must still be kCanary afterwards.
    std::string buffer(size + kCanarySize, kCanary);
    // &buffer[0] stays valid even when size is 0, because the guard bytes keep the string
    // non-empty.
    const ZipResult result = ExtractZipEntry(hZip, index, &buffer[0], size);
    // Compares the kCanarySize bytes starting at offset size against a fresh run of kCanary.
    const bool intact = buffer.compare(size, kCanarySize, std::string(kCanarySize, kCanary)) == 0;
    // Only the first size bytes are returned. Any part the reader did not write therefore shows up
    // as kCanary bytes in data.
    return {result, buffer.substr(0, size), intact};
}

// Asks for exactly the uncompressed size the entry reports. If GetZipEntry fails, info stays
// zeroed and the extraction is made with size 0.
TExtraction ExtractWhole(SkinUI::HZIPARCHIVE hZip, int index)
{
    ZipEntryInfo info = {};
    EXPECT_TRUE(GetZipEntry(hZip, index, &info));
    return Extract(hZip, index, info.unc_size);
}

// The order fixes the indices used later: 0 stored, 1 directory, 2 Unix file, 3 empty deflated
// entry.
std::vector<TZipFixtureEntry> MixedEntries()
{
    TZipFixtureEntry unixFile = Deflated("skin/MainFrame.xml", SampleText(40000));
    unixFile.madeBy = 0x0314;
    unixFile.externalAttr = DWORD(0100444) << 16;  // regular file, read-only
    return {Stored("readme.txt", "stored bytes"), Directory("skin/"), unixFile, Deflated("empty.bin", "")};
}

// The bool parameter chooses the byte source: true writes the archive to a file first, false opens
// it from memory.
class ZipSourceTest : public ::testing::TestWithParam<bool> {};

TEST_P(ZipSourceTest, ReadsStoredDeflatedAndDirectoryEntries)
{
    const std::vector<TZipFixtureEntry> entries = MixedEntries();
    CArchiveSource source(BuildZip(entries).bytes, GetParam());
    ASSERT_NE(source.Get(), nullptr);
    ASSERT_EQ(GetZipEntryCount(source.Get()), 4);

    ZipEntryInfo info = {};
    ASSERT_TRUE(GetZipEntry(source.Get(), 1, &info));
    EXPECT_STREQ(info.name, L"skin/");
    EXPECT_EQ(info.attr & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    // A directory entry must report an uncompressed size of zero.
    EXPECT_EQ(info.unc_size, 0u);

    ASSERT_TRUE(GetZipEntry(source.Get(), 2, &info));
    EXPECT_EQ(info.index, 2);
    EXPECT_EQ(info.unc_size, 40000u);
    // Checks that entry 2 really is compressed, so the deflate path is exercised.
    EXPECT_LT(info.comp_size, info.unc_size);
    EXPECT_EQ(info.attr, DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));

    // All four entries are extracted, including the directory and the empty deflated entry. Their
    // size is 0, and they must still give Ok with no bytes written.
    for (int i = 0; i < 4; ++i) {
        const TExtraction out = ExtractWhole(source.Get(), i);
        EXPECT_EQ(out.result, ZipResult::Ok) << entries[size_t(i)].name;
        EXPECT_EQ(out.data, entries[size_t(i)].data) << entries[size_t(i)].name;
        EXPECT_TRUE(out.canaryIntact);
    }
}

TEST_P(ZipSourceTest, FindsNamesExactlyOrIgnoringAsciiCase)
{
    // The name mixes characters without case and a non-ASCII Latin letter, stored as UTF-8 bytes.
    const std::string utf8Name = Utf8(L"皮肤/Ärger/按钮.png");
    CArchiveSource source(BuildZip({Stored("Lang/English/Text.xml", "en"), Stored(utf8Name, "png")}).bytes, GetParam());
    ASSERT_NE(source.Get(), nullptr);

    int index = -1;
    ZipEntryInfo info = {};
    EXPECT_TRUE(FindZipEntry(source.Get(), L"Lang/English/Text.xml", false, &index, &info));
    EXPECT_EQ(index, 0);
    // Without case folding, a name differing only in ASCII case is not found.
    EXPECT_FALSE(FindZipEntry(source.Get(), L"lang/english/TEXT.XML", false, &index, &info));
    EXPECT_TRUE(FindZipEntry(source.Get(), L"lang/english/TEXT.XML", true, &index, &info));
    // The reported name keeps the case stored in the archive, not the case of the query.
    EXPECT_STREQ(info.name, L"Lang/English/Text.xml");
    // Separators are the caller's business at this level.
    EXPECT_FALSE(FindZipEntry(source.Get(), L"Lang\\English\\Text.xml", true, &index, &info));

    // Only the extension's ASCII letters differ from the stored name, so the case-folding lookup
    // finds index 1.
    EXPECT_TRUE(FindZipEntry(source.Get(), L"皮肤/Ärger/按钮.PNG", true, &index, &info));
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(info.name, L"皮肤/Ärger/按钮.png");
    // Only ASCII letters fold: the UTF-8 bytes of Ä and ä differ.
    EXPECT_FALSE(FindZipEntry(source.Get(), L"皮肤/ärger/按钮.png", true, &index, &info));
}

TEST_P(ZipSourceTest, EncryptedEntriesNeedTheirPassword)
{
    TZipFixtureEntry stored = Stored("a.txt", "secret stored");
    stored.password = "p\xE4ss";  // ANSI bytes
    TZipFixtureEntry deflated = Deflated("b.xml", SampleText(5000));
    deflated.password = stored.password;
    // A copy of the encrypted deflated entry under another name, flagged with a data descriptor.
    // This covers encrypted data whose sizes and CRC follow it.
    TZipFixtureEntry described = deflated;
    described.name = "c.xml";
    described.dataDescriptor = true;
    const std::string bytes = BuildZip({stored, deflated, described}).bytes;

    // The password is given once, at open, and applies to every entry.
    CArchiveSource right(bytes, GetParam(), "p\xE4ss");
    ASSERT_NE(right.Get(), nullptr);
    EXPECT_EQ(ExtractWhole(right.Get(), 0).data, stored.data);
    EXPECT_EQ(ExtractWhole(right.Get(), 1).data, deflated.data);
    // Only the result is checked for the entry with a data descriptor.
    EXPECT_EQ(ExtractWhole(right.Get(), 2).result, ZipResult::Ok);

    // The wrong passwords are a different text, an empty string and none at all. The archive still
    // opens in each case; the failure must come only from extraction.
    for (const char* password : {"pass", "", static_cast<const char*>(nullptr)}) {
        CArchiveSource wrong(bytes, GetParam(), password);
        ASSERT_NE(wrong.Get(), nullptr);
        for (int i = 0; i < 3; ++i) {
            const TExtraction out = ExtractWhole(wrong.Get(), i);
            // The one-byte check lets a wrong password through once in 256; the CRC then catches it.
            EXPECT_TRUE(out.result == ZipResult::WrongPassword || out.result == ZipResult::Corrupt);
            // A rejected password must not write past the buffer either.
            EXPECT_TRUE(out.canaryIntact);
        }
    }
}

// Runs each ZipSourceTest with false and true, named "Memory" and "File" after the parameter.
INSTANTIATE_TEST_SUITE_P(MemoryAndFile, ZipSourceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "File" : "Memory");
                         });

TEST(ZipArchiveTest, SmallBufferYieldsMoreDataAndNeverOverruns)
{
    const std::string text = SampleText(20000);
    // The last argument false opens from memory only.
    CArchiveSource source(BuildZip({Deflated("a", text), Stored("b", text)}).bytes, false);
    for (int index = 0; index < 2; ++index) {
        // Only 1000 of the 20000 bytes fit. Both the deflated entry (index 0) and the stored entry
        // (index 1) must fill the buffer with the first 1000 bytes and report MoreData.
        const TExtraction out = Extract(source.Get(), index, 1000);
        EXPECT_EQ(out.result, ZipResult::MoreData);
        EXPECT_EQ(out.data, text.substr(0, 1000));
        EXPECT_TRUE(out.canaryIntact);
    }
    // A truncated read still counts as success for IsZipSuccess.
    EXPECT_TRUE(SkinUI::IsZipSuccess(ZipResult::MoreData));
}

TEST(ZipArchiveTest, OpensWithCommentsAndDataInFront)
{
    const std::string text = SampleText(3000);
    // A 6000-byte comment, a comment of 0xFFFF bytes (the largest a 16-bit length can state), and
    // 5000 bytes placed before the archive's first record.
    const struct {
        const char* label;
        std::string comment;
        std::string prefix;
    } cases[] = {
        {"several KB of comment", std::string(6000, 'c'), ""},
        {"largest comment", std::string(0xFFFF, 'c'), ""},
        {"stub in front", "", std::string(5000, 'M')},
    };
    for (const auto& c : cases) {
        // BuildZip takes the entries, the archive comment and the bytes to put in front.
        CArchiveSource source(BuildZip({Deflated("a.xml", text)}, c.comment, c.prefix).bytes, false);
        ASSERT_NE(source.Get(), nullptr) << c.label;
        EXPECT_EQ(ExtractWhole(source.Get(), 0).data, text) << c.label;
    }
    // An archive with no entries still opens and reports a count of 0.
    CArchiveSource empty(BuildZip({}).bytes, false);
    ASSERT_NE(empty.Get(), nullptr);
    EXPECT_EQ(GetZipEntryCount(empty.Get()), 0);
}

// Names lose drive letters, leading separators and every ".." component. For example,
// "a/../../d.xml" becomes "d.xml", while "..g" and "h..x" stay because they are not whole ".."
// components. Backslashes are kept as they are.
TEST(ZipArchiveTest, ReportsSanitisedNamesAttributesAndTimes)
{
    const struct {
        const char* stored;
        const wchar_t* reported;
    } names[] = {
        {"C:\\skin\\a.xml", L"skin\\a.xml"},   {"/abs/b.xml", L"abs/b.xml"}, {"\\\\/c.xml", L"c.xml"},
        {"a/../../d.xml", L"d.xml"},           {"../e.xml", L"e.xml"},       {"x\\..\\y/../f.xml", L"f.xml"},
        {"..g/h..x/i.xml", L"..g/h..x/i.xml"}, {"C:../j.xml", L"j.xml"},
    };
    std::vector<TZipFixtureEntry> entries;
    for (const auto& n : names)
        entries.push_back(Stored(n.stored, "x"));
    CArchiveSource source(BuildZip(entries).bytes, false);
    // Entries keep the order of the names table, so index i is checked against names[i].
    for (int i = 0; i < int(entries.size()); ++i) {
        ZipEntryInfo info = {};
        ASSERT_TRUE(GetZipEntry(source.Get(), i, &info));
        EXPECT_STREQ(info.name, names[i].reported) << names[i].stored;
    }

    TZipFixtureEntry dos = Stored("dos.txt", "x");
    // Here the Windows attributes sit directly in the low word of externalAttr, and the reader
    // reports them unchanged.
    dos.externalAttr = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    TZipFixtureEntry unixDir = Stored("unixdir", "");
    unixDir.madeBy = 0x0314;
    // Unix directory mode with owner write permission: reported only as a directory, without
    // read-only.
    unixDir.externalAttr = DWORD(040755) << 16;
    TZipFixtureEntry stamped = Stored("stamped.txt", "x");
    stamped.unixModified = 1600000000;  // 2020-09-13 12:26:40 UTC
    CArchiveSource attrs(BuildZip({dos, unixDir, stamped}).bytes, false);
    ZipEntryInfo info = {};
    ASSERT_TRUE(GetZipEntry(attrs.Get(), 0, &info));
    EXPECT_EQ(info.attr, DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    FILETIME local = {};
    // The expected time treats the fixture's DOS date and time as local time and converts them to
    // UTC. The reader must give that same value for both mtime and atime.
    ASSERT_TRUE(::DosDateTimeToFileTime(dos.dosDate, dos.dosTime, &local));
    FILETIME utc = {};
    ASSERT_TRUE(::LocalFileTimeToFileTime(&local, &utc));
    EXPECT_EQ(::CompareFileTime(&info.mtime, &utc), 0);
    EXPECT_EQ(::CompareFileTime(&info.atime, &utc), 0);

    ASSERT_TRUE(GetZipEntry(attrs.Get(), 1, &info));
    EXPECT_EQ(info.attr, DWORD(FILE_ATTRIBUTE_DIRECTORY));

    ASSERT_TRUE(GetZipEntry(attrs.Get(), 2, &info));
    SYSTEMTIME st = {};
    // FileTimeToSystemTime does no time-zone conversion, so the fields below are UTC. This entry's
    // Unix timestamp, not its DOS time, must decide them, down to the minute.
    ASSERT_TRUE(::FileTimeToSystemTime(&info.mtime, &st));
    EXPECT_EQ(st.wYear, 2020);
    EXPECT_EQ(st.wMonth, 9);
    EXPECT_EQ(st.wDay, 13);
    EXPECT_EQ(st.wHour, 12);
    EXPECT_EQ(st.wMinute, 26);
}

TEST(ZipArchiveTest, RefusesBadArgumentsAndLongNames)
{
    CArchiveSource source(BuildZip({Stored("a", "x")}).bytes, false);
    char byte = 0;
    // Each of these gives BadArgument: a null handle, index 1 past the single entry, index -1, and
    // a null buffer with a nonzero size.
    EXPECT_EQ(ExtractZipEntry(nullptr, 0, &byte, 1), ZipResult::BadArgument);
    EXPECT_EQ(ExtractZipEntry(source.Get(), 1, &byte, 1), ZipResult::BadArgument);
    EXPECT_EQ(ExtractZipEntry(source.Get(), -1, &byte, 1), ZipResult::BadArgument);
    EXPECT_EQ(ExtractZipEntry(source.Get(), 0, nullptr, 1), ZipResult::BadArgument);
    // A null buffer with size 0 is not an error. The one-byte entry simply does not fit, so the
    // result is MoreData.
    EXPECT_EQ(ExtractZipEntry(source.Get(), 0, nullptr, 0), ZipResult::MoreData);
    ZipEntryInfo info = {};
    // Index 1 is past the only entry, so GetZipEntry fails; a null handle fails too.
    EXPECT_FALSE(GetZipEntry(source.Get(), 1, &info));
    EXPECT_FALSE(GetZipEntry(nullptr, 0, &info));
    EXPECT_FALSE(FindZipEntry(nullptr, L"a", true, nullptr, &info));
    EXPECT_FALSE(FindZipEntry(source.Get(), nullptr, true, nullptr, &info));
    EXPECT_EQ(GetZipEntryCount(nullptr), 0);
    // Null data with a nonzero size, and a path that does not exist, both give no handle.
    // ReleaseZip with null must simply return.
    EXPECT_EQ(OpenZipArchive(static_cast<const void*>(nullptr), 10, nullptr), nullptr);
    EXPECT_EQ(OpenZipArchive(L"Z:\\no\\such\\archive.zip", nullptr), nullptr);
    SkinUI::ReleaseZip(nullptr);

    // 255 bytes are the longest name looked up; 256 are refused even when an entry has them, and a longer
    // entry name is not matched by its first 255 bytes.
    const std::string name255(255, 'n');
    const std::string name256(256, 'n');
    // The 256-byte name comes first, at index 0. A lookup that matched on its first 255 bytes
    // would stop there instead of reaching index 1.
    CArchiveSource longNames(BuildZip({Stored(name256, "b"), Stored(name255, "a")}).bytes, false);
    int index = -1;
    // Passing null for the info pointer still lets the index be returned.
    EXPECT_TRUE(FindZipEntry(longNames.Get(), Widen(name255).c_str(), false, &index, nullptr));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(FindZipEntry(longNames.Get(), Widen(name256).c_str(), false, &index, nullptr));
}

// A damaged archive: either it does not open, or the named entry fails to extract with the result given.
struct TCorruption {
    const char* label;
    std::function<void(TZipImage&)> damage;
    bool opens;
    ZipResult extraction;
};

// The middle entry is damaged so that entries 0 and 2, on either side, can be checked to still
// read.
const int kDamagedEntry = 1;

TEST(ZipArchiveTest, RejectsDamagedArchivesWithoutOverrunning)
{
    const std::string text = SampleText(30000);
    const std::vector<TZipFixtureEntry> entries = {Stored("first.txt", "0123456789"), Deflated("skin.xml", text),
                                                   Stored("last.txt", "tail")};
    // Built once; each case damages its own copy.
    const TZipImage pristine = BuildZip(entries);
    // e is the end record's offset, c the damaged entry's central record, l its local header and d
    // the start of its data.
    const size_t e = pristine.endRecord;
    const size_t c = pristine.centralHeaders[kDamagedEntry];
    const size_t l = pristine.localHeaders[kDamagedEntry];
    const size_t d = pristine.dataStarts[kDamagedEntry];
    // Offset 20 of a central record holds the compressed size.
    const DWORD compSize = GetDword(pristine.bytes, c + 20);

    // The first group damages the end record or the central directory and must stop the archive
    // from opening. The second damages the local header or the data of entry 1: the archive opens,
    // and only that entry's extraction fails.
    const std::vector<TCorruption> cases = {
        {"shorter than an end record", [](TZipImage& z) { z.bytes.resize(21); }, false, ZipResult::Ok},
        {"end record cut off", [](TZipImage& z) { z.bytes.resize(z.bytes.size() - 3); }, false, ZipResult::Ok},
        {"no end signature", [e](TZipImage& z) { z.bytes[e + 3] = 0x07; }, false, ZipResult::Ok},
        {"second disk", [e](TZipImage& z) { PutWord(z.bytes, e + 4, 1); }, false, ZipResult::Ok},
        {"directory on another disk", [e](TZipImage& z) { PutWord(z.bytes, e + 6, 1); }, false, ZipResult::Ok},
        {"entries on disk differ from total", [e](TZipImage& z) { PutWord(z.bytes, e + 8, 2); }, false, ZipResult::Ok},
        {"more entries than the directory holds",
         [e](TZipImage& z) {
             // Both entry counts become 4 while the directory holds only 3 records, so the reader
             // runs out of records.
             PutWord(z.bytes, e + 8, 4);
             PutWord(z.bytes, e + 10, 4);
         },
         false, ZipResult::Ok},
        {"directory size cut short", [e](TZipImage& z) { PutDword(z.bytes, e + 12, GetDword(z.bytes, e + 12) - 10); },
         false, ZipResult::Ok},
        {"directory larger than the file", [e](TZipImage& z) { PutDword(z.bytes, e + 12, 0x7FFFFFFF); }, false,
         ZipResult::Ok},
        {"directory offset beyond its position", [e](TZipImage& z) { PutDword(z.bytes, e + 16, 0xFFFFFF00); }, false,
         ZipResult::Ok},
        {"central record name runs past the directory", [c](TZipImage& z) { PutWord(z.bytes, c + 28, 0xFFFF); }, false,
         ZipResult::Ok},
        {"central signature broken", [c](TZipImage& z) { z.bytes[c + 2] = 'X'; }, false, ZipResult::Ok},
        {"local offset beyond the file", [c](TZipImage& z) { PutDword(z.bytes, c + 42, 0x7FFFFFF0); }, false,
         ZipResult::Ok},
        {"compressed size beyond the file", [c](TZipImage& z) { PutDword(z.bytes, c + 20, 0x7FFFFFF0); }, false,
         ZipResult::Ok},
        {"uncompressed size no deflate stream can reach", [c](TZipImage& z) { PutDword(z.bytes, c + 24, 0xFFFFFFF0); },
         false, ZipResult::Ok},
        {"local signature broken", [l](TZipImage& z) { z.bytes[l + 3] = 0x09; }, true, ZipResult::Corrupt},
        {"local method differs", [l](TZipImage& z) { PutWord(z.bytes, l + 8, 0); }, true, ZipResult::Corrupt},
        {"local sizes differ", [l](TZipImage& z) { PutDword(z.bytes, l + 22, 1); }, true, ZipResult::Corrupt},
        {"local name runs past the data", [l](TZipImage& z) { PutWord(z.bytes, l + 26, 0xFFFF); }, true,
         ZipResult::Corrupt},
        {"local encryption flag differs", [l](TZipImage& z) { PutWord(z.bytes, l + 6, 0x801); }, true,
         ZipResult::Corrupt},
        {"unsupported method",
         [c, l](TZipImage& z) {
             // Both headers get the same unknown method, so they still agree. The reader must
             // answer Unsupported rather than Corrupt.
             PutWord(z.bytes, c + 10, 12);
             PutWord(z.bytes, l + 8, 12);
         },
         true, ZipResult::Unsupported},
        {"deflate stream damaged",
         [d, compSize](TZipImage& z) {
             // Overwrites 16 bytes a third of the way into the compressed data. With compSize 900,
             // that is d+300 through d+315.
             for (size_t i = d + compSize / 3; i < d + compSize / 3 + 16; ++i)
                 z.bytes[i] = char(0xFF);
         },
         true, ZipResult::Corrupt},
        {"deflate stream ends early",
         [c, l, compSize](TZipImage& z) {
             // Both headers are shortened alike, so they agree with each other, but the stream
             // stops before its end.
             const DWORD shorter = compSize / 2;
             PutDword(z.bytes, c + 20, shorter);
             PutDword(z.bytes, l + 18, shorter);
         },
         true, ZipResult::Corrupt},
        {"declared size smaller than the data, even with a matching CRC",
         [c, l, &text](TZipImage& z) {
             // The CRC of the first 1000 bytes and a size of 1000 go into both headers; header+8
             // lands on the uncompressed size. Extraction must still say Corrupt because the
             // stream holds more than 1000 bytes.
             const DWORD declared = 1000;
             const DWORD crc = Crc32(text.substr(0, declared));
             for (const size_t header : {c + 16, l + 14}) {
                 PutDword(z.bytes, header, crc);
                 PutDword(z.bytes, header + 8, declared);
             }
         },
         true, ZipResult::Corrupt},
        {"declared size larger than the data",
         [c, l, &text](TZipImage& z) {
             // One byte more than the stream yields, in both headers.
             PutDword(z.bytes, c + 24, DWORD(text.size() + 1));
             PutDword(z.bytes, l + 22, DWORD(text.size() + 1));
         },
         true, ZipResult::Corrupt},
        {"CRC does not match",
         [c, l](TZipImage& z) {
             // The same wrong CRC in both headers, so only checking the data can catch it.
             PutDword(z.bytes, c + 16, 0x12345678);
             PutDword(z.bytes, l + 14, 0x12345678);
         },
         true, ZipResult::Corrupt},
    };

    // Every case runs against both byte sources.
    for (const bool fromFile : {false, true}) {
        for (const TCorruption& corruption : cases) {
            // A fresh copy for each case, so damage never accumulates.
            TZipImage damaged = pristine;
            corruption.damage(damaged);
            CArchiveSource source(damaged.bytes, fromFile);
            const std::string label = std::string(corruption.label) + (fromFile ? " (file)" : " (memory)");
            if (!corruption.opens) {
                EXPECT_EQ(source.Get(), nullptr) << label;
                continue;
            }
            ASSERT_NE(source.Get(), nullptr) << label;
            ZipEntryInfo info = {};
            ASSERT_TRUE(GetZipEntry(source.Get(), kDamagedEntry, &info)) << label;
            // Uses the size the entry reports. For cases that damage sizes, that is the damaged
            // value.
            const TExtraction out = Extract(source.Get(), kDamagedEntry, info.unc_size);
            EXPECT_EQ(out.result, corruption.extraction) << label;
            EXPECT_TRUE(out.canaryIntact) << label;
            // The neighbours of a damaged entry still read.
            EXPECT_EQ(ExtractWhole(source.Get(), 0).data, entries[0].data) << label;
            EXPECT_EQ(ExtractWhole(source.Get(), 2).data, entries[2].data) << label;
        }
    }
}

// The fixture's bytes come from the skin packer; the names are looked up without case folding.
TEST(ZipArchiveTest, ReadsTheArchiveOfTheSkinPacker)
{
    DWORD size = 0;
    const BYTE* data = FixtureArchive(&size);
    CZipArchiveHandle hZip(OpenZipArchive(data, size, nullptr));
    ASSERT_TRUE(hZip);
    int index = -1;
    ZipEntryInfo info = {};
    ASSERT_TRUE(FindZipEntry(hZip.Get(), L"MainFrame.xml", false, &index, &info));
    const TExtraction out = Extract(hZip.Get(), index, info.unc_size);
    EXPECT_EQ(out.result, ZipResult::Ok);
    EXPECT_EQ(out.data, FixtureMainFrameXml());
    // The directory entry is found by its name with the trailing slash.
    ASSERT_TRUE(FindZipEntry(hZip.Get(), L"Lang/", false, &index, &info));
    EXPECT_EQ(info.attr & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
}

}  // namespace
