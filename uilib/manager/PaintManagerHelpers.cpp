// Helpers the library exports for programs built on it: a counting search callback and the release of
// blocks the library allocated.
#include "manager/PaintManagerUI.h"

namespace SkinUI {

// Counts the controls it visits into the int that pData points to and never matches, so a FindControl
// walk with it counts a subtree under the walk's flags.
CControlUI* CALLBACK CPaintManagerUI::__FindControlFromCount(CControlUI*, LPVOID pData)
{
    if (pData != nullptr) ++*static_cast<int*>(pData);
    return nullptr;
}

// Frees a block the library allocated as bytes for its caller (such as the buffers of
// LoadImage2Memory), so that a program with a heap of its own can hand it back; null is ignored.
void CPaintManagerUI::DeletePtr(void* ptr)
{
    delete[] static_cast<BYTE*>(ptr);
}

}  // namespace SkinUI
