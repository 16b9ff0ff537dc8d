/*
 * Holds three id-keyed text tables for one skin file and fills them from a "Language" document.
 * LoadLanguageDocument is the one loader used both here and by the manager's string table, and it
 * always passes the resource DLL from CResourceSettings. Loading adds to what is already stored;
 * getters return pointers into the stored strings.
 */
#include "skin/LangPackageUI.h"

#include "skin/ResourceSettings.h"

namespace SkinUI {

bool LoadLanguageDocument(CXmlDocumentUI& doc, STRINGorID xml, LPCTSTR pstrType)
{
    // The module is read from the settings at each call, so a change to it affects later loads
    // only.
    return doc.load_source(xml, pstrType, CResourceSettings::GetResourceDll());
}

void CLangPackageUI::SetSkinFile(LPCTSTR pstrSkinFile)
{
    m_sSkinFile = pstrSkinFile;
}

LPCTSTR CLangPackageUI::GetSkinFile() const
{
    return m_sSkinFile;
}

bool CLangPackageUI::LoadResource(STRINGorID xml, LPCTSTR pstrType)
{
    CXmlDocumentUI doc;
    // The document is local and a failed load adds nothing; entries add to existing ones, so
    // ResetResource must come first for a package to take another language's texts.
    return LoadLanguageDocument(doc, xml, pstrType) && LoadResource(doc.root());
}

bool CLangPackageUI::LoadResource(CXmlNodeUI root)
{
    const CXmlNodeUI language = root.child(L"Language");
    if (!language) return false;
    for (CXmlNodeUI node = language.first_child(); node; node = node.next_sibling()) {
        if (node.type() != node_element_ui || ::_wcsicmp(node.name(), L"Text") != 0) continue;
        const CXmlAttributeUI id = node.attribute(L"id");
        if (!id) continue;
        const int nId = id.as_int();
        // Each attribute is handled on its own: an element with only "tooltip" adds no text, and
        // GetText then returns the empty text for that id.
        if (const CXmlAttributeUI text = node.attribute(L"text")) AddText(nId, text.value());
        if (const CXmlAttributeUI tip = node.attribute(L"tooltip")) AddToolTip(nId, tip.value());
        if (const CXmlAttributeUI tipValue = node.attribute(L"tipvalue")) AddTipValue(nId, tipValue.value());
    }
    return true;
}

bool CLangPackageUI::AddEntry(TTextTable& table, int id, LPCTSTR pstrText)
{
    // An id already present keeps its text and returns false.
    return table.emplace(id, CSkinString(pstrText)).second;
}

LPCTSTR CLangPackageUI::FindEntry(const TTextTable& table, int id)
{
    const auto it = table.find(id);
    // The returned pointer stays valid until ResetResource or the package is destroyed.
    return it != table.end() ? it->second.GetData() : L"";
}

bool CLangPackageUI::AddText(int id, LPCTSTR pstrText)
{
    return AddEntry(m_mText, id, pstrText);
}

bool CLangPackageUI::AddToolTip(int id, LPCTSTR pstrText)
{
    return AddEntry(m_mToolTip, id, pstrText);
}

bool CLangPackageUI::AddTipValue(int id, LPCTSTR pstrText)
{
    return AddEntry(m_mTipValue, id, pstrText);
}

LPCTSTR CLangPackageUI::GetText(int id) const
{
    return FindEntry(m_mText, id);
}

LPCTSTR CLangPackageUI::GetToolTip(int id) const
{
    return FindEntry(m_mToolTip, id);
}

LPCTSTR CLangPackageUI::GetTipValue(int id) const
{
    return FindEntry(m_mTipValue, id);
}

void CLangPackageUI::ResetResource()
{
    // The skin file name is kept; only the texts are dropped.
    m_mText.clear();
    m_mToolTip.clear();
    m_mTipValue.clear();
}

}  // namespace SkinUI
