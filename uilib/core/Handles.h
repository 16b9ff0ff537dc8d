// Owning wrappers for Win32 handles: each closes its handle exactly once, in its destructor.
#pragma once

#include "core/UIDefines.h"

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

using CKernelHandle = CUniqueHandle<TKernelHandleTraits>;
using CRegKeyHandle = CUniqueHandle<TRegKeyTraits>;

}  // namespace SkinUI
