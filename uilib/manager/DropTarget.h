// The drop side of OLE drag and drop.
#pragma once

#include "base/UIDefines.h"

#include <ole2.h>

#include <vector>

namespace SkinUI {

// An OLE drop target for one window. It accepts data that offers one of the formats added with
// AddSupportedFormat (copy effect) and hands the first such format of a drop to OnDrop.
//
// Reference counting only counts: the object belongs to whoever made it (the paint manager derives
// from it), which must revoke the registration (RevokeDragDrop) before the window or the object dies.
class SKINUI_API CIDropTarget : public IDropTarget {
public:
    explicit CIDropTarget(HWND hTargetWnd = nullptr);
    CIDropTarget(const CIDropTarget&) = delete;
    CIDropTarget& operator=(const CIDropTarget&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;

    // Revokes a registration that is still in place.
    virtual ~CIDropTarget();

    // Receives the dropped data in the first accepted format it offers; true when it was used. The
    // medium is released by the caller.
    virtual bool OnDrop(FORMATETC* pFmtEtc, STGMEDIUM& medium, DWORD* pdwEffect) = 0;

    // The window the target is registered for; changing it revokes the old registration.
    void SetTargetWnd(HWND hWnd);
    HWND GetTargetWnd() const { return m_hTargetWnd; }
    // Registers the target window with OLE, which must be initialised on the thread; false when it fails.
    bool InitDragDrop();
    // Undoes InitDragDrop while the window still exists.
    void RevokeDragDrop();
    bool IsRegistered() const { return m_bRegistered; }
    // A format accepted from now on, in addition to the earlier ones.
    void AddSupportedFormat(const FORMATETC& ftetc);

private:
    // The first accepted format the data offers, or null.
    FORMATETC* FindOfferedFormat(IDataObject* pDataObj);

    HWND m_hTargetWnd;
    LONG m_cRefCount = 0;
    bool m_bRegistered = false;
    bool m_bAllowDrop = false;  // the data being dragged over offers an accepted format
    std::vector<FORMATETC> m_aFormats;
};

}  // namespace SkinUI
