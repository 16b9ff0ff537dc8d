#include "ReferenceWriter.h"

#include "builder/WindowAttributes.h"
#include "control/AttributeTable.h"
#include "control/ControlFactory.h"
#include "control/ExtraControlsUI.h"

#include <cwchar>
#include <set>
#include <vector>

namespace SkinDoc {

namespace {

using SkinUI::AttributeKind;
using SkinUI::TAttribute;
using SkinUI::TAttributeTable;

const wchar_t kIntroduction[] =
    LR"(# Skin format reference

Written by `tools/skindoc` from the attribute tables of the `SkinUI` library; do not edit it by hand. The
test `skin_format_reference` fails when this file and the tables differ; `tools/skindoc/check.py --write
<build tree>` writes it anew.

A skinned window describes its look in a skin: XML documents that set the window, declare fonts, images,
default attributes and styles, and nest the controls; the images they name; and one folder of texts per
language. The library builds a control tree from a document (`CDialogBuilder`), lays it out, paints it and
reports what the user does as named notifications.

- [Skin package](#skin-package)
- [Skin documents](#skin-documents): [Window](#window), [Font](#font), [Image](#image),
  [Default](#default), [Style](#style), [Import](#import), [Include](#include)
- [Value kinds](#value-kinds), [Image descriptors](#image-descriptors), [Markup text](#markup-text)
- [Controls](#controls)
- [Language packages](#language-packages)

## Skin package

A skin is read from a folder or from a ZIP archive, which may itself be stored in the executable as a
resource (the installer keeps its skin as a resource of type `ZIPRES`). The program sets where names are
looked up before it creates its first window: `CPaintManagerUI::SetResourcePath` for the folder,
`SetResourceZip` for an archive file or a block of memory. Every name a skin uses is relative to that
place; in an archive, letter case does not matter and `\` and `/` are the same.

    MainFrame.xml                 a window description (any name; the program passes it to the builder)
    MsgWnd.xml                    another window
    btn_close.png, page_home.png  images named by the documents (PNG, JPEG, BMP, GIF, TGA, SVG ...)
    btn_close@150.png             optional: the same image drawn for 150 % DPI, coordinates as at 100 %
    Lang/English/MainFrame.lng    the English texts of MainFrame.xml
    Lang/English/StringTable.lng  texts not tied to a control
    Lang/ChineseSimplified/...    the same files for another language

A resource index can give documents and images short identifiers: a document whose root has a child `Res`
with children `<Image id="logo" path="img/logo.png"/>` and `<Xml id="main" path="MainFrame.xml"/>`, read
with `CResourceManager::LoadResource`. A name the builder or an image loader is given is first looked up
among these identifiers.

## Skin documents

    <?xml version="1.0" encoding="UTF-8"?>
    <Window size="420,260" caption="0,0,0,32" showshadow="true">
        <Font id="0" name="Segoe UI" size="14" default="true"/>
        <Image name="logo.png"/>
        <Default name="Button" value="height=&quot;30&quot; textcolor=&quot;#FF202020&quot;"/>
        <Style name="link" value="textcolor=&quot;#FF3C8CE6&quot; cursor=&quot;hand&quot;"/>
        <VerticalLayout bkcolor="#FFFFFFFF" inset="16,16,16,16" childpadding="8">
            <Label name="title" text="Settings" font="0"/>
            <Button name="ok" style="link" text="OK" resourceid="2"/>
            <Include source="Footer.xml"/>
        </VerticalLayout>
    </Window>

The root element frames the document; it never becomes a control. When it is named `Window` (any case)
its attributes set up the window, once per window: a second document built for the same window (an
`Include`, a dialog part) adds its fonts, images, defaults and styles but leaves the window settings alone.
The resource elements `Font`, `Image`, `Default`, `Style` and `Import` count only as children of the root.
Every other element is a control, named after its class (`Button` is the class `CButtonUI`; any letter
case). A control's attributes are applied in this order: the default attribute list of its element name,
then its `style` attribute, then its other attributes as written, so each overrides the one before. Its
children are built before its own attributes are applied. An element the library does not know is
offered to plug-ins and to the window's `IDialogBuilderCallback`; if none makes a control, a message box
names it and its subtree is passed over.

Attribute names of the resource elements are matched exactly (lower case). In these elements and in
`Window`, booleans are true when they begin with `1`, `t`, `T`, `y` or `Y`, integers may be written in
hexadecimal after `0x`, and sizes and rectangles that cannot be read are zeros.

)";

const wchar_t kResourceElements[] =
    LR"(### Font

`<Font id="1" name="Segoe UI" size="23" bold="true"/>` adds a font that controls select with `font="1"`.

| Attribute | Value | Default | Meaning |
|---|---|---|---|
| `id` | integer | -1 | Index controls name; a font without an id (or a negative one) is ignored. |
| `name` | text | | Face name. |
| `size` | integer | 12 | Height in pixels at 100 % DPI; the window scales it. |
| `bold`, `underline`, `italic` | boolean | false | Style. |
| `default` | boolean | false | Also the window's default font (used where no font is set). |
| `shared` | boolean | false | Shared by every window of the process instead of this one. |

### Image

`<Image name="logo.png"/>` loads an image when the document is built, so that its first paint does not
wait for it. Images named anywhere else are loaded on first use.

| Attribute | Value | Default | Meaning |
|---|---|---|---|
| `name` | text | | The image file (or resource-index identifier). |
| `restype` | text | | Executable-resource type to load it from instead of the skin. |
| `mask` | colour | 0 | Pixels of this colour become transparent. |
| `shared` | boolean | false | Shared by every window. |

### Default

`<Default name="Button" value="height=&quot;30&quot;"/>` gives every `Button` element of the window (the
element name exactly as written here) this attribute list before its own attributes. The value is an
attribute list (see [Style](#style)); `shared="true"` makes it apply to every window.

### Style

`<Style name="link" value="textcolor=&quot;#FF3C8CE6&quot; cursor=&quot;hand&quot;"/>` names an attribute
list. A control applies it with `style="link"`; in fact any attribute whose value is the name of a style
applies that style instead of setting the attribute. `shared="true"` makes the style known to every window.

An attribute list is `name="value"` pairs separated by one blank or one comma; inside the XML attribute
the quotes are written `&quot;`. A value may hold single-quoted parts after an `=`, so image descriptors
fit: `normalimage="file='a.png' source='0,0,14,14'"`. A list stops at the first pair it cannot read; the
pairs before it stay applied.

### Import

`<Import fontfile="fonts/Inter.ttf"/>` installs a font file of the skin for this process, so a `Font` can
name its face.

### Include

`<Include source="Footer.xml" count="1"/>` builds another document's controls in place of the element, as
siblings of the elements around it, `count` times (default 1; below 1 nothing). Its root's resource
elements are added too. For a document loaded from an executable resource, `source` is the resource
identifier of the included one.

)";

const wchar_t kDescriptorsAndMarkup[] =
    LR"(## Image descriptors

Wherever a value is an image, it is either a bare file name (`pro_bk.png`: the whole image stretched over
the control) or keys with single-quoted values, separated by single blanks:
`file='btn.png' source='0,0,80,30' corner='4,4,4,4' dest='2,2,82,32'`. A value without its closing quote
is dropped with its key. Rectangles are relative to the control (`dest`) or in image pixels (`source`,
`corner`).

| Key | Value | Meaning |
|---|---|---|
| `file`, `res` | text | The image. |
| `restype` | text | Executable-resource type to load it from. |
| `dest` | rectangle | Where to draw, relative to the control's top-left corner (scaled for DPI); default the whole control. |
| `source` | rectangle | The part of the image to take; default all of it. |
| `corner` | rectangle | Borders of the source not stretched (nine-part scaling). |
| `mask` | colour | Pixels of this colour become transparent. |
| `fade` | integer | Constant opacity, 0 to 255. |
| `hole` | boolean | Leaves the middle part out. |
| `xtiled`, `ytiled` | boolean | Tiles the middle part instead of stretching it. |
| `align`, `valign` | left, center, right / top, vcenter, bottom | Places the image at its own size (with `dest` giving the size). |
| `padding` | rectangle | Space kept between the control's edges and the image. |
| `width`, `height` | integer | Raster size of a scalable (SVG) image. |
| `fillcolor` | colour | Fill colour of a scalable image. |
| `hsl` | boolean | Stored; not used in drawing. |

At a DPI scale other than 100 %, an image `name@150.png` (for 150 %) next to `name.png` is used instead,
with `source` and `corner` still written for 100 %.

## Markup text

With `showhtml="true"` a label's text is markup: tags in `<...>` or `{...}`, the two forms mixed freely.
A `<` that starts no tag is drawn as it is.

| Tag | Meaning |
|---|---|
| `<b>...</b>`, `<i>...</i>`, `<u>...</u>` | Bold, italic, underlined. |
| `<c #FF3C8CE6>...</c>` | Colour. |
| `<f 2>...</f>` | Font of that id; `<f Segoe UI 16 bold>` a font by face, size and style words. |
| `<a target>...</a>` | Link; the control notifies `link` when it is clicked. |
| `<i name 3 1>` | Inline image cut into 3 equal slices, slice 1 drawn. |
| `<n>` | Line break. |
| `<p 4>...</p>` | Paragraph with 4 pixels of extra line spacing. |
| `<r>...</r>` | Raw text: tags inside are drawn as written. |
| `<s>...</s>` | Selected: drawn on the window's selected colour. |
| `<x 10>`, `<y 24>` | Moves the pen 10 pixels right; sets the line height. |
| `<{>`, `<}>`, `{<}`, `{>}` | Draw `{`, `}`, `<`, `>`. |

)";

const wchar_t kLanguagePackages[] =
    LR"(## Language packages

Texts in the documents are the fallback; the shown texts come from the current language folder
(`CLangManagerUI::SetLanguage(L"Lang\\English", L"en")`). For each document the window builds, the file
of the same base name with the extension `.lng` in that folder holds its texts, keyed by the controls'
`resourceid`:

    <?xml version="1.0" encoding="UTF-8"?>
    <Language>
        <Text id="2" text="Install Now" tooltip="Install into the folder below"/>
        <Text id="7" tipvalue="Choose a folder"/>
    </Language>

A control with `resourceid="2"` shows the entry's `text` instead of its own, its `tooltip`, and (edit
fields) its `tipvalue`; an empty or missing entry leaves the control's own. The first entry for an id
wins. `StringTable.lng` in the same folder holds texts the program asks for by id
(`CLangManagerUI::GetString`): `<String id="1" text1="..." text2="..."/>`. Switching the language is
`SetLanguage` with the other folder, then `ReloadLanguage` on each window's language manager; the texts
change at the next paint.
)";

// Markdown table cells hold no line breaks or bars.
std::wstring Cell(LPCTSTR pstrText)
{
    std::wstring sCell;
    for (LPCTSTR p = pstrText; *p != L'\0'; ++p) {
        if (*p == L'|') {
            sCell += L"\\|";
        } else {
            sCell += *p;
        }
    }
    return sCell;
}

std::wstring Code(LPCTSTR pstrText)
{
    return pstrText[0] == L'\0' ? std::wstring() : L"`" + std::wstring(pstrText) + L"`";
}

// How the keyword is matched and passed on, after its description.
std::wstring Notes(unsigned uFlags)
{
    std::wstring sNotes;
    if ((uFlags & SkinUI::ATTR_EXACT_NAME) != 0) sNotes += L" The keyword must be written exactly so.";
    if ((uFlags & SkinUI::ATTR_EXACT_VALUE) != 0) sNotes += L" The value's words (and `true`) in lower case only.";
    if ((uFlags & SkinUI::ATTR_SKIP_BLANKS) != 0) sNotes += L" Leading blanks are skipped.";
    return sNotes;
}

std::wstring KindName(AttributeKind kind)
{
    return SkinUI::AttributeKindInfo(kind).pstrName;
}

std::wstring Anchor(LPCTSTR pstrElement)
{
    std::wstring sAnchor;
    for (LPCTSTR p = pstrElement; *p != L'\0'; ++p)
        sAnchor += static_cast<wchar_t>(::towlower(*p));
    return sAnchor;
}

std::wstring WindowSection()
{
    std::wstring s =
        L"### Window\n\nAttributes of the root element, applied to the window once.\n\n"
        L"| Attribute | Value | Meaning |\n|---|---|---|\n";
    size_t nCount = 0;
    const SkinUI::TWindowAttribute* pAttributes = SkinUI::GetWindowAttributes(nCount);
    for (size_t i = 0; i < nCount; ++i) {
        const SkinUI::TWindowAttribute& a = pAttributes[i];
        s += L"| " + Code(a.pstrKeyword) + L" | " + KindName(a.kind) + L" | " + Cell(a.pstrDescription) +
             Notes(a.uFlags) + L" |\n";
    }
    return s + L"\n";
}

std::wstring KindsSection()
{
    std::wstring s =
        L"## Value kinds\n\nHow the attributes of controls read their values (the `Window` and "
        L"resource elements read theirs as said above).\n\n| Kind | Example | Rule |\n|---|---|---|\n";
    size_t nCount = 0;
    const SkinUI::TAttributeKindInfo* pKinds = SkinUI::AttributeKindInfos(nCount);
    for (size_t i = 0; i < nCount; ++i) {
        s += L"| " + std::wstring(pKinds[i].pstrName) + L" | " + Code(pKinds[i].pstrExample) + L" | " +
             Cell(pKinds[i].pstrRule) + L" |\n";
    }
    return s + L"\n";
}

std::wstring ClassSection(const TAttributeTable& table, const std::vector<std::wstring>& further)
{
    std::wstring s = L"### " + std::wstring(table.pstrElement) + L"\n\n" + Cell(table.pstrDescription) + L"\n\n";
    if (table.pBase != nullptr) {
        s += L"Also takes the attributes of";
        for (const TAttributeTable* pBase = table.pBase; pBase != nullptr; pBase = pBase->pBase) {
            s += L" [" + std::wstring(pBase->pstrElement) + L"](#" + Anchor(pBase->pstrElement) + L")";
            s += pBase->pBase != nullptr ? L"," : L".";
        }
        s += L"\n\n";
    }
    if (!further.empty()) {
        s += L"Classes that behave as this one:";
        for (size_t i = 0; i < further.size(); ++i)
            s += (i == 0 ? L" `" : L", `") + further[i] + L"`";
        s += L".\n\n";
    }
    if (table.nCount == 0) return s + L"No attributes of its own.\n\n";
    s += L"| Attribute | Value | Default | Meaning |\n|---|---|---|---|\n";
    for (size_t i = 0; i < table.nCount; ++i) {
        const TAttribute& a = table.pAttributes[i];
        std::wstring sMeaning = Cell(a.pstrDescription) + Notes(a.uFlags);
        if ((a.uFlags & SkinUI::ATTR_PASS_ON) != 0) {
            sMeaning += L" The base classes see it too.";
        }
        s += L"| " + Code(a.pstrKeyword) + L" | " + KindName(a.kind) + L" | " + Code(a.pstrDefault) + L" | " +
             sMeaning + L" |\n";
    }
    return s + L"\n";
}

// The library's classes: those with a section, in registration order of their first appearance, bases
// before the classes built on them.
std::wstring ControlsSection()
{
    size_t nClasses = 0;
    const SkinUI::TControlClass* pClasses = SkinUI::CControlFactory::GetLibraryClasses(nClasses);
    std::vector<const TAttributeTable*> sections;
    std::set<const TAttributeTable*> seen;
    const auto addChain = [&](const TAttributeTable* pTable, const auto& self) -> void {
        if (pTable == nullptr || seen.count(pTable) != 0) return;
        self(pTable->pBase, self);
        seen.insert(pTable);
        sections.push_back(pTable);
    };
    std::vector<std::pair<const TAttributeTable*, std::wstring>> further;
    for (size_t i = 0; i < nClasses; ++i) {
        const TAttributeTable& table = pClasses[i].pAttributes();
        if (std::wcscmp(table.pstrDescription, SkinUI::kExtraClassDescription) == 0) {
            further.emplace_back(table.pBase, table.pstrElement);
            addChain(table.pBase, addChain);
        } else {
            addChain(&table, addChain);
        }
    }
    std::wstring s =
        L"## Controls\n\nEvery element below the root is one of these classes. An attribute no "
        L"class of the chain knows is kept as a custom attribute (`GetCustomAttribute`) and changes "
        L"nothing. Attribute names match in any letter case unless a row says otherwise.\n\n";
    for (const TAttributeTable* pTable : sections) {
        std::vector<std::wstring> names;
        for (const auto& entry : further) {
            if (entry.first == pTable) names.push_back(entry.second);
        }
        s += ClassSection(*pTable, names);
    }
    return s;
}

}  // namespace

std::wstring WriteReference()
{
    std::wstring s = kIntroduction;
    s += WindowSection();
    s += kResourceElements;
    s += KindsSection();
    s += kDescriptorsAndMarkup;
    s += ControlsSection();
    s += kLanguagePackages;
    return s;
}

}  // namespace SkinDoc
