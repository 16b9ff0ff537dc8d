// Events for single controls, named notifications for the application, the listener interfaces and
// the flags of control-tree searches.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"

namespace SkinUI {

class CControlUI;

// Event kinds. The values are part of the interface: key events lie strictly between EVENT__KEYBEGIN
// and EVENT__KEYEND, mouse events strictly between EVENT__MOUSEBEGIN and EVENT__MOUSEEND.
enum EventTypeUI : int {
    EVENT__KEYBEGIN = 2,
    EVENT_KEYDOWN = 3,
    EVENT_KEYUP = 4,
    EVENT_CHAR = 5,
    EVENT_SYSKEY = 6,
    EVENT__KEYEND = 7,
    EVENT__MOUSEBEGIN = 8,
    EVENT_MOUSEMOVE = 9,
    EVENT_MOUSELEAVE = 10,
    EVENT_MOUSEENTER = 11,
    EVENT_MOUSEHOVER = 12,
    EVENT_BUTTONDOWN = 13,
    EVENT_BUTTONUP = 14,
    EVENT_RBUTTONDOWN = 15,
    EVENT_RBUTTONUP = 16,
    EVENT_MBUTTONDOWN = 17,
    EVENT_MBUTTONUP = 18,
    EVENT_DBLCLICK = 19,
    EVENT_CONTEXTMENU = 20,
    EVENT_SCROLLWHEEL = 21,
    EVENT__MOUSEEND = 22,
    EVENT_KILLFOCUS = 23,  // pSource is the control that receives the focus (may be null)
    EVENT_SETFOCUS = 24,
    EVENT_WINDOWSIZE = 25,
    EVENT_SETCURSOR = 26,
    EVENT_TIMER = 27,  // wParam is the control's own timer id
};

// Bits of the search flags given to CControlUI::FindControl.
constexpr UINT FIND_ALL = 0x00000000;
constexpr UINT FIND_VISIBLE = 0x00000001;     // skip invisible controls and their subtrees
constexpr UINT FIND_ENABLED = 0x00000002;     // skip disabled controls and their subtrees
constexpr UINT FIND_HITTEST = 0x00000004;     // data is a POINT; skip controls not under it or mouse-disabled
constexpr UINT FIND_UPDATETEST = 0x00000008;  // a container the callback accepts is not descended into
constexpr UINT FIND_TOP_FIRST = 0x00000010;   // containers try their children from the last to the first
constexpr UINT FIND_SELF_FIRST = 0x80000000;  // containers ask themselves before their children

// Bits returned by CControlUI::GetControlFlags.
constexpr UINT FLAG_TABSTOP = 0x00000001;    // the control is a tab stop
constexpr UINT FLAG_SETCURSOR = 0x00000002;  // the control receives EVENT_SETCURSOR

// Notification type names.
constexpr LPCTSTR NOTIFY_CLICK = L"click";
constexpr LPCTSTR NOTIFY_RCLICK = L"rclick";
constexpr LPCTSTR NOTIFY_DBCLICK = L"dbclick";
constexpr LPCTSTR NOTIFY_BUTTONDOWN = L"buttondown";
constexpr LPCTSTR NOTIFY_MOUSEENTER = L"mouseenter";
constexpr LPCTSTR NOTIFY_MOUSELEAVE = L"mouseleave";
constexpr LPCTSTR NOTIFY_ITEMDBCLICK = L"itemdbclick";
constexpr LPCTSTR NOTIFY_ITEMEXPAND = L"itemexpand";
constexpr LPCTSTR NOTIFY_ITEMCOLLAPSE = L"itemcollapse";
constexpr LPCTSTR NOTIFY_MENU = L"menu";
constexpr LPCTSTR NOTIFY_LINK = L"link";
constexpr LPCTSTR NOTIFY_TIMER = L"timer";
constexpr LPCTSTR NOTIFY_RETURN = L"return";
constexpr LPCTSTR NOTIFY_SCROLL = L"scroll";
constexpr LPCTSTR NOTIFY_SETFOCUS = L"setfocus";
constexpr LPCTSTR NOTIFY_KILLFOCUS = L"killfocus";
constexpr LPCTSTR NOTIFY_WINDOWINIT = L"windowinit";
constexpr LPCTSTR NOTIFY_WINDOWSIZE = L"windowsize";
constexpr LPCTSTR NOTIFY_TEXTCHANGED = L"textchanged";
constexpr LPCTSTR NOTIFY_TABSELECT = L"tabselect";
constexpr LPCTSTR NOTIFY_TABACTIVEFORM = L"tabactiveform";
constexpr LPCTSTR NOTIFY_TABNOACTIVEFORM = L"tabnoactiveform";
constexpr LPCTSTR NOTIFY_SELECTCHANGED = L"selectchanged";
constexpr LPCTSTR NOTIFY_VALUECHANGED = L"valuechanged";
constexpr LPCTSTR NOTIFY_PREDROPDOWN = L"predropdown";
constexpr LPCTSTR NOTIFY_DROPDOWN = L"dropdown";
constexpr LPCTSTR NOTIFY_ITEMCLICK = L"itemclick";
constexpr LPCTSTR NOTIFY_ITEMRCLICK = L"itemrclick";
constexpr LPCTSTR NOTIFY_ITEMSELECT = L"itemselect";
constexpr LPCTSTR NOTIFY_ITEMACTIVATE = L"itemactivate";
constexpr LPCTSTR NOTIFY_HEADERCLICK = L"headerclick";
constexpr LPCTSTR NOTIFY_SHOWACTIVEX = L"showactivex";
constexpr LPCTSTR NOTIFY_INITCELL = L"initcell";
constexpr LPCTSTR NOTIFY_DRAWITEM = L"drawitem";
constexpr LPCTSTR NOTIFY_SORTITEM = L"sortitem";
constexpr LPCTSTR NOTIFY_STARTEDIT = L"startedit";
constexpr LPCTSTR NOTIFY_ENDEDIT = L"endedit";
constexpr LPCTSTR NOTIFY_DELETEITEM = L"deleteitem";
constexpr LPCTSTR NOTIFY_GRIDSTARTEDIT = L"gridstartedit";
constexpr LPCTSTR NOTIFY_GRIDENDEDIT = L"gridendedit";
constexpr LPCTSTR NOTIFY_GRIDSTARTSELCHANGE = L"gridstartselchange";
constexpr LPCTSTR NOTIFY_GRIDENDSELCHANGE = L"gridendselchange";
constexpr LPCTSTR NOTIFY_GRIDDROPDOWNLIST = L"griddropdownlist";
constexpr LPCTSTR NOTIFY_GRIDGETDISPINFO = L"gridgetdispinfo";
constexpr LPCTSTR NOTIFY_SCINOTIFY = L"scinotify";

// An event for one control, made by the paint manager (or a control) and handed to CControlUI::Event.
struct SKINUI_API TEventUI {
    int nType = 0;  // an EventTypeUI value
    CControlUI* pSource = nullptr;
    DWORD dwTicks = 0;    // GetTickCount when the event was made
    POINT ptCursor = {};  // client coordinates
    WORD wKeyChar = 0;    // key events: virtual key or character
    WORD wModifiers = 0;  // button and key state bits
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A named notification raised by a control and delivered to every registered INotifyUI.
struct SKINUI_API TNotifyUI {
    CSkinString sMsgType;
    CSkinString sVirtualWindow;  // filled in only when the manager uses virtual windows
    CControlUI* pSource = nullptr;
    DWORD dwTicks = 0;
    POINT ptCursor = {};
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Receives the notifications of a paint manager.
class SKINUI_API INotifyUI {
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

// Sees window messages before the paint manager does; setting bHandled consumes the message.
class SKINUI_API IMessageFilterUI {
public:
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

// Offered keyboard messages by the message loop; S_OK means the message was consumed.
class SKINUI_API ITranslateAccelerator {
public:
    virtual LRESULT TranslateAccelerator(MSG* pMsg) = 0;

protected:
    ~ITranslateAccelerator() = default;
};

}  // namespace SkinUI
