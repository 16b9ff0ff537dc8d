/*
 * Parses the preview command line in one left-to-right pass. The four switches each consume the
 * next argument as their value, any other argument starting with "--" is rejected, and everything
 * else is positional. Exactly three positionals are required, and they map in order to skin,
 * window and output. Parsing stops at the first problem with one message in m_sError; fields set
 * by earlier switches stay set.
 */
#include "PreviewOptions.h"

#include <cwchar>

bool CPreviewOptions::Parse(int argc, const wchar_t* const* argv)
{
    std::vector<std::wstring> aPositional;
    for (int i = 0; i < argc; ++i) {
        const std::wstring sArg = argv[i];
        std::wstring sValue;
        if (sArg == L"--lang" || sArg == L"--dpi" || sArg == L"--show" || sArg == L"--hide") {
            if (!TakeValue(argc, argv, i, sValue)) return false;
            if (sArg == L"--lang") {
                sLang = sValue;
            } else if (sArg == L"--dpi") {
                if (!ParseDPI(sValue)) return false;
            } else {
                // --show and --hide share one list, and the bool records which switch it was.
                // Because entries are applied in order, "--hide a --show a" ends with a shown.
                aVisibility.emplace_back(sValue, sArg == L"--show");
            }
        } else if (sArg.size() > 1 && sArg[0] == L'-' && sArg[1] == L'-') {
            m_sError = L"unknown option '" + sArg + L"'";
            return false;
        } else {
            aPositional.push_back(sArg);
        }
    }
    if (aPositional.size() != 3) {
        m_sError = L"expected a skin, a window file and an output file, got " + std::to_wstring(aPositional.size()) +
                   L" argument(s)";
        return false;
    }
    sSkin = aPositional[0];
    sWindow = aPositional[1];
    sOutput = aPositional[2];
    return true;
}

const wchar_t* CPreviewOptions::GetUsage()
{
    return L"usage: skinpreview <skin folder or .zip> <window xml> <out.png> [--lang <folder>] "
           L"[--dpi <96..384>] [--show <control>]... [--hide <control>]...";
}

bool CPreviewOptions::TakeValue(int argc, const wchar_t* const* argv, int& i, std::wstring& sValue)
{
    if (i + 1 >= argc || argv[i + 1][0] == L'\0') {
        m_sError = std::wstring(argv[i]) + L" needs a value";
        return false;
    }
    sValue = argv[++i];
    return true;
}

bool CPreviewOptions::ParseDPI(const std::wstring& sValue)
{
    wchar_t* pEnd = nullptr;
    const long lDPI = std::wcstol(sValue.c_str(), &pEnd, 10);
    // wcstol must consume the whole string. "120" passes, while "120dpi" and "" fail, and "400"
    // fails because it is above kMaxDPI.
    if (pEnd == sValue.c_str() || *pEnd != L'\0' || lDPI < kMinDPI || lDPI > kMaxDPI) {
        m_sError = L"--dpi must be a whole number from 96 to 384, not '" + sValue + L"'";
        return false;
    }
    iDPI = static_cast<int>(lDPI);
    return true;
}
