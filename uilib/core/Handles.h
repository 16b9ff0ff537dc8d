// Owning wrappers for Win32 handles: each closes its handle exactly once, in its destructor.
#pragma once

#include "core/UIDefines.h"

#include <cstdio>
#include <utility>

namespace SkinUI {

// A move-only owner of one handle; Traits gives the handle type, its "no handle" value and its closer.
template <typename Traits>
class CUniqueHandle {
public:
    using Handle = typename Traits::Handle;

    CUniqueHandle() = default;
    explicit CUniqueHandle(Handle h) : m_h(h) {}
    ~CUniqueHandle() { Reset(); }
    CUniqueHandle(CUniqueHandle&& other) noexcept : m_h(other.Release()) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;

    Handle Get() const { return m_h; }
    bool IsValid() const { return m_h != Traits::Invalid(); }
    explicit operator bool() const { return IsValid(); }
    // The address of the stored handle, for APIs that return a handle through a pointer; frees the old one.
    Handle* Put()
    {
        Reset();
        return &m_h;
    }
    [[nodiscard]] Handle Release() { return std::exchange(m_h, Traits::Invalid()); }
    void Reset(Handle h = Traits::Invalid())
    {
        if (IsValid()) Traits::Close(m_h);
        m_h = h;
    }

private:
    Handle m_h = Traits::Invalid();
};

struct TKernelHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::CloseHandle(h); }
};

struct TRegKeyTraits {
    using Handle = HKEY;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::RegCloseKey(h); }
};

// Pens, brushes, bitmaps, fonts and regions: anything DeleteObject frees.
template <typename T>
struct TGdiObjectTraits {
    using Handle = T;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::DeleteObject(h); }
};

// Memory device contexts made by CreateCompatibleDC.
struct TMemoryDCTraits {
    using Handle = HDC;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::DeleteDC(h); }
};

using CKernelHandle = CUniqueHandle<TKernelHandleTraits>;
using CRegKeyHandle = CUniqueHandle<TRegKeyTraits>;
using CPenHandle = CUniqueHandle<TGdiObjectTraits<HPEN>>;
using CBrushHandle = CUniqueHandle<TGdiObjectTraits<HBRUSH>>;
using CBitmapHandle = CUniqueHandle<TGdiObjectTraits<HBITMAP>>;
using CFontHandle = CUniqueHandle<TGdiObjectTraits<HFONT>>;
using CRegionHandle = CUniqueHandle<TGdiObjectTraits<HRGN>>;
using CMemoryDCHandle = CUniqueHandle<TMemoryDCTraits>;

// Selects a GDI object into a device context for its lifetime, then puts the previous one back.
class SKINUI_API CSelectObject {
public:
    CSelectObject(HDC hDC, HGDIOBJ hObject) : m_hDC(hDC), m_hOld(::SelectObject(hDC, hObject)) {}
    ~CSelectObject() { ::SelectObject(m_hDC, m_hOld); }
    CSelectObject(const CSelectObject&) = delete;
    CSelectObject& operator=(const CSelectObject&) = delete;

private:
    HDC m_hDC;
    HGDIOBJ m_hOld;
};

// CreateFileW and CreateNamedPipeW report failure with INVALID_HANDLE_VALUE instead of null.
struct TFileHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { ::CloseHandle(h); }
};

struct TStdioFileTraits {
    using Handle = FILE*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { std::fclose(h); }
};

// Memory the system allocates for the caller with LocalAlloc (security descriptors, texts made from them,
// argument arrays).
template <typename T>
struct TLocalMemoryTraits {
    using Handle = T;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::LocalFree(h); }
};

using CFileHandle = CUniqueHandle<TFileHandleTraits>;
using CStdioFile = CUniqueHandle<TStdioFileTraits>;
template <typename T>
using CLocalMemory = CUniqueHandle<TLocalMemoryTraits<T>>;

// Windows the owner creates and destroys itself (a window destroyed with its owner window is skipped).
struct TWindowTraits {
    using Handle = HWND;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h)
    {
        if (::IsWindow(h)) ::DestroyWindow(h);
    }
};

// Fonts registered with AddFontMemResourceEx.
struct TFontMemResourceTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::RemoveFontMemResourceEx(h); }
};

// Modules loaded with LoadLibrary(Ex).
struct TModuleTraits {
    using Handle = HMODULE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::FreeLibrary(h); }
};

// Menus from CreatePopupMenu; destroying one destroys the submenus appended to it.
struct TMenuTraits {
    using Handle = HMENU;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::DestroyMenu(h); }
};

using CWindowHandle = CUniqueHandle<TWindowTraits>;
using CMenuHandle = CUniqueHandle<TMenuTraits>;
using CFontMemResourceHandle = CUniqueHandle<TFontMemResourceTraits>;
using CModuleHandle = CUniqueHandle<TModuleTraits>;

// A window's device context from GetDC (the screen's for a null window), released with ReleaseDC.
class SKINUI_API CWindowDC {
public:
    CWindowDC() = default;
    explicit CWindowDC(HWND hWnd) : m_hWnd(hWnd), m_hDC(::GetDC(hWnd)) {}
    ~CWindowDC() { Reset(); }
    CWindowDC(CWindowDC&& other) noexcept
        : m_hWnd(std::exchange(other.m_hWnd, nullptr)), m_hDC(std::exchange(other.m_hDC, nullptr))
    {
    }
    CWindowDC& operator=(CWindowDC&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_hWnd = std::exchange(other.m_hWnd, nullptr);
            m_hDC = std::exchange(other.m_hDC, nullptr);
        }
        return *this;
    }
    CWindowDC(const CWindowDC&) = delete;
    CWindowDC& operator=(const CWindowDC&) = delete;

    HDC Get() const { return m_hDC; }
    void Reset()
    {
        if (m_hDC != nullptr) ::ReleaseDC(m_hWnd, m_hDC);
        m_hWnd = nullptr;
        m_hDC = nullptr;
    }

private:
    HWND m_hWnd = nullptr;
    HDC m_hDC = nullptr;
};

}  // namespace SkinUI
