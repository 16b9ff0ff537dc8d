// Owning wrappers for every kind of handle the library and the installer free: each closes its handle
// exactly once, in its destructor. The kinds, by the call that frees them:
//   kernel objects (CloseHandle)               CKernelHandle, CFileHandle (fails as INVALID_HANDLE_VALUE)
//   file searches (FindClose)                  CFindHandle
//   registry keys (RegCloseKey)                CRegKeyHandle
//   GDI objects (DeleteObject), DCs            CPenHandle ... CRegionHandle, CMemoryDCHandle, CWindowDC,
//                                              CSelectObject
//   windows, hooks, modules, memory fonts      CWindowHandle, CHookHandle, CModuleHandle, CFontMemResourceHandle
//   CNG (BCryptCloseAlgorithmProvider, ...)    CBCryptAlgorithm, CBCryptHash
//   certificates (CertFreeCertificateContext)  CCertContext
//   WinHTTP (WinHttpCloseHandle)               CWinHttpHandle
//   COM interfaces (Release), BSTRs            CComPointer<T>, CBstr
//   system memory (LocalFree, GlobalFree,      CLocalMemory<T>, CGlobalMemory<T>, CCoTaskMemory<T>,
//   CoTaskMemFree, HeapFree)                   CHeapMemory<T>
//   C files (fclose), sockets (closesocket)    CStdioFile, CSocketHandle
// Each closer is an inline function compiled only where its owner is used, so a program links the
// system libraries of the kinds it uses and no others.
#pragma once

#include "base/UIDefines.h"

#include <winsock2.h>

#include <bcrypt.h>
#include <objbase.h>
#include <oleauto.h>
#include <wincrypt.h>
#include <winhttp.h>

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

// Hooks set with SetWindowsHookEx.
struct THookTraits {
    using Handle = HHOOK;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::UnhookWindowsHookEx(h); }
};

// File searches begun with FindFirstFile(Ex), which reports failure with INVALID_HANDLE_VALUE.
struct TFindTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { ::FindClose(h); }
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
using CHookHandle = CUniqueHandle<THookTraits>;
using CFindHandle = CUniqueHandle<TFindTraits>;

// The system's cryptography (CNG): an algorithm provider, and a hash made from one (destroy the hash
// first: declare its owner after the provider's).
struct TBCryptAlgorithmTraits {
    using Handle = BCRYPT_ALG_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::BCryptCloseAlgorithmProvider(h, 0); }
};

struct TBCryptHashTraits {
    using Handle = BCRYPT_HASH_HANDLE;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::BCryptDestroyHash(h); }
};

// One reference to a certificate context (a certificate found in or added to a store).
struct TCertContextTraits {
    using Handle = PCCERT_CONTEXT;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::CertFreeCertificateContext(h); }
};

// WinHTTP sessions, connections and requests.
struct TWinHttpTraits {
    using Handle = HINTERNET;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::WinHttpCloseHandle(h); }
};

using CBCryptAlgorithm = CUniqueHandle<TBCryptAlgorithmTraits>;
using CBCryptHash = CUniqueHandle<TBCryptHashTraits>;
using CCertContext = CUniqueHandle<TCertContextTraits>;
using CWinHttpHandle = CUniqueHandle<TWinHttpTraits>;

// Memory the system hands over for the caller to free with GlobalFree (WinHTTP's proxy texts), with
// CoTaskMemFree (shell item lists, COM out-parameters) or with HeapFree on the process heap.
template <typename T>
struct TGlobalMemoryTraits {
    using Handle = T;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::GlobalFree(h); }
};

template <typename T>
struct TCoTaskMemoryTraits {
    using Handle = T;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::CoTaskMemFree(h); }
};

template <typename T>
struct THeapMemoryTraits {
    using Handle = T;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::HeapFree(::GetProcessHeap(), 0, h); }
};

template <typename T>
using CGlobalMemory = CUniqueHandle<TGlobalMemoryTraits<T>>;
template <typename T>
using CCoTaskMemory = CUniqueHandle<TCoTaskMemoryTraits<T>>;
template <typename T>
using CHeapMemory = CUniqueHandle<THeapMemoryTraits<T>>;

// Texts made by SysAllocString for automation calls.
struct TBstrTraits {
    using Handle = BSTR;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { ::SysFreeString(h); }
};
using CBstr = CUniqueHandle<TBstrTraits>;

template <typename T>
struct TComTraits {
    using Handle = T*;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle p) { p->Release(); }
};

// Owns one reference to a COM object: Put() receives a new one (IID_PPV_ARGS(p.Put())), the destructor
// releases it. Move-only; a second reference is taken with AddRef and an owner of its own.
template <typename T>
class CComPointer : public CUniqueHandle<TComTraits<T>> {
public:
    using CUniqueHandle<TComTraits<T>>::CUniqueHandle;
    T* operator->() const { return this->Get(); }
};

// Sockets of Windows Sockets.
struct TSocketTraits {
    using Handle = SOCKET;
    static Handle Invalid() { return INVALID_SOCKET; }
    static void Close(Handle h) { ::closesocket(h); }
};
using CSocketHandle = CUniqueHandle<TSocketTraits>;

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
