// Decoding and encoding an image by type: the dispatch to the codec classes.
#include "paint/codec/cxfile.h"
#include "paint/codec/cximage.h"
#include "paint/codec/cximage_bmp.h"
#include "paint/codec/cximage_jpg.h"
#include "paint/codec/cximage_png.h"

namespace {

// The codec decodes into its own object, and image takes the result over only after success. A
// failed try therefore leaves the pixels of image alone; with keep_error it still hands over its
// message.
template <class Codec>
bool decode_into(CxImage& image, CxFile* file, bool keep_error) {
    Codec codec;
    codec.CopyInfoFrom(image);
    if (codec.Decode(file)) {
        image.TakeFrom(codec);
        return true;
    }
    if (keep_error) image.SetLastError(codec.GetLastError());
    return false;
}

// ShareFrom has to come before Encode, as the fresh codec holds no picture of its own. The message
// is copied out on failure because codec ends with this call.
template <class Codec>
bool encode_from(CxImage& image, CxFile* file) {
    Codec codec;
    codec.ShareFrom(image);
    if (codec.Encode(file)) return true;
    image.SetLastError(codec.GetLastError());
    return false;
}

}  // namespace

bool CxImage::Decode(CxFile* file, uint32_t type) {
    if (!file) return Fail("null file handler");
    // Taken before the first try: a codec that fails leaves the stream wherever it stopped
    // reading, and the next one has to start at the picture's first byte again.
    int32_t position = file->Tell();
    switch (type) {
        case CXIMAGE_FORMAT_BMP: return decode_into<CxImageBMP>(*this, file, true);
        case CXIMAGE_FORMAT_JPG: return decode_into<CxImageJPG>(*this, file, true);
        case CXIMAGE_FORMAT_PNG: return decode_into<CxImagePNG>(*this, file, true);
        // The tries are quiet, so a failure of all three is reported by the general message below
        // and not by whichever codec came last.
        case CXIMAGE_FORMAT_UNKNOWN:
            if (decode_into<CxImageBMP>(*this, file, false)) return true;
            file->Seek(position, 0);
            if (decode_into<CxImageJPG>(*this, file, false)) return true;
            file->Seek(position, 0);
            if (decode_into<CxImagePNG>(*this, file, false)) return true;
            file->Seek(position, 0);
            break;
        default: break;
    }
    return Fail("Decode: Unknown or wrong format");
}

bool CxImage::Encode(CxFile* file, uint32_t type) {
    switch (type) {
        case CXIMAGE_FORMAT_BMP: return encode_from<CxImageBMP>(*this, file);
        case CXIMAGE_FORMAT_JPG: return encode_from<CxImageJPG>(*this, file);
        case CXIMAGE_FORMAT_PNG: return encode_from<CxImagePNG>(*this, file);
        default: return Fail("Encode: Unknown format");
    }
}
