/*
 * Builds ZIP archives byte by byte for the skin tests and supplies the fixture data the tests
 * compare against. BuildZip walks the entries in order. Each entry's plain-text CRC goes to
 * Payload, which deflates with RawDeflate when asked and encrypts with CTestCipher when a password
 * is set. Local headers, data and optional data descriptors go straight to the output, while
 * central records collect in a separate buffer that is appended after all the data, followed by
 * the end record and finally the prefix. The position of each structure is recorded in TZipImage
 * so tests can patch bytes with PutWord and PutDword. The other helpers convert text between UTF-8
 * and UTF-16 and read fixture bytes from the test executable's resources.
 */
#include "SkinTestSupport.h"

#include <zlib.h>

#include <stdexcept>
#include <system_error>

namespace skintest {

namespace {

// Resource ids under which the test executable carries the packed fixture skin and its unpacked
// MainFrame.xml; FindBytes throws if either is absent.
const int kFixtureArchiveId = 130;
const int kFixtureMainFrameId = 140;

// The traditional PKWARE cipher, encrypting side.
class CTestCipher {
public:
    // Starts from the cipher's three fixed initial keys below and feeds every password byte
    // through Update.
    explicit CTestCipher(const std::string& password)
    {
        for (const char ch : password)
            Update(BYTE(ch));
    }

    std::string Encrypt(const std::string& plain)
    {
        std::string out(plain);
        for (char& ch : out) {
            // The key byte comes from the low 16 bits of k2 with bit 1 forced on. It is taken
            // before Update, and Update is fed the plain byte, so a reader that updates with each
            // byte it has just decrypted stays in step.
            const DWORD t = (m_k2 & 0xFFFF) | 2;
            const BYTE key = BYTE((t * (t ^ 1)) >> 8);
            Update(BYTE(ch));
            ch = char(BYTE(ch) ^ key);
        }
        return out;
    }

private:
    // One CRC-32 step using zlib's table.
    static DWORD Step(DWORD crc, BYTE ch) { return DWORD(get_crc_table()[(crc ^ ch) & 0xFF]) ^ (crc >> 8); }
    void Update(BYTE ch)
    {
        m_k0 = Step(m_k0, ch);
        // k1 advances as a linear congruential step mixed with the low byte of k0, and k2 then
        // absorbs the top byte of k1.
        m_k1 = (m_k1 + (m_k0 & 0xFF)) * 134775813 + 1;
        m_k2 = Step(m_k2, BYTE(m_k1 >> 24));
    }

    DWORD m_k0 = 0x12345678;
    DWORD m_k1 = 0x23456789;
    DWORD m_k2 = 0x34567890;
};

// Little-endian, as every ZIP field is.
void AppendWord(std::string& out, WORD value)
{
    out += char(value & 0xFF);
    out += char(value >> 8);
}

void AppendDword(std::string& out, DWORD value)
{
    AppendWord(out, WORD(value & 0xFFFF));
    AppendWord(out, WORD(value >> 16));
}

// Empty unless unixModified is set. Otherwise it holds id 0x5455, a data size of 5, a flag byte of
// 1 and the 4-byte time, 9 bytes in all.
std::string ExtraField(const TZipFixtureEntry& e)
{
    std::string extra;
    if (!e.unixModified) return extra;
    AppendWord(extra, 0x5455);
    AppendWord(extra, 5);
    extra += char(1);
    AppendDword(extra, *e.unixModified);
    return extra;
}

// The stored bytes of an entry: compressed, then encrypted behind its 12-byte header.
std::string Payload(const TZipFixtureEntry& e, DWORD crc)
{
    // Only method 8 is deflated; every other method keeps the plain bytes.
    std::string payload = e.method == 8 ? RawDeflate(e.data) : e.data;
    if (e.password.empty()) return payload;
    // Eleven filler bytes plus one check byte make the 12-byte encryption header, which the reader
    // decrypts and checks before the data.
    std::string header = "0123456789A";
    // The check byte is the high byte of the DOS time when a data descriptor is used, because the
    // CRC is then absent from the local header; otherwise it is the CRC's high byte. With the
    // default time 0x6000 it is 0x60.
    header += char(e.dataDescriptor ? BYTE(e.dosTime >> 8) : BYTE(crc >> 24));
    // Header and payload go through one cipher object, so the key state after the header carries
    // into the data.
    return CTestCipher(e.password).Encrypt(header + payload);
}

std::pair<const BYTE*, DWORD> FindBytes(int id, LPCWSTR type)
{
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (resource == nullptr) throw std::runtime_error("fixture resource missing");
    const HGLOBAL global = ::LoadResource(module, resource);
    // LockResource points into the loaded module image, which stays mapped for the life of the
    // process, so no copy is made.
    return {static_cast<const BYTE*>(::LockResource(global)), ::SizeofResource(module, resource)};
}

}  // namespace

TZipImage BuildZip(const std::vector<TZipFixtureEntry>& entries, const std::string& comment, const std::string& prefix)
{
    TZipImage image;
    std::string& out = image.bytes;
    std::string central;
    for (const TZipFixtureEntry& e : entries) {
        const DWORD crc = Crc32(e.data);
        const std::string payload = Payload(e, crc);
        const std::string extra = ExtraField(e);
        // Bit 0 marks encryption and bit 3 a data descriptor; bit 11, for UTF-8 names, is always
        // set.
        const WORD flags = WORD((e.password.empty() ? 0 : 1) | (e.dataDescriptor ? 8 : 0) | 0x800);
        // Offsets written into the archive count from the archive's start without the prefix,
        // while the positions recorded in TZipImage include it, so tests can patch the final bytes
        // directly.
        const DWORD localOffset = DWORD(out.size());
        image.localHeaders.push_back(prefix.size() + out.size());
        AppendDword(out, 0x04034B50);
        AppendWord(out, 20);
        AppendWord(out, flags);
        AppendWord(out, e.method);
        AppendWord(out, e.dosTime);
        AppendWord(out, e.dosDate);
        // With a data descriptor, the CRC and both sizes are written as zero here and given after
        // the data instead.
        AppendDword(out, e.dataDescriptor ? 0 : crc);
        // The compressed size is the payload size, which includes the 12-byte encryption header
        // when a password is set.
        AppendDword(out, e.dataDescriptor ? 0 : DWORD(payload.size()));
        AppendDword(out, e.dataDescriptor ? 0 : DWORD(e.data.size()));
        AppendWord(out, WORD(e.name.size()));
        AppendWord(out, WORD(extra.size()));
        out += e.name + extra;
        image.dataStarts.push_back(prefix.size() + out.size());
        out += payload;
        if (e.dataDescriptor) {
            AppendDword(out, 0x08074B50);
            AppendDword(out, crc);
            AppendDword(out, DWORD(payload.size()));
            AppendDword(out, DWORD(e.data.size()));
        }

        // Central records always carry the real CRC and sizes, whatever the local header holds.
        std::string record;
        AppendDword(record, 0x02014B50);
        AppendWord(record, e.madeBy);
        AppendWord(record, 20);
        AppendWord(record, flags);
        AppendWord(record, e.method);
        AppendWord(record, e.dosTime);
        AppendWord(record, e.dosDate);
        AppendDword(record, crc);
        AppendDword(record, DWORD(payload.size()));
        AppendDword(record, DWORD(e.data.size()));
        AppendWord(record, WORD(e.name.size()));
        AppendWord(record, WORD(extra.size()));
        AppendWord(record, 0);  // comment
        AppendWord(record, 0);  // disk
        AppendWord(record, 0);  // internal attributes
        AppendDword(record, e.externalAttr);
        AppendDword(record, localOffset);
        // Recorded relative to the central buffer for now; the loop after the entries turns these
        // into positions in the final bytes.
        image.centralHeaders.push_back(central.size());
        central += record + e.name + extra;
    }
    const DWORD centralOffset = DWORD(out.size());
    for (size_t& pos : image.centralHeaders)
        pos += prefix.size() + centralOffset;
    out += central;
    image.endRecord = prefix.size() + out.size();
    // Single-disk end record: both disk numbers are 0, and the entry count is given twice.
    AppendDword(out, 0x06054B50);
    AppendWord(out, 0);
    AppendWord(out, 0);
    AppendWord(out, WORD(entries.size()));
    AppendWord(out, WORD(entries.size()));
    AppendDword(out, DWORD(central.size()));
    AppendDword(out, centralOffset);
    AppendWord(out, WORD(comment.size()));
    out += comment;
    // Inserted last so that nothing written above shifts, which is how an archive behind a
    // self-extractor stub looks.
    out.insert(0, prefix);
    return image;
}

TZipFixtureEntry Stored(const std::string& name, const std::string& data)
{
    TZipFixtureEntry e;
    e.name = name;
    e.data = data;
    e.method = 0;
    return e;
}

TZipFixtureEntry Deflated(const std::string& name, const std::string& data)
{
    TZipFixtureEntry e;
    e.name = name;
    e.data = data;
    return e;
}

TZipFixtureEntry Directory(const std::string& name)
{
    // Directory entries are empty stored entries with the directory attribute; the name is used
    // exactly as given.
    TZipFixtureEntry e = Stored(name, std::string());
    e.externalAttr = FILE_ATTRIBUTE_DIRECTORY;
    return e;
}

void PutWord(std::string& bytes, size_t pos, WORD value)
{
    // at() throws std::out_of_range for a position past the end instead of writing outside the
    // string.
    bytes.at(pos) = char(value & 0xFF);
    bytes.at(pos + 1) = char(value >> 8);
}

void PutDword(std::string& bytes, size_t pos, DWORD value)
{
    PutWord(bytes, pos, WORD(value & 0xFFFF));
    PutWord(bytes, pos + 2, WORD(value >> 16));
}

WORD GetWord(const std::string& bytes, size_t pos)
{
    return WORD(BYTE(bytes.at(pos)) | (BYTE(bytes.at(pos + 1)) << 8));
}

DWORD GetDword(const std::string& bytes, size_t pos)
{
    return DWORD(GetWord(bytes, pos)) | (DWORD(GetWord(bytes, pos + 2)) << 16);
}

DWORD Crc32(const std::string& data)
{
    return DWORD(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

std::string RawDeflate(const std::string& data)
{
    z_stream zs = {};
    // Negative window bits produce raw deflate data without the zlib wrapper, the form ZIP stores;
    // the compression level is 9.
    if (deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
    // deflateBound sizes the buffer so that one deflate call with Z_FINISH can finish, after which
    // the string is trimmed to total_out.
    std::string out(deflateBound(&zs, uLong(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = uInt(out.size());
    const int ret = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (ret != Z_STREAM_END) throw std::runtime_error("zlib");
    return out;
}

std::wstring Widen(const std::string& utf8)
{
    // Empty input returns at once, since a zero length would make the size query fail; otherwise
    // the first call measures and the second converts.
    if (utf8.empty()) return std::wstring();
    const int len = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(size_t(len), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &text[0], len);
    return text;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty()) return std::string();
    const int len = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(len), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], len, nullptr, nullptr);
    return bytes;
}

std::string SampleText(size_t size)
{
    std::string text;
    // Whole lines are added until the size is reached, then the text is cut to exactly size bytes,
    // so the last line may end part-way.
    for (int line = 0; text.size() < size; ++line)
        text += "<Control name=\"item" + std::to_string(line) + "\" width=\"" + std::to_string(line % 97) + "\"/>\n";
    text.resize(size);
    return text;
}

const BYTE* FixtureArchive(DWORD* pSize)
{
    const auto bytes = FindBytes(kFixtureArchiveId, L"ZIPRES");
    *pSize = bytes.second;
    return bytes.first;
}

std::string FixtureArchiveBytes()
{
    DWORD size = 0;
    const BYTE* data = FixtureArchive(&size);
    // Copies the resource bytes so the caller gets a string it may alter.
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::string FixtureMainFrameXml()
{
    const auto bytes = FindBytes(kFixtureMainFrameId, RT_RCDATA);
    return std::string(reinterpret_cast<const char*>(bytes.first), bytes.second);
}

}  // namespace skintest
