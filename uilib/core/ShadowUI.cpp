/*
 * Records the first Initialize call in a process-wide flag; Create and Update do nothing.
 */
#include "core/ShadowUI.h"

namespace SkinUI {

bool CShadowUI::s_bRegistered = false;

bool CShadowUI::Initialize(HINSTANCE)
{
    if (s_bRegistered) return false;
    s_bRegistered = true;
    return true;
}

void CShadowUI::Create(CPaintManagerUI*) {}

void CShadowUI::Update(HWND) {}

}  // namespace SkinUI
