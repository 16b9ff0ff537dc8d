/*
 * Loads a popup menu from markup into a tree of items and shows it as a native menu on behalf of a
 * receiving window. Load parses the markup with ReadItems, which numbers the command items (those
 * with no children) from 1 in document order; for the markup in the class comment, copy is 1, zoom
 * is 2 and paste is 3. Track then offers named items to the receiver through UpdateItems, builds
 * the native menu with BuildMenu, and maps the returned id back to its item with FindItem before
 * sending the command.
 */
#include "window/UIMenu.h"

#include "base/Handles.h"
#include "skin/XmlDocumentUI.h"

#include <memory>

namespace SkinUI {

bool CMenuUI::Load(LPCTSTR pstrMarkup)
{
    // Cleared first, so a failed load leaves no menu and Track returns 0 at once.
    m_items.clear();
    m_nCommands = 0;
    if (pstrMarkup == nullptr || *pstrMarkup == L'\0') return false;
    CXmlDocumentUI document;
    if (!document.load_source(STRINGorID(pstrMarkup), nullptr, nullptr)) return false;
    const CXmlNodeUI root = document.child(L"Menu");
    // A menu with only separators or submenus without items has no command, and counts as a
    // failure.
    if (!root || !ReadItems(root, m_items, 0) || m_nCommands == 0) {
        m_items.clear();
        m_nCommands = 0;
        return false;
    }
    return true;
}

bool CMenuUI::ReadItems(const CXmlNodeUI& node, std::vector<TItem>& items, int nDepth)
{
    // The check runs before the children are looked at, and every Item recurses, leaf or not; an
    // Item read at depth 7 calls in at 8 and fails the whole load.
    if (nDepth >= kMaxDepth) return false;
    for (CXmlNodeUI child = node.first_child(); child; child = child.next_sibling()) {
        // Text, comments and unknown element names are skipped without error.
        if (child.type() != node_element_ui) continue;
        TItem item;
        if (::lstrcmpW(child.name(), L"Separator") == 0) {
            item.bSeparator = true;
        } else if (::lstrcmpW(child.name(), L"Item") == 0) {
            item.state.sName = child.attribute(L"name").as_string();
            item.state.sText = child.attribute(L"text").as_string();
            item.state.bEnabled = child.attribute(L"enabled").as_bool(true);
            item.state.bChecked = child.attribute(L"checked").as_bool(false);
            if (!ReadItems(child, item.children, nDepth + 1)) return false;
            if (item.children.empty()) {
                // The count is checked before the increment, so ids run from 1 up to kMaxItems and
                // the next leaf fails the load.
                if (m_nCommands >= static_cast<UINT>(kMaxItems)) return false;
                item.nId = ++m_nCommands;
            }
        } else {
            continue;
        }
        items.push_back(std::move(item));
    }
    return true;
}

UINT CMenuUI::Track(HWND hWndReceiver, POINT pt)
{
    if (m_nCommands == 0 || !::IsWindow(hWndReceiver)) return 0;
    UpdateItems(hWndReceiver, m_items);
    // The receiver may have been destroyed while it answered the update messages.
    if (!::IsWindow(hWndReceiver)) return 0;
    const CMenuHandle hMenu(BuildMenu(m_items));
    if (!hMenu) return 0;
    // A popup menu closes on a click elsewhere only when its owner is the foreground window.
    const HWND hRoot = ::GetAncestor(hWndReceiver, GA_ROOT);
    if (::GetForegroundWindow() != hRoot) ::SetForegroundWindow(hRoot);
    // TPM_RETURNCMD returns the chosen id, or 0 when the menu was dismissed, and TPM_NONOTIFY
    // keeps the menu from posting its own WM_COMMAND.
    const UINT nId = static_cast<UINT>(
        ::TrackPopupMenuEx(hMenu.Get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON,
                           pt.x, pt.y, hWndReceiver, nullptr));
    const TItem* pItem = FindItem(m_items, nId);
    if (pItem == nullptr || !::IsWindow(hWndReceiver)) return 0;
    auto pCommand = std::make_unique<TMenuCommand>();
    pCommand->sName = pItem->state.sName;
    pCommand->sText = pItem->state.sText;
    pCommand->nId = nId;
    pCommand->bChecked = pItem->state.bChecked;
    ::SendMessageW(hWndReceiver, UIMSG_MENUCOMMAND, reinterpret_cast<WPARAM>(pCommand.release()), 0);
    return nId;
}

void CMenuUI::UpdateItems(HWND hWndReceiver, std::vector<TItem>& items)
{
    for (TItem& item : items) {
        if (item.bSeparator) continue;
        if (!item.state.sName.IsEmpty() && ::IsWindow(hWndReceiver)) {
            // The receiver edits a copy, so the item changes only when it answers 1; accepted
            // changes stay in m_items for later Track calls.
            TMenuCommandUI state = item.state;
            if (::SendMessageW(hWndReceiver, UIMSG_MENUUPDATECOMMANDUI, reinterpret_cast<WPARAM>(&state), 0) == 1) {
                item.state = state;
            }
        }
        // Unnamed items are not offered, but their submenus still are.
        UpdateItems(hWndReceiver, item.children);
    }
}

HMENU CMenuUI::BuildMenu(const std::vector<TItem>& items)
{
    CMenuHandle hMenu(::CreatePopupMenu());
    if (!hMenu) return nullptr;
    for (const TItem& item : items) {
        if (item.bSeparator) {
            if (!::AppendMenuW(hMenu.Get(), MF_SEPARATOR, 0, nullptr)) return nullptr;
            continue;
        }
        const UINT uFlags =
            MF_STRING | (item.state.bEnabled ? MF_ENABLED : MF_GRAYED) | (item.state.bChecked ? MF_CHECKED : 0);
        if (item.children.empty()) {
            if (!::AppendMenuW(hMenu.Get(), uFlags, item.nId, item.state.sText.GetData())) return nullptr;
            continue;
        }
        // On any failed step the function returns null, leaving the partly built menus to their
        // handle objects.
        CMenuHandle hSubMenu(BuildMenu(item.children));
        if (!hSubMenu) return nullptr;
        if (!::AppendMenuW(hMenu.Get(), uFlags | MF_POPUP, reinterpret_cast<UINT_PTR>(hSubMenu.Get()),
                           item.state.sText.GetData())) {
            return nullptr;
        }
        // The parent menu owns the submenu now.
        static_cast<void>(hSubMenu.Release());
    }
    return hMenu.Release();
}

const CMenuUI::TItem* CMenuUI::FindItem(const std::vector<TItem>& items, UINT nId) const
{
    // Separators and submenus also hold 0, so a dismissed menu never matches one of them.
    if (nId == 0) return nullptr;
    for (const TItem& item : items) {
        if (item.nId == nId) return &item;
        if (const TItem* pFound = FindItem(item.children, nId)) return pFound;
    }
    return nullptr;
}

}  // namespace SkinUI
