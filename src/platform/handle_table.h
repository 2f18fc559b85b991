#pragma once
// The process-wide table behind every HANDLE the stand-in gives out. A handle is a number that
// names a shared kernel object; a call looks the object up and keeps it alive for its own
// duration, so closing a handle while another thread still waits on it is safe, and a stale or
// made-up handle is refused instead of being dereferenced.
#include "platform/win32_types.h"

#include <memory>

namespace kvplatform {

class kernel_object {
public:
    virtual ~kernel_object() = default;
};

HANDLE register_handle(std::shared_ptr<kernel_object> object);
// The object behind a handle, or null when the handle is unknown or of another kind.
std::shared_ptr<kernel_object> lookup_handle(HANDLE handle);
template <class T>
std::shared_ptr<T> lookup_handle_as(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(lookup_handle(handle));
}
// Removes the handle; false when it was unknown. The object goes when its last user lets go.
bool release_handle(HANDLE handle);

}  // namespace kvplatform
