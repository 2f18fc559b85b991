// libFuzzer target: the JPEG decoder.
#include "fuzz/codec/fuzz_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_decode(data, size, CXIMAGE_FORMAT_JPG);
}
