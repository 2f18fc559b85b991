/*
 * Frees COM objects when their count reaches zero and creates the one class on offer; every
 * refusal that has an out pointer leaves it null.
 */
#include "platform/win32_com.h"

#include "platform/graphics_qt.h"

ULONG IUnknown::Release() {
    // Kept in a local, since the member is gone after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT CoInitialize(void*) {
    thread_local int calls = 0;
    return calls++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoCreateInstance(kv_class_id clsid, IUnknown* outer, DWORD, kv_interface_id iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return E_INVALIDARG;
    if (clsid != CLSID_WICImagingFactory) return REGDB_E_CLASSNOTREG;
    if (iid != IID_IWICImagingFactory) return E_NOINTERFACE;
    *out = kvplatform::new_wic_imaging_factory();
    return S_OK;
}
