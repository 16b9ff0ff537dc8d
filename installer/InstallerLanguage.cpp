/*
 * Maps a language id to one of two skin language folders and makes a window show the language
 * chosen.
 */
#include "InstallerLanguage.h"

#include "App.h"
#include "control/ControlUI.h"
#include "manager/PaintManagerUI.h"
#include "skin/LangManagerUI.h"

using namespace SkinUI;

namespace InstallerLanguage {

bool Select(LANGID langId, bool bOthersInEnglish)
{
    if (langId == AppConfig::kSimplifiedChineseLangId) {
        CLangManagerUI::SetLanguage(AppConfig::kChineseLangFolder, AppConfig::kChineseLangName);
    } else if (langId == AppConfig::kEnglishUsLangId || bOthersInEnglish) {
        CLangManagerUI::SetLanguage(AppConfig::kEnglishLangFolder, AppConfig::kEnglishLangName);
    } else {
        return false;
    }
    return true;
}

void Reload(CPaintManagerUI& manager)
{
    // The packages are read again first; NeedUpdate then lays out the controls with the new texts,
    // and InvalidateRect with erase repaints the whole client area.
    manager.GetLangManager()->ReloadLanguage();
    if (CControlUI* pRoot = manager.GetRoot()) pRoot->NeedUpdate();
    ::InvalidateRect(manager.GetPaintWindow(), nullptr, TRUE);
}

}  // namespace InstallerLanguage
