/*
 * Keeps the process-wide language folder and string table in statics, and per-manager language
 * packages filed by skin file name. SetLanguage stores the folder and reloads the string table at
 * once, but packages change only when ReloadLanguage runs. AddPackage records each skin file in
 * m_mSkinFiles before building its package, so ReloadLanguage can delete every package and rebuild
 * them from the current folder. Lookups hand out pointers into stored strings, which stay valid
 * until the table is cleared or the package is deleted.
 */
#include "skin/LangManagerUI.h"

namespace SkinUI {

CSkinString CLangManagerUI::s_sLangPath;
CSkinString CLangManagerUI::s_sLangName;
// Shared by every manager and emptied on each SetLanguage.
std::map<int, TStringTableEntry> CLangManagerUI::m_mStringTable;

namespace {

// "MainFrame.xml" -> "MainFrame.lng"; a name without "." stays as it is.
CSkinString PackageFileName(const CSkinString& sSkinFile)
{
    // ReverseFind takes the last dot, so "Skin.v2.xml" becomes "Skin.v2.lng".
    const int iDot = sSkinFile.ReverseFind(L'.');
    return iDot < 0 ? sSkinFile : sSkinFile.Left(iDot) + L".lng";
}

}  // namespace

void CLangManagerUI::SetLanguage(LPCTSTR path, LPCTSTR name)
{
    s_sLangPath = path;
    s_sLangName = name;
    // Only the string table is reread here; packages keep the old language until ReloadLanguage.
    LoadStringTable();
}

const CSkinString& CLangManagerUI::GetLangPath()
{
    return s_sLangPath;
}

const CSkinString& CLangManagerUI::GetLangName()
{
    return s_sLangName;
}

CSkinString CLangManagerUI::LangFolder()
{
    CSkinString sFolder = s_sLangPath;
    // "Lang\English" becomes "Lang\English\", while an empty path stays empty, so files are then
    // named with no folder in front ("StringTable.lng").
    if (!sFolder.IsEmpty() && sFolder[sFolder.GetLength() - 1] != L'\\') sFolder += L'\\';
    return sFolder;
}

void CLangManagerUI::LoadStringTable()
{
    // Cleared first, so a missing or unreadable table for the new language leaves no texts rather
    // than the old language's texts.
    ReleaseStringTable();
    const CSkinString sFile = LangFolder() + L"StringTable.lng";
    // The result is dropped: a failed load simply leaves the table empty.
    LoadStringTableResource(sFile.GetData(), nullptr);
}

bool CLangManagerUI::LoadStringTableResource(STRINGorID xml, LPCTSTR pstrType)
{
    CXmlDocumentUI doc;
    return LoadLanguageDocument(doc, xml, pstrType) && LoadStringTableResource(doc.root());
}

bool CLangManagerUI::LoadStringTableResource(CXmlNodeUI root)
{
    const CXmlNodeUI language = root.child(L"Language");
    if (!language) return false;
    for (CXmlNodeUI node = language.first_child(); node; node = node.next_sibling()) {
        // Only elements named "String", case ignored, become entries.
        if (node.type() != node_element_ui || ::_wcsicmp(node.name(), L"String") != 0) continue;
        const CXmlAttributeUI id = node.attribute(L"id");
        if (!id) continue;
        TStringTableEntry entry;
        entry.id = id.as_int();
        entry.sText1 = node.attribute(L"text1").as_string();
        entry.sText2 = node.attribute(L"text2").as_string();
        // emplace does not overwrite, so the first entry of a repeated id wins.
        m_mStringTable.emplace(entry.id, entry);
    }
    return true;
}

void CLangManagerUI::ReleaseStringTable()
{
    m_mStringTable.clear();
}

LPCTSTR CLangManagerUI::GetString(int id, LPCTSTR)
{
    const auto it = m_mStringTable.find(id);
    // An unknown id gets a literal empty string, not null; the second argument is ignored.
    return it != m_mStringTable.end() ? it->second.sText1.GetData() : L"";
}

LPCTSTR CLangManagerUI::GetStringExtra(int id, LPCTSTR)
{
    const auto it = m_mStringTable.find(id);
    return it != m_mStringTable.end() ? it->second.sText2.GetData() : L"";
}

CLangPackageUI* CLangManagerUI::AddPackage(LPCTSTR pstrSkinFile)
{
    const CSkinString sSkinFile(pstrSkinFile);
    // The name is registered even if its language file then fails to load, so ReloadLanguage tries
    // it again later.
    if (!m_mSkinFiles.emplace(sSkinFile, sSkinFile).second) return nullptr;
    return _addPackage(sSkinFile);
}

CLangPackageUI* CLangManagerUI::_addPackage(LPCTSTR pstrSkinFile)
{
    const CSkinString sSkinFile(pstrSkinFile);
    if (m_mPackages.find(sSkinFile) != m_mPackages.end()) return nullptr;
    auto pPackage = std::make_unique<CLangPackageUI>();
    pPackage->SetSkinFile(sSkinFile);
    const CSkinString sFile = LangFolder() + PackageFileName(sSkinFile);
    // The load result is ignored, so a package is filed even without a language file, and every
    // GetText on it returns the empty text.
    pPackage->LoadResource(sFile.GetData(), nullptr);
    CLangPackageUI* const pResult = pPackage.get();
    // The raw pointer is taken before the move; moving the unique_ptr does not move the package.
    m_mPackages.emplace(sSkinFile, std::move(pPackage));
    return pResult;
}

CLangPackageUI* CLangManagerUI::GetPackage(LPCTSTR pstrSkinFile) const
{
    const auto it = m_mPackages.find(CSkinString(pstrSkinFile));
    // Keys are compared with wcscmp, so lookups are case-sensitive.
    return it != m_mPackages.end() ? it->second.get() : nullptr;
}

void CLangManagerUI::ResetPackage()
{
    // Pointers returned earlier by AddPackage or GetPackage are invalid after this.
    m_mPackages.clear();
}

void CLangManagerUI::ReloadLanguage()
{
    // Must run first: _addPackage refuses a name that is still filed, so without it nothing would
    // be reloaded.
    ResetPackage();
    for (const auto& skinFile : m_mSkinFiles)
        _addPackage(skinFile.first);
}

}  // namespace SkinUI
