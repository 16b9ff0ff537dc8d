// Which page of the wizard a window of another process shows, read from the screen: what a user sees,
// not what the program says it did.
#pragma once

#include <windows.h>

#include <string>

namespace InstallerTest {

// "page_home", "page_install", "page_finished" or "page_fail", or the empty text when the screen shows
// none of them (not painted yet, covered, gone). Each page with a button is known by the part of its
// blue button that no other page's button covers; the install page by its progress bar where no button
// is, painted and not the white of the other pages. The places come from the installer's skin.
std::string PageOnScreen(HWND hWnd);

}  // namespace InstallerTest
