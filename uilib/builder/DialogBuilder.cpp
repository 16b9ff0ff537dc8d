/*
 * Builds a control tree from skin markup that may come from a file, an inline string or a module
 * resource. Create resolves an alias and loads the document, picking the language package. The
 * inner Create registers the root's resource elements with the paint manager, applies the Window
 * attributes once, and hands off to _Parse. _Parse walks the elements recursively, making each
 * control through the factory, plugins, callback or design-mode base. It then parses the control's
 * children, attaches it to its parent container and applies its attributes. Include elements start
 * a nested builder one level deeper, which reuses this builder's callback and resource type.
 */
#include "builder/DialogBuilder.h"

#include "builder/WindowAttributes.h"
#include "control/ContainerUI.h"
#include "control/ControlFactory.h"
#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"
#include "skin/LangManagerUI.h"
#include "skin/ResourceManager.h"

#include <cwchar>

namespace SkinUI {

namespace {

// A document that includes itself, directly or through others, would build forever; deeper includes
// than this are passed over.
constexpr int kMaxIncludeDepth = 16;

// The comparison ignores case, so "window" matches "Window".
bool IsName(LPCTSTR pstrName, LPCTSTR pstrKeyword)
{
    return ::_wcsicmp(pstrName, pstrKeyword) == 0;
}

// Elements that declare resources; they never become controls.
bool IsResourceElement(LPCTSTR pstrName)
{
    // Script elements are skipped both here and in AddResources, so they never affect the build.
    for (LPCTSTR pstrKeyword : {L"Image", L"Font", L"Default", L"Style", L"Script", L"Import"}) {
        if (IsName(pstrName, pstrKeyword)) return true;
    }
    return false;
}

// Skips comments, declarations and text. An empty node, which tests false, means there is no
// element.
CXmlNodeUI FirstElement(CXmlNodeUI node)
{
    for (CXmlNodeUI child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == node_element_ui) return child;
    }
    return CXmlNodeUI();
}

// Null for an absent or empty attribute.
LPCTSTR NonEmpty(const CXmlAttributeUI& attr)
{
    // Both a missing attribute and value "" give null, so callers test just once.
    return attr && attr.value()[0] != L'\0' ? attr.value() : nullptr;
}

}  // namespace

void CDialogBuilder::SetInstance(HINSTANCE hInstance)
{
    m_instance = hInstance;
}

CXmlDocumentUI* CDialogBuilder::GetMarkup()
{
    return &m_xml;
}

LPCTSTR CDialogBuilder::GetError() const
{
    return m_xml.GetError();
}

CControlUI* CDialogBuilder::Create(STRINGorID xml, LPCTSTR pstrType, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent)
{
    // Text not starting with '<' is a name. If the resource manager knows it, its path replaces
    // it; otherwise the name is used as given.
    if (!xml.IsId() && xml.m_lpstr != nullptr && xml.m_lpstr[0] != L'<') {
        const LPCTSTR pstrAlias = CResourceManager::GetInstance()->GetXmlPath(xml.m_lpstr);
        if (pstrAlias != nullptr) xml = STRINGorID(pstrAlias);
    }
    // If loading fails, the callback from an earlier call stays in place.
    if (!Load(xml, pstrType)) return nullptr;
    m_pCallback = pCallback;
    // Packages are filed by skin file name: inline markup and resource ids have none.
    CLangPackageUI* pPackage = nullptr;
    // m_lpstr cannot be null here, because Load has already refused a null string.
    const bool bNamedFile = !xml.IsId() && xml.m_lpstr[0] != L'<';
    if (bNamedFile && pManager != nullptr && pManager->GetLangManager() != nullptr) {
        // The package is filed under the name after alias resolution.
        pPackage = pManager->GetLangManager()->AddPackage(xml.m_lpstr);
    }
    return Create(pCallback, pManager, pParent, pPackage);
}

bool CDialogBuilder::Load(STRINGorID xml, LPCTSTR pstrType)
{
    if (xml.IsId()) return LoadFromResource(xml, pstrType);
    // Clears the resource type so that includes in a file or string are read as file names, not
    // ids.
    SetResourceType(nullptr);
    if (xml.m_lpstr == nullptr) return false;
    if (xml.m_lpstr[0] == L'<') {
        // Inline markup has no source name, so error reports show an empty file.
        m_sSourceName.Empty();
        return m_xml.load_string(xml.m_lpstr);
    }
    m_sSourceName = xml.m_lpstr;
    return m_xml.load_file(xml.m_lpstr);
}

bool CDialogBuilder::LoadFromResource(STRINGorID xml, LPCTSTR pstrType)
{
    // A module set by SetInstance wins over the manager's resource module.
    const HMODULE hModule = m_instance != nullptr ? m_instance : CPaintManagerUI::GetResourceDll();
    if (!m_xml.load_source(xml, pstrType, hModule)) return false;
    // The type is recorded only after a successful load; includes then read their source as an id
    // of this type.
    SetResourceType(pstrType);
    // Resource id 101 becomes the source name "#101".
    m_sSourceName.Format(L"#%u", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(xml.m_lpstr)));
    return true;
}

void CDialogBuilder::SetResourceType(LPCTSTR pstrType)
{
    // A type made with MAKEINTRESOURCE is an id rather than a string, so the pointer is kept as it
    // is. A string type is copied so that m_pstrtype outlives the caller's buffer.
    if (pstrType == nullptr || IS_INTRESOURCE(pstrType)) {
        m_sResType.Empty();
        m_pstrtype = pstrType;
        return;
    }
    m_sResType = pstrType;
    m_pstrtype = m_sResType.GetData();
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* pCallback, CPaintManagerUI* pManager, CControlUI* pParent,
                                   CLangPackageUI* pPackage)
{
    m_pCallback = pCallback;
    const CXmlNodeUI root = FirstElement(m_xml);
    // A document with no element builds nothing.
    if (!root) return nullptr;
    if (pManager != nullptr) {
        // Resources are registered before any control is parsed, so attributes can refer to them.
        AddResources(root, pManager);
        // The flag makes this happen once per manager. Later documents for the same manager, such
        // as includes with a Window root, leave the window as it is.
        if (IsName(root.name(), L"Window") && pManager->GetPaintWindow() != nullptr &&
            !pManager->IsInitWindowParameter()) {
            ApplyWindowAttributes(root, pManager);
            pManager->SetInitWindowParameter(true);
        }
    }
    // Parsing starts at the root's children, so the root element itself never becomes a control.
    return _Parse(root, pParent, pManager, pPackage);
}

void CDialogBuilder::AddResources(CXmlNodeUI root, CPaintManagerUI* pManager) const
{
    for (CXmlNodeUI node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != node_element_ui) continue;
        const LPCTSTR pstrClass = node.name();
        const bool bShared = node.attribute(L"shared").as_bool();
        if (IsName(pstrClass, L"Image")) {
            const LPCTSTR pstrName = NonEmpty(node.attribute(L"name"));
            if (pstrName == nullptr) continue;
            const DWORD dwMask = node.attribute(L"mask").as_uicolor();
            pManager->AddImage(pstrName, NonEmpty(node.attribute(L"restype")), dwMask, 0, 0, 0, false, bShared,
                               nullptr);
        } else if (IsName(pstrClass, L"Font")) {
            const int id = node.attribute(L"id").as_int(-1);
            if (id < 0) continue;
            const LPCTSTR pstrName = node.attribute(L"name").as_string();
            const int nSize = node.attribute(L"size").as_int(12);
            const bool bBold = node.attribute(L"bold").as_bool();
            const bool bUnderline = node.attribute(L"underline").as_bool();
            const bool bItalic = node.attribute(L"italic").as_bool();
            pManager->AddFont(id, pstrName, nSize, bBold, bUnderline, bItalic, bShared);
            if (node.attribute(L"default").as_bool()) {
                pManager->SetDefaultFont(pstrName, nSize, bBold, bUnderline, bItalic, bShared);
            }
        } else if (IsName(pstrClass, L"Default") || IsName(pstrClass, L"Style")) {
            const LPCTSTR pstrName = NonEmpty(node.attribute(L"name"));
            if (pstrName == nullptr) continue;
            const LPCTSTR pstrValue = node.attribute(L"value").as_string();
            if (IsName(pstrClass, L"Default")) {
                pManager->AddDefaultAttributeList(pstrName, pstrValue, bShared);
            } else {
                pManager->AddStyle(pstrName, pstrValue, bShared);
            }
        } else if (IsName(pstrClass, L"Import")) {
            const LPCTSTR pstrFontFile = NonEmpty(node.attribute(L"fontfile"));
            if (pstrFontFile != nullptr) pManager->AddFontArray(pstrFontFile);
        }
    }
}

void CDialogBuilder::ApplyWindowAttributes(CXmlNodeUI root, CPaintManagerUI* pManager) const
{
    for (CXmlAttributeUI attr = root.first_attribute(); attr; attr = attr.next_attribute())
        ApplyWindowAttribute(*pManager, attr);
}

CControlUI* CDialogBuilder::_Parse(CXmlNodeUI node, CControlUI* pParent, CPaintManagerUI* pManager,
                                   CLangPackageUI* pPackage)
{
    // pReturn holds the level's first control. pContainer is looked up once, when the first
    // control needs a parent.
    CControlUI* pReturn = nullptr;
    IContainerUI* pContainer = nullptr;
    for (CXmlNodeUI child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != node_element_ui) continue;
        const LPCTSTR pstrClass = child.name();
        if (IsResourceElement(pstrClass)) continue;
        if (IsName(pstrClass, L"Include")) {
            // Included controls go straight into pParent, and pReturn is not set from them.
            ParseInclude(child, pParent, pManager);
            continue;
        }
        CControlUI* const pControl = CreateControl(child);
        if (pControl == nullptr) {
            ReportUnknownControl(pstrClass, pPackage);
            continue;
        }
        pControl->SetExtraParent(pParent);
        if (pPackage != nullptr) pControl->SetSkinFile(pPackage->GetSkinFile());
        // Children are built and get their attributes before this control is attached or gets its
        // own attributes.
        if (child.first_child()) _Parse(child, pControl, pManager, pPackage);
        if (pParent != nullptr) {
            if (pContainer == nullptr) {
                // If this lookup fails, no control of this level has been attached yet. The new
                // one is deleted, and the whole level returns null.
                pContainer = static_cast<IContainerUI*>(pParent->GetInterface(L"IContainer"));
                if (pContainer == nullptr) {
                    delete pControl;
                    return nullptr;
                }
            }
            // A control the container refuses is deleted. It is never returned and never gets
            // attributes.
            if (!pContainer->Add(pControl)) {
                delete pControl;
                continue;
            }
        } else if (pReturn != nullptr) {
            // Without a parent only the level's first control reaches the caller; the others would be
            // held by nothing.
            delete pControl;
            continue;
        }
        // Attributes come after attachment, so a control sees its parent while it parses them.
        ApplyAttributes(child, pControl, pManager);
        if (pReturn == nullptr) pReturn = pControl;
    }
    return pReturn;
}

void CDialogBuilder::ParseInclude(CXmlNodeUI node, CControlUI* pParent, CPaintManagerUI* pManager)
{
    const CXmlAttributeUI source = node.attribute(L"source");
    // Each nested builder is one level deeper than its creator, and an include at kMaxIncludeDepth
    // is ignored.
    if (!source || m_nIncludeDepth >= kMaxIncludeDepth) return;
    // count="3" builds the included document three times into the same parent; zero or a negative
    // count builds nothing.
    const int nCount = node.attribute(L"count").as_int(1);
    for (int i = 0; i < nCount; ++i) {
        // A fresh builder keeps this builder's document untouched while the include loads.
        CDialogBuilder builder;
        builder.m_nIncludeDepth = m_nIncludeDepth + 1;
        builder.SetInstance(m_instance);
        CControlUI* pControl = nullptr;
        if (m_pstrtype != nullptr) {
            // Under a resource type, source is read as a numeric resource id; otherwise it is a
            // file name or inline markup.
            pControl = builder.Create(STRINGorID(source.as_uint()), m_pstrtype, m_pCallback, pManager, pParent);
        } else {
            pControl = builder.Create(source.value(), nullptr, m_pCallback, pManager, pParent);
        }
        // Included controls without a parent are held by nothing.
        if (pParent == nullptr) delete pControl;
    }
}

CControlUI* CDialogBuilder::CreateControl(CXmlNodeUI node) const
{
    const LPCTSTR pstrClass = node.name();
    // The element "Button" asks the factory for "CButtonUI".
    CSkinString sClassName = L"C";
    sClassName += pstrClass;
    sClassName += L"UI";
    CControlUI* pControl = CControlFactory::GetInstance()->CreateControl(sClassName);
    const CStdPtrArray* const pPlugins = CPaintManagerUI::GetPlugins();
    // Plugins get the bare element name in order, and the first non-null result wins. Null entries
    // are skipped.
    for (int i = 0; pControl == nullptr && i < pPlugins->GetSize(); ++i) {
        const auto lpCreateControl = reinterpret_cast<LPCREATECONTROL>(pPlugins->GetAt(i));
        if (lpCreateControl != nullptr) pControl = lpCreateControl(pstrClass);
    }
    // The callback is tried only after the factory and every plugin have failed.
    if (pControl == nullptr && m_pCallback != nullptr) pControl = m_pCallback->CreateControl(pstrClass);
    // Only in design or preview mode does an unknown element fall back to its custombasedfrom
    // class; custombasedfrom="Button" gives "CButtonUI".
    if (pControl == nullptr && (CPaintManagerUI::UIDESIGNMODE != 0 || CPaintManagerUI::UIDESIGNPREVIEW != 0)) {
        const CXmlAttributeUI basedFrom = node.attribute(L"custombasedfrom");
        if (basedFrom) {
            CSkinString sBaseName = L"C";
            sBaseName += basedFrom.value();
            sBaseName += L"UI";
            pControl = CControlFactory::GetInstance()->CreateControl(sBaseName);
        }
    }
    return pControl;
}

void CDialogBuilder::ApplyAttributes(CXmlNodeUI node, CControlUI* pControl, CPaintManagerUI* pManager) const
{
    const LPCTSTR pstrClass = node.name();
    if (pManager != nullptr) {
        // The manager is attached only while the attributes are parsed, so that they can resolve
        // its resources.
        pControl->SetManager(pManager, nullptr, false);
        const LPCTSTR pstrDefault = pManager->GetDefaultAttributeList(pstrClass);
        // Defaults are keyed by element name and applied first, so the style and the element's own
        // attributes override them.
        if (pstrDefault != nullptr) pControl->ApplyAttributeList(pstrDefault);
    }
    // The style sets a base that the element's own attributes then override.
    const CXmlAttributeUI style = node.attribute(L"style");
    if (style) pControl->SetAttribute(L"style", style.value());
    for (CXmlAttributeUI attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
        // The style was already applied above; skipping it here keeps it from overriding explicit
        // attributes.
        if (!IsName(attr.name(), L"style")) pControl->SetAttribute(attr.name(), attr.value());
    }
    // After building, the control is left with no manager.
    if (pManager != nullptr) pControl->SetManager(nullptr, nullptr, false);
}

void CDialogBuilder::ReportUnknownControl(LPCTSTR pstrClass, const CLangPackageUI* pPackage) const
{
    CSkinString sMessage = L"CDialogBuilder::_Parse Error\r\nFile: ";
    // Without a package, the file shown is the source name: a path, "#id" for a resource, or empty
    // for inline markup.
    sMessage += pPackage != nullptr ? pPackage->GetSkinFile() : m_sSourceName.GetData();
    sMessage += L"\r\nControl: ";
    sMessage += pstrClass;
    ::MessageBoxW(nullptr, sMessage, L"Create Control Failed", MB_OK);
}

}  // namespace SkinUI
