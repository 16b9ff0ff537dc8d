// Callbacks that other code attaches to a control's events.
#pragma once

#include "base/UIDefines.h"

#include <memory>
#include <vector>

namespace SkinUI {

// One callback: a function, or an object and one of its member functions, taking an untyped argument.
// Returning false stops the event source that invokes it.
class SKINUI_API CDelegateBase {
public:
    virtual ~CDelegateBase() = default;

    virtual std::unique_ptr<CDelegateBase> Copy() const = 0;
    virtual bool Invoke(void* pParam) = 0;
    // Same target object and same function.
    virtual bool Equals(const CDelegateBase& other) const = 0;
};

// A delegate calling a free function.
class SKINUI_API CDelegateStatic : public CDelegateBase {
public:
    using Fn = bool (*)(void*);

    explicit CDelegateStatic(Fn pFn) : m_pFn(pFn) {}

    std::unique_ptr<CDelegateBase> Copy() const override { return std::make_unique<CDelegateStatic>(*this); }
    bool Invoke(void* pParam) override { return m_pFn(pParam); }
    bool Equals(const CDelegateBase& other) const override
    {
        const auto* pOther = dynamic_cast<const CDelegateStatic*>(&other);
        return pOther != nullptr && pOther->m_pFn == m_pFn;
    }

private:
    Fn m_pFn;
};

// A delegate calling pObject->*pFn.
template <class O, class T>
class CDelegate : public CDelegateBase {
public:
    using Fn = bool (T::*)(void*);

    CDelegate(O* pObject, Fn pFn) : m_pObject(pObject), m_pFn(pFn) {}

    std::unique_ptr<CDelegateBase> Copy() const override { return std::make_unique<CDelegate>(*this); }
    bool Invoke(void* pParam) override { return (m_pObject->*m_pFn)(pParam); }
    bool Equals(const CDelegateBase& other) const override
    {
        const auto* pOther = dynamic_cast<const CDelegate*>(&other);
        return pOther != nullptr && pOther->m_pObject == m_pObject && pOther->m_pFn == m_pFn;
    }

private:
    O* m_pObject;
    Fn m_pFn;
};

template <class O, class T>
CDelegate<O, T> MakeDelegate(O* pObject, bool (T::*pFn)(void*))
{
    return CDelegate<O, T>(pObject, pFn);
}

inline CDelegateStatic MakeDelegate(bool (*pFn)(void*))
{
    return CDelegateStatic(pFn);
}

// An ordered list of delegates without duplicates. Invoking it calls them in order and stops at the
// first that returns false; the result is false then, true otherwise (also for an empty list).
// Delegates may add or remove delegates while they run: each invocation works on the list as it was
// when it started.
class SKINUI_API CEventSource {
public:
    CEventSource() = default;
    CEventSource(const CEventSource&) = delete;
    CEventSource& operator=(const CEventSource&) = delete;

    // True when at least one delegate is attached.
    explicit operator bool() const;
    // Adding a delegate equal to an attached one does nothing.
    void operator+=(const CDelegateBase& d);
    void operator+=(CDelegateStatic::Fn pFn);
    void operator-=(const CDelegateBase& d);
    void operator-=(CDelegateStatic::Fn pFn);
    bool operator()(void* pParam);

private:
    std::vector<std::shared_ptr<CDelegateBase>> m_aDelegates;
};

}  // namespace SkinUI
