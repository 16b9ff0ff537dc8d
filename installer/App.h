// The installer's application object.
#pragma once

#include "window/UIApplication.h"

// Builds the wizard window during start-up; everything else is the library's application object,
// except the single-instance guard: any program can take the name, so a taken name alone is no reason
// to leave. A start leaves only when a running installer's wizard answers, and comes to the front.
class CApp : public SkinUI::CUIApplication {
public:
    bool InitInstance(HINSTANCE hInstance) override;
    int ExitInstance() override;

private:
    // Takes the single-instance name; false when a running installer's wizard answered (it has come to
    // the front). A name held by something else is noted for the install log and the start goes on.
    bool TakeSingleInstance();
};

// Start-up constants shared by the entry point and the application object.
namespace AppConfig {
inline constexpr wchar_t kSingleInstanceName[] = L"quilra Vexmora";
// How long a start whose name is taken looks for the wizard of the installer that took it, which may
// still be building its window, and how long each window may take to answer.
inline constexpr DWORD kSingleInstanceGraceMs = 5000;
inline constexpr UINT kSingleInstanceAnswerMs = 250;
inline constexpr wchar_t kSkinFolder[] = L"skin";
inline constexpr wchar_t kSkinZipPassword[] = L"";
inline constexpr UINT kSkinResourceId = 130;
inline constexpr wchar_t kSkinResourceType[] = L"ZIPRES";
inline constexpr wchar_t kChineseLangFolder[] = L"Lang\\ChineseSimplified";
inline constexpr wchar_t kChineseLangName[] = L"chs";
inline constexpr wchar_t kEnglishLangFolder[] = L"Lang\\English";
inline constexpr wchar_t kEnglishLangName[] = L"en";
inline constexpr LANGID kSimplifiedChineseLangId = 2052;
inline constexpr LANGID kEnglishUsLangId = 1033;
// Visible overlapped window with caption, system menu, sizing border, minimise and maximise boxes; the
// wizard drops the caption when it is created.
inline constexpr DWORD kMainWindowStyle = 0x10CF0000;
}  // namespace AppConfig
