// skinpreview: renders a window description of a skin into a PNG file, for skin authors.
#include "PngFile.h"
#include "PreviewOptions.h"
#include "SkinPreview.h"

#include <ole2.h>

#include <cstdio>

namespace {

enum EExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2 };

// One line on stderr, in UTF-8.
void PrintError(const std::wstring& sText)
{
    const std::wstring sLine = L"skinpreview: " + sText + L"\n";
    const int nBytes =
        ::WideCharToMultiByte(CP_UTF8, 0, sLine.c_str(), static_cast<int>(sLine.size()), nullptr, 0, nullptr, nullptr);
    std::string sUtf8(static_cast<size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, sLine.c_str(), static_cast<int>(sLine.size()), &sUtf8[0], nBytes, nullptr,
                          nullptr);
    std::fputs(sUtf8.c_str(), stderr);
}

// Keeps OLE started for the controls that need it (rich edits, drop targets).
class COleSession {
public:
    COleSession() : m_bStarted(SUCCEEDED(::OleInitialize(nullptr))) {}
    ~COleSession()
    {
        if (m_bStarted) ::OleUninitialize();
    }
    COleSession(const COleSession&) = delete;
    COleSession& operator=(const COleSession&) = delete;

private:
    bool m_bStarted;
};

int Render(const CPreviewOptions& options)
{
    CSkinPreview preview;
    TRgbaImage image;
    if (!preview.OpenSkin(options.sSkin) ||
        (!options.sLang.empty() && !preview.SetLanguage(options.sLang, options.sWindow)) ||
        !preview.Build(options.sWindow, options.iDPI) || !preview.SetVisibility(options.aVisibility) ||
        !preview.Render(image)) {
        PrintError(preview.GetError());
        return kExitFailed;
    }
    std::wstring sError;
    if (!WritePngFile(options.sOutput, image, sError)) {
        PrintError(sError);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // A failure must end as a message and an exit code, never as a system dialog.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    CPreviewOptions options;
    if (!options.Parse(argc - 1, argv + 1)) {
        PrintError(options.GetError());
        PrintError(CPreviewOptions::GetUsage());
        return kExitUsage;
    }
    const COleSession ole;
    SkinUI::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    const int iExitCode = Render(options);
    SkinUI::CPaintManagerUI::Term();
    return iExitCode;
}
