/*
 * Converts 8-bit text to wide characters in two stages: the input is first decoded whole into a
 * wide string, then measured against the caller's buffer. Code page 932 goes through a per-thread
 * iconv descriptor, UTF-8 through QString.
 */
#include "platform/win32_text.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>

#include <QtCore/QString>

namespace {

constexpr WCHAR replacement = 0x30FB;

// One descriptor per thread: iconv descriptors carry state and must not be shared.
iconv_t cp932_decoder() {
    // Opened at the thread's first request and closed when the thread ends. A failed open is kept
    // as -1 and not retried.
    thread_local struct holder {
        iconv_t cd = iconv_open("UTF-32LE", "CP932");
        ~holder() {
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        }
    } h;
    return h.cd;
}

// Shift-JIS (code page 932) to UTF-32, one character at a time so that an invalid byte costs
// only itself.
std::wstring decode_cp932(const char* text, int length) {
    std::wstring out;
    out.reserve(static_cast<size_t>(length));
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    int i = 0;
    while (i < length) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // Fetched at the first non-ASCII byte, so plain ASCII text needs no descriptor.
        if (cd == reinterpret_cast<iconv_t>(-1)) cd = cp932_decoder();
        // A lead byte takes the next byte with it: 0x82 0xA0 is one character, U+3042. A lead byte
        // at the very end is tried alone, fails, and is replaced.
        const int take = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < length ? 2 : 1;
        char in[2] = {text[i], take == 2 ? text[i + 1] : '\0'};
        char* src = in;
        size_t src_left = static_cast<size_t>(take);
        uint32_t code = 0;
        char* dst = reinterpret_cast<char*>(&code);
        size_t dst_left = sizeof code;
        bool converted = false;
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            // Resets the descriptor, so a failed character leaves no state behind for the next
            // one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            converted = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1) && src_left == 0 &&
                        dst_left == 0;
        }
        if (converted) {
            out.push_back(static_cast<WCHAR>(code));
            i += take;
        } else {
            out.push_back(replacement);
            // Skips one byte even after a failed pair: 0x82 0x20 gives the replacement and then a
            // space.
            ++i;
        }
    }
    return out;
}

}  // namespace

int MultiByteToWideChar(UINT code_page, DWORD, const char* text, int length, WCHAR* out, int out_size) {
    if (!text || out_size < 0) return 0;
    // A negative length means terminated text, and the terminator is converted and counted too:
    // "abc" with -1 needs 4.
    if (length < 0) length = static_cast<int>(std::strlen(text)) + 1;
    std::wstring wide;
    if (code_page == 932 || code_page == CP_ACP) {
        wide = decode_cp932(text, length);
    } else if (code_page == CP_UTF8) {
        wide = QString::fromUtf8(text, length).toStdWString();
    } else {
        return 0;
    }
    const int needed = static_cast<int>(wide.size());
    if (out_size == 0) return needed;
    // A buffer that is too small is left untouched; there is no partial copy.
    if (!out || out_size < needed) return 0;
    std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
    return needed;
}
