// Saving a picture as a PNG file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A picture of straight (not premultiplied) RGBA pixels, rows top to bottom.
struct TRgbaImage {
    int cx = 0;
    int cy = 0;
    std::vector<BYTE> aPixels;  // cx * cy * 4 bytes
};

// Encodes the picture and writes it to sPath, replacing the file; false with sError set when the file
// cannot be written.
bool WritePngFile(const std::wstring& sPath, const TRgbaImage& image, std::wstring& sError);
