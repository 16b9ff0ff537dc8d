/*
 * Holds the process-wide script lookup through which the controls' On... hooks resolve function
 * names. Until SetScriptLookup installs one, every lookup yields null.
 */
#include "control/ControlHost.h"

namespace SkinUI {

CControlHost::ScriptLookup CControlHost::s_pScriptLookup = nullptr;

LPVOID CControlHost::FindScriptFunction(LPCTSTR lpFunName)
{
    return s_pScriptLookup != nullptr ? s_pScriptLookup(lpFunName) : nullptr;
}

void CControlHost::SetScriptLookup(ScriptLookup pLookup)
{
    s_pScriptLookup = pLookup;
}

}  // namespace SkinUI
