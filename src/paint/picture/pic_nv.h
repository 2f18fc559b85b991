#pragma once
// The vector-stroke file's body read without touching any picture, so that a damaged file can be
// refused before anything changes.
#include <memory>
#include <vector>

class c_read_stream;

namespace paint {

class c_pen_points;

constexpr int32_t kNvVersion = 1;
// "nvec" as a little-endian int32.
constexpr int32_t kNvMagic = 0x6365766E;
extern const char* const kNvNewerVersionMessage;

struct nv_body {
    bool newer_version = false;   // the file's version is above ours: nothing was read
    std::vector<std::unique_ptr<c_pen_points>> strokes;
};

// Reads the whole body for a picture of width x height: positions scaled to its size, brush
// sizes by the square root of the area ratio. Throws "error" for a wrong magic, a stored side
// of 0 or less, a count beyond the bytes left, a value that is not finite, a position that leaves
// float32's range once scaled, or a damaged brush. Whatever it reads, Pic::write_nv writes back
// into a file it reads again.
nv_body read_nv_body(c_read_stream& in, int width, int height);

}  // namespace paint
