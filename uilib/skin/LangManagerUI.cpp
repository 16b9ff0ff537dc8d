#include "skin/LangManagerUI.h"

namespace SkinUI {

CSkinString CLangManagerUI::s_strLangPath;
CSkinString CLangManagerUI::s_strLangName;

void CLangManagerUI::SetLanguage(LPCTSTR path, LPCTSTR name)
{
    s_strLangPath = path;
    s_strLangName = name;
}

const CSkinString& CLangManagerUI::GetLangPath()
{
    return s_strLangPath;
}

const CSkinString& CLangManagerUI::GetLangName()
{
    return s_strLangName;
}

void CLangManagerUI::ReleaseStringTable() {}

void CLangManagerUI::ReloadLanguage() {}

}  // namespace SkinUI
