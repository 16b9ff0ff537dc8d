// The process-wide resource index: identifiers mapped to image and skin file names and texts.
#pragma once

#include "core/UIDefines.h"
#include "skin/StringOrId.h"

namespace SkinUI {

// One per process, created on first use and destroyed by Release. This first cut only answers that no
// index document could be read; reading "res.xml" arrives with the XML reader.
class SKINUI_API CResourceManager {
public:
    static CResourceManager* GetInstance();
    void Release();

    // Loads an index document from an executable resource of the given type, inline markup or a file.
    bool LoadResource(STRINGorID xml, LPCTSTR type = nullptr);

private:
    CResourceManager() = default;
};

}  // namespace SkinUI
