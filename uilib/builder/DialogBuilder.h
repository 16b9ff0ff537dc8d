// Builds a control tree from a skin document.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"
#include "skin/StringOrId.h"
#include "skin/XmlDocumentUI.h"

namespace SkinUI {

class CControlUI;
class CLangPackageUI;
class CPaintManagerUI;

// Supplies controls for element names that neither the class registry nor a plug-in knows.
class SKINUI_API IDialogBuilderCallback {
public:
    // A new control for the element name as written in the skin, or null.
    virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

// Reads a skin document and builds its controls for one paint manager:
//   <Window size="640,420" caption="0,0,0,32">          window settings, applied once per manager
//     <Font id="0" name="Tahoma" size="14" default="true"/>
//     <Image name="logo.png"/> <Default name="Button" value="..."/> <Style name="s" value="..."/>
//     <VerticalLayout> <Button name="ok" style="s" text="OK"/> <Include source="Part.xml" count="2"/>
//     </VerticalLayout>
//   </Window>
// Resource elements take effect only as children of the root; the root itself never becomes a control.
// Element names resolve without case through the class registry ("C" + name + "UI"), then the paint
// manager's plug-ins, then the callback; an element nobody resolves is reported in a message box and
// skipped with its subtree. Each control gets, in this order, its subtree, a place in its parent, the
// manager's default list for its element name, its "style" attribute and then its other attributes.
// The builder owns none of the controls: the returned control (and its tree) belongs to the caller,
// who normally attaches it with CPaintManagerUI::AttachDialog.
class SKINUI_API CDialogBuilder {
public:
    CDialogBuilder() = default;
    CDialogBuilder(const CDialogBuilder&) = delete;
    CDialogBuilder& operator=(const CDialogBuilder&) = delete;

    // Loads the document (inline markup beginning with "<", an alias of the resource index, a file of
    // the resource source, or a resource id of type pstrType in the builder's module), registers it with
    // the manager's language manager and builds it. The first top-level control, or null when the
    // document does not load (GetError then tells why) or holds no control.
    CControlUI* Create(STRINGorID xml, LPCTSTR pstrType = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                       CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
    // Builds the document loaded last; manager, parent and package may be null.
    CControlUI* Create(IDialogBuilderCallback* pCallback = nullptr, CPaintManagerUI* pManager = nullptr,
                       CControlUI* pParent = nullptr, CLangPackageUI* pPackage = nullptr);

    // The module searched for resource-id documents; null means CPaintManagerUI::GetResourceDll().
    void SetInstance(HINSTANCE hInstance);
    // The document of the last load.
    CXmlDocumentUI* GetMarkup();
    // Why the last load failed.
    LPCTSTR GetError() const;

private:
    // Loads the document; false when it cannot be found, read or parsed.
    bool Load(STRINGorID xml, LPCTSTR pstrType);
    bool LoadFromResource(STRINGorID xml, LPCTSTR pstrType);
    // Remembers the resource type of a resource-id document (a copy of a text type).
    void SetResourceType(LPCTSTR pstrType);
    // Adds the fonts, images, default lists, styles and font files declared below the root.
    void AddResources(CXmlNodeUI root, CPaintManagerUI* pManager) const;
    void ApplyWindowAttributes(CXmlNodeUI root, CPaintManagerUI* pManager) const;
    // Builds the children of node below pParent; the first control of the level, or null.
    CControlUI* _Parse(CXmlNodeUI node, CControlUI* pParent = nullptr, CPaintManagerUI* pManager = nullptr,
                       CLangPackageUI* pPackage = nullptr);
    // Builds the included document "count" times below pParent.
    void ParseInclude(CXmlNodeUI node, CControlUI* pParent, CPaintManagerUI* pManager);
    // A new control for the element, or null when nobody knows its name.
    CControlUI* CreateControl(CXmlNodeUI node) const;
    void ApplyAttributes(CXmlNodeUI node, CControlUI* pControl, CPaintManagerUI* pManager) const;
    void ReportUnknownControl(LPCTSTR pstrClass, const CLangPackageUI* pPackage) const;

    CXmlDocumentUI m_xml;
    IDialogBuilderCallback* m_pCallback = nullptr;
    LPCTSTR m_pstrtype = nullptr;  // the type of a resource-id document (an id, or m_sResType's text)
    HINSTANCE m_instance = nullptr;
    CSkinString m_sResType;
    CSkinString m_sSourceName;  // the document's name for messages: file, alias, "#id" or empty
    int m_nIncludeDepth = 0;    // how many documents include this one
};

}  // namespace SkinUI
