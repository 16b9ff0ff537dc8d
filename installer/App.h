// The installer's application object.
#pragma once

#include "core/UIApplication.h"

// Builds the wizard window during start-up; everything else is the library's application object.
class CApp : public SkinUI::CUIApplication {
public:
    bool InitInstance(HINSTANCE hInstance) override;
    int ExitInstance() override;
};

// Start-up constants shared by the entry point and the application object.
namespace AppConfig {
inline constexpr wchar_t kSingleInstanceName[] = L"quilra Vexmora";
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
