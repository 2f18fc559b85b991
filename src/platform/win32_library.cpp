/*
 * Resolves a module name first against the registered built-in modules and then, as a converted
 * path, through dlopen. Either way the handle is a pointer to a kv_module, whose builtin field
 * decides how GetProcAddress and FreeLibrary treat it. Built-in modules share one lasting handle
 * per name, while each dlopen load gets a handle of its own that FreeLibrary deletes. A mutex
 * guards the built-in tables.
 */
#include "platform/win32_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "platform/cp932.h"
#include "platform/win32_trace.h"

namespace {

// What a module handle points at: a library dlopen gave, or a built-in module.
struct kv_module {
    void* library = nullptr;
    // Set only for a built-in module, and then library is null. The resolver belongs to
    // module_table.
    const kvplatform::builtin_exports* builtin = nullptr;
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string base_name(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

struct module_table {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<kvplatform::builtin_exports>> builtins;  // by lower-case name
    std::map<std::string, std::unique_ptr<kv_module>> builtin_modules;
};

module_table& modules() {
    static auto* table = new module_table;  // lives to the end of the process, as loaded modules do
    return *table;
}

UINT g_error_mode = 0;

}  // namespace

namespace kvplatform {

void register_builtin_module(const std::string& name, builtin_exports exports) {
    module_table& table = modules();
    std::lock_guard<std::mutex> hold(table.lock);
    table.builtins[lower(name)] = std::make_unique<builtin_exports>(std::move(exports));
}

// Only the suffix changes, whatever its case: "Tools\Pen.DLL" becomes "Tools\Pen.so", and a name
// without ".dll" stays as it is.
std::string library_file_path(const std::string& path) {
    std::string file = path;
    const std::string dll = ".dll";
    if (file.size() >= dll.size() && lower(file.substr(file.size() - dll.size())) == dll)
        file.replace(file.size() - dll.size(), dll.size(), ".so");
    return file;
}

std::string native_library_path(const std::string& path) { return to_native_path(library_file_path(path)); }

}  // namespace kvplatform

HMODULE LoadLibraryA(LPCSTR name) { return LoadLibraryExA(name, nullptr, 0); }

// Built-in names win over files: the folder is dropped before the lookup, so a file with a
// built-in's name is not opened.
HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD) {
    if (!name || file) return nullptr;
    module_table& table = modules();
    {
        std::lock_guard<std::mutex> hold(table.lock);
        const std::string key = lower(base_name(name));
        const auto builtin = table.builtins.find(key);
        if (builtin != table.builtins.end()) {
            std::unique_ptr<kv_module>& module = table.builtin_modules[key];
            if (!module) module = std::make_unique<kv_module>();
            module->builtin = builtin->second.get();
            return reinterpret_cast<HMODULE>(module.get());
        }
    }
    // The table lock is released by now. A library's initialisers run inside dlopen and may load
    // modules themselves, which would deadlock on a mutex still held.
    void* library = dlopen(kvplatform::native_library_path(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // The loader's reason goes to the debug trace, where the system's own loader errors show.
        const char* reason = dlerror();
        OutputDebugStringA((std::string("LoadLibraryA: ") + (reason ? reason : name)).c_str());
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(new kv_module{library, nullptr});
}

// A name pointer with a value up to 0xFFFF is an ordinal and must not be read as a string.
FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (!module || !name) return nullptr;
    const auto* m = reinterpret_cast<const kv_module*>(module);
    const uintptr_t value = reinterpret_cast<uintptr_t>(name);
    const bool by_ordinal = value <= 0xFFFF;
    if (m->builtin) return (*m->builtin)(by_ordinal ? static_cast<unsigned>(value) : 0u, by_ordinal ? std::string() : name);
    if (by_ordinal) return nullptr;  // a shared object exports by name only
    return reinterpret_cast<FARPROC>(dlsym(m->library, name));
}

// A dlopen handle is deleted even when dlclose fails, so it must not be used after this call.
BOOL FreeLibrary(HMODULE module) {
    if (!module) return FALSE;
    auto* m = reinterpret_cast<kv_module*>(module);
    if (m->builtin) return TRUE;  // built-in modules stay
    const bool closed = dlclose(m->library) == 0;
    delete m;
    return closed ? TRUE : FALSE;
}

UINT SetErrorMode(UINT mode) {
    const UINT previous = g_error_mode;
    g_error_mode = mode;
    return previous;
}
