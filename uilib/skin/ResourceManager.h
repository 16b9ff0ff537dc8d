// The process-wide resource index: identifiers mapped to image and skin file names and texts.
#pragma once

#include "base/SkinString.h"
#include "base/StdStringPtrMap.h"
#include "base/UIDefines.h"
#include "skin/StringOrId.h"
#include "skin/XmlDocumentUI.h"

namespace SkinUI {

// Supplies texts that the text table does not hold (the skinned window base implements it).
class SKINUI_API IQueryControlText {
public:
    // The text for an identifier, or null when there is none.
    virtual LPCTSTR QueryControlText(LPCTSTR lpstrId, LPCTSTR lpstrType) = 0;

protected:
    ~IQueryControlText() = default;
};

// One per process, created by GetInstance on first use and destroyed by Release (library shutdown).
// Holds three maps filled only when the application loads an index or a text table:
// - images: identifier -> file name, from the "Image" entries of a resource index;
// - skin documents: identifier -> file name, from its "Xml" entries;
// - texts: identifier -> text, from a language file or from the query interface.
// A resource index looks like
//   <Res><Image id="logo" path="img\logo.png"/><Xml id="main" path="MainFrame.xml"/></Res>
// and a language file like
//   <Res><Text id="title" value="Vexmora"/></Res>
class SKINUI_API CResourceManager {
public:
    static CResourceManager* GetInstance();
    void Release();

    // Loads a resource index from an executable resource of type lpszType in GetResourceDll() (when a
    // type is given), from inline markup (text beginning with "<") or from a file (load_file). An
    // identifier already present keeps its first path. False when the document does not load or has no
    // "Res" element.
    bool LoadResource(STRINGorID xml, LPCTSTR lpszType = nullptr);
    // Adds the "Image" and "Xml" entries (names compared without case) below root's "Res" child.
    bool LoadResource(CXmlNodeUI root);
    // Null when the identifier is not in the index.
    LPCTSTR GetImagePath(LPCTSTR lpszId) const;
    LPCTSTR GetXmlPath(LPCTSTR lpszId) const;

    // Loads "Text" entries (inline markup beginning with "<", or a file through load_file) into the
    // text table, replacing earlier texts of the same identifiers. True when "Res" was found.
    bool LoadLanguage(LPCTSTR pstrXml);
    // The stored text for an identifier; else the query interface's answer, which is then stored; else
    // the identifier itself. The empty text for a null identifier.
    LPCTSTR GetText(LPCTSTR lpstrId, LPCTSTR lpstrType = nullptr);
    // Asks the query interface again for every stored identifier, replacing texts it answers.
    void ReloadText();
    void ResetResourceMap();
    void ResetTextMap();

    // Not owned; may be null.
    void SetTextQueryInterface(IQueryControlText* pInterface);
    // The language name, stored for the application.
    void SetLanguage(LPCTSTR pstrLanguage);
    LPCTSTR GetLanguage() const { return m_strLanguage; }

private:
    CResourceManager();
    ~CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    // Loads the document kept for reading an index or a text table.
    bool LoadDocument(STRINGorID xml, LPCTSTR lpszType);
    // Stores a copy of the text under the identifier, replacing an earlier one.
    void SetText(LPCTSTR lpstrId, LPCTSTR lpstrText);

    CStdStringPtrMap m_mTextResourceHashMap;
    CStdStringPtrMap m_mImageHashMap;
    CStdStringPtrMap m_mXmlHashMap;
    IQueryControlText* m_pQueryInterface = nullptr;
    CXmlDocumentUI m_xml;
    CSkinString m_strLanguage;
};

}  // namespace SkinUI
