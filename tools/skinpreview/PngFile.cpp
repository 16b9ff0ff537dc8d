/*
 * Encodes an RGBA picture to PNG in memory, then writes the bytes to a file. Each failure becomes
 * a one-line message in sError. The encoder streams its output through AppendBytes into a byte
 * vector. The target file is created only after encoding has succeeded, so a picture that cannot
 * be encoded leaves an existing file untouched.
 */
#include "PngFile.h"

#include "base/Handles.h"

#include <stb_image_write.h>

namespace {

// Output callback for stbi_write_png_to_func. pContext is the vector passed alongside it, and
// chunks are appended in the order the encoder emits them.
void AppendBytes(void* pContext, void* pData, int nSize)
{
    auto& aBytes = *static_cast<std::vector<BYTE>*>(pContext);
    const auto* pBytes = static_cast<const BYTE*>(pData);
    aBytes.insert(aBytes.end(), pBytes, pBytes + nSize);
}

// The system's text for an error code, without the final line break.
std::wstring SystemMessage(DWORD dwError)
{
    wchar_t szText[512] = {};
    const DWORD nLength = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError,
                                           0, szText, ARRAYSIZE(szText), nullptr);
    std::wstring sText(szText, nLength);
    while (!sText.empty() && (sText.back() == L'\n' || sText.back() == L'\r' || sText.back() == L' '))
        sText.pop_back();
    // When the system has no text for the code, the number itself is reported instead, as "error "
    // followed by the code.
    return sText.empty() ? L"error " + std::to_wstring(dwError) : sText;
}

}  // namespace

bool WritePngFile(const std::wstring& sPath, const TRgbaImage& image, std::wstring& sError)
{
    std::vector<BYTE> aPng;
    if (image.cx <= 0 || image.cy <= 0 ||
        stbi_write_png_to_func(AppendBytes, &aPng, image.cx, image.cy, 4, image.aPixels.data(), image.cx * 4) == 0) {
        sError = L"cannot encode the picture as PNG";
        return false;
    }
    const SkinUI::CFileHandle hFile(
        ::CreateFileW(sPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD dwWritten = 0;
    if (!hFile || !::WriteFile(hFile.Get(), aPng.data(), static_cast<DWORD>(aPng.size()), &dwWritten, nullptr) ||
        dwWritten != aPng.size()) {
        sError = L"cannot write '" + sPath + L"': " + SystemMessage(::GetLastError());
        return false;
    }
    return true;
}
