// The common base of the installer's two skinned windows.
#pragma once

#include "window/UIFrameWnd.h"

// Builds its control tree from the skin package inside the executable: drops the native caption, hands
// the skin archive resource to the paint manager (which reads the archive the application opened first)
// and builds GetSkinFile from it. A window whose skin resource is missing stays empty.
class CInstallerWindow : public SkinUI::CUIFrameWnd {
public:
    // Where skins come from: a folder, a resource id holding XML, or the archive inside the executable.
    enum ESkinSource : int { SKIN_FILE = 0, SKIN_XML_RESOURCE = 3, SKIN_ZIP_RESOURCE = 4 };

protected:
    virtual SkinUI::CSkinString GetSkinFolder() { return SkinUI::CSkinString(); }
    virtual UINT GetResourceID() { return 130; }
    virtual int GetResourceType() { return SKIN_ZIP_RESOURCE; }
    // The skin cannot be built: tell the user as the window's kind requires, then end the process.
    virtual void OnSkinBuildFailed() = 0;

    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    void DropCaption();
    // Hands the skin archive resource to the paint manager; false when it is missing.
    bool LoadSkinArchive();
    SkinUI::CControlUI* BuildSkinTree();
};
