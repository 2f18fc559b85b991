#include "platform/handle_table.h"

#include <mutex>
#include <unordered_map>

namespace kvplatform {
namespace {

struct handle_table {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<kernel_object>> objects;
    // Handles are never reused, and like Windows handles they are multiples of 4, never 0 or -1.
    uintptr_t next = 0x100;
};

handle_table& table() {
    static handle_table* t = new handle_table;  // outlives every static destructor that closes handles
    return *t;
}

}  // namespace

HANDLE register_handle(std::shared_ptr<kernel_object> object) {
    handle_table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<kernel_object> lookup_handle(HANDLE handle) {
    handle_table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

bool release_handle(HANDLE handle) {
    std::shared_ptr<kernel_object> doomed;  // destroyed after the lock is released
    handle_table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) return false;
    doomed = std::move(it->second);
    t.objects.erase(it);
    return true;
}

}  // namespace kvplatform

BOOL CloseHandle(HANDLE handle) { return kvplatform::release_handle(handle) ? TRUE : FALSE; }
