// Popup menus described by markup, and the records they send to the window that receives their commands.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"

#include <vector>

namespace SkinUI {

class CXmlNodeUI;

// Sent to the receiving window when an item was chosen: wParam is a new TMenuCommand that the receiver
// deletes (CUIFrameWnd does, in every case).
constexpr UINT UIMSG_MENUCOMMAND = WM_USER + 4;
// Sent once per named item before the menu shows: wParam is a TMenuCommandUI that stays the sender's;
// a result of 1 says the receiver changed it.
constexpr UINT UIMSG_MENUUPDATECOMMANDUI = WM_USER + 5;

// The item a user chose.
struct SKINUI_API TMenuCommand {
    CSkinString sName;
    CSkinString sText;
    UINT nId = 0;  // the item's position among the menu's command items, from 1
    bool bChecked = false;
};

// An item's state, offered to the receiver before the menu shows.
struct SKINUI_API TMenuCommandUI {
    CSkinString sName;
    CSkinString sText;
    bool bEnabled = true;
    bool bChecked = false;
};

// A native popup menu built from markup:
//   <Menu><Item name="copy" text="&amp;Copy"/><Separator/>
//         <Item text="View"><Item name="zoom" text="Zoom" checked="true"/></Item>
//         <Item name="paste" text="Paste" enabled="false"/></Menu>
// An item with items inside opens a submenu and is no command itself. The markup is inline text
// beginning with "<" or a skin file read through the resource settings.
class SKINUI_API CMenuUI {
public:
    // Most command items, and deepest nesting of submenus, a menu accepts.
    static const int kMaxItems = 1024;
    static const int kMaxDepth = 8;

    // False for markup that cannot be read, has no Menu root, has no command item or is too large.
    bool Load(LPCTSTR pstrMarkup);
    // Offers every named item to hWndReceiver (UIMSG_MENUUPDATECOMMANDUI), shows the menu at pt (screen
    // coordinates) until it is closed and sends the chosen item (UIMSG_MENUCOMMAND). Returns the item's
    // id, or 0 when nothing was chosen, nothing is loaded or the window is gone.
    UINT Track(HWND hWndReceiver, POINT pt);

private:
    struct TItem {
        TMenuCommandUI state;
        UINT nId = 0;  // 0 for separators and submenus
        bool bSeparator = false;
        std::vector<TItem> children;  // a submenu's items
    };

    bool ReadItems(const CXmlNodeUI& node, std::vector<TItem>& items, int nDepth);
    void UpdateItems(HWND hWndReceiver, std::vector<TItem>& items);
    static HMENU BuildMenu(const std::vector<TItem>& items);
    const TItem* FindItem(const std::vector<TItem>& items, UINT nId) const;

    std::vector<TItem> m_items;
    UINT m_nCommands = 0;
};

}  // namespace SkinUI
