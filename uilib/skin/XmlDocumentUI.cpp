/*
 * Wraps pugixml behind UTF-16 handle classes that store only the library's raw node and attribute
 * pointers. Each method rebuilds a temporary pugi handle around that pointer through Node or Attr,
 * calls the pugi method of the same name, and turns the result back into a wrapper with Wrap. Name
 * and text arguments first pass through Text, so a null pointer becomes an empty string. The file
 * adds colour, point, size and rectangle conversions on top of the library's own. CXmlDocumentUI
 * owns the pugi document: load_file reads through CResourceFile and feeds load_buffer, and every
 * load ends in Adopt, which either points the inherited node handle at the document or records the
 * error via _Failed.
 */
#include "skin/XmlDocumentUI.h"

#include "skin/ResourceFile.h"

#include <pugixml.hpp>

namespace SkinUI {

namespace {

// 4 * 1024 * 1024 = 4194304 bytes, passed to CResourceFile::Load as the largest file it may read.
const DWORD kMaxDocumentSize = 4 * 1024 * 1024;

// The parser dereferences every text it is given; the library takes a null text as the empty one.
LPCTSTR Text(LPCTSTR pstr)
{
    return pstr != nullptr ? pstr : L"";
}

// A pugi handle holds only the struct pointer, so building one per call is cheap, and a null
// pointer yields an empty pugi handle whose methods return empty results.
pugi::xml_node Node(pugi::xml_node_struct* p)
{
    return pugi::xml_node(p);
}

pugi::xml_node Node(const CXmlNodeUI& node)
{
    return pugi::xml_node(node.internal_object());
}

pugi::xml_attribute Attr(pugi::xml_attribute_struct* p)
{
    return pugi::xml_attribute(p);
}

pugi::xml_attribute Attr(const CXmlAttributeUI& attr)
{
    return pugi::xml_attribute(attr.internal_object());
}

CXmlNodeUI Wrap(const pugi::xml_node& node)
{
    return CXmlNodeUI(node.internal_object());
}

CXmlAttributeUI Wrap(const pugi::xml_attribute& attr)
{
    return CXmlAttributeUI(attr.internal_object());
}

pugi::xml_node_type PugiType(xml_node_type_ui type)
{
    // The cast keeps the numeric value, so the enumerators of xml_node_type_ui must stay in the
    // parser's order.
    return static_cast<pugi::xml_node_type>(type);
}

// -1 for any other character, including the terminator, ends the digit loop of ParseHex.
int HexDigit(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9') return ch - L'0';
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
    return -1;
}

// An unsigned hexadecimal number as strtoul reads it: optional sign, optional "0x", digits; saturated.
DWORD ParseHex(LPCTSTR p)
{
    const bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+') ++p;
    // "0x" is skipped only when a hex digit follows; for "0xG" the loop reads the "0", stops at
    // "x" and returns 0.
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && HexDigit(p[2]) >= 0) p += 2;
    ULONGLONG value = 0;
    // "FF8000" accumulates 15, 255, 4088, 65416, 1046656 and then 16746496 (0xFF8000).
    for (int digit = HexDigit(*p); digit >= 0; digit = HexDigit(*++p)) {
        value = value * 16 + ULONGLONG(digit);
        // The check after each digit keeps the 64-bit value below 16 * 2^32, so "1FFFFFFFF"
        // returns 0xFFFFFFFF instead of wrapping.
        if (value > MAXDWORD) return MAXDWORD;
    }
    // A leading minus negates modulo 2^32 as strtoul does, so "-1" gives 0xFFFFFFFF.
    return negative ? DWORD(0u - DWORD(value)) : DWORD(value);
}

LPCTSTR ReadErrorText(CResourceFile::EResult result)
{
    switch (result) {
        case CResourceFile::EResult::FileNotOpened:
            return L"Error opening file";
        case CResourceFile::EResult::FileEmpty:
            return L"File is empty";
        case CResourceFile::EResult::FileTooLarge:
            return L"File too large";
        case CResourceFile::EResult::FileNotRead:
            return L"Could not read file";
        case CResourceFile::EResult::ZipNotOpened:
            return L"Error opening zip file";
        case CResourceFile::EResult::EntryNotFound:
            return L"Could not find ziped file";
        case CResourceFile::EResult::EntryNotExtracted:
            return L"Could not unzip file";
        case CResourceFile::EResult::Ok:
            break;
    }
    // Ok, or any value not listed, gives nullptr; load_file calls this only with a failing result.
    return nullptr;
}

}  // namespace

// CXmlAttributeUI

LPCTSTR CXmlAttributeUI::name() const
{
    return Attr(m_pAttr).name();
}

LPCTSTR CXmlAttributeUI::value() const
{
    return Attr(m_pAttr).value();
}

bool CXmlAttributeUI::set_name(LPCTSTR rhs)
{
    return Attr(m_pAttr).set_name(Text(rhs));
}

CXmlAttributeUI CXmlAttributeUI::next_attribute() const
{
    return Wrap(Attr(m_pAttr).next_attribute());
}

CXmlAttributeUI CXmlAttributeUI::previous_attribute() const
{
    return Wrap(Attr(m_pAttr).previous_attribute());
}

LPCTSTR CXmlAttributeUI::as_string(LPCTSTR def) const
{
    return Attr(m_pAttr).as_string(def);
}

int CXmlAttributeUI::as_int(int def) const
{
    return Attr(m_pAttr).as_int(def);
}

unsigned int CXmlAttributeUI::as_uint(unsigned int def) const
{
    return Attr(m_pAttr).as_uint(def);
}

double CXmlAttributeUI::as_double(double def) const
{
    return Attr(m_pAttr).as_double(def);
}

float CXmlAttributeUI::as_float(float def) const
{
    return Attr(m_pAttr).as_float(def);
}

bool CXmlAttributeUI::as_bool(bool def) const
{
    return Attr(m_pAttr).as_bool(def);
}

DWORD CXmlAttributeUI::as_uicolor(DWORD) const
{
    LPCTSTR p = value();
    // Every character up to the space, control characters included, counts as a blank.
    while (*p != L'\0' && *p <= L' ')
        ++p;
    if (*p == L'#') ++p;
    // "  #FF336699" skips two blanks and "#" and gives 0xFF336699; "#0x80FF0000" gives 0x80FF0000.
    return ParseHex(p);
}

CSkinPoint CXmlAttributeUI::as_point(long x, long y) const
{
    CSkinPoint pt;
    // Whether FromString accepts the text decides between the parsed value and the fallback built
    // from the arguments.
    return pt.FromString(value()) ? pt : CSkinPoint(x, y);
}

CSkinSize CXmlAttributeUI::as_size(long cx, long cy) const
{
    CSkinSize sz;
    return sz.FromString(value()) ? sz : CSkinSize(cx, cy);
}

CSkinRect CXmlAttributeUI::as_rect(long l, long t, long r, long b) const
{
    CSkinRect rc;
    return rc.FromString(value()) ? rc : CSkinRect(l, t, r, b);
}

bool CXmlAttributeUI::set_value(LPCTSTR rhs)
{
    return Attr(m_pAttr).set_value(Text(rhs));
}

bool CXmlAttributeUI::set_value(int rhs)
{
    return Attr(m_pAttr).set_value(rhs);
}

bool CXmlAttributeUI::set_value(unsigned int rhs)
{
    return Attr(m_pAttr).set_value(rhs);
}

bool CXmlAttributeUI::set_value(long rhs)
{
    return Attr(m_pAttr).set_value(rhs);
}

bool CXmlAttributeUI::set_value(unsigned long rhs)
{
    return Attr(m_pAttr).set_value(rhs);
}

bool CXmlAttributeUI::set_value(long long rhs)
{
    return Attr(m_pAttr).set_value(rhs);
}

bool CXmlAttributeUI::set_value(unsigned long long rhs)
{
    return Attr(m_pAttr).set_value(rhs);
}

bool CXmlAttributeUI::set_value(double rhs)
{
    return Attr(m_pAttr).set_value(rhs);
}

bool CXmlAttributeUI::set_value(double rhs, int precision)
{
    return Attr(m_pAttr).set_value(rhs, precision);
}

bool CXmlAttributeUI::set_value(float rhs)
{
    return Attr(m_pAttr).set_value(rhs);
}

bool CXmlAttributeUI::set_value(float rhs, int precision)
{
    return Attr(m_pAttr).set_value(rhs, precision);
}

bool CXmlAttributeUI::set_value(bool rhs)
{
    return Attr(m_pAttr).set_value(rhs);
}

bool CXmlAttributeUI::set_value(const POINT& rhs)
{
    // The temporary string from ToString lives until the end of the full expression, so the
    // pointer from GetData stays valid while the text overload copies it into the tree.
    return set_value(CSkinPoint(rhs).ToString().GetData());
}

bool CXmlAttributeUI::set_value(const SIZE& rhs)
{
    return set_value(CSkinSize(rhs).ToString().GetData());
}

bool CXmlAttributeUI::set_value(const RECT& rhs)
{
    return set_value(CSkinRect(rhs).ToString().GetData());
}

bool CXmlAttributeUI::set_uicolor(DWORD rhs)
{
    CSkinString text;
    // 0xFF00FF is written as "0x00FF00FF", which as_uicolor reads back to the same number.
    text.SmallFormat(L"0x%08X", rhs);
    return set_value(text.GetData());
}

// CXmlNodeUI

xml_node_type_ui CXmlNodeUI::type() const
{
    return static_cast<xml_node_type_ui>(Node(m_pNode).type());
}

LPCTSTR CXmlNodeUI::name() const
{
    return Node(m_pNode).name();
}

LPCTSTR CXmlNodeUI::value() const
{
    return Node(m_pNode).value();
}

bool CXmlNodeUI::set_name(LPCTSTR rhs)
{
    return Node(m_pNode).set_name(Text(rhs));
}

bool CXmlNodeUI::set_value(LPCTSTR rhs)
{
    return Node(m_pNode).set_value(Text(rhs));
}

CXmlNodeUI CXmlNodeUI::parent() const
{
    return Wrap(Node(m_pNode).parent());
}

CXmlNodeUI CXmlNodeUI::root() const
{
    return Wrap(Node(m_pNode).root());
}

CXmlNodeUI CXmlNodeUI::first_child() const
{
    return Wrap(Node(m_pNode).first_child());
}

CXmlNodeUI CXmlNodeUI::last_child() const
{
    return Wrap(Node(m_pNode).last_child());
}

CXmlNodeUI CXmlNodeUI::next_sibling() const
{
    return Wrap(Node(m_pNode).next_sibling());
}

CXmlNodeUI CXmlNodeUI::next_sibling(LPCTSTR name) const
{
    return Wrap(Node(m_pNode).next_sibling(Text(name)));
}

CXmlNodeUI CXmlNodeUI::previous_sibling() const
{
    return Wrap(Node(m_pNode).previous_sibling());
}

CXmlNodeUI CXmlNodeUI::previous_sibling(LPCTSTR name) const
{
    return Wrap(Node(m_pNode).previous_sibling(Text(name)));
}

CXmlNodeUI CXmlNodeUI::child(LPCTSTR name) const
{
    return Wrap(Node(m_pNode).child(Text(name)));
}

CXmlAttributeUI CXmlNodeUI::first_attribute() const
{
    return Wrap(Node(m_pNode).first_attribute());
}

CXmlAttributeUI CXmlNodeUI::last_attribute() const
{
    return Wrap(Node(m_pNode).last_attribute());
}

CXmlAttributeUI CXmlNodeUI::attribute(LPCTSTR name) const
{
    return Wrap(Node(m_pNode).attribute(Text(name)));
}

CXmlNodeUI CXmlNodeUI::child_auto(LPCTSTR name)
{
    const CXmlNodeUI found = child(name);
    // On an empty handle both the lookup and append_child yield empty handles, so the result is
    // empty.
    return found ? found : append_child(name);
}

CXmlAttributeUI CXmlNodeUI::attribute_auto(LPCTSTR name)
{
    const CXmlAttributeUI found = attribute(name);
    // As with child_auto, an empty node handle makes both steps fail and an empty attribute handle
    // comes back.
    return found ? found : append_attribute(name);
}

CXmlAttributeUI CXmlNodeUI::append_attribute(LPCTSTR name)
{
    return Wrap(Node(m_pNode).append_attribute(Text(name)));
}

CXmlAttributeUI CXmlNodeUI::prepend_attribute(LPCTSTR name)
{
    return Wrap(Node(m_pNode).prepend_attribute(Text(name)));
}

CXmlAttributeUI CXmlNodeUI::insert_attribute_after(LPCTSTR name, const CXmlAttributeUI& attr)
{
    return Wrap(Node(m_pNode).insert_attribute_after(Text(name), Attr(attr)));
}

CXmlAttributeUI CXmlNodeUI::insert_attribute_before(LPCTSTR name, const CXmlAttributeUI& attr)
{
    return Wrap(Node(m_pNode).insert_attribute_before(Text(name), Attr(attr)));
}

CXmlAttributeUI CXmlNodeUI::append_copy(const CXmlAttributeUI& proto)
{
    return Wrap(Node(m_pNode).append_copy(Attr(proto)));
}

CXmlAttributeUI CXmlNodeUI::prepend_copy(const CXmlAttributeUI& proto)
{
    return Wrap(Node(m_pNode).prepend_copy(Attr(proto)));
}

CXmlAttributeUI CXmlNodeUI::insert_copy_after(const CXmlAttributeUI& proto, const CXmlAttributeUI& attr)
{
    return Wrap(Node(m_pNode).insert_copy_after(Attr(proto), Attr(attr)));
}

CXmlAttributeUI CXmlNodeUI::insert_copy_before(const CXmlAttributeUI& proto, const CXmlAttributeUI& attr)
{
    return Wrap(Node(m_pNode).insert_copy_before(Attr(proto), Attr(attr)));
}

CXmlNodeUI CXmlNodeUI::append_child(LPCTSTR name)
{
    return Wrap(Node(m_pNode).append_child(Text(name)));
}

CXmlNodeUI CXmlNodeUI::append_child(xml_node_type_ui type)
{
    return Wrap(Node(m_pNode).append_child(PugiType(type)));
}

CXmlNodeUI CXmlNodeUI::prepend_child(LPCTSTR name)
{
    return Wrap(Node(m_pNode).prepend_child(Text(name)));
}

CXmlNodeUI CXmlNodeUI::prepend_child(xml_node_type_ui type)
{
    return Wrap(Node(m_pNode).prepend_child(PugiType(type)));
}

CXmlNodeUI CXmlNodeUI::insert_child_after(LPCTSTR name, const CXmlNodeUI& node)
{
    return Wrap(Node(m_pNode).insert_child_after(Text(name), Node(node)));
}

CXmlNodeUI CXmlNodeUI::insert_child_after(xml_node_type_ui type, const CXmlNodeUI& node)
{
    return Wrap(Node(m_pNode).insert_child_after(PugiType(type), Node(node)));
}

CXmlNodeUI CXmlNodeUI::insert_child_before(LPCTSTR name, const CXmlNodeUI& node)
{
    return Wrap(Node(m_pNode).insert_child_before(Text(name), Node(node)));
}

CXmlNodeUI CXmlNodeUI::insert_child_before(xml_node_type_ui type, const CXmlNodeUI& node)
{
    return Wrap(Node(m_pNode).insert_child_before(PugiType(type), Node(node)));
}

CXmlNodeUI CXmlNodeUI::append_copy(const CXmlNodeUI& proto)
{
    return Wrap(Node(m_pNode).append_copy(Node(proto)));
}

CXmlNodeUI CXmlNodeUI::prepend_copy(const CXmlNodeUI& proto)
{
    return Wrap(Node(m_pNode).prepend_copy(Node(proto)));
}

CXmlNodeUI CXmlNodeUI::insert_copy_after(const CXmlNodeUI& proto, const CXmlNodeUI& node)
{
    return Wrap(Node(m_pNode).insert_copy_after(Node(proto), Node(node)));
}

CXmlNodeUI CXmlNodeUI::insert_copy_before(const CXmlNodeUI& proto, const CXmlNodeUI& node)
{
    return Wrap(Node(m_pNode).insert_copy_before(Node(proto), Node(node)));
}

CXmlNodeUI CXmlNodeUI::append_move(const CXmlNodeUI& moved)
{
    return Wrap(Node(m_pNode).append_move(Node(moved)));
}

CXmlNodeUI CXmlNodeUI::prepend_move(const CXmlNodeUI& moved)
{
    return Wrap(Node(m_pNode).prepend_move(Node(moved)));
}

CXmlNodeUI CXmlNodeUI::insert_move_after(const CXmlNodeUI& moved, const CXmlNodeUI& node)
{
    return Wrap(Node(m_pNode).insert_move_after(Node(moved), Node(node)));
}

CXmlNodeUI CXmlNodeUI::insert_move_before(const CXmlNodeUI& moved, const CXmlNodeUI& node)
{
    return Wrap(Node(m_pNode).insert_move_before(Node(moved), Node(node)));
}

bool CXmlNodeUI::remove_attribute(const CXmlAttributeUI& attr)
{
    return Node(m_pNode).remove_attribute(Attr(attr));
}

bool CXmlNodeUI::remove_attribute(LPCTSTR name)
{
    return Node(m_pNode).remove_attribute(Text(name));
}

bool CXmlNodeUI::remove_attributes()
{
    return Node(m_pNode).remove_attributes();
}

bool CXmlNodeUI::remove_child(const CXmlNodeUI& node)
{
    return Node(m_pNode).remove_child(Node(node));
}

bool CXmlNodeUI::remove_child(LPCTSTR name)
{
    return Node(m_pNode).remove_child(Text(name));
}

bool CXmlNodeUI::remove_children()
{
    return Node(m_pNode).remove_children();
}

// CXmlDocumentUI

CXmlDocumentUI::CXmlDocumentUI() : m_pDocument(std::make_unique<pugi::xml_document>()) {}

// Defined here, where pugi::xml_document is complete, because the header only declares it and
// std::unique_ptr needs the full type to delete it.
CXmlDocumentUI::~CXmlDocumentUI() = default;

bool CXmlDocumentUI::load_file(LPCTSTR pstrName)
{
    // Stored before reading, so save_to_default_file uses this name even when the load below
    // fails.
    m_strFileName = pstrName;
    CResourceFile file;
    const CResourceFile::EResult result = file.Load(pstrName, kMaxDocumentSize);
    // A read failure returns before the parser runs, so the document tree is left as it was.
    if (result != CResourceFile::EResult::Ok) return _Failed(ReadErrorText(result));
    // pugixml's load_buffer parses a copy of the bytes, so the data can go away when file is
    // destroyed on return.
    return load_buffer(file.GetData(), file.GetSize());
}

bool CXmlDocumentUI::load_buffer(const void* pContents, size_t nSize)
{
    return Adopt(m_pDocument->load_buffer(pContents, nSize, pugi::parse_full, pugi::encoding_auto));
}

bool CXmlDocumentUI::load_string(LPCTSTR pstrContents)
{
    return Adopt(m_pDocument->load_string(Text(pstrContents), pugi::parse_full));
}

bool CXmlDocumentUI::load_source(STRINGorID source, LPCTSTR pstrType, HMODULE hModule)
{
    if (pstrType != nullptr) {
        const BYTE* pData = nullptr;
        DWORD dwSize = 0;
        // The short circuit parses only a resource that was found; when none is found this returns
        // false and leaves m_strError as it was.
        return CResourceFile::FindModuleResource(hModule, source.m_lpstr, pstrType, pData, dwSize) &&
               load_buffer(pData, dwSize);
    }
    // IsId is checked first because an integer identifier is not a readable pointer, and the
    // indexing below would dereference it.
    if (source.IsId() || source.m_lpstr == nullptr) return false;
    // "<Window/>" is parsed as markup, while "main.xml" goes through load_file.
    return source.m_lpstr[0] == L'<' ? load_string(source.m_lpstr) : load_file(source.m_lpstr);
}

bool CXmlDocumentUI::save_file(LPCTSTR pstrPath) const
{
    // Being const, this method cannot record an error, so a null path or a failed write shows only
    // in the return value.
    if (pstrPath == nullptr) return false;
    return m_pDocument->save_file(pstrPath, L"", pugi::format_indent, pugi::encoding_utf8);
}

bool CXmlDocumentUI::save_to_default_file() const
{
    // The name is used without the resource folder, so a relative name resolves against the
    // current directory.
    return save_file(m_strFileName);
}

bool CXmlDocumentUI::Adopt(const pugi::xml_parse_result& result)
{
    if (!result) {
        CSkinString description;
        // The parser's description is narrow text; it is copied into a CSkinString before _Failed
        // stores it.
        description = result.description();
        return _Failed(description);
    }
    // m_pNode is the inherited handle, so the CXmlNodeUI methods called on the document act on its
    // document node, for example first_child giving the top-level element.
    m_pNode = m_pDocument->internal_object();
    return true;
}

bool CXmlDocumentUI::_Failed(LPCTSTR pstrError)
{
    // A later successful load does not clear this text, so GetError reports the most recent
    // failure.
    m_strError = pstrError;
    return false;
}

}  // namespace SkinUI
