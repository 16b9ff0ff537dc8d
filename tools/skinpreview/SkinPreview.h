// Renders one window description of a skin into a picture, without showing a window.
#pragma once

#include "PngFile.h"
#include "base/Handles.h"
#include "builder/DialogBuilder.h"
#include "manager/PaintManagerUI.h"

#include <string>
#include <utility>
#include <vector>

// The window is a popup kept beyond the edges of every screen and never activated; its paint manager
// lays the tree out and paints it into its off-screen surface as for any window, layered windows
// included. The shadow is left out: it is a window of its own, outside the picture. Controls of
// unknown element names are recorded instead of reported in a message box, and make the build fail.
// The resource settings and the language are process-wide: one preview per process.
class CSkinPreview : public SkinUI::IDialogBuilderCallback {
public:
    CSkinPreview();
    CSkinPreview(const CSkinPreview&) = delete;
    CSkinPreview& operator=(const CSkinPreview&) = delete;

    // Takes a skin folder, or a ZIP archive (a file path ending in ".zip"), as the resource source.
    bool OpenSkin(const std::wstring& sSkin);
    // Chooses the language folder ("Lang\\English"); its file for sWindow must exist.
    bool SetLanguage(const std::wstring& sLangFolder, const std::wstring& sWindow);
    // Builds the window description at that DPI, sized by its "size", and attaches the tree.
    bool Build(const std::wstring& sWindow, int iDPI);
    // Shows or hides every named control in turn; false for a name the tree does not have.
    bool SetVisibility(const std::vector<std::pair<std::wstring, bool>>& aVisibility);
    // Lays out and paints the window, then copies its off-screen surface into image.
    bool Render(TRgbaImage& image);
    // One line saying why the last step failed.
    const std::wstring& GetError() const { return m_sError; }

    // Overridden from IDialogBuilderCallback: a placeholder for an element nobody knows, remembered.
    SkinUI::CControlUI* CreateControl(LPCTSTR pstrClass) override;

private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool Fail(std::wstring sError);
    // Paints until the manager has nothing left to lay out or paint (a layered window's first layout
    // asks for a second paint); false when it never settles.
    bool PaintUntilSettled();
    // Handles what the paints posted to this thread, without waiting.
    static void DrainMessages();
    // The off-screen surface as straight RGBA, rows top to bottom; opaque unless the window is layered.
    bool CopyOffscreen(TRgbaImage& image) const;

    SkinUI::CPaintManagerUI m_pm;
    SkinUI::CWindowHandle m_hWnd;  // destroyed before the manager, which still sees its last messages
    std::vector<std::wstring> m_aUnknownElements;
    std::wstring m_sError;
};
