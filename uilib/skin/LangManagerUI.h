// Language packages: which language folder the skin's texts come from, the packages of one window and
// the process's string table.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"
#include "skin/LangPackageUI.h"
#include "skin/StringOrId.h"
#include "skin/XmlDocumentUI.h"

#include <cwchar>
#include <map>
#include <memory>

namespace SkinUI {

// One entry of the string table ("StringTable.lng": <Language><String id="1" text1=".." text2=".."/>).
struct SKINUI_API TStringTableEntry {
    int id = 0;
    CSkinString sText1;
    CSkinString sText2;
};

// Each paint manager holds one: the language package of every skin file built for its window, read
// from "<language folder>\<skin file base name>.lng" of the resource source. Controls look their texts
// up in the package on every call, so SetLanguage followed by ReloadLanguage changes the window's texts
// at the next paint. The language folder and the string table are process-wide.
class SKINUI_API CLangManagerUI {
public:
    CLangManagerUI() = default;
    CLangManagerUI(const CLangManagerUI&) = delete;
    CLangManagerUI& operator=(const CLangManagerUI&) = delete;

    // Stores the language folder (relative to the resource source, "Lang\\English") and its short name,
    // then reads the folder's string table. Existing packages keep their texts until ReloadLanguage.
    static void SetLanguage(LPCTSTR path, LPCTSTR name);
    static const CSkinString& GetLangPath();
    static const CSkinString& GetLangName();
    static void ReleaseStringTable();
    // The entry's first (second) text; the empty text for an unknown id. The second argument is unused.
    static LPCTSTR GetString(int id, LPCTSTR pstrDefault = nullptr);
    static LPCTSTR GetStringExtra(int id, LPCTSTR pstrDefault = nullptr);

    // Registers a skin file and reads its package; null when the file was registered with this manager
    // before (a second build of the same file keeps the first package).
    CLangPackageUI* AddPackage(LPCTSTR pstrSkinFile);
    // The package filed under the skin file, or null.
    CLangPackageUI* GetPackage(LPCTSTR pstrSkinFile) const;
    // Reads every registered skin file's package again from the current language folder.
    void ReloadLanguage();

protected:
    // Empties the string table and reads "StringTable.lng" of the language folder.
    static void LoadStringTable();
    static bool LoadStringTableResource(STRINGorID xml, LPCTSTR pstrType);
    static bool LoadStringTableResource(CXmlNodeUI root);
    // Deletes every package; the registered skin files stay.
    void ResetPackage();
    // Creates, loads and files the package of a skin file; null when one is filed already.
    CLangPackageUI* _addPackage(LPCTSTR pstrSkinFile);

private:
    struct TOrdinalLess {
        bool operator()(const CSkinString& a, const CSkinString& b) const { return std::wcscmp(a, b) < 0; }
    };

    // The language folder with a trailing backslash (empty when none is set).
    static CSkinString LangFolder();

    static CSkinString s_sLangPath;
    static CSkinString s_sLangName;
    static std::map<int, TStringTableEntry> m_mStringTable;

    std::map<CSkinString, std::unique_ptr<CLangPackageUI>, TOrdinalLess> m_mPackages;
    std::map<CSkinString, CSkinString, TOrdinalLess> m_mSkinFiles;  // every skin file ever registered
};

}  // namespace SkinUI
