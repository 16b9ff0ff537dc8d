// The process-wide control class registry: element names of skins mapped to control creators.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"

#include <cstddef>
#include <cwchar>
#include <map>

namespace SkinUI {

class CControlUI;
struct TAttributeTable;

// Allocates a new control of one class.
using CreateClass = CControlUI* (*)();

// One of the library's own classes.
struct TControlClass {
    LPCTSTR pstrClassName;  // "CButtonUI"
    CreateClass pCreate;
    const TAttributeTable& (*pAttributes)();  // the class's GetAttributeTable
};

// Maps class names ("CButtonUI"), compared without case, to the static CreateControl of their class.
// Created and filled with the library's classes on the first GetInstance (safe against concurrent first
// calls), destroyed by Release at library shutdown; applications may add classes of their own.
class SKINUI_API CControlFactory {
public:
    static CControlFactory* GetInstance();
    virtual ~CControlFactory();
    CControlFactory(const CControlFactory&) = delete;
    CControlFactory& operator=(const CControlFactory&) = delete;

    // A new control of the class, or null when the name is not registered.
    CControlUI* CreateControl(CSkinString strClassName);
    // A name registered already keeps its first creator.
    void RegistControl(CSkinString strClassName, CreateClass pFunc);
    // Destroys the registry; the next GetInstance builds a fresh one.
    void Release();
    // The library's classes in registration order.
    static const TControlClass* GetLibraryClasses(size_t& nCount);

private:
    CControlFactory();

    struct TOrdinalLess {
        bool operator()(const CSkinString& a, const CSkinString& b) const { return std::wcscmp(a, b) < 0; }
    };

    std::map<CSkinString, CreateClass, TOrdinalLess> m_mapControl;  // lower-case class name -> creator
};

}  // namespace SkinUI
