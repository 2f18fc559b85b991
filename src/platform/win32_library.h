#pragma once
// Run-time libraries: LoadLibraryA and GetProcAddress over dlopen and dlsym. A program path
// ("\" separators, code page 932) is converted at the boundary, and a name ending in ".dll"
// loads the same name with ".so". Modules the stand-in builds in itself (the Wintab interface)
// answer by name, and their functions by export ordinal. A missing library or function gives
// null, as on Windows.
#include <functional>
#include <string>

#include "platform/win32_window.h"

typedef void (*FARPROC)();

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

HMODULE LoadLibraryA(LPCSTR name);
// The file handle must be null; the flags are ignored.
HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags);
// By export name, or by ordinal (an integer resource id, MAKEINTRESOURCEA).
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// Kept and answered only: the system below shows no error boxes.
UINT SetErrorMode(UINT mode);

namespace kvplatform {

// A module built into the stand-in: LoadLibraryA of its name (compared without case, any
// folder) answers it, and GetProcAddress asks the resolver for the ordinal (0 for a name).
using builtin_exports = std::function<FARPROC(unsigned ordinal, const std::string& name)>;
void register_builtin_module(const std::string& name, builtin_exports exports);

// The file the loader opens for a program path, still in the program's form: a ".dll" name
// becomes the same name with ".so".
std::string library_file_path(const std::string& path);
// The same as the system's path: "/" separators, UTF-8.
std::string native_library_path(const std::string& path);

}  // namespace kvplatform
