// The screen-reader view (MSAA IAccessible) of one control or of a skinned window's client area.
#pragma once

#include "base/SkinString.h"
#include "base/UIDefines.h"

#include <oleacc.h>

#include <vector>

namespace SkinUI {

class CControlUI;
class CControlHost;

// One node of a window's accessible tree. The client node stands for the window's client area and
// holds the tree's top controls; every other node stands for one control.
//
// The tree shows buttons (push button), options and check boxes (check button, radio button in a
// group), progress bars, labels and texts (static text), rich edits (editable text) and named layouts
// (pane, e.g. the pages of a wizard). Other layouts are left out and their children take their place;
// plain controls without a text are left out too. Hidden controls stay in the tree, marked invisible.
//
// Nodes are made and owned by the window's CAccessibleHostUI, which disconnects each node when its
// control or window goes. A client may keep a node longer: a disconnected node answers every call
// with CO_E_OBJNOTCONNECTED and never touches the control again.
//
// The default action (press, check, uncheck) runs later on the window's thread, so that a client is
// not blocked by what the click opens (e.g. a modal window).
class SKINUI_API CAccessibleUI final : public IAccessible {
public:
    // pControl null: the client area of the manager's window. lId: the child id events carry.
    CAccessibleUI(CControlHost* pManager, CControlUI* pControl, LONG lId);
    CAccessibleUI(const CAccessibleUI&) = delete;
    CAccessibleUI& operator=(const CAccessibleUI&) = delete;

    // Nodes of the process not yet released by everybody.
    static LONG GetLiveCount();

    // Forgets control and manager; every later call fails with CO_E_OBJNOTCONNECTED.
    void Disconnect();
    bool IsConnected() const;
    // Null for the client node and once disconnected.
    CControlUI* GetControl() const;
    LONG GetId() const;
    // Runs the control's default action now (the host calls it from its queue).
    void DoDefaultActionNow();

    // Whether the control has a node of its own (rather than being left out of the tree).
    static bool IsExposed(CControlUI* pControl);
    // The MSAA role of an exposed control.
    static LONG RoleOf(CControlUI* pControl);
    // The exposed controls directly below pContainer in the tree, in tree order.
    static std::vector<CControlUI*> ExposedChildren(CControlUI* pContainer);

    // IUnknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: no type information; clients use the IAccessible methods.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                            DISPID* rgDispId) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                                     VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // IAccessible. Child ids: CHILDID_SELF, 1..count for the children and, on the client node, the
    // negative ids that events carry.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** ppdispParent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* pcountChildren) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT varChild, BSTR* pszName) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT varChild, BSTR* pszValue) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT varChild, VARIANT* pvarState) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT varChild, BSTR* pszHelp) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* pvarChild) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* pvarChildren) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flagsSelect, VARIANT varChild) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                          VARIANT varChild) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT varChild) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT varChild, BSTR szName) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT varChild, BSTR szValue) override;

private:
    ~CAccessibleUI();

    // S_OK for a connected node asked about itself, else the error to return.
    HRESULT CheckSelf(const VARIANT& varChild) const;
    // The control whose children this node shows (the root for the client node).
    CControlUI* ContainerControl() const;
    std::vector<CControlUI*> Children() const;
    // The node of the control, AddRef'ed, as IDispatch; null when it cannot be made.
    IDispatch* DispatchOf(CControlUI* pControl) const;
    // The name before it becomes a BSTR: the text, else the tooltip.
    CSkinString NameText() const;
    // The default action's name; empty when the control has none.
    CSkinString DefaultActionText() const;
    LONG StateBits() const;

    LONG m_cRef = 1;
    CControlHost* m_pManager;     // null once disconnected
    CControlUI* m_pControl;       // null for the client node and once disconnected
    const bool m_bClient;
    const LONG m_lId;
};

}  // namespace SkinUI
