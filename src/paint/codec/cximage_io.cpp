// Loading and saving an image by type: the dispatch to the codec classes.
#include <cstring>
#include <memory>

#include "paint/base/file_util.h"
#include "paint/codec/cxfile.h"
#include "paint/codec/cximage.h"
#include "paint/codec/cximage_bmp.h"
#include "paint/codec/cximage_jpg.h"
#include "paint/codec/cximage_png.h"
#include "platform/win32_files.h"

namespace {

bool names_codec(uint32_t type) {
    return type == CXIMAGE_FORMAT_BMP || type == CXIMAGE_FORMAT_JPG || type == CXIMAGE_FORMAT_PNG;
}

// A new codec starts with the settings of image, decodes into itself and is moved across with
// TakeFrom on success. Until then image keeps its old pixels, so a caller can try one codec after
// another on the same object.
template <class Codec>
bool decode_into(CxImage& image, CxFile* file, bool keep_error) {
    Codec codec;
    codec.CopyInfoFrom(image);
    if (codec.Decode(file)) {
        image.TakeFrom(codec);
        return true;
    }
    // The codec is destroyed on return, so its message must be copied now or be lost.
    if (keep_error) image.SetLastError(codec.GetLastError());
    return false;
}

template <class Codec>
bool encode_from(CxImage& image, CxFile* file) {
    Codec codec;
    codec.ShareFrom(image);
    if (codec.Encode(file)) return true;
    image.SetLastError(codec.GetLastError());
    return false;
}

// Decodes an opened file; the file is closed on every path.
bool decode_file(CxImage& image, const std::string& path, uint32_t type) {
    FILE* file = open_cx_file(path, "rb");
    if (!file) return false;
    CxIOFile stream(file);
    bool ok = image.Decode(&stream, type);
    fclose(file);
    return ok;
}

}  // namespace

bool CxImage::Decode(CxFile* file, uint32_t type) {
    if (!file) return Fail("null file handler");
    int32_t position = file->Tell();
    switch (type) {
        case CXIMAGE_FORMAT_BMP: return decode_into<CxImageBMP>(*this, file, true);
        case CXIMAGE_FORMAT_JPG: return decode_into<CxImageJPG>(*this, file, true);
        case CXIMAGE_FORMAT_PNG: return decode_into<CxImagePNG>(*this, file, true);
        case CXIMAGE_FORMAT_UNKNOWN:
            if (decode_into<CxImageBMP>(*this, file, false)) return true;
            // Puts the stream back where the caller had it, which need not be offset 0. After the
            // last try it is also put back, so a failed detection does not move the stream.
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

// Unlike Decode, CXIMAGE_FORMAT_UNKNOWN is no request to detect here: it falls to the default and
// fails.
bool CxImage::Encode(CxFile* file, uint32_t type) {
    switch (type) {
        case CXIMAGE_FORMAT_BMP: return encode_from<CxImageBMP>(*this, file);
        case CXIMAGE_FORMAT_JPG: return encode_from<CxImageJPG>(*this, file);
        case CXIMAGE_FORMAT_PNG: return encode_from<CxImagePNG>(*this, file);
        default: return Fail("Encode: Unknown format");
    }
}

// Tries the named codec first and then detection by content, which covers a file whose type does
// not match its name. A type that names no codec goes straight to detection.
bool CxImage::Load(const std::string& path, uint32_t type) {
    if (names_codec(type) && decode_file(*this, path, type)) return true;
    if (names_codec(type) && !file_exists(path)) return false;
    char kept[sizeof(info_.last_error)];
    memcpy(kept, info_.last_error, sizeof(kept));
    bool ok = decode_file(*this, path, CXIMAGE_FORMAT_UNKNOWN);
    // For a named type the text from before detection returns, such as libjpeg's own complaint
    // about a damaged JPG. For CXIMAGE_FORMAT_UNKNOWN there was no earlier try, so the general
    // message stays.
    if (!ok && type != CXIMAGE_FORMAT_UNKNOWN) memcpy(info_.last_error, kept, sizeof(kept));
    return ok;
}

bool CxImage::Save(const std::string& path, uint32_t type) {
    // The picture is written to a temporary file that replaces path only once complete, so a
    // failed save leaves the earlier file as it was.
    std::string temp = tmp_path(path);
    FILE* file = open_cx_file(temp, "wb");
    if (!file) return false;
    CxIOFile stream(file);
    bool ok = Encode(&stream, type);
    // The file must be closed before it is moved, and a failed close makes the save fail, since
    // the last buffered bytes may not have reached the disk.
    ok = fclose(file) == 0 && ok;
    if (ok && MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileA(temp.c_str());
    return false;
}
