// GDI+ for the library's drawing, started only when a drawing first needs it.
#pragma once

#include <windows.h>

namespace SkinUI {

// Every paint manager holds a CGdiplusSession for its lifetime. GDI+ itself starts at the first call of
// Start() (the library's GDI+ drawing makes it before its first GDI+ object), so a window whose pictures
// need no GDI+ never loads it, and stops when the last session ends. Any thread may use both.
class CGdiplusSession {
public:
    CGdiplusSession();
    ~CGdiplusSession();
    CGdiplusSession(const CGdiplusSession&) = delete;
    CGdiplusSession& operator=(const CGdiplusSession&) = delete;

    // Starts GDI+ unless it runs; false when it could not start. GDI+ started while no session is held
    // runs until the process ends.
    static bool Start();
    // Whether GDI+ runs now.
    static bool IsStarted();
};

}  // namespace SkinUI
