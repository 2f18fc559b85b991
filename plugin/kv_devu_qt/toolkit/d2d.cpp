#include "kv_devu_qt/toolkit/d2d.h"

#include "kv_devu_qt/toolkit/host_tables.h"
#include "platform/win32_text.h"

namespace kvdevu {

namespace {

// Never destroyed: the plug-in object, itself a static ended at exit, lets go of it in its own
// destructor, which may run after a static holder here had already been destroyed.
std::shared_ptr<D2d>& library_d2d() {
    static auto* holder = new std::shared_ptr<D2d>();
    return *holder;
}

}  // namespace

std::shared_ptr<D2d> D2d::create(KvDevuFactories* record) {
    std::shared_ptr<D2d> d2d(new D2d);
    d2d->record = record;
    if (!record || record->d2d_factory) return d2d;
    // This library draws first. A failure leaves its entry null, and drawing then does nothing.
    CoInitialize(nullptr);
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, &record->d2d_factory);
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void**>(&record->wic_factory));
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, &record->dwrite_factory);
    d2d->owns = true;
    return d2d;
}

D2d::~D2d() {
    if (!owns || !record) return;
    kv_release(record->dwrite_factory);
    kv_release(record->d2d_factory);
    kv_release(record->wic_factory);
}

std::shared_ptr<D2d> get_shared_d2d() {
    std::shared_ptr<D2d>& holder = library_d2d();
    if (!holder) holder = D2d::create(factory_record());
    return holder;
}

void release_shared_d2d() { library_d2d().reset(); }

std::wstring to_utf16(const std::string& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(932, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring out(static_cast<size_t>(needed), L'\0');
    const int written = MultiByteToWideChar(932, 0, text.data(), length, out.data(), needed);
    out.resize(static_cast<size_t>(written > 0 ? written : 0));
    return out;
}

}  // namespace kvdevu
