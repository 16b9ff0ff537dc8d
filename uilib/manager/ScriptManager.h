// The interface of a script engine that a plug-in may supply for the controls' "On..." hooks.
#pragma once

#include "base/UIDefines.h"
#include "base/UIEvents.h"

namespace SkinUI {

class CControlUI;

// A script engine: script files are added and compiled, functions are found by name and run for a
// control. Each Execute returns true when the script handled the call.
class SKINUI_API IScriptManager {
public:
    virtual bool AddScriptFile(LPCTSTR pstrFileName, LPCTSTR pstrLanguageType) = 0;
    virtual bool CompileScript() = 0;
    // Null when the engine has no function of that name.
    virtual LPVOID GetFunAddress(LPCTSTR lpszFunName) = 0;
    virtual bool ExecuteScript(LPVOID pFun, CControlUI* pControl) = 0;
    virtual bool ExecuteScript(LPVOID pFun, CControlUI* pControl, HDC hDC, const RECT& rcPaint) = 0;
    virtual bool ExecuteScript(LPVOID pFun, CControlUI* pControl, TEventUI& event) = 0;
    virtual bool ExecuteScript(LPVOID pFun, CControlUI* pControl, TNotifyUI& msg) = 0;

protected:
    ~IScriptManager() = default;
};

// The factory pair a script plug-in registers with CPaintManagerUI::LoadScriptPlugin.
using CREATESCRIPTENGINE = IScriptManager* (*)();
using DELETESCRIPTENGINE = void (*)(IScriptManager* pEngine);

}  // namespace SkinUI
