// XML access for skins, language files and the resource index: a loaded document and handles to its
// nodes and attributes, with UTF-16 texts and the library's own value conversions.
#pragma once

#include "base/SkinGeometry.h"
#include "base/SkinString.h"
#include "base/UIDefines.h"
#include "skin/StringOrId.h"

#include <memory>

namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
struct xml_parse_result;
class xml_document;
}  // namespace pugi

namespace SkinUI {

// Node kinds, numbered as the parser numbers them.
enum xml_node_type_ui {
    node_null_ui,         // empty handle
    node_document_ui,     // the document itself
    node_element_ui,      // <name/>
    node_pcdata_ui,       // plain character data
    node_cdata_ui,        // <![CDATA[...]]>
    node_comment_ui,      // <!--...-->
    node_pi_ui,           // <?name ...?>
    node_declaration_ui,  // <?xml ...?>
    node_doctype_ui,      // <!DOCTYPE ...>
};

// A handle to one attribute: a copyable pointer into a document's tree that owns nothing and is valid
// while the document lives. An empty handle answers empty texts, false and the given defaults.
class SKINUI_API CXmlAttributeUI {
public:
    CXmlAttributeUI() = default;
    explicit CXmlAttributeUI(pugi::xml_attribute_struct* pAttr) : m_pAttr(pAttr) {}

    bool empty() const { return m_pAttr == nullptr; }
    bool operator!() const { return empty(); }
    explicit operator bool() const { return !empty(); }
    bool operator==(const CXmlAttributeUI& other) const { return m_pAttr == other.m_pAttr; }
    bool operator!=(const CXmlAttributeUI& other) const { return m_pAttr != other.m_pAttr; }
    pugi::xml_attribute_struct* internal_object() const { return m_pAttr; }

    LPCTSTR name() const;
    LPCTSTR value() const;
    bool set_name(LPCTSTR rhs);

    CXmlAttributeUI next_attribute() const;
    CXmlAttributeUI previous_attribute() const;

    LPCTSTR as_string(LPCTSTR def = L"") const;
    // Decimal or "0x" hexadecimal with an optional sign, clamped to the 32-bit range.
    int as_int(int def = 0) const;
    unsigned int as_uint(unsigned int def = 0) const;
    double as_double(double def = 0) const;
    float as_float(float def = 0) const;
    // True when the value begins with one of "1tTyY".
    bool as_bool(bool def = false) const;
    // A colour 0xAARRGGBB: leading blanks and one "#" skipped, then hexadecimal digits (an optional "0x");
    // 0 without digits or value, 0xFFFFFFFF beyond 32 bits. The argument is not used.
    DWORD as_uicolor(DWORD def = 0) const;
    // "x,y", "cx,cy" and "l,t,r,b" as CSkinPoint/CSkinSize/CSkinRect read them (missing numbers are 0);
    // the arguments when the value is missing or empty.
    CSkinPoint as_point(long x = 0, long y = 0) const;
    CSkinSize as_size(long cx = 0, long cy = 0) const;
    CSkinRect as_rect(long l = 0, long t = 0, long r = 0, long b = 0) const;

    bool set_value(LPCTSTR rhs);
    bool set_value(int rhs);
    bool set_value(unsigned int rhs);
    bool set_value(long rhs);
    bool set_value(unsigned long rhs);
    bool set_value(long long rhs);
    bool set_value(unsigned long long rhs);
    bool set_value(double rhs);
    bool set_value(double rhs, int precision);
    bool set_value(float rhs);
    bool set_value(float rhs, int precision);
    bool set_value(bool rhs);
    // "x,y", "cx,cy" and "l,t,r,b".
    bool set_value(const POINT& rhs);
    bool set_value(const SIZE& rhs);
    bool set_value(const RECT& rhs);
    // "0x%08X".
    bool set_uicolor(DWORD rhs);

private:
    pugi::xml_attribute_struct* m_pAttr = nullptr;
};

// A handle to one node, copyable like CXmlAttributeUI. Lookups by name compare exactly, case included;
// operations that yield a node or an attribute yield an empty handle when there is none.
class SKINUI_API CXmlNodeUI {
public:
    CXmlNodeUI() = default;
    explicit CXmlNodeUI(pugi::xml_node_struct* pNode) : m_pNode(pNode) {}

    bool empty() const { return m_pNode == nullptr; }
    bool operator!() const { return empty(); }
    explicit operator bool() const { return !empty(); }
    bool operator==(const CXmlNodeUI& other) const { return m_pNode == other.m_pNode; }
    bool operator!=(const CXmlNodeUI& other) const { return m_pNode != other.m_pNode; }
    xml_node_type_ui type() const;
    pugi::xml_node_struct* internal_object() const { return m_pNode; }

    // Empty texts for an empty handle or a node without one.
    LPCTSTR name() const;
    LPCTSTR value() const;
    bool set_name(LPCTSTR rhs);
    bool set_value(LPCTSTR rhs);

    CXmlNodeUI parent() const;
    // The document node of the tree.
    CXmlNodeUI root() const;
    CXmlNodeUI first_child() const;
    CXmlNodeUI last_child() const;
    CXmlNodeUI next_sibling() const;
    CXmlNodeUI next_sibling(LPCTSTR name) const;
    CXmlNodeUI previous_sibling() const;
    CXmlNodeUI previous_sibling(LPCTSTR name) const;
    CXmlNodeUI child(LPCTSTR name) const;
    CXmlAttributeUI first_attribute() const;
    CXmlAttributeUI last_attribute() const;
    CXmlAttributeUI attribute(LPCTSTR name) const;

    // The first child element with that name, appended when there is none.
    CXmlNodeUI child_auto(LPCTSTR name);
    // The attribute with that name, appended when there is none.
    CXmlAttributeUI attribute_auto(LPCTSTR name);

    CXmlAttributeUI append_attribute(LPCTSTR name);
    CXmlAttributeUI prepend_attribute(LPCTSTR name);
    CXmlAttributeUI insert_attribute_after(LPCTSTR name, const CXmlAttributeUI& attr);
    CXmlAttributeUI insert_attribute_before(LPCTSTR name, const CXmlAttributeUI& attr);
    CXmlAttributeUI append_copy(const CXmlAttributeUI& proto);
    CXmlAttributeUI prepend_copy(const CXmlAttributeUI& proto);
    CXmlAttributeUI insert_copy_after(const CXmlAttributeUI& proto, const CXmlAttributeUI& attr);
    CXmlAttributeUI insert_copy_before(const CXmlAttributeUI& proto, const CXmlAttributeUI& attr);

    CXmlNodeUI append_child(LPCTSTR name);
    CXmlNodeUI append_child(xml_node_type_ui type = node_element_ui);
    CXmlNodeUI prepend_child(LPCTSTR name);
    CXmlNodeUI prepend_child(xml_node_type_ui type = node_element_ui);
    CXmlNodeUI insert_child_after(LPCTSTR name, const CXmlNodeUI& node);
    CXmlNodeUI insert_child_after(xml_node_type_ui type, const CXmlNodeUI& node);
    CXmlNodeUI insert_child_before(LPCTSTR name, const CXmlNodeUI& node);
    CXmlNodeUI insert_child_before(xml_node_type_ui type, const CXmlNodeUI& node);
    CXmlNodeUI append_copy(const CXmlNodeUI& proto);
    CXmlNodeUI prepend_copy(const CXmlNodeUI& proto);
    CXmlNodeUI insert_copy_after(const CXmlNodeUI& proto, const CXmlNodeUI& node);
    CXmlNodeUI insert_copy_before(const CXmlNodeUI& proto, const CXmlNodeUI& node);
    CXmlNodeUI append_move(const CXmlNodeUI& moved);
    CXmlNodeUI prepend_move(const CXmlNodeUI& moved);
    CXmlNodeUI insert_move_after(const CXmlNodeUI& moved, const CXmlNodeUI& node);
    CXmlNodeUI insert_move_before(const CXmlNodeUI& moved, const CXmlNodeUI& node);

    bool remove_attribute(const CXmlAttributeUI& attr);
    bool remove_attribute(LPCTSTR name);
    bool remove_attributes();
    bool remove_child(const CXmlNodeUI& node);
    bool remove_child(LPCTSTR name);
    bool remove_children();

protected:
    pugi::xml_node_struct* m_pNode = nullptr;
};

// A parsed XML document; its handle points at the document node after a successful load, and the first
// child of that node is the first top-level node. Every load parses with all of the parser's options
// (processing instructions, comments, CDATA, escapes, end-of-line and attribute whitespace
// normalisation, declaration, DOCTYPE). A failed load keeps the handle of an earlier document and sets
// the error text.
class SKINUI_API CXmlDocumentUI : public CXmlNodeUI {
public:
    CXmlDocumentUI();
    ~CXmlDocumentUI();
    CXmlDocumentUI(const CXmlDocumentUI&) = delete;
    CXmlDocumentUI& operator=(const CXmlDocumentUI&) = delete;

    // Reads pstrName through the process-wide resource settings (the resource folder, or the
    // resource ZIP with the name compared without case and backslashes as forward slashes) and parses it.
    // Documents above 4 MiB are refused. The name is never tried as a path of its own.
    bool load_file(LPCTSTR pstrName);
    // Parses bytes whose encoding is detected (byte-order mark or first characters, else UTF-8).
    bool load_buffer(const void* pContents, size_t nSize);
    // Parses a UTF-16 text up to its terminator.
    bool load_string(LPCTSTR pstrContents);
    // An executable resource of the module (pstrType set); otherwise inline markup beginning with "<" or
    // a file of the resource source. An integer identifier without a type names nothing.
    bool load_source(STRINGorID source, LPCTSTR pstrType, HMODULE hModule);
    // The text of the last failed load: one of the reading errors of load_file ("Error opening file",
    // "File is empty", "File too large", "Could not read file", "Error opening zip file", "Could not find
    // ziped file", "Could not unzip file") or the parser's description. Empty before any failure.
    LPCTSTR GetError() const { return m_strError; }

    // Writes UTF-8, one node per line, without indentation.
    bool save_file(LPCTSTR pstrPath) const;
    // save_file to the name given to the last load_file, as given (without the resource folder).
    bool save_to_default_file() const;

protected:
    // Stores the error text and returns false.
    bool _Failed(LPCTSTR pstrError);

private:
    // Points the handle at the parsed document, or stores the parser's description and returns false.
    bool Adopt(const pugi::xml_parse_result& result);

    std::unique_ptr<pugi::xml_document> m_pDocument;
    CSkinString m_strFileName;
    CSkinString m_strError;
};

}  // namespace SkinUI
