#pragma once
// Inside the stand-in: the table of live GDI objects, shared by the GDI calls and the window
// code that gives out window device contexts.
#include "platform/win32_gdi.h"

// Enters a new object into the table of live objects.
kv_gdi_object* kv_gdi_track_object(kv_gdi_object* object);
template <class T>
T* kv_gdi_track(T* object) {
    kv_gdi_track_object(object);
    return object;
}
bool kv_gdi_is_live(const kv_gdi_object* object);
template <class T>
T* kv_gdi_live_as(kv_gdi_object* object) {
    return kv_gdi_is_live(object) ? dynamic_cast<T*>(object) : nullptr;
}
// Removes an object from the table and deletes it.
void kv_gdi_destroy(kv_gdi_object* object);

// A device context with the defaults of a fresh Windows context, drawing into bitmap.
HDC kv_gdi_new_dc(kv_gdi_bitmap* bitmap, HWND window);
// Every context that draws into bitmap draws into the 1 x 1 stock bitmap from now on (the
// bitmap is about to go).
void kv_gdi_detach_bitmap(kv_gdi_bitmap* bitmap);
// Tells the bitmap's surface that a drawing call changed this area.
void kv_gdi_changed(HDC dc, const RECT& area);
