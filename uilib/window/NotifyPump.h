// Message maps: tables that turn a named notification into a call of a handler method.
#pragma once

#include "base/StdStringPtrMap.h"
#include "base/UIDefines.h"
#include "base/UIEvents.h"

namespace SkinUI {

class CNotifyPump;

// How a row's handler is called.
enum SkinMsgSignature : UINT {
    SIG_END = 0,            // ends a table
    SIG_WPARAM_LPARAM = 1,  // handler(wParam, lParam) of the notification
    SIG_NOTIFY = 2,         // handler(notification)
};

// Calls one handler on the object that owns the pump; generated per row by the map macros.
using SKIN_PMSG = void (*)(CNotifyPump* pThis, TNotifyUI& msg);

// One row of a message map.
struct SKINUI_API SKIN_MSGMAP_ENTRY {
    CSkinString sMsgType;      // notification type the row handles
    CSkinString sControlName;  // name of the sending control; empty matches any control
    UINT nSignature;           // a SkinMsgSignature value
    SKIN_PMSG pfnHandler;
};

// A class's message map: its rows and the way to its base class's map (null for the root).
struct SKINUI_API SKIN_MSGMAP {
    const SKIN_MSGMAP* (*pfnGetBaseMap)();
    const SKIN_MSGMAP_ENTRY* lpEntries;
};

// Dispatches notifications through the message maps of the object's class and its base classes, and
// forwards them to named virtual windows (other pumps).
//
// Within one table, a row naming the sending control wins over a row for the type alone, wherever it
// stands; among rows for the type alone the last one wins. Tables are searched from the object's class
// towards the root; the first table with a matching row ends the search.
class SKINUI_API CNotifyPump {
public:
    CNotifyPump();
    virtual ~CNotifyPump() = default;
    CNotifyPump(const CNotifyPump&) = delete;
    CNotifyPump& operator=(const CNotifyPump&) = delete;

    // Registers a pump under a name (case-sensitive); false when the name is taken. Not owned.
    bool AddVirtualWnd(CSkinString strName, CNotifyPump* pObject);
    bool RemoveVirtualWnd(CSkinString strName);
    // Offers a notification for a virtual window to every pump whose name matches it case-insensitively,
    // in map order, until one handles it; otherwise dispatches it here.
    void NotifyPump(TNotifyUI& msg);
    // Finds and calls the handler for the notification; false when no table has one.
    bool LoopDispatch(TNotifyUI& msg);

protected:
    // The root map: no base, no rows.
    static const SKIN_MSGMAP* GetThisMessageMap();
    virtual const SKIN_MSGMAP* GetMessageMap() const;

private:
    CStdStringPtrMap m_VirtualWndMap;
};

// Per-row call thunks: the object is found from its pump subobject with dynamic_cast, which also works
// for classes that inherit CNotifyPump more than once.
template <class T, void (T::*Handler)(TNotifyUI&)>
void SkinNotifyThunk(CNotifyPump* pThis, TNotifyUI& msg)
{
    if (T* pObject = dynamic_cast<T*>(pThis)) (pObject->*Handler)(msg);
}

template <class T, void (T::*Handler)(WPARAM, LPARAM)>
void SkinParamThunk(CNotifyPump* pThis, TNotifyUI& msg)
{
    if (T* pObject = dynamic_cast<T*>(pThis)) (pObject->*Handler)(msg.wParam, msg.lParam);
}

}  // namespace SkinUI

// In the class body of a pump class that has its own table.
#define SKIN_DECLARE_MESSAGE_MAP()                               \
protected:                                                       \
    static const ::SkinUI::SKIN_MSGMAP* GetThisMessageMap();     \
    const ::SkinUI::SKIN_MSGMAP* GetMessageMap() const override; \
                                                                 \
private:

// In the class's source file: SKIN_BEGIN_MESSAGE_MAP(CMyWnd, CUIFrameWnd), rows, SKIN_END_MESSAGE_MAP().
// The rows live in function-local statics, built on first use and never changed.
#define SKIN_BEGIN_MESSAGE_MAP(theClass, baseClass)              \
    const ::SkinUI::SKIN_MSGMAP* theClass::GetMessageMap() const \
    {                                                            \
        return GetThisMessageMap();                              \
    }                                                            \
    const ::SkinUI::SKIN_MSGMAP* theClass::GetThisMessageMap()   \
    {                                                            \
        using ThisClass [[maybe_unused]] = theClass;             \
        using TheBaseClass = baseClass;                          \
        static const ::SkinUI::SKIN_MSGMAP_ENTRY _messageEntries[] = {
#define SKIN_END_MESSAGE_MAP()                                                                               \
    {                                                                                                        \
        L"", L"", ::SkinUI::SIG_END, nullptr                                                                 \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const ::SkinUI::SKIN_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                                      \
    }

// Rows. A handler for every notification of a type: void memberFxn(TNotifyUI&).
#define SKIN_ON_MSGTYPE(msgtype, memberFxn) \
    {msgtype, L"", ::SkinUI::SIG_NOTIFY, &::SkinUI::SkinNotifyThunk<ThisClass, &ThisClass::memberFxn>},
// A handler for one control's notifications of a type: void memberFxn(TNotifyUI&).
#define SKIN_ON_MSGTYPE_CTRNAME(msgtype, ctrname, memberFxn) \
    {msgtype, ctrname, ::SkinUI::SIG_NOTIFY, &::SkinUI::SkinNotifyThunk<ThisClass, &ThisClass::memberFxn>},
// A handler taking the notification's parameters: void memberFxn(WPARAM, LPARAM).
#define SKIN_ON_MSGTYPE_PARAMS(msgtype, ctrname, memberFxn) \
    {msgtype, ctrname, ::SkinUI::SIG_WPARAM_LPARAM, &::SkinUI::SkinParamThunk<ThisClass, &ThisClass::memberFxn>},
#define SKIN_ON_CLICK_CTRNAME(ctrname, memberFxn) SKIN_ON_MSGTYPE_CTRNAME(::SkinUI::NOTIFY_CLICK, ctrname, memberFxn)
#define SKIN_ON_SELECTCHANGED_CTRNAME(ctrname, memberFxn) \
    SKIN_ON_MSGTYPE_CTRNAME(::SkinUI::NOTIFY_SELECTCHANGED, ctrname, memberFxn)
