// The command line of the skin preview tool.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// skinpreview <skin folder or .zip> <window xml> <out.png> [--lang <folder>] [--dpi <96..384>]
//             [--show <control name>]... [--hide <control name>]...
class CPreviewOptions {
public:
    static constexpr int kMinDPI = 96;
    static constexpr int kMaxDPI = 384;

    // Reads the arguments after the program name; false with GetError() set when they are not usable.
    bool Parse(int argc, const wchar_t* const* argv);
    const std::wstring& GetError() const { return m_sError; }
    static const wchar_t* GetUsage();

    std::wstring sSkin;
    std::wstring sWindow;
    std::wstring sOutput;
    std::wstring sLang;  // empty: the texts written in the window description
    int iDPI = kMinDPI;
    // Control name and wanted visibility, in command-line order, so a later switch wins.
    std::vector<std::pair<std::wstring, bool>> aVisibility;

private:
    // Takes the value following the switch at argv[i]; false when there is none.
    bool TakeValue(int argc, const wchar_t* const* argv, int& i, std::wstring& sValue);
    bool ParseDPI(const std::wstring& sValue);

    std::wstring m_sError;
};
