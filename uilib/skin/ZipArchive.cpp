/*
 * Reads ZIP archives from a file or a caller's memory block behind an opaque handle. It lists
 * entries from the central directory and extracts stored or deflated entries, which may be
 * encrypted. Opening finds the end record, copies the whole central directory into memory and
 * checks every record once. It keeps each record's offset, so later calls re-parse entries on
 * demand. Extraction re-reads the local header and compares it with the central record, then
 * streams the data through an optional decryptor and zlib's raw inflater, using one chunk buffer
 * held in the handle, and ends with a CRC-32 check.
 */
#include "skin/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace SkinUI {

namespace {

// Record signatures and fixed header sizes of the ZIP layout; each variable-length name, extra
// field and comment follows its fixed header.
const DWORD kEndRecordSignature = 0x06054B50;
const DWORD kCentralSignature = 0x02014B50;
const DWORD kLocalSignature = 0x04034B50;
const DWORD kEndRecordSize = 22;
const DWORD kCentralHeaderSize = 46;
const DWORD kLocalHeaderSize = 30;
// The end-record comment length is a 16-bit field, so the end record starts at most this many
// bytes plus its own size before the end of the source.
const DWORD kMaxCommentSize = 0xFFFF;
const DWORD kEncryptionHeaderSize = 12;
// Size of each read fed to the inflater, and of the handle's shared buffer.
const DWORD kChunkSize = 16 * 1024;
const size_t kMaxNameBytes = 255;
// Deflate produces at most 258 bytes per two bits of input.
const ULONGLONG kMaxDeflateRatio = 1032;

// General-purpose flag bits and method numbers as they appear in the headers.
const WORD kFlagEncrypted = 0x0001;
const WORD kFlagDataDescriptor = 0x0008;
const WORD kMethodStored = 0;
const WORD kMethodDeflated = 8;

// Host codes from the high byte of "version made by"; for these hosts the high 16 bits of the
// external attributes hold a Unix mode.
const WORD kHostUnix = 3;
const WORD kHostMacOsX = 19;
const DWORD kUnixTypeMask = 0xF000;
const DWORD kUnixDirectory = 0x4000;
const DWORD kUnixOwnerWrite = 0x0080;
// Only these bits are taken from the low word of the external attributes, for every host.
const DWORD kDosAttributeMask = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;

// Header ID of the extended-timestamp extra field; the next two constants convert Unix seconds to
// FILETIME units.
const WORD kExtendedTimestampId = 0x5455;
const LONGLONG kUnixEpochInFileTimeSeconds = 11644473600LL;
const LONGLONG kFileTimeUnitsPerSecond = 10000000LL;

// Archive integers are little-endian; building them byte by byte gives the same value on any host
// and needs no alignment.
WORD ReadWord(const BYTE* p)
{
    return WORD(p[0] | (p[1] << 8));
}

DWORD ReadDword(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

// The fields of one central-directory record; pName and pExtra point into the directory copy.
struct TCentralEntry {
    WORD wMadeBy;
    WORD wFlags;
    WORD wMethod;
    WORD wTime;
    WORD wDate;
    DWORD dwCrc;
    DWORD dwCompSize;
    DWORD dwUncSize;
    WORD wNameLength;
    WORD wExtraLength;
    WORD wCommentLength;
    DWORD dwExternalAttr;
    DWORD dwLocalOffset;
    const BYTE* pName;
    const BYTE* pExtra;
};

// p must point at a record whose fixed part lies inside the buffer. pName and pExtra stay valid
// only while the directory copy lives, and ReadDirectory checks that the name, extra and comment
// lengths fit before any record is kept.
TCentralEntry ParseCentralEntry(const BYTE* p)
{
    TCentralEntry e = {};
    e.wMadeBy = ReadWord(p + 4);
    e.wFlags = ReadWord(p + 8);
    e.wMethod = ReadWord(p + 10);
    e.wTime = ReadWord(p + 12);
    e.wDate = ReadWord(p + 14);
    e.dwCrc = ReadDword(p + 16);
    e.dwCompSize = ReadDword(p + 20);
    e.dwUncSize = ReadDword(p + 24);
    e.wNameLength = ReadWord(p + 28);
    e.wExtraLength = ReadWord(p + 30);
    e.wCommentLength = ReadWord(p + 32);
    e.dwExternalAttr = ReadDword(p + 38);
    e.dwLocalOffset = ReadDword(p + 42);
    e.pName = p + kCentralHeaderSize;
    e.pExtra = e.pName + e.wNameLength;
    return e;
}

// Encrypted entries begin with a 12-byte header that counts in the compressed size but is not part
// of the data.
DWORD EncryptionHeaderSize(const TCentralEntry& e)
{
    return (e.wFlags & kFlagEncrypted) != 0 ? kEncryptionHeaderSize : 0;
}

// The traditional PKWARE stream cipher.
class CZipCrypto {
public:
    // The three keys start from fixed values and are stirred with each password byte in order.
    explicit CZipCrypto(const std::string& password)
    {
        for (const char ch : password)
            Update(BYTE(ch));
    }

    // Each byte is XORed with the key stream, and the resulting plaintext byte updates the keys,
    // so bytes must be decrypted in stream order, each exactly once.
    void Decrypt(BYTE* p, DWORD n)
    {
        for (DWORD i = 0; i < n; ++i) {
            p[i] ^= KeyStreamByte();
            Update(p[i]);
        }
    }

private:
    // Depends only on the low 16 bits of the third key.
    BYTE KeyStreamByte() const
    {
        const DWORD t = (m_dwKey2 & 0xFFFF) | 2;
        return BYTE((t * (t ^ 1)) >> 8);
    }

    void Update(BYTE ch)
    {
        m_dwKey0 = CrcStep(m_dwKey0, ch);
        m_dwKey1 = (m_dwKey1 + (m_dwKey0 & 0xFF)) * 134775813 + 1;
        m_dwKey2 = CrcStep(m_dwKey2, BYTE(m_dwKey1 >> 24));
    }

    // One step of the table-driven CRC-32, using zlib's table.
    static DWORD CrcStep(DWORD crc, BYTE ch) { return DWORD(get_crc_table()[(crc ^ ch) & 0xFF]) ^ (crc >> 8); }

    DWORD m_dwKey0 = 0x12345678;
    DWORD m_dwKey1 = 0x23456789;
    DWORD m_dwKey2 = 0x34567890;
};

// Two passes: the first call sizes the result and the second fills it; empty or unconvertible
// input gives an empty string.
std::wstring DecodeUtf8(const BYTE* p, int n)
{
    if (n <= 0) return std::wstring();
    const auto src = reinterpret_cast<LPCSTR>(p);
    const int len = ::MultiByteToWideChar(CP_UTF8, 0, src, n, nullptr, 0);
    if (len <= 0) return std::wstring();
    std::wstring text(size_t(len), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, src, n, &text[0], len);
    return text;
}

// With length -1 the count includes the terminator, so 1 or less means empty text or a failed
// conversion; the terminator is trimmed at the end.
std::string EncodeText(UINT codePage, LPCTSTR text)
{
    const int len = ::WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (len <= 1) return std::string();
    std::string bytes(size_t(len), '\0');
    ::WideCharToMultiByte(codePage, 0, text, -1, &bytes[0], len, nullptr, nullptr);
    bytes.resize(size_t(len - 1));
    return bytes;
}

bool IsSeparator(wchar_t ch)
{
    return ch == L'\\' || ch == L'/';
}

// Strips what could lead outside an extraction folder: a drive, leading separators, parent steps.
std::wstring SanitiseName(std::wstring name)
{
    // A drive is a letter followed by a colon at the front, as in "C:"; it is removed before the
    // other steps.
    const bool hasDrive = name.size() >= 2 && name[1] == L':' &&
                          ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z'));
    if (hasDrive) name.erase(0, 2);
    size_t cut = 0;
    // Records the end of the last ".." step that starts the name or follows a separator and is
    // followed by a separator, then drops everything up to it. E.g. "C:/a/../../b/c" becomes
    // "/a/../../b/c"; the steps at 3 and 6 set cut to 6, then 9, leaving "b/c".
    for (size_t i = 0; i + 2 < name.size(); ++i) {
        const bool stepStarts = i == 0 || IsSeparator(name[i - 1]);
        if (stepStarts && name[i] == L'.' && name[i + 1] == L'.' && IsSeparator(name[i + 2])) cut = i + 3;
    }
    name.erase(0, cut);
    // Leading separators go last, so "\x" becomes "x" and "/../y" becomes "y".
    size_t lead = 0;
    while (lead < name.size() && IsSeparator(name[lead]))
        ++lead;
    name.erase(0, lead);
    return name;
}

// E.g. a Unix mode of 0x41ED has type 0x4000, so the entry is a directory; 0x81A4 has the
// owner-write bit 0x0080, so it is not read-only and gets the archive bit. A mode of 0 means none
// was written, so read-only is not inferred.
DWORD EntryAttributes(const TCentralEntry& e, const std::wstring& name)
{
    const WORD host = WORD(e.wMadeBy >> 8);
    DWORD attr = e.dwExternalAttr & kDosAttributeMask;
    if (host == kHostUnix || host == kHostMacOsX) {
        const DWORD mode = e.dwExternalAttr >> 16;
        if ((mode & kUnixTypeMask) == kUnixDirectory) attr |= FILE_ATTRIBUTE_DIRECTORY;
        if (mode != 0 && (mode & kUnixOwnerWrite) == 0) attr |= FILE_ATTRIBUTE_READONLY;
        if ((attr & FILE_ATTRIBUTE_DIRECTORY) == 0) attr |= FILE_ATTRIBUTE_ARCHIVE;
    }
    // A name ending in a separator is a directory whatever the attributes say.
    if (!name.empty() && IsSeparator(name.back())) attr |= FILE_ATTRIBUTE_DIRECTORY;
    return attr;
}

// The DOS stamp is local time; if either conversion fails the result is a zero FILETIME.
FILETIME DosToFileTime(WORD date, WORD time)
{
    FILETIME local = {};
    FILETIME utc = {};
    if (!::DosDateTimeToFileTime(date, time, &local) || !::LocalFileTimeToFileTime(&local, &utc)) return FILETIME();
    return utc;
}

// Going through LONG makes the field signed, so values with the top bit set become times before
// 1970. E.g. 0 gives 11644473600 seconds, which is 116444736000000000 units.
FILETIME UnixToFileTime(DWORD dwTime)
{
    const LONGLONG seconds = LONGLONG(LONG(dwTime)) + kUnixEpochInFileTimeSeconds;
    const ULONGLONG units = ULONGLONG(seconds) * ULONGLONG(kFileTimeUnitsPerSecond);
    FILETIME ft;
    ft.dwLowDateTime = DWORD(units);
    ft.dwHighDateTime = DWORD(units >> 32);
    return ft;
}

// Applies the Unix times of an extended-timestamp extra field ("UT") when the entry has one.
void ReadExtendedTimestamp(const TCentralEntry& e, ZipEntryInfo& info)
{
    // Walks the extra data block by block: a 2-byte ID, a 2-byte size, then that many bytes. A
    // block that runs past the extra field ends the walk.
    DWORD pos = 0;
    while (pos + 4 <= e.wExtraLength) {
        const WORD id = ReadWord(e.pExtra + pos);
        const WORD size = ReadWord(e.pExtra + pos + 2);
        const BYTE* data = e.pExtra + pos + 4;
        if (pos + 4 + size > e.wExtraLength) return;
        // The first data byte flags which times follow: bits 0, 1 and 2 stand for modification,
        // access and creation, each a 4-byte value in that order. A flagged time the block is too
        // short to hold is skipped; e.g. size 5 with flags 7 fills mtime alone.
        if (id == kExtendedTimestampId && size >= 1) {
            FILETIME* const times[] = {&info.mtime, &info.atime, &info.ctime};
            DWORD at = 1;
            for (int bit = 0; bit < 3; ++bit) {
                if ((data[0] & (1 << bit)) == 0 || at + 4 > size) continue;
                *times[bit] = UnixToFileTime(ReadDword(data + at));
                at += 4;
            }
        }
        pos += 4 + size;
    }
}

}  // namespace

// Holds the byte source, the checked copy of the central directory and state shared by
// extractions; a non-null m_pData selects the memory source, otherwise the file is read.
struct TZipArchive {
    // Reads bytes of the source; false when any of them lies outside it.
    bool ReadAt(ULONGLONG pos, void* pDest, DWORD len);
    // Finds the end record and copies and checks the central directory.
    bool ReadDirectory();
    // True when the entry's data lies inside the source and its sizes fit its method.
    bool IsPlausible(const TCentralEntry& e) const;
    // Re-parses the record on each call; index must pass IsValidIndex.
    TCentralEntry Entry(int index) const { return ParseCentralEntry(m_aCentral.data() + m_aOffsets[size_t(index)]); }
    bool IsValidIndex(int index) const { return index >= 0 && size_t(index) < m_aOffsets.size(); }

    CFileHandle m_hFile;
    // The caller's block, not owned.
    const BYTE* m_pData = nullptr;
    // Size of the byte source; ReadAt bounds every access by it.
    ULONGLONG m_nSize = 0;
    // Bytes in front of the archive proper (a self-extractor stub, say): central offsets are relative to it.
    ULONGLONG m_nBytesBefore = 0;
    // Raw directory bytes; TCentralEntry pointers point into this buffer, so it must not be
    // resized after ReadDirectory.
    std::vector<BYTE> m_aCentral;
    // Byte offset of each checked record within m_aCentral, in directory order; its size is the
    // entry count.
    std::vector<DWORD> m_aOffsets;
    std::string m_strPassword;
    // Input chunk buffer shared by every CEntryReader on this handle, so one extraction per handle
    // runs at a time.
    std::array<BYTE, kChunkSize> m_buffer;
};

bool TZipArchive::ReadAt(ULONGLONG pos, void* pDest, DWORD len)
{
    // Comparing len with the space left after pos avoids overflow in pos + len.
    if (pos > m_nSize || len > m_nSize - pos) return false;
    if (len == 0) return true;
    if (m_pData != nullptr) {
        std::memcpy(pDest, m_pData + size_t(pos), len);
        return true;
    }
    LARGE_INTEGER li;
    li.QuadPart = LONGLONG(pos);
    DWORD dwRead = 0;
    // File reads seek first, so the file position is shared state; a short read counts as failure.
    if (!::SetFilePointerEx(m_hFile.Get(), li, nullptr, FILE_BEGIN)) return false;
    return ::ReadFile(m_hFile.Get(), pDest, len, &dwRead, nullptr) && dwRead == len;
}

bool TZipArchive::ReadDirectory()
{
    if (m_nSize < kEndRecordSize) return false;
    // The tail holds the end record plus the longest possible comment, or the whole source when
    // that is smaller.
    const DWORD tailSize = DWORD(std::min<ULONGLONG>(m_nSize, kEndRecordSize + kMaxCommentSize));
    const ULONGLONG tailPos = m_nSize - tailSize;
    std::vector<BYTE> tail(tailSize);
    if (!ReadAt(tailPos, tail.data(), tailSize)) return false;
    // Scans backwards from the last place an end record fits, so the match nearest the end wins.
    // The loop stops at 0, and the check below fails a tail that has no signature.
    DWORD at = tailSize - kEndRecordSize + 1;
    do {
        --at;
    } while (at > 0 && ReadDword(&tail[at]) != kEndRecordSignature);
    const BYTE* record = &tail[at];
    if (ReadDword(record) != kEndRecordSignature) return false;

    const WORD disk = ReadWord(record + 4);
    const WORD centralDisk = ReadWord(record + 6);
    const WORD entriesOnDisk = ReadWord(record + 8);
    const WORD entries = ReadWord(record + 10);
    const DWORD centralSize = ReadDword(record + 12);
    const DWORD centralOffset = ReadDword(record + 16);
    // Multi-disk archives are refused.
    if (disk != 0 || centralDisk != 0 || entriesOnDisk != entries) return false;
    const ULONGLONG recordPos = tailPos + at;
    // The directory must lie right before the end record; the leading byte count is the gap
    // between where it is and where the record says it is. E.g. a record at 5000, size 400 and
    // stated offset 3600 give 1000 bytes before.
    if (centralSize > recordPos || recordPos - centralSize < centralOffset) return false;
    // Each record needs at least 46 bytes, so a count that cannot fit is refused before reserving.
    if (ULONGLONG(entries) * kCentralHeaderSize > centralSize) return false;
    m_nBytesBefore = recordPos - centralSize - centralOffset;

    m_aCentral.resize(centralSize);
    if (!ReadAt(recordPos - centralSize, m_aCentral.data(), centralSize)) return false;
    m_aOffsets.reserve(entries);
    DWORD pos = 0;
    for (WORD i = 0; i < entries; ++i) {
        // Each record's fixed part, then its variable parts, must fit in what is left of the copy,
        // and its data must be plausible; otherwise the open fails.
        if (centralSize - pos < kCentralHeaderSize) return false;
        const BYTE* p = &m_aCentral[pos];
        if (ReadDword(p) != kCentralSignature) return false;
        const TCentralEntry e = ParseCentralEntry(p);
        const DWORD recordSize = kCentralHeaderSize + e.wNameLength + e.wExtraLength + e.wCommentLength;
        if (centralSize - pos < recordSize || !IsPlausible(e)) return false;
        m_aOffsets.push_back(pos);
        pos += recordSize;
    }
    return true;
}

bool TZipArchive::IsPlausible(const TCentralEntry& e) const
{
    // The local header's name and extra lengths are unknown here, so only its fixed size is
    // counted; ExtractZipEntry checks again with the real lengths.
    const ULONGLONG dataEnd = m_nBytesBefore + e.dwLocalOffset + kLocalHeaderSize + e.dwCompSize;
    if (dataEnd > m_nSize) return false;
    const DWORD header = EncryptionHeaderSize(e);
    if (e.dwCompSize < header) return false;
    const DWORD payload = e.dwCompSize - header;
    // Stored data must be exactly the uncompressed size, and deflated data may grow at most by
    // kMaxDeflateRatio; e.g. a 10-byte payload allows 11352 bytes. Other methods pass here and are
    // reported at extraction.
    if (e.wMethod == kMethodStored) return payload == e.dwUncSize;
    if (e.wMethod == kMethodDeflated) return e.dwUncSize <= (ULONGLONG(payload) + 1) * kMaxDeflateRatio;
    return true;
}

namespace {

// Sequential reader over one entry's stored bytes, decrypting when the entry is encrypted.
class CEntryReader {
public:
    // pos is the first stored byte and size the compressed size; the cipher, when given, belongs
    // to the caller.
    CEntryReader(TZipArchive& zip, ULONGLONG pos, DWORD size, CZipCrypto* pCrypto)
        : m_zip(zip), m_nPos(pos), m_dwRemaining(size), m_pCrypto(pCrypto)
    {
    }

    DWORD Remaining() const { return m_dwRemaining; }

    bool Read(BYTE* pDest, DWORD n)
    {
        // Reads past the entry fail; decryption follows each read, which keeps the cipher in
        // stream order.
        if (n > m_dwRemaining || !m_zip.ReadAt(m_nPos, pDest, n)) return false;
        if (m_pCrypto != nullptr) m_pCrypto->Decrypt(pDest, n);
        m_nPos += n;
        m_dwRemaining -= n;
        return true;
    }

    // Gives the inflater the next chunk once it has used up the last; nothing when all is read.
    bool Refill(z_stream& zs)
    {
        // Pending input is left for inflate to consume first. When nothing remains, inflate gets
        // no input, reports no progress, and Pump ends with Error; a truncated stream ends that
        // way.
        if (zs.avail_in != 0 || m_dwRemaining == 0) return true;
        const DWORD n = std::min(m_dwRemaining, kChunkSize);
        if (!Read(m_zip.m_buffer.data(), n)) return false;
        zs.next_in = m_zip.m_buffer.data();
        zs.avail_in = n;
        return true;
    }

private:
    TZipArchive& m_zip;
    ULONGLONG m_nPos;
    DWORD m_dwRemaining;
    CZipCrypto* m_pCrypto;
};

// Owns one zlib stream. Negative window bits select raw deflate data without a zlib header, the
// form stored in ZIP entries, and inflateEnd runs only when initialisation succeeded.
class CInflater {
public:
    enum class EState { OutputFull, StreamEnd, Error };

    CInflater() { m_bReady = ::inflateInit2(&m_zs, -MAX_WBITS) == Z_OK; }
    ~CInflater()
    {
        if (m_bReady) ::inflateEnd(&m_zs);
    }
    CInflater(const CInflater&) = delete;
    CInflater& operator=(const CInflater&) = delete;

    bool IsReady() const { return m_bReady; }
    DWORD OutputLeft() const { return m_zs.avail_out; }

    // Inflates into pOut until it is full, the stream ends or no progress is possible. Every round
    // consumes input or produces output, both bounded, so this ends.
    EState Pump(CEntryReader& reader, BYTE* pOut, DWORD dwOut)
    {
        m_zs.next_out = pOut;
        m_zs.avail_out = dwOut;
        for (;;) {
            // Checked before each inflate call, so a full buffer returns OutputFull even while the
            // end marker is still unread.
            if (m_zs.avail_out == 0) return EState::OutputFull;
            if (!reader.Refill(m_zs)) return EState::Error;
            const int ret = ::inflate(&m_zs, Z_NO_FLUSH);
            if (ret == Z_STREAM_END) return EState::StreamEnd;
            if (ret != Z_OK) return EState::Error;
        }
    }

private:
    z_stream m_zs = {};
    bool m_bReady = false;
};

// dwLimit is the caller's space capped at the declared size. A stream that ends must have produced
// exactly the declared size; a buffer that fills short of it gives MoreData without reading
// further.
ZipResult InflateEntry(CEntryReader& reader, BYTE* pOut, DWORD dwLimit, DWORD dwUncSize)
{
    CInflater inflater;
    if (!inflater.IsReady()) return ZipResult::Corrupt;
    const CInflater::EState state = inflater.Pump(reader, pOut, dwLimit);
    if (state == CInflater::EState::Error) return ZipResult::Corrupt;
    if (state == CInflater::EState::StreamEnd)
        return dwLimit - inflater.OutputLeft() == dwUncSize ? ZipResult::Ok : ZipResult::Corrupt;
    if (dwLimit < dwUncSize) return ZipResult::MoreData;
    // The declared size is reached: the stream must end here rather than overrun it.
    BYTE overrun = 0;
    // A one-byte window: the stream must end without writing into it. E.g. with limit and size
    // both 100, the first pump fills 100 bytes and returns OutputFull; the second must reach the
    // end marker with the byte still free.
    const CInflater::EState tail = inflater.Pump(reader, &overrun, 1);
    return tail == CInflater::EState::StreamEnd && inflater.OutputLeft() == 1 ? ZipResult::Ok : ZipResult::Corrupt;
}

// When either header sets the data-descriptor flag, the local CRC and sizes may be unset, so only
// signature, method and encryption flag are compared.
bool LocalHeaderMatches(const BYTE* local, const TCentralEntry& e)
{
    const WORD flags = ReadWord(local + 6);
    if (ReadDword(local) != kLocalSignature || ReadWord(local + 8) != e.wMethod) return false;
    if ((flags & kFlagEncrypted) != (e.wFlags & kFlagEncrypted)) return false;
    if (((flags | e.wFlags) & kFlagDataDescriptor) != 0) return true;
    return ReadDword(local + 14) == e.dwCrc && ReadDword(local + 18) == e.dwCompSize &&
           ReadDword(local + 22) == e.dwUncSize;
}

// Reads and checks the encryption header: its last byte repeats the high byte of the CRC, or of the
// DOS time when the CRC follows the data.
bool CheckPassword(CEntryReader& reader, const TCentralEntry& e, WORD localTime)
{
    BYTE header[kEncryptionHeaderSize];
    // Reading these 12 bytes advances the cipher, so the following data decrypts correctly only
    // after this call.
    if (!reader.Read(header, kEncryptionHeaderSize)) return false;
    const BYTE expected = (e.wFlags & kFlagDataDescriptor) != 0 ? BYTE(localTime >> 8) : BYTE(e.dwCrc >> 24);
    return header[kEncryptionHeaderSize - 1] == expected;
}

// The unique_ptr frees the archive when the directory check fails; on success ownership passes to
// the caller, to be freed by ReleaseZip.
HZIPARCHIVE FinishOpen(std::unique_ptr<TZipArchive> zip, LPCSTR pszPassword)
{
    if (pszPassword != nullptr) zip->m_strPassword = pszPassword;
    return zip->ReadDirectory() ? zip.release() : nullptr;
}

}  // namespace

HZIPARCHIVE OpenZipArchive(LPCTSTR pstrPath, LPCSTR pszPassword)
{
    if (pstrPath == nullptr) return nullptr;
    // Other readers may open the file meanwhile, but writers may not.
    CFileHandle hFile(
        ::CreateFileW(pstrPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile) return nullptr;
    auto zip = std::make_unique<TZipArchive>();
    // The archive owns the file handle from here, so it closes with it, including on the early
    // returns below.
    zip->m_hFile = std::move(hFile);
    LARGE_INTEGER size = {};
    // Without the 64-bit extensions no offset can reach beyond 4 GiB.
    if (!::GetFileSizeEx(zip->m_hFile.Get(), &size) || size.QuadPart > LONGLONG(MAXDWORD)) return nullptr;
    zip->m_nSize = ULONGLONG(size.QuadPart);
    return FinishOpen(std::move(zip), pszPassword);
}

HZIPARCHIVE OpenZipArchive(const void* pData, DWORD dwSize, LPCSTR pszPassword)
{
    if (pData == nullptr) return nullptr;
    auto zip = std::make_unique<TZipArchive>();
    zip->m_pData = static_cast<const BYTE*>(pData);
    zip->m_nSize = dwSize;
    return FinishOpen(std::move(zip), pszPassword);
}

void ReleaseZip(HZIPARCHIVE hZip)
{
    delete hZip;
}

int GetZipEntryCount(HZIPARCHIVE hZip)
{
    return hZip != nullptr ? int(hZip->m_aOffsets.size()) : 0;
}

bool GetZipEntry(HZIPARCHIVE hZip, int index, ZipEntryInfo* pInfo)
{
    if (hZip == nullptr || pInfo == nullptr || !hZip->IsValidIndex(index)) return false;
    const TCentralEntry e = hZip->Entry(index);
    // The directory attribute is judged on the raw name, while the sanitised one is returned.
    const std::wstring rawName = DecodeUtf8(e.pName, e.wNameLength);
    const std::wstring name = SanitiseName(rawName);
    ZipEntryInfo& info = *pInfo;
    info.index = index;
    // Names longer than MAX_PATH - 1 characters are cut, so the terminator always fits.
    const size_t len = std::min<size_t>(name.size(), MAX_PATH - 1);
    name.copy(info.name, len);
    info.name[len] = L'\0';
    info.attr = EntryAttributes(e, rawName);
    // All three times start as the DOS modification time; an extended-timestamp field then
    // replaces those it carries.
    info.mtime = DosToFileTime(e.wDate, e.wTime);
    info.atime = info.mtime;
    info.ctime = info.mtime;
    ReadExtendedTimestamp(e, info);
    info.comp_size = e.dwCompSize;
    info.unc_size = e.dwUncSize;
    return true;
}

bool FindZipEntry(HZIPARCHIVE hZip, LPCTSTR pstrName, bool bIgnoreCase, int* pIndex, ZipEntryInfo* pInfo)
{
    if (hZip == nullptr || pstrName == nullptr) return false;
    // Matching uses the bytes stored in the directory, not sanitised names, so the query must use
    // the archive's own separators.
    const std::string wanted = EncodeText(CP_UTF8, pstrName);
    if (wanted.size() > kMaxNameBytes) return false;
    const auto fold = [bIgnoreCase](BYTE ch) {
        return bIgnoreCase && ch >= 'a' && ch <= 'z' ? BYTE(ch - 'a' + 'A') : ch;
    };
    for (int i = 0; i < GetZipEntryCount(hZip); ++i) {
        const TCentralEntry e = hZip->Entry(i);
        // Lengths are compared first, then bytes, with ASCII lowercase folded to uppercase when
        // bIgnoreCase is set; other bytes, UTF-8 sequences included, must match exactly.
        if (e.wNameLength != wanted.size()) continue;
        const bool same = std::equal(wanted.begin(), wanted.end(), e.pName,
                                     [&fold](char a, BYTE b) { return fold(BYTE(a)) == fold(b); });
        if (!same) continue;
        if (pIndex != nullptr) *pIndex = i;
        // The first match wins, even when later entries share the name.
        return pInfo == nullptr || GetZipEntry(hZip, i, pInfo);
    }
    return false;
}

ZipResult ExtractZipEntry(HZIPARCHIVE hZip, int index, void* pBuffer, DWORD dwSize)
{
    if (hZip == nullptr || !hZip->IsValidIndex(index) || (pBuffer == nullptr && dwSize != 0))
        return ZipResult::BadArgument;
    const TCentralEntry e = hZip->Entry(index);
    // Central offsets are relative to the archive proper, after any leading bytes.
    const ULONGLONG localPos = hZip->m_nBytesBefore + e.dwLocalOffset;
    BYTE local[kLocalHeaderSize];
    if (!hZip->ReadAt(localPos, local, kLocalHeaderSize) || !LocalHeaderMatches(local, e)) return ZipResult::Corrupt;
    // Data starts after the local header's own name and extra fields, whose lengths may differ
    // from the central ones.
    const ULONGLONG dataPos = localPos + kLocalHeaderSize + ReadWord(local + 26) + ReadWord(local + 28);
    if (dataPos > hZip->m_nSize || e.dwCompSize > hZip->m_nSize - dataPos) return ZipResult::Corrupt;
    // Checked after the header and bounds checks, so a damaged entry reports Corrupt before
    // Unsupported.
    if (e.wMethod != kMethodStored && e.wMethod != kMethodDeflated) return ZipResult::Unsupported;

    std::optional<CZipCrypto> crypto;
    // The cipher starts afresh from the password on each extraction.
    if ((e.wFlags & kFlagEncrypted) != 0) crypto.emplace(hZip->m_strPassword);
    CEntryReader reader(*hZip, dataPos, e.dwCompSize, crypto ? &*crypto : nullptr);
    // Offset 10 of the local header is its DOS time, used by CheckPassword when a data descriptor
    // follows.
    if (crypto && !CheckPassword(reader, e, ReadWord(local + 10))) return ZipResult::WrongPassword;

    BYTE* const pOut = static_cast<BYTE*>(pBuffer);
    // Output never exceeds the declared size, even when the buffer is larger.
    const DWORD dwLimit = std::min(dwSize, e.dwUncSize);
    if (e.wMethod == kMethodStored) {
        // After any encryption header, a stored entry's remaining bytes must equal the declared
        // size; a short buffer receives only the prefix.
        if (reader.Remaining() != e.dwUncSize || !reader.Read(pOut, dwLimit)) return ZipResult::Corrupt;
    } else {
        const ZipResult result = InflateEntry(reader, pOut, dwLimit, e.dwUncSize);
        if (!IsZipSuccess(result)) return result;
    }
    // A partial result cannot be CRC-checked, so MoreData comes back unverified.
    if (dwLimit < e.dwUncSize) return ZipResult::MoreData;
    return ::crc32(0, pOut, dwLimit) == e.dwCrc ? ZipResult::Ok : ZipResult::Corrupt;
}

std::string ZipPasswordToAnsi(LPCTSTR pstrPassword)
{
    // A null password gives an empty string.
    return pstrPassword != nullptr ? EncodeText(CP_ACP, pstrPassword) : std::string();
}

}  // namespace SkinUI
