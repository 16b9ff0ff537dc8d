/*
 * These types serve the source side of a drag. CIDataObject keeps a list of format and medium
 * pairs: SetData adds or replaces an entry, Find matches requests against the list, and GetData
 * hands out a copy through CopyMedium so the receiver's ReleaseStgMedium never frees a stored
 * medium. Stored media are released only by the destructor, which the Release that drops the count
 * from 1 to 0 triggers. CIDropSource answers OLE's polling during the drag. CDragSourceHelper
 * creates the shell drag-image helper once, in its constructor, and each InitializeFromBitmap
 * hands it a fresh copy of a bitmap.
 */
#include "manager/DragSource.h"

namespace SkinUI {

namespace {

// A copy of src that the receiver releases with ReleaseStgMedium.
HRESULT CopyMedium(STGMEDIUM& dst, const STGMEDIUM& src, const FORMATETC& format)
{
    // Clearing dst leaves pUnkForRelease null, so the receiver's ReleaseStgMedium frees the handle
    // itself.
    dst = STGMEDIUM{};
    dst.tymed = src.tymed;
    switch (src.tymed) {
        case TYMED_HGLOBAL:
            dst.hGlobal = static_cast<HGLOBAL>(::OleDuplicateData(src.hGlobal, format.cfFormat, 0));
            return dst.hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
        case TYMED_GDI:
            // CF_BITMAP is passed whatever the entry's format is, because a TYMED_GDI medium holds
            // a bitmap.
            dst.hBitmap = static_cast<HBITMAP>(::OleDuplicateData(src.hBitmap, CF_BITMAP, 0));
            return dst.hBitmap != nullptr ? S_OK : E_OUTOFMEMORY;
        case TYMED_ENHMF:
            dst.hEnhMetaFile = ::CopyEnhMetaFileW(src.hEnhMetaFile, nullptr);
            return dst.hEnhMetaFile != nullptr ? S_OK : E_OUTOFMEMORY;
        // Streams and storages are shared rather than copied; the AddRef balances the Release done
        // by the receiver's ReleaseStgMedium.
        case TYMED_ISTREAM:
            dst.pstm = src.pstm;
            dst.pstm->AddRef();
            return S_OK;
        case TYMED_ISTORAGE:
            dst.pstg = src.pstg;
            dst.pstg->AddRef();
            return S_OK;
        // Other medium types are not copied. TYMED_NULL makes a later ReleaseStgMedium on dst do
        // nothing.
        default:
            dst.tymed = TYMED_NULL;
            return DV_E_TYMED;
    }
}

}  // namespace

// Each entry's medium was taken over or copied by SetData, so it is released exactly once here.
CIDataObject::~CIDataObject()
{
    for (TEntry& entry : m_aEntries) {
        ::ReleaseStgMedium(&entry.medium);
    }
}

HRESULT STDMETHODCALLTYPE CIDataObject::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDataObject)) return E_NOINTERFACE;
    *ppvObject = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CIDataObject::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_cRefCount));
}

ULONG STDMETHODCALLTYPE CIDataObject::Release()
{
    const LONG nCount = ::InterlockedDecrement(&m_cRefCount);
    // The object deletes itself, so it must live on the heap. The count starts at 1, which is the
    // creator's reference.
    if (nCount == 0) delete this;
    return static_cast<ULONG>(nCount);
}

CIDataObject::TEntry* CIDataObject::Find(const FORMATETC& format)
{
    for (TEntry& entry : m_aEntries) {
        // Matching uses the clipboard format, the aspect and any overlap of the tymed bits; lindex
        // and ptd are ignored. A request for TYMED_HGLOBAL|TYMED_ISTREAM matches an HGLOBAL entry.
        // The first match wins.
        if (entry.format.cfFormat == format.cfFormat && (entry.format.tymed & format.tymed) != 0 &&
            entry.format.dwAspect == format.dwAspect) {
            return &entry;
        }
    }
    return nullptr;
}

HRESULT STDMETHODCALLTYPE CIDataObject::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium)
{
    if (pformatetcIn == nullptr || pmedium == nullptr) return E_INVALIDARG;
    const TEntry* pEntry = Find(*pformatetcIn);
    if (pEntry == nullptr) return DV_E_FORMATETC;
    // The copy uses the stored entry's format, not the request's, so the duplicated data keeps its
    // own clipboard format.
    return CopyMedium(*pmedium, pEntry->medium, pEntry->format);
}

HRESULT STDMETHODCALLTYPE CIDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CIDataObject::QueryGetData(FORMATETC* pformatetc)
{
    if (pformatetc == nullptr) return E_INVALIDARG;
    return Find(*pformatetc) != nullptr ? S_OK : DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE CIDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pformatetcOut)
{
    if (pformatetcOut == nullptr) return E_INVALIDARG;
    // Only ptd is cleared; the input format is reported as already canonical.
    pformatetcOut->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT STDMETHODCALLTYPE CIDataObject::SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease)
{
    if (pformatetc == nullptr || pmedium == nullptr) return E_INVALIDARG;
    TEntry entry = {*pformatetc, STGMEDIUM{}};
    // The caller's target-device pointer is not kept, so the stored format holds no pointer it
    // does not own.
    entry.format.ptd = nullptr;
    if (fRelease) {
        // Ownership passes over with the medium, including its pUnkForRelease; the caller must not
        // release it afterwards.
        entry.medium = *pmedium;
    } else {
        // On a failed copy nothing is stored and any earlier entry stays as it was.
        const HRESULT hr = CopyMedium(entry.medium, *pmedium, *pformatetc);
        if (FAILED(hr)) return hr;
    }
    // An existing entry for the same format is found with the same tymed-overlap rule. Its medium
    // is released before being overwritten, so replacing does not leak.
    TEntry* pOld = Find(entry.format);
    if (pOld != nullptr) {
        ::ReleaseStgMedium(&pOld->medium);
        *pOld = entry;
    } else {
        m_aEntries.push_back(entry);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDataObject::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc)
{
    if (ppenumFormatEtc == nullptr) return E_INVALIDARG;
    *ppenumFormatEtc = nullptr;
    // Only the formats offered for reading are listed; a DATADIR_SET request gets E_NOTIMPL.
    if (dwDirection != DATADIR_GET) return E_NOTIMPL;
    std::vector<FORMATETC> aFormats;
    for (const TEntry& entry : m_aEntries) {
        aFormats.push_back(entry.format);
    }
    return ::SHCreateStdEnumFmtEtc(static_cast<UINT>(aFormats.size()), aFormats.data(), ppenumFormatEtc);
}

HRESULT STDMETHODCALLTYPE CIDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE CIDataObject::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE CIDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE CIDropSource::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDropSource)) return E_NOINTERFACE;
    *ppvObject = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CIDropSource::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_cRefCount));
}

ULONG STDMETHODCALLTYPE CIDropSource::Release()
{
    const LONG nCount = ::InterlockedDecrement(&m_cRefCount);
    if (nCount == 0) delete this;
    return static_cast<ULONG>(nCount);
}

HRESULT STDMETHODCALLTYPE CIDropSource::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState)
{
    // Escape cancels even if the left button was released in the same poll.
    if (fEscapePressed) return DRAGDROP_S_CANCEL;
    // Releasing the left button drops; the other buttons do not affect the drag.
    if ((grfKeyState & MK_LBUTTON) == 0) return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CIDropSource::GiveFeedback(DWORD)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

CDragSourceHelper::CDragSourceHelper()
{
    // COM must already be initialised on the thread. On failure the pointer is reset to null, and
    // every later InitializeFromBitmap returns E_FAIL.
    if (FAILED(::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                                  reinterpret_cast<void**>(&m_pDragSourceHelper)))) {
        m_pDragSourceHelper = nullptr;
    }
}

CDragSourceHelper::~CDragSourceHelper()
{
    if (m_pDragSourceHelper != nullptr) m_pDragSourceHelper->Release();
}

HRESULT CDragSourceHelper::InitializeFromBitmap(HBITMAP hBitmap, POINT pt, IDataObject* pDataObject,
                                                COLORREF crColorKey)
{
    if (m_pDragSourceHelper == nullptr) return E_FAIL;
    BITMAP bm = {};
    // GetObjectW both checks the handle and supplies the width and height for the drag image.
    if (hBitmap == nullptr || ::GetObjectW(hBitmap, sizeof(bm), &bm) == 0) return E_INVALIDARG;
    // The helper owns the image it is given once it accepts it.
    const auto hCopy = static_cast<HBITMAP>(::CopyImage(hBitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (hCopy == nullptr) return E_OUTOFMEMORY;
    SHDRAGIMAGE image = {};
    image.sizeDragImage.cx = bm.bmWidth;
    image.sizeDragImage.cy = bm.bmHeight;
    // ptOffset is the cursor's hot spot inside the image.
    image.ptOffset = pt;
    image.hbmpDragImage = hCopy;
    image.crColorKey = crColorKey;
    const HRESULT hr = m_pDragSourceHelper->InitializeFromBitmap(&image, pDataObject);
    // Only a refused copy is deleted here. An accepted copy belongs to the helper, and the
    // caller's bitmap is never touched.
    if (FAILED(hr)) ::DeleteObject(hCopy);
    return hr;
}

}  // namespace SkinUI
