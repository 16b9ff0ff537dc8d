/*
 * CIDropTarget is the drop side of drag and drop. InitDragDrop registers the target window with
 * OLE. DragEnter decides once per drag whether the data offers an accepted format and keeps the
 * answer in m_bAllowDrop; DragOver reports the effect from that flag. Drop fetches the data in the
 * first accepted format and passes it to OnDrop. Formats and the target window should be set
 * before InitDragDrop, and RevokeDragDrop must run while the window still exists.
 */
#include "manager/DropTarget.h"

namespace SkinUI {

CIDropTarget::CIDropTarget(HWND hTargetWnd) : m_hTargetWnd(hTargetWnd) {}

CIDropTarget::~CIDropTarget()
{
    // The registration is dropped before the object goes away, so OLE keeps no pointer to it.
    RevokeDragDrop();
}

HRESULT STDMETHODCALLTYPE CIDropTarget::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDropTarget)) return E_NOINTERFACE;
    *ppvObject = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CIDropTarget::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_cRefCount));
}

ULONG STDMETHODCALLTYPE CIDropTarget::Release()
{
    // Never deletes: the object's lifetime belongs to its owner, not to OLE's references.
    return static_cast<ULONG>(::InterlockedDecrement(&m_cRefCount));
}

HRESULT STDMETHODCALLTYPE CIDropTarget::DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect)
{
    // The formats are checked once per drag entry. Every DragOver then reuses this answer.
    m_bAllowDrop = pDataObj != nullptr && FindOfferedFormat(pDataObj) != nullptr;
    return DragOver(grfKeyState, pt, pdwEffect);
}

HRESULT STDMETHODCALLTYPE CIDropTarget::DragOver(DWORD, POINTL, DWORD* pdwEffect)
{
    if (pdwEffect == nullptr) return E_INVALIDARG;
    *pdwEffect = m_bAllowDrop && (*pdwEffect & DROPEFFECT_COPY) != 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDropTarget::DragLeave()
{
    m_bAllowDrop = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDropTarget::Drop(IDataObject* pDataObj, DWORD, POINTL, DWORD* pdwEffect)
{
    if (pDataObj == nullptr || pdwEffect == nullptr) return E_INVALIDARG;
    // The flag is reset here because OLE sends no DragLeave after a drop.
    m_bAllowDrop = false;
    DWORD dwEffect = DROPEFFECT_NONE;
    FORMATETC* pFormat = FindOfferedFormat(pDataObj);
    STGMEDIUM medium = {};
    if (pFormat != nullptr && SUCCEEDED(pDataObj->GetData(pFormat, &medium))) {
        // OnDrop starts with the source's copy bit and may change the effect; a false return turns
        // it into DROPEFFECT_NONE.
        dwEffect = *pdwEffect & DROPEFFECT_COPY;
        if (!OnDrop(pFormat, medium, &dwEffect)) dwEffect = DROPEFFECT_NONE;
        ::ReleaseStgMedium(&medium);
    }
    *pdwEffect = dwEffect;
    return S_OK;
}

void CIDropTarget::SetTargetWnd(HWND hWnd)
{
    // Setting the same window keeps the current registration.
    if (hWnd == m_hTargetWnd) return;
    // The old window is unregistered, so InitDragDrop has to be called again for the new one.
    RevokeDragDrop();
    m_hTargetWnd = hWnd;
}

bool CIDropTarget::InitDragDrop()
{
    // Calling it a second time is a no-op that reports success.
    if (m_bRegistered) return true;
    if (m_hTargetWnd == nullptr) return false;
    m_bRegistered = SUCCEEDED(::RegisterDragDrop(m_hTargetWnd, this));
    return m_bRegistered;
}

void CIDropTarget::RevokeDragDrop()
{
    if (!m_bRegistered) return;
    m_bRegistered = false;
    // The flag is cleared first. RevokeDragDrop is skipped for a window that is already destroyed.
    if (::IsWindow(m_hTargetWnd)) ::RevokeDragDrop(m_hTargetWnd);
}

void CIDropTarget::AddSupportedFormat(const FORMATETC& ftetc)
{
    // Formats are tried in the order they were added, so earlier ones take priority.
    m_aFormats.push_back(ftetc);
}

FORMATETC* CIDropTarget::FindOfferedFormat(IDataObject* pDataObj)
{
    for (FORMATETC& format : m_aFormats) {
        // Returns a pointer into m_aFormats, which stays valid only until the next
        // AddSupportedFormat.
        if (pDataObj->QueryGetData(&format) == S_OK) return &format;
    }
    return nullptr;
}

}  // namespace SkinUI
