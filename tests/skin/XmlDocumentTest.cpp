// XML access: navigation, editing, value conversions, encodings, errors and reading through the sources.
#include "SkinTestSupport.h"
#include "manager/PaintManagerUI.h"
#include "skin/XmlDocumentUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace skintest;
using SkinUI::CPaintManagerUI;
using SkinUI::CXmlAttributeUI;
using SkinUI::CXmlDocumentUI;
using SkinUI::CXmlNodeUI;

namespace {

// The size limit the document loader accepts: Limit.xml of exactly this size loads, and Over.xml,
// one byte larger, fails with "File too large".
const size_t kLimit = 4 * 1024 * 1024;

// The names of a node's children, or of its attributes, joined by spaces.
std::wstring ChildNames(const CXmlNodeUI& node)
{
    std::wstring names;
    for (CXmlNodeUI child = node.first_child(); child; child = child.next_sibling())
        names += (names.empty() ? L"" : L" ") + std::wstring(child.name());
    return names;
}

std::wstring AttributeNames(const CXmlNodeUI& node)
{
    std::wstring names;
    for (CXmlAttributeUI attr = node.first_attribute(); attr; attr = attr.next_attribute())
        names += (names.empty() ? L"" : L" ") + std::wstring(attr.name());
    return names;
}

// A document whose single attribute "v" has the given value, or no attribute for a null value.
class CValueDoc {
public:
    // When built with a null value there is no attribute, so Attr returns the null attribute; this
    // is how the tests reach each converter's default.
    explicit CValueDoc(LPCTSTR value)
    {
        m_doc.load_string(L"<e/>");
        if (value != nullptr) m_doc.first_child().append_attribute(L"v").set_value(value);
    }
    CXmlAttributeUI Attr() const { return m_doc.first_child().attribute(L"v"); }

private:
    CXmlDocumentUI m_doc;
};

// A well-formed document of exactly the given size.
std::string DocumentOfSize(size_t size)
{
    // Head and tail are 12 characters each, so size must be at least 24. The filler sits inside a
    // comment and is never parsed as markup; for a size of 4194304 the filler is 4194280 'x'
    // characters.
    const std::string head = "<Window><!--";
    const std::string tail = "--></Window>";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

TEST(XmlDocumentTest, NavigatesEveryKindOfNode)
{
    CXmlDocumentUI doc;
    // The declaration, doctype, comment and processing instruction come before the root, in this
    // order.
    ASSERT_TRUE(
        doc.load_string(L"<?xml version=\"1.0\"?><!DOCTYPE Window><!-- c --><?pi data?>"
                        L"<Window size=\"1,2\" Size=\"3\"><Font id=\"0\"/>text<![CDATA[<raw>]]>"
                        L"<Font id=\"1\"/><Label/><Font id=\"2\"/></Window>"));
    EXPECT_EQ(doc.type(), SkinUI::node_document_ui);
    std::vector<SkinUI::xml_node_type_ui> kinds;
    for (CXmlNodeUI node = doc.first_child(); node; node = node.next_sibling())
        kinds.push_back(node.type());
    EXPECT_EQ(kinds, (std::vector<SkinUI::xml_node_type_ui>{SkinUI::node_declaration_ui, SkinUI::node_doctype_ui,
                                                            SkinUI::node_comment_ui, SkinUI::node_pi_ui,
                                                            SkinUI::node_element_ui}));

    const CXmlNodeUI window = doc.child(L"Window");
    ASSERT_TRUE(window);
    // Element names are case-sensitive, and so are attribute names: "size" and "Size" are separate
    // attributes.
    EXPECT_FALSE(doc.child(L"window"));
    EXPECT_STREQ(window.attribute(L"size").value(), L"1,2");
    EXPECT_STREQ(window.attribute(L"Size").value(), L"3");
    // The window has exactly two attributes, so the first one's next is the last, and the last
    // one's previous is the first.
    EXPECT_EQ(window.first_attribute().next_attribute(), window.last_attribute());
    EXPECT_EQ(window.last_attribute().previous_attribute(), window.first_attribute());
    EXPECT_EQ(window.parent(), doc);
    EXPECT_EQ(window.first_child().root(), doc);

    const CXmlNodeUI first = window.child(L"Font");
    EXPECT_STREQ(first.next_sibling().value(), L"text");
    EXPECT_EQ(first.next_sibling().type(), SkinUI::node_pcdata_ui);
    EXPECT_STREQ(first.next_sibling().next_sibling().value(), L"<raw>");
    EXPECT_STREQ(first.next_sibling(L"Font").attribute(L"id").value(), L"1");
    EXPECT_STREQ(window.last_child().previous_sibling(L"Font").attribute(L"id").value(), L"1");
    EXPECT_STREQ(window.last_child().attribute(L"id").value(), L"2");
    // The children are Font, the text node, the CDATA node, Font, Label and Font; the two unnamed
    // nodes produce three spaces in a row.
    EXPECT_STREQ(ChildNames(window).c_str(), L"Font   Font Label Font");

    const CXmlNodeUI none = window.child(L"Missing");
    // Every query on a null node returns another null node or empty text, and edits on one fail,
    // so call chains need no checks in between.
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(!none);
    EXPECT_EQ(none.type(), SkinUI::node_null_ui);
    EXPECT_STREQ(none.name(), L"");
    EXPECT_STREQ(none.value(), L"");
    EXPECT_FALSE(none.child(L"x"));
    EXPECT_FALSE(none.first_attribute());
    EXPECT_FALSE(none.parent());
    EXPECT_FALSE(CXmlNodeUI().append_child(L"x"));
    EXPECT_FALSE(CXmlNodeUI().remove_children());
    // Wrapping the internal object again gives a handle equal to the original, so equality
    // compares nodes, not wrappers.
    EXPECT_EQ(CXmlNodeUI(window.internal_object()), window);
}

TEST(XmlDocumentTest, EditsTheTree)
{
    CXmlDocumentUI doc;
    ASSERT_TRUE(doc.load_string(L"<a x=\"1\"><b/><c/></a>"));
    CXmlNodeUI a = doc.child(L"a");
    CXmlNodeUI b = a.child(L"b");
    const CXmlNodeUI c = a.child(L"c");

    a.prepend_attribute(L"first");
    a.append_attribute(L"last");
    // insert_attribute_after and insert_attribute_before place the new attribute next to the given
    // one, which gives the order checked below.
    a.insert_attribute_after(L"afterX", a.attribute(L"x"));
    a.insert_attribute_before(L"beforeX", a.attribute(L"x"));
    EXPECT_EQ(AttributeNames(a), L"first beforeX x afterX last");
    // attribute_auto returns the attribute if it exists; otherwise it appends a new one at the
    // end.
    EXPECT_EQ(a.attribute_auto(L"x"), a.attribute(L"x"));
    a.attribute_auto(L"added").set_value(L"v");
    EXPECT_STREQ(a.last_attribute().value(), L"v");
    EXPECT_TRUE(a.remove_attribute(L"first"));
    EXPECT_TRUE(a.remove_attribute(a.attribute(L"last")));
    // Removing an attribute that is already gone returns false.
    EXPECT_FALSE(a.remove_attribute(L"first"));
    EXPECT_EQ(AttributeNames(a), L"beforeX x afterX added");

    a.prepend_child(L"p");
    a.append_child(L"z");
    a.insert_child_after(L"afterB", b);
    a.insert_child_before(L"beforeC", c);
    a.append_child(SkinUI::node_comment_ui).set_value(L"note");
    // The trailing space is the comment node, whose name is empty.
    EXPECT_EQ(ChildNames(a), L"p b afterB beforeC c z ");
    EXPECT_EQ(a.child_auto(L"b"), b);
    EXPECT_STREQ(a.child_auto(L"new").name(), L"new");

    // The copied attribute keeps its value, and copying b afterwards takes that attribute along.
    b.append_copy(a.attribute(L"x"));
    EXPECT_STREQ(b.attribute(L"x").value(), L"1");
    a.append_copy(b);
    EXPECT_STREQ(a.last_child().attribute(L"x").value(), L"1");
    // Move operations relocate an existing node instead of copying it: c first goes to the front,
    // then to just after b.
    a.prepend_move(c);
    EXPECT_STREQ(a.first_child().name(), L"c");
    a.insert_move_after(c, b);
    EXPECT_STREQ(b.next_sibling().name(), L"c");

    EXPECT_TRUE(a.remove_child(L"p"));
    EXPECT_TRUE(a.remove_child(b));
    // remove_child(b) removes the original b, while the copy appended earlier remains and is the
    // final "b"; the double space comes from the comment node.
    EXPECT_EQ(ChildNames(a), L"c afterB beforeC z  new b");
    EXPECT_TRUE(a.remove_attributes());
    EXPECT_FALSE(a.first_attribute());
    // Both bulk removals report true and leave the node with no attributes and no children.
    EXPECT_TRUE(a.remove_children());
    EXPECT_FALSE(a.first_child());
}

TEST(XmlDocumentTest, ConvertsColoursWithTheSkinSyntax)
{
    // The cases show an optional "#" or "0x" marker, with leading whitespace skipped. Digits are
    // always read as hexadecimal, six digits leave alpha at 0, a sign is accepted, and a value
    // beyond 32 bits saturates to 0xFFFFFFFF.
    const struct {
        LPCTSTR value;
        DWORD colour;
    } cases[] = {
        {L"#FFB9B9B9", 0xFFB9B9B9},  // opaque grey
        {L"0xFFB9B9B9", 0xFFB9B9B9},
        {L"0x444444", 0x00444444},  // alpha 0
        {L"0x5078DEF", 0x05078DEF},
        {L"  \t#ff0000", 0x00FF0000},
        {L"#0XABCDEF01", 0xABCDEF01},
        {L"12", 0x12},
        {L"+1f", 0x1F},
        {L"-1", 0xFFFFFFFF},
        {L"0x1FFFFFFFF", 0xFFFFFFFF},  // beyond 32 bits
        {L"FFz9", 0xFF},
        {L"zz", 0},
        {L"##12", 0},
        {L"", 0},
        {nullptr, 0},  // missing, whatever the default
    };
    for (const auto& c : cases) {
        const CValueDoc doc(c.value);
        // Parsing stops at the first non-hex character, so "FFz9" gives 0xFF. Text with no leading
        // digit gives 0, and a missing attribute gives 0 even though a default is passed.
        EXPECT_EQ(doc.Attr().as_uicolor(0x12345678), c.colour) << (c.value ? c.value : L"(missing)");
    }
}

TEST(XmlDocumentTest, ConvertsGeometryAndNumbers)
{
    // A rectangle with three numbers gets 0 for the fourth rather than the default; only an empty
    // or missing value falls back to all four defaults.
    EXPECT_STREQ(CValueDoc(L"1,2,3").Attr().as_rect(9, 9, 9, 9).ToString(), L"1,2,3,0");
    EXPECT_STREQ(CValueDoc(L"1,2,3,4").Attr().as_rect().ToString(), L"1,2,3,4");
    EXPECT_STREQ(CValueDoc(L"").Attr().as_rect(5, 6, 7, 8).ToString(), L"5,6,7,8");
    EXPECT_STREQ(CValueDoc(nullptr).Attr().as_rect(5, 6, 7, 8).ToString(), L"5,6,7,8");
    const SkinUI::CSkinPoint pt = CValueDoc(L"-3,4").Attr().as_point(9, 9);
    EXPECT_EQ(pt.x, -3);
    EXPECT_EQ(pt.y, 4);
    const SkinUI::CSkinSize sz = CValueDoc(nullptr).Attr().as_size(7, 8);
    EXPECT_EQ(sz.cx, 7);
    EXPECT_EQ(sz.cy, 8);
    EXPECT_EQ(CValueDoc(L"640,420").Attr().as_size().cx, 640);

    // Integers accept a 0x prefix after a sign and clamp to the int range, so 99999999999 gives
    // 2147483647.
    EXPECT_EQ(CValueDoc(L"0x10").Attr().as_int(), 16);
    EXPECT_EQ(CValueDoc(L"-0x10").Attr().as_int(), -16);
    EXPECT_EQ(CValueDoc(L"99999999999").Attr().as_int(), 2147483647);
    EXPECT_EQ(CValueDoc(L"-99999999999").Attr().as_int(), -2147483647 - 1);
    EXPECT_EQ(CValueDoc(nullptr).Attr().as_int(-5), -5);
    EXPECT_EQ(CValueDoc(L"4000000000").Attr().as_uint(), 4000000000u);
    EXPECT_DOUBLE_EQ(CValueDoc(L"2.5").Attr().as_double(), 2.5);
    EXPECT_FLOAT_EQ(CValueDoc(nullptr).Attr().as_float(1.5f), 1.5f);
    // The result is true when the first character is 1, t, T, y or Y. A present attribute that
    // does not start that way is false even with a default of true, as " true" shows; only a
    // missing attribute returns the default.
    for (LPCTSTR yes : {L"1", L"true", L"T", L"yes", L"Y"})
        EXPECT_TRUE(CValueDoc(yes).Attr().as_bool()) << yes;
    for (LPCTSTR no : {L"0", L"false", L"no", L" true"})
        EXPECT_FALSE(CValueDoc(no).Attr().as_bool(true)) << no;
    EXPECT_TRUE(CValueDoc(nullptr).Attr().as_bool(true));
    EXPECT_STREQ(CValueDoc(nullptr).Attr().as_string(L"dflt"), L"dflt");
    EXPECT_STREQ(CValueDoc(L"text").Attr().as_string(L"dflt"), L"text");
}

TEST(XmlDocumentTest, WritesValues)
{
    CXmlDocumentUI doc;
    ASSERT_TRUE(doc.load_string(L"<e/>"));
    CXmlAttributeUI attr = doc.first_child().append_attribute(L"v");
    // Each setter replaces the previous value and returns true; the list runs in order on the same
    // attribute.
    const std::vector<std::pair<std::function<bool()>, LPCTSTR>> cases = {
        {[&] { return attr.set_value(L"text"); }, L"text"},
        {[&] { return attr.set_value(-42); }, L"-42"},
        {[&] { return attr.set_value(4000000000u); }, L"4000000000"},
        {[&] { return attr.set_value(-12345678901LL); }, L"-12345678901"},
        {[&] { return attr.set_value(true); }, L"true"},
        {[&] { return attr.set_value(1.0 / 3, 3); }, L"0.333"},
        {[&] {
             return attr.set_value(POINT{-1, 2});
         },
         L"-1,2"},
        {[&] {
             return attr.set_value(SIZE{640, 420});
         },
         L"640,420"},
        {[&] {
             return attr.set_value(RECT{1, 2, 3, 4});
         },
         L"1,2,3,4"},
        {[&] { return attr.set_uicolor(0x5078DE); }, L"0x005078DE"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.first());
        EXPECT_STREQ(attr.value(), c.second);
    }
    // A default-constructed attribute refuses every write.
    EXPECT_FALSE(CXmlAttributeUI().set_value(1));
    // set_uicolor writes "0x" and eight upper-case hex digits, which as_uicolor reads back
    // unchanged.
    EXPECT_EQ(CValueDoc(L"0x005078DE").Attr().as_uicolor(), 0x005078DEu);
}

TEST(XmlDocumentTest, DetectsTheEncodingOfBuffers)
{
    const std::wstring text = L"安装 Vexmora";
    const std::string utf8 = "<a t=\"" + Utf8(text) + "\"/>";
    std::string utf16le;
    // Each UTF-16 code unit is split into its low byte, then its high byte; the next loop swaps
    // every pair to make the big-endian form.
    for (const wchar_t ch : L"<a t=\"" + text + L"\"/>") {
        utf16le += char(ch & 0xFF);
        utf16le += char(ch >> 8);
    }
    std::string utf16be;
    for (size_t i = 0; i < utf16le.size(); i += 2)
        utf16be += std::string{utf16le[i + 1], utf16le[i]};
    // Only UTF-16LE is also tried without a BOM, where it is recognised from the byte pattern of
    // its opening characters.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"UTF-8", utf8},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8},
        {"UTF-16LE with BOM", "\xFF\xFE" + utf16le},
        {"UTF-16LE by its first characters", utf16le},
        {"UTF-16BE with BOM", "\xFE\xFF" + utf16be},
    };
    for (const auto& c : cases) {
        CXmlDocumentUI doc;
        ASSERT_TRUE(doc.load_buffer(c.second.data(), c.second.size())) << c.first;
        EXPECT_EQ(std::wstring(doc.child(L"a").attribute(L"t").value()), text) << c.first;
    }
}

TEST(XmlDocumentTest, ParsesWithEveryOption)
{
    CXmlDocumentUI doc;
    // Loading turns a tab and a CR LF in an attribute into one space each, decodes named and
    // numeric character references, and turns CR LF in text into LF.
    ASSERT_TRUE(doc.load_string(L"<a v=\"x\ty\r\nz\" e=\"&lt;&amp;&#x4E2D;\">line1\r\nline2</a>"));
    const CXmlNodeUI a = doc.child(L"a");
    EXPECT_STREQ(a.attribute(L"v").value(), L"x y z");
    EXPECT_STREQ(a.attribute(L"e").value(), L"<&中");
    EXPECT_STREQ(a.first_child().value(), L"line1\nline2");
}

TEST(XmlDocumentTest, FailedLoadKeepsTheEarlierDocument)
{
    CXmlDocumentUI doc;
    // A fresh document has no error text and no content.
    EXPECT_STREQ(doc.GetError(), L"");
    EXPECT_TRUE(doc.empty());
    EXPECT_FALSE(doc.load_string(L"<a><b></a>"));
    // A failed string load records the parser's message and leaves the document empty.
    EXPECT_STREQ(doc.GetError(), L"Start-end tags mismatch");
    EXPECT_TRUE(doc.empty());
    EXPECT_FALSE(doc.load_buffer(nullptr, 0));
    EXPECT_STRNE(doc.GetError(), L"");

    ASSERT_TRUE(doc.load_string(L"<Window size=\"1,1\"/>"));
    // After a good load, a failed file load keeps both the tree and the root handle; the error
    // text is replaced on each failure.
    const CXmlNodeUI handle = doc;
    EXPECT_FALSE(doc.load_file(L"Z:\\definitely\\missing.xml"));
    EXPECT_STREQ(doc.GetError(), L"Error opening file");
    EXPECT_EQ(CXmlNodeUI(doc), handle);
    EXPECT_STREQ(doc.child(L"Window").attribute(L"size").value(), L"1,1");
    EXPECT_FALSE(doc.load_string(L"<unclosed"));
    EXPECT_STRNE(doc.GetError(), L"Error opening file");
    EXPECT_EQ(CXmlNodeUI(doc), handle);
}

// The same documents read from each kind of resource source.
class XmlSourceTest : public ::testing::TestWithParam<int> {
protected:
    // The enumerators are the test parameters 0 to 3, in the order SourceName names them.
    enum { kFolder, kZipFile, kCachedZipFile, kMemoryZip };

    void SetUp() override
    {
        // Term and the resource path come first, because these settings are process-wide and a
        // cached archive from another test would otherwise stay in force.
        CPaintManagerUI::Term();
        CPaintManagerUI::SetResourcePath(m_folder.Path().c_str());
        const std::vector<std::pair<std::string, std::string>> files = {
            {"MainFrame.xml", FixtureMainFrameXml()},
            {"lang/english/text.xml", "<Res><Text id=\"1\" value=\"One\"/></Res>"},
            {"Empty.xml", ""},
            {"Limit.xml", DocumentOfSize(kLimit)},
            {"Over.xml", DocumentOfSize(kLimit + 1)},
            {"Broken.xml", "<Window>"},
        };
        std::vector<TZipFixtureEntry> entries;
        for (const auto& file : files) {
            // Files are written to disk only for the folder source, so a folder run has no archive
            // and a ZIP run has no loose files.
            if (GetParam() == kFolder) m_folder.Write(Widen(file.first), file.second);
            entries.push_back(Deflated(file.first, file.second));
        }
        // An entry whose CRC no longer matches its data.
        entries.push_back(Deflated("Damaged.xml", "<Damaged/>"));
        TZipImage image = BuildZip(entries);
        // Offset 16 in a central record and offset 14 in a local header are the CRC fields;
        // zeroing both makes the entry's CRC disagree with its data. The folder source never gets
        // Damaged.xml, so it reports the file as unopened.
        PutDword(image.bytes, image.centralHeaders.back() + 16, 0);
        PutDword(image.bytes, image.localHeaders.back() + 14, 0);
        m_archive = image.bytes;
        if (GetParam() == kZipFile || GetParam() == kCachedZipFile) {
            m_folder.Write(L"skin.zip", m_archive);
            CPaintManagerUI::SetResourceZip(L"skin.zip", GetParam() == kCachedZipFile);
        } else if (GetParam() == kMemoryZip) {
            // The archive points at m_archive, a member, so the bytes stay in place until TearDown
            // calls Term.
            CPaintManagerUI::SetResourceZip(&m_archive[0], unsigned(m_archive.size()));
        }
    }

    void TearDown() override
    {
        CPaintManagerUI::Term();
        CPaintManagerUI::SetResourcePath(L"");
    }

    bool IsZip() const { return GetParam() != kFolder; }

    CTempFolder m_folder;
    std::string m_archive;
};

TEST_P(XmlSourceTest, LoadsDocumentsByName)
{
    CXmlDocumentUI doc;
    ASSERT_TRUE(doc.load_file(L"MainFrame.xml")) << doc.GetError();
    const CXmlNodeUI window = doc.child(L"Window");
    EXPECT_STREQ(window.attribute(L"size").value(), L"640,420");
    // The second Font of the fixture's window has a non-ASCII name, which checks that the decoded
    // text survives each source.
    EXPECT_STREQ(window.child(L"Font").next_sibling(L"Font").attribute(L"name").value(), L"微软雅黑");
    EXPECT_EQ(window.attribute(L"shadowcolor").as_uicolor(), 0xFF202020u);

    // Backslashes and capitals find the entry written with slashes and lower case.
    ASSERT_TRUE(doc.load_file(L"Lang\\English\\Text.xml")) << doc.GetError();
    EXPECT_STREQ(doc.child(L"Res").child(L"Text").attribute(L"value").value(), L"One");
    // Limit.xml is exactly kLimit bytes and must still load.
    ASSERT_TRUE(doc.load_file(L"Limit.xml")) << doc.GetError();
}

TEST_P(XmlSourceTest, ReportsWhyADocumentDidNotLoad)
{
    struct {
        LPCTSTR name;
        LPCTSTR folderError;
        LPCTSTR zipError;
    } cases[] = {
        {L"Missing.xml", L"Error opening file", L"Could not find ziped file"},
        {L"Empty.xml", L"File is empty", L"File is empty"},
        {L"Over.xml", L"File too large", L"File too large"},
        {L"Broken.xml", L"Start-end tags mismatch", L"Start-end tags mismatch"},
        {L"Damaged.xml", L"Error opening file", L"Could not unzip file"},
    };
    for (const auto& c : cases) {
        CXmlDocumentUI doc;
        EXPECT_FALSE(doc.load_file(c.name)) << c.name;
        // Folder and archive sources report different texts for a missing or damaged document, but
        // the same texts for empty, oversized and malformed ones.
        EXPECT_STREQ(doc.GetError(), IsZip() ? c.zipError : c.folderError) << c.name;
    }
}

std::string SourceName(const ::testing::TestParamInfo<int>& param)
{
    const char* const names[] = {"Folder", "ZipFile", "CachedZipFile", "MemoryZip"};
    // Indexed by the parameter value, so the order must match the enumerators.
    return names[param.param];
}

INSTANTIATE_TEST_SUITE_P(Sources, XmlSourceTest, ::testing::Values(0, 1, 2, 3), SourceName);

TEST(XmlDocumentTest, MissingArchiveIsReported)
{
    CPaintManagerUI::Term();
    CPaintManagerUI::SetResourcePath(L"Z:\\nowhere");
    for (const bool cached : {false, true}) {
        // The uncached and cached forms both report the same error when the archive is missing.
        CPaintManagerUI::SetResourceZip(L"skin.zip", cached);
        CXmlDocumentUI doc;
        EXPECT_FALSE(doc.load_file(L"MainFrame.xml"));
        EXPECT_STREQ(doc.GetError(), L"Error opening zip file");
    }
    CPaintManagerUI::Term();
    CPaintManagerUI::SetResourcePath(L"");
}

TEST(XmlDocumentTest, SavesOneNodePerLineWithoutIndentation)
{
    CTempFolder folder;
    CXmlDocumentUI doc;
    ASSERT_TRUE(doc.load_string(L"<a><b x=\"中\"/><c>t</c></a>"));
    const std::wstring path = folder.File(L"out.xml");
    ASSERT_TRUE(doc.save_file(path.c_str()));
    CXmlDocumentUI reread;
    // load_file resolves names under the resource path, so the path is pointed at the folder to
    // read the saved file back.
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    ASSERT_TRUE(reread.load_file(L"out.xml"));
    EXPECT_STREQ(reread.child(L"a").child(L"b").attribute(L"x").value(), L"中");
    CPaintManagerUI::SetResourcePath(L"");
    // Saving fails for a null path and for a folder that does not exist.
    EXPECT_FALSE(doc.save_file(nullptr));
    EXPECT_FALSE(doc.save_file(L"Z:\\no\\such\\folder\\out.xml"));

    // The raw bytes are read back to check the exact layout: declaration first, one node per line,
    // no indentation, a space before "/>", and UTF-8 text.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char bytes[256] = {};
    DWORD read = 0;
    ::ReadFile(file, bytes, sizeof(bytes) - 1, &read, nullptr);
    ::CloseHandle(file);
    EXPECT_EQ(std::string(bytes, read), "<?xml version=\"1.0\"?>\n<a>\n<b x=\"\xE4\xB8\xAD\" />\n<c>t</c>\n</a>\n");
}

TEST(XmlDocumentTest, SavesToTheNameGivenToTheLastLoad)
{
    CTempFolder skin;
    skin.Write(L"Doc.xml", "<Doc/>");
    CTempFolder current;
    const SkinUI::CSkinString previous = CPaintManagerUI::GetCurrentPath();
    CPaintManagerUI::SetCurrentPath(current.Path().c_str());
    CPaintManagerUI::SetResourcePath(skin.Path().c_str());
    CXmlDocumentUI doc;
    ASSERT_TRUE(doc.load_file(L"Doc.xml"));
    doc.child(L"Doc").append_attribute(L"saved").set_value(true);
    // The name given to the last load, "Doc.xml", is saved relative to the current path rather
    // than the resource folder, so the check reads it back with the resource path pointed at the
    // current folder.
    EXPECT_TRUE(doc.save_to_default_file());
    CPaintManagerUI::SetResourcePath(current.Path().c_str());
    CXmlDocumentUI saved;
    ASSERT_TRUE(saved.load_file(L"Doc.xml"));
    EXPECT_TRUE(saved.child(L"Doc").attribute(L"saved").as_bool());
    // The current path is restored and the resource path cleared, so later tests do not inherit
    // them.
    CPaintManagerUI::SetCurrentPath(previous);
    CPaintManagerUI::SetResourcePath(L"");
}

}  // namespace
