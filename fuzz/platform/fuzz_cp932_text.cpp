// Text in code page 932 from outside (layer names, labels, file names) widened for drawing: any
// bytes convert without a fault, one character per valid character and one replacement per
// invalid byte, so the result is never longer than the input, and ASCII stays itself. Read into
// UTF-8 with '?' for what is no character, the text is well-formed UTF-8, and the whole text's
// conversion where there is one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/win32_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);
    const int needed = MultiByteToWideChar(932, 0, text, length, nullptr, 0);
    if (needed < 0 || needed > length) std::abort();
    std::vector<WCHAR> out(static_cast<size_t>(needed) + 1, 0);
    const int written = MultiByteToWideChar(932, 0, text, length, out.data(), needed);
    if (written != needed) std::abort();
    // Too small a buffer (a size of 0 asks for the length instead) gets nothing.
    if (needed > 1 && MultiByteToWideChar(932, 0, text, length, out.data(), needed - 1) != 0) std::abort();
    // A text of ASCII alone comes out unchanged.
    bool ascii = true;
    for (size_t i = 0; i < size; ++i) ascii = ascii && data[i] < 0x80;
    if (ascii) {
        if (written != length) std::abort();
        for (size_t i = 0; i < size; ++i)
            if (out[i] != WCHAR(data[i])) std::abort();
    }
    bool exact = false;
    const std::string bytes(text, size);
    const std::string utf8 = kvplatform::cp932_to_utf8_replacing(bytes, &exact);
    if (!kvplatform::is_valid_utf8(utf8) || (exact && utf8 != kvplatform::cp932_to_utf8(bytes))) std::abort();
    return 0;
}
