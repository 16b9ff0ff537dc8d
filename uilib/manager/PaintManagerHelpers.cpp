// Helpers the library exports for programs built on it: a counting search callback and the release of
// blocks the library allocated.
#include "manager/PaintManagerUI.h"

namespace SkinUI {

CControlUI* CALLBACK CPaintManagerUI::__FindControlFromCount(CControlUI*, LPVOID pData)
{
    if (pData != nullptr) ++*static_cast<int*>(pData);
    return nullptr;
}

void CPaintManagerUI::DeletePtr(void* ptr)
{
    delete[] static_cast<BYTE*>(ptr);
}

}  // namespace SkinUI
