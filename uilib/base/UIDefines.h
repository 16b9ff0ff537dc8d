// Common definitions of the SkinUI library: the Windows headers it builds on and the export marker.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>

// The installer executable exports the library's whole interface, so every public class and function
// carries SKINUI_API; the executable's import library lets plug-ins link against it.
#define SKINUI_API __declspec(dllexport)
