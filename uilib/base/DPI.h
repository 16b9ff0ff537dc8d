// A window's display scale and the conversion of skin values (written for 96 DPI) to device pixels.
#pragma once

#include "base/UIDefines.h"

#include <shellscalingapi.h>

namespace SkinUI {

// Holds a window's scale factor in percent and converts values with it. A new object is at 100 %, where
// every conversion is the identity, and believes the process to be per-monitor aware. What the object
// believes decides which scale applies: none for a DPI-unaware window (the system stretches it), the
// first scale for a system-aware one, the current scale for a per-monitor aware one.
//
// The system queries (process awareness, monitor DPI) go through Shcore.dll and User32.dll looked up at
// run time, so that the library still starts where they are missing: then nothing changes and every
// monitor answers 96.
class SKINUI_API CDPI {
public:
    CDPI();

    // The DPI of a monitor as the system reports it (96 when it cannot say). A failing query on a system
    // that has the call shows "GetDpiForMonitor failed".
    static int GetDPIOfMonitor(HMONITOR hMonitor);
    static int GetDPIOfMonitorNearestToPoint(POINT pt);
    // The monitor nearest to (1, 1).
    static int GetMainMonitorDPI();

    // Asks the system for the process's awareness (Windows 8.1 and later), stores and returns it.
    PROCESS_DPI_AWARENESS GetDPIAwareness();
    // Sets the process's awareness; true (and stored) when the system accepted it. Before Windows 8.1
    // the value is stored and false returned.
    bool SetDPIAwareness(PROCESS_DPI_AWARENESS Awareness);
    // Takes over the window's awareness (its own where the system keeps one per window, else the
    // process's) and the DPI of the monitor it is on.
    void UseWindow(HWND hWnd);

    // Scale = dpi * 100 / 96; the first scale ever set is kept as well.
    void SetScale(UINT uDPI);
    // The effective scale: 100 when the process is DPI-unaware, the first scale when it is only
    // system aware, the current scale when it is per-monitor aware.
    int GetScale() const;
    int GetDPI() const;

    // Rounded to nearest.
    int Scale(int iValue) const;
    int ScaleBack(int iValue) const;
    // Left and top are scaled; right and bottom follow from the separately scaled width and height.
    RECT Scale(RECT rc) const;
    void Scale(RECT* pRect) const;
    void ScaleBack(RECT* pRect) const;
    SIZE Scale(SIZE sz) const;
    void Scale(SIZE* pSize) const;

private:
    int m_nScale = 100;
    int m_nScaleFirst = 0;                                              // 0 until the first SetScale
    PROCESS_DPI_AWARENESS m_Awareness = PROCESS_PER_MONITOR_DPI_AWARE;  // what the object believes
};

}  // namespace SkinUI
