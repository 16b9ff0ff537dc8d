/*
 * A process singleton with three CStdStringPtrMaps whose values are heap CSkinStrings owned by the
 * manager and freed by DeleteTexts. Index loading keeps the first path of an identifier (AddPath),
 * while text loading overwrites (SetText). GetText falls back to the query interface and caches
 * its answer, and ReloadText refreshes cached texts from that interface. The single m_xml document
 * serves every load, so each load replaces the document parsed before it.
 */
#include "skin/ResourceManager.h"

#include "skin/ResourceSettings.h"

#include <memory>

namespace SkinUI {

namespace {

// Null until GetInstance; Release resets it, so a later GetInstance builds a fresh manager.
CResourceManager* s_pInstance = nullptr;

// The maps own their values, which are CSkinString copies.
CSkinString* StoredText(const CStdStringPtrMap& map, LPCTSTR key)
{
    // The cast holds because only AddPath and SetText insert into these private maps, and both
    // store CSkinString objects.
    return static_cast<CSkinString*>(map.Find(key, false));
}

void DeleteTexts(CStdStringPtrMap& map)
{
    // Each value is deleted before RemoveAll drops the keys; without the loop the strings would be
    // lost.
    for (int i = 0; i < map.GetSize(); ++i)
        delete StoredText(map, map.GetAt(i));
    map.RemoveAll();
}

// Keeps the first path stored for an identifier.
void AddPath(CStdStringPtrMap& map, LPCTSTR id, LPCTSTR path)
{
    if (map.Find(id, false) != nullptr) return;
    auto stored = std::make_unique<CSkinString>(path);
    // The map takes ownership only when Insert succeeds; otherwise the unique_ptr frees the copy.
    if (map.Insert(id, stored.get())) static_cast<void>(stored.release());
}

}  // namespace

CResourceManager* CResourceManager::GetInstance()
{
    if (s_pInstance == nullptr) s_pInstance = new CResourceManager;
    return s_pInstance;
}

void CResourceManager::Release()
{
    // The global is cleared only when this is the singleton; the object is gone after the call.
    if (s_pInstance == this) s_pInstance = nullptr;
    delete this;
}

CResourceManager::CResourceManager() = default;

CResourceManager::~CResourceManager()
{
    // Frees the strings of all three maps.
    ResetResourceMap();
}

bool CResourceManager::LoadDocument(STRINGorID xml, LPCTSTR lpszType)
{
    return m_xml.load_source(xml, lpszType, CResourceSettings::GetResourceDll());
}

bool CResourceManager::LoadResource(STRINGorID xml, LPCTSTR lpszType)
{
    return LoadDocument(xml, lpszType) && LoadResource(m_xml.root());
}

bool CResourceManager::LoadResource(CXmlNodeUI root)
{
    const CXmlNodeUI res = root.child(L"Res");
    if (!res) return false;
    for (CXmlNodeUI node = res.first_child(); node; node = node.next_sibling()) {
        if (node.type() != node_element_ui) continue;
        const CXmlAttributeUI id = node.attribute(L"id");
        const CXmlAttributeUI path = node.attribute(L"path");
        // Entries lacking "id" or "path" are passed over, and element names other than "Image" and
        // "Xml" are ignored.
        if (!id || !path) continue;
        const CSkinString name(node.name());
        if (name.CompareNoCase(L"Image") == 0) AddPath(m_mImageHashMap, id.value(), path.value());
        if (name.CompareNoCase(L"Xml") == 0) AddPath(m_mXmlHashMap, id.value(), path.value());
    }
    return true;
}

LPCTSTR CResourceManager::GetImagePath(LPCTSTR lpszId) const
{
    const CSkinString* pPath = StoredText(m_mImageHashMap, lpszId);
    return pPath != nullptr ? pPath->GetData() : nullptr;
}

LPCTSTR CResourceManager::GetXmlPath(LPCTSTR lpszId) const
{
    const CSkinString* pPath = StoredText(m_mXmlHashMap, lpszId);
    return pPath != nullptr ? pPath->GetData() : nullptr;
}

bool CResourceManager::LoadLanguage(LPCTSTR pstrXml)
{
    // A null argument fails before m_xml is touched; a null type means inline markup or a file.
    if (pstrXml == nullptr || !LoadDocument(pstrXml, nullptr)) return false;
    const CXmlNodeUI res = m_xml.root().child(L"Res");
    if (!res) return false;
    for (CXmlNodeUI node = res.first_child(); node; node = node.next_sibling()) {
        // Only "Text" elements, case ignored; SetText overwrites, so a later language file
        // replaces earlier texts of the same id.
        if (node.type() != node_element_ui || CSkinString(node.name()).CompareNoCase(L"Text") != 0) continue;
        const CXmlAttributeUI id = node.attribute(L"id");
        const CXmlAttributeUI value = node.attribute(L"value");
        if (id && value) SetText(id.value(), value.value());
    }
    return true;
}

LPCTSTR CResourceManager::GetText(LPCTSTR lpstrId, LPCTSTR lpstrType)
{
    if (lpstrId == nullptr) return L"";
    const CSkinString* pText = StoredText(m_mTextResourceHashMap, lpstrId);
    if (pText != nullptr) return pText->GetData();
    // Without an interface the caller's own pointer comes back, so GetText(L"title") returns that
    // same L"title" pointer.
    if (m_pQueryInterface == nullptr) return lpstrId;
    const LPCTSTR pstrAnswer = m_pQueryInterface->QueryControlText(lpstrId, lpstrType);
    if (pstrAnswer == nullptr) return lpstrId;
    // The answer is copied into the map so the returned pointer refers to the stored copy, not the
    // interface's buffer; the second lookup fetches that copy, and the identifier is returned if
    // the insert failed.
    SetText(lpstrId, pstrAnswer);
    pText = StoredText(m_mTextResourceHashMap, lpstrId);
    return pText != nullptr ? pText->GetData() : lpstrId;
}

void CResourceManager::ReloadText()
{
    if (m_pQueryInterface == nullptr) return;
    // Only answered ids change and null answers keep the old text; values are replaced in place,
    // so the keys being iterated are untouched.
    for (int i = 0; i < m_mTextResourceHashMap.GetSize(); ++i) {
        const LPCTSTR id = m_mTextResourceHashMap.GetAt(i);
        const LPCTSTR pstrAnswer = m_pQueryInterface->QueryControlText(id, nullptr);
        if (pstrAnswer != nullptr) *StoredText(m_mTextResourceHashMap, id) = pstrAnswer;
    }
}

void CResourceManager::ResetResourceMap()
{
    DeleteTexts(m_mImageHashMap);
    DeleteTexts(m_mXmlHashMap);
    // The text table is cleared along with both path maps.
    ResetTextMap();
}

void CResourceManager::ResetTextMap()
{
    DeleteTexts(m_mTextResourceHashMap);
}

void CResourceManager::SetTextQueryInterface(IQueryControlText* pInterface)
{
    m_pQueryInterface = pInterface;
}

void CResourceManager::SetLanguage(LPCTSTR pstrLanguage)
{
    // Only stored; no texts are reloaded.
    m_strLanguage = pstrLanguage;
}

void CResourceManager::SetText(LPCTSTR lpstrId, LPCTSTR lpstrText)
{
    CSkinString* pText = StoredText(m_mTextResourceHashMap, lpstrId);
    if (pText != nullptr) {
        *pText = lpstrText;
        return;
    }
    auto stored = std::make_unique<CSkinString>(lpstrText);
    // Same ownership transfer as in AddPath.
    if (m_mTextResourceHashMap.Insert(lpstrId, stored.get())) static_cast<void>(stored.release());
}

}  // namespace SkinUI
