// The language the installer's windows speak.
#pragma once

#include <windows.h>

namespace SkinUI {
class CPaintManagerUI;
}

namespace InstallerLanguage {

// Selects the language folder for a language id: Simplified Chinese for 2052, English for 1033; any
// other id selects English when bOthersInEnglish is set and nothing otherwise. True when a language was
// selected.
bool Select(LANGID langId, bool bOthersInEnglish);

// Shows the selected language in a window: its packages are read again and it is laid out and painted.
void Reload(SkinUI::CPaintManagerUI& manager);

}  // namespace InstallerLanguage
