#pragma once
// The little of COM that the graphics interfaces need: reference-counted objects that a creator
// hands out with one reference, CoInitialize, and CoCreateInstance for the one class the
// program asks for (the WIC imaging factory). Single-threaded, as every caller here is.
#include "platform/win32_types.h"

typedef uint32_t ULONG;
typedef uint32_t UINT32;
typedef wchar_t WCHAR;

constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

class IUnknown {
public:
    IUnknown() = default;
    IUnknown(const IUnknown&) = delete;
    IUnknown& operator=(const IUnknown&) = delete;

    ULONG AddRef() { return ++references_; }
    // Deletes the object with its last reference.
    ULONG Release();

protected:
    virtual ~IUnknown() = default;

private:
    ULONG references_ = 1;
};

// Releases and clears a held pointer; nothing for null.
template <class T>
void kv_release(T*& object) {
    if (!object) return;
    object->Release();
    object = nullptr;
}

// Class and interface names as CoCreateInstance takes them: the stand-in knows one class.
enum class kv_class_id { wic_imaging_factory };
enum class kv_interface_id { wic_imaging_factory };
constexpr kv_class_id CLSID_WICImagingFactory = kv_class_id::wic_imaging_factory;
constexpr kv_interface_id IID_IWICImagingFactory = kv_interface_id::wic_imaging_factory;
constexpr DWORD CLSCTX_INPROC_SERVER = 1;

// Counts the calls; S_OK for the first of a thread, S_FALSE after.
HRESULT CoInitialize(void* reserved);
constexpr HRESULT S_FALSE = 1;
// A new object of the class with one reference in *out; null and a failure for an unknown pair.
HRESULT CoCreateInstance(kv_class_id clsid, IUnknown* outer, DWORD context, kv_interface_id iid, void** out);
