// Loading and saving an image file by type.
#include <cstring>

#include "paint/base/file_util.h"
#include "paint/codec/cxfile.h"
#include "paint/codec/cximage.h"
#include "platform/cp932.h"
#include "platform/win32_files.h"

// Gives null when the file cannot be opened; the caller closes what it gets.
FILE* open_cx_file(const std::string& path, const char* mode) {
    return fopen(kvplatform::to_native_path(path).c_str(), mode);
}

namespace {

bool names_codec(uint32_t type) {
    return type == CXIMAGE_FORMAT_BMP || type == CXIMAGE_FORMAT_JPG || type == CXIMAGE_FORMAT_PNG;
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

bool CxImage::Load(const std::string& path, uint32_t type) {
    if (names_codec(type) && decode_file(*this, path, type)) return true;
    // A missing file ends here; an existing one that its named codec refused goes on to detection,
    // so a PNG loaded as JPG still opens.
    if (names_codec(type) && !file_exists(path)) return false;
    // Detection replaces the error text with its general message. The named codec's own message is
    // more exact, so it is kept and put back if detection fails too.
    char kept[sizeof(info_.last_error)];
    memcpy(kept, info_.last_error, sizeof(kept));
    bool ok = decode_file(*this, path, CXIMAGE_FORMAT_UNKNOWN);
    if (!ok && type != CXIMAGE_FORMAT_UNKNOWN) memcpy(info_.last_error, kept, sizeof(kept));
    return ok;
}

bool CxImage::Save(const std::string& path, uint32_t type) {
    std::string temp = tmp_path(path);
    FILE* file = open_cx_file(temp, "wb");
    if (!file) return false;
    CxIOFile stream(file);
    bool ok = Encode(&stream, type);
    // fclose stands first so that it runs even after a failed Encode; its result counts because
    // buffered bytes may be written only now.
    ok = fclose(file) == 0 && ok;
    if (ok && MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileA(temp.c_str());
    return false;
}
