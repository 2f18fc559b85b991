#pragma once
// The body shared by the codec fuzz targets: decode the bytes with one image type, and when a
// picture comes out, put it through what the program does next (raise to 24 bits, shrink,
// encode again).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "paint/codec/cxfile.h"
#include "paint/codec/cximage.h"

inline int fuzz_decode(const uint8_t* data, size_t size, uint32_t type) {
    if (size == 0) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    CxImage image;
    CxIOFile stream(file);
    bool ok = image.Decode(&stream, type);
    fclose(file);
    // Later steps only for pictures small enough to keep the runs quick.
    if (!ok || static_cast<int64_t>(image.GetWidth()) * image.GetHeight() > (1 << 16)) return 0;
    image.RaiseBpp(24);
    CxImage small;
    image.Resample(image.GetWidth() / 3 + 1, image.GetHeight() / 2 + 1, 0, &small);
    char* out = nullptr;
    size_t out_size = 0;
    FILE* sink = open_memstream(&out, &out_size);
    CxIOFile out_stream(sink);
    image.Encode(&out_stream, type == CXIMAGE_FORMAT_UNKNOWN ? CXIMAGE_FORMAT_BMP : type);
    fclose(sink);
    free(out);
    return 0;
}
