// The texts of one skin file in the current language.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"
#include "skin/StringOrId.h"
#include "skin/XmlDocumentUI.h"

#include <map>

namespace SkinUI {

// Texts, tooltips and tip values of the controls of one skin file, by resource id, read from a
// language file such as
//   <Language><Text id="2" text="Install Now" tooltip="..." tipvalue="..."/></Language>
// "Text" is matched without case, the root "Language" exactly; elements without "id" are passed over
// and the first entry of an id wins in each table.
class SKINUI_API CLangPackageUI {
public:
    CLangPackageUI() = default;
    CLangPackageUI(const CLangPackageUI&) = delete;
    CLangPackageUI& operator=(const CLangPackageUI&) = delete;

    // The skin file the package is filed under ("MainFrame.xml").
    void SetSkinFile(LPCTSTR pstrSkinFile);
    LPCTSTR GetSkinFile() const;

    // Reads a language file from an executable resource of type pstrType in GetResourceDll() (when a
    // type is given), from inline markup (text beginning with "<") or from the resource source, and adds
    // its entries. False when the document does not load.
    bool LoadResource(STRINGorID xml, LPCTSTR pstrType = nullptr);
    // Adds the entries below root's "Language" child; false when there is none.
    bool LoadResource(CXmlNodeUI root);

    // False, changing nothing, when the id has an entry already.
    bool AddText(int id, LPCTSTR pstrText);
    bool AddToolTip(int id, LPCTSTR pstrText);
    bool AddTipValue(int id, LPCTSTR pstrText);
    // The stored text, or the empty text.
    LPCTSTR GetText(int id) const;
    LPCTSTR GetToolTip(int id) const;
    LPCTSTR GetTipValue(int id) const;

    void ResetResource();

private:
    using TTextTable = std::map<int, CSkinString>;

    static bool AddEntry(TTextTable& table, int id, LPCTSTR pstrText);
    static LPCTSTR FindEntry(const TTextTable& table, int id);

    CSkinString m_sSkinFile;
    TTextTable m_mText;
    TTextTable m_mToolTip;
    TTextTable m_mTipValue;
};

// Reads a language document (executable resource with a type, inline markup or a file of the resource
// source) into doc; shared by the packages and the string table.
SKINUI_API bool LoadLanguageDocument(CXmlDocumentUI& doc, STRINGorID xml, LPCTSTR pstrType);

}  // namespace SkinUI
