// Shared helpers of the skin-loading tests: ZIP archives built in memory (including forms the skin
// packer never writes), temporary folders and the packed fixture skin carried as a resource.
#pragma once

#include "../support/TempFolder.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace skintest {

// One entry of an archive built by BuildZip.
struct TZipFixtureEntry {
    std::string name;  // UTF-8, as stored
    std::string data;
    WORD method = 8;              // 0 stored, 8 deflated, anything else written as stored bytes
    std::string password;         // non-empty: traditional PKWARE encryption
    bool dataDescriptor = false;  // general-purpose bit 3: the check byte comes from the time
    WORD madeBy = 0x0014;         // host system in the high byte (0 DOS, 3 Unix)
    DWORD externalAttr = 0;
    WORD dosTime = 0x6000;  // 12:00:00
    WORD dosDate = WORD(((2020 - 1980) << 9) | (6 << 5) | 15);
    std::optional<DWORD> unixModified;  // adds an "UT" extra field
};

// A built archive with the positions of its structures, for tests that damage them.
struct TZipImage {
    std::string bytes;
    std::vector<size_t> localHeaders;
    std::vector<size_t> centralHeaders;
    std::vector<size_t> dataStarts;
    size_t endRecord = 0;
};

// Writes the entries in order; prefix goes in front of the archive without adjusting its offsets,
// as a self-extractor stub would.
TZipImage BuildZip(const std::vector<TZipFixtureEntry>& entries, const std::string& comment = std::string(),
                   const std::string& prefix = std::string());

TZipFixtureEntry Stored(const std::string& name, const std::string& data);
TZipFixtureEntry Deflated(const std::string& name, const std::string& data);
TZipFixtureEntry Directory(const std::string& name);

void PutWord(std::string& bytes, size_t pos, WORD value);
void PutDword(std::string& bytes, size_t pos, DWORD value);
WORD GetWord(const std::string& bytes, size_t pos);
DWORD GetDword(const std::string& bytes, size_t pos);
DWORD Crc32(const std::string& data);
std::string RawDeflate(const std::string& data);

std::wstring Widen(const std::string& utf8);
std::string Utf8(const std::wstring& text);
// A text that deflates well, of the given size.
std::string SampleText(size_t size);

// The fixture skin folder packed by tools/mkzip.py, carried as resource 130 of type "ZIPRES". The
// bytes stay mapped for the life of the process.
const BYTE* FixtureArchive(DWORD* pSize);
std::string FixtureArchiveBytes();
// The fixture's "MainFrame.xml" as in the source tree (also carried as a resource, unpacked).
std::string FixtureMainFrameXml();

}  // namespace skintest
