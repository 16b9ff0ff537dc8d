// Language packages: which language folder the skin's texts come from.
#pragma once

#include "core/SkinString.h"
#include "core/UIDefines.h"

namespace SkinUI {

// Chooses the process's language folder and re-applies texts per window. This first cut records the
// choice; the packages and the string table arrive with the skin builder.
class SKINUI_API CLangManagerUI {
public:
    // Records the language folder (relative to the resource source) and its short name.
    static void SetLanguage(LPCTSTR path, LPCTSTR name);
    static const CSkinString& GetLangPath();
    static const CSkinString& GetLangName();
    static void ReleaseStringTable();

    // Re-applies the current language to every control of this manager's window.
    void ReloadLanguage();

private:
    static CSkinString s_strLangPath;
    static CSkinString s_strLangName;
};

}  // namespace SkinUI
