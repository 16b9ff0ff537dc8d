#include "skin/ResourceManager.h"

namespace SkinUI {

namespace {
CResourceManager* s_pInstance = nullptr;
}

CResourceManager* CResourceManager::GetInstance()
{
    if (s_pInstance == nullptr) s_pInstance = new CResourceManager;
    return s_pInstance;
}

void CResourceManager::Release()
{
    if (s_pInstance == this) s_pInstance = nullptr;
    delete this;
}

bool CResourceManager::LoadResource(STRINGorID, LPCTSTR)
{
    return false;
}

}  // namespace SkinUI
