/*
 * Reads and writes a palette of RGB triples. Reading fills the whole table, with white for
 * whatever the data lacks. Writing goes to a temporary file that replaces the target only after a
 * successful close.
 */
#include "app/panels/colour/palette_file.h"

#include <algorithm>

#include "paint/base/c_stream.h"
#include "paint/base/file_util.h"
#include "paint/base/t_stream.h"
#include "platform/win32_files.h"

namespace {

const paint::Color kWhiteEntry{paint::Rgb{255, 255, 255}, paint::Hsv{0, 0, 255}};

}  // namespace

int read_palette(t_stream* raw, paint::Color* entries)
{
    int read = 0;
    try {
        c_read_stream in(raw);
        for (; read < kPaletteEntries; ++read) {
            // Braced initialisers are evaluated left to right, which keeps the three reads in the
            // order red, green, blue. The count rises only after a whole triple, so 10 bytes give
            // 3 entries and the fourth becomes white.
            const paint::Rgb rgb{in.read_u8(), in.read_u8(), in.read_u8()};
            entries[read] = paint::Color{rgb, paint::rgb_to_hsv(rgb)};
        }
    } catch (...) {
        // What was read stays; the rest becomes white.
    }
    std::fill(entries + read, entries + kPaletteEntries, kWhiteEntry);
    return read;
}

int read_palette_file(const std::string& path, paint::Color* entries)
{
    t_stream* raw = nullptr;
    try {
        if (file_exists(path))
            raw = new t_file_stream(path, 0);
    } catch (...) {
        raw = nullptr;  // there, but it cannot be opened
    }
    if (raw)
        return read_palette(raw, entries);
    std::fill(entries, entries + kPaletteEntries, kWhiteEntry);
    return 0;
}

bool write_palette_file(const std::string& path, const paint::Color* entries, const palette_opener& open)
{
    const std::string tmp = tmp_path(path);
    bool written = false;
    try {
        c_write_stream out(open ? open(tmp) : new t_file_stream(tmp, t_file_stream::create_mode));
        for (int i = 0; i < kPaletteEntries; ++i) {
            out.write_u8(entries[i].rgb.r);
            out.write_u8(entries[i].rgb.g);
            out.write_u8(entries[i].rgb.b);
        }
        // The result of closing decides success, so a failure reported only then still prevents
        // the replacement.
        written = out.close();
    } catch (...) {
        written = false;
    }
    // The stream has gone out of scope by now, before the file is moved or deleted.
    if (written && MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    DeleteFileA(tmp.c_str());
    return false;
}
