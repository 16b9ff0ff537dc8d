// skindoc [file]: writes the skin-format reference, UTF-8 with LF line ends, to the file or to stdout.
#include "ReferenceWriter.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include <string>

namespace {

std::string ToUtf8(const std::wstring& sText)
{
    // The first call passes no buffer and only measures the UTF-8 length; because an explicit
    // length is given, no terminating null is converted or counted.
    const int cb =
        ::WideCharToMultiByte(CP_UTF8, 0, sText.data(), static_cast<int>(sText.size()), nullptr, 0, nullptr, nullptr);
    std::string sUtf8(static_cast<size_t>(cb), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, sText.data(), static_cast<int>(sText.size()), sUtf8.data(), cb, nullptr, nullptr);
    return sUtf8;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::string sReference = ToUtf8(SkinDoc::WriteReference());
    if (argc > 2) {
        std::fputs("usage: skindoc [file]\n", stderr);
        return 2;
    }
    FILE* pFile = stdout;
    if (argc == 2) {
        pFile = _wfopen(argv[1], L"wb");
        if (pFile == nullptr) {
            std::fputs("skindoc: cannot write the file\n", stderr);
            return 1;
        }
    } else {
        // Binary mode stops the C runtime from turning each LF into CR LF on stdout, so the output
        // keeps LF line ends, as a file opened with "wb" does.
        _setmode(_fileno(stdout), _O_BINARY);
    }
    const bool bWritten = std::fwrite(sReference.data(), 1, sReference.size(), pFile) == sReference.size();
    // stdout is only flushed and never closed. A named file is closed, and a failing close also
    // gives exit code 1.
    const bool bClosed = pFile == stdout ? std::fflush(pFile) == 0 : std::fclose(pFile) == 0;
    return bWritten && bClosed ? 0 : 1;
}
