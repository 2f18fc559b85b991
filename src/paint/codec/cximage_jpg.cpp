/*
 * Decodes and encodes JPEG by connecting libjpeg to a CxFile through small source and destination
 * managers with 4096-byte buffers. A decode scans the stream for EXIF data, rewinds, creates the
 * bitmap from the header's size and then fills its rows from the bottom up; an encode sends the
 * rows back in the same reversed order. A libjpeg error does not return: it writes its text into
 * the image's last-error buffer and jumps to the setjmp point in Decode or Encode, which releases
 * the libjpeg object.
 */
#include "paint/codec/cximage_jpg.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "paint/codec/cxfile.h"

namespace {

constexpr size_t kBufferSize = 4096;
// The most libjpeg may allocate for one picture: room for the coefficients of the largest
// picture the memory limit admits, and no more, whatever the header claims.
constexpr long kMaxLibjpegMemory = 768L << 20;

// pub must stay the first member: libjpeg knows only the address of pub, and error_exit casts that
// back to the whole struct. text needs room for 256 bytes.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char* text;
};

[[noreturn]] void error_exit(j_common_ptr cinfo) {
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    strncpy(err->text, message, 255);
    err->text[255] = '\0';
    // libjpeg requires that this function does not return, so control goes back to the setjmp of
    // the running Decode or Encode.
    longjmp(err->jump, 1);
}

// Laid out like ErrorManager, with pub first for the same cast. start_of_file tells an empty
// stream from one that ends too early.
struct SourceManager {
    jpeg_source_mgr pub;
    CxFile* file;
    bool start_of_file;
    JOCTET buffer[kBufferSize];
};

void init_source(j_decompress_ptr cinfo) { reinterpret_cast<SourceManager*>(cinfo->src)->start_of_file = true; }

boolean fill_input_buffer(j_decompress_ptr cinfo) {
    SourceManager* src = reinterpret_cast<SourceManager*>(cinfo->src);
    size_t n = src->file->Read(src->buffer, 1, kBufferSize);
    // An empty stream is an error. One that ends later gets a warning and an invented end-of-image
    // marker, so a truncated picture still decodes as far as its data goes.
    if (n == 0) {
        if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->start_of_file = false;
    return TRUE;
}

// Skips across as many refills as needed. With 1000 bytes buffered, a skip of 5000 uses those up,
// refills with up to 4096 and steps over 4000 of them. At the end of the stream the invented
// marker keeps supplying bytes, so the loop still ends.
void skip_input_data(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    size_t n = static_cast<size_t>(count);
    while (n > src->bytes_in_buffer) {
        n -= src->bytes_in_buffer;
        fill_input_buffer(cinfo);
    }
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
}

// Nothing to release: the buffer is part of SourceManager and the file belongs to the caller.
void term_source(j_decompress_ptr) {}

struct DestinationManager {
    jpeg_destination_mgr pub;
    CxFile* file;
    JOCTET buffer[kBufferSize];
};

void init_destination(j_compress_ptr cinfo) {
    DestinationManager* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kBufferSize;
}

boolean empty_output_buffer(j_compress_ptr cinfo) {
    DestinationManager* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    // Writes the whole buffer without looking at free_in_buffer, which libjpeg does not keep
    // current when it calls this.
    if (dest->file->Write(dest->buffer, 1, kBufferSize) != kBufferSize) ERREXIT(cinfo, JERR_FILE_WRITE);
    init_destination(cinfo);
    return TRUE;
}

// Writes what the last full buffer left over: with 4000 bytes free, 4096 - 4000 = 96 are written.
// The flush comes before the error check so that a late write failure still fails the encode.
void term_destination(j_compress_ptr cinfo) {
    DestinationManager* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    size_t n = kBufferSize - dest->pub.free_in_buffer;
    if (n > 0 && dest->file->Write(dest->buffer, 1, n) != n) ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->file->Flush();
    if (dest->file->ErrorCode()) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// A resolution from a file as an int: truncated, kept to the int range, 0 for NaN.
int32_t to_dpi(double value) {
    if (std::isnan(value)) return 0;
    // The limits are applied before the cast, because converting a double outside the int range is
    // undefined.
    return static_cast<int32_t>(std::min<double>(std::max<double>(value, INT32_MIN), INT32_MAX));
}

}  // namespace

CxImageJPG::CxImageJPG() : CxImage(CXIMAGE_FORMAT_JPG), exif_() {}

CxImageJPG::~CxImageJPG() = default;

void CxImageJPG::SetResolution(int density_unit, unsigned x_density, unsigned y_density) {
    // EXIF wins over the density in the JPEG header. Once is_exif is set the header's values are
    // ignored, even where an EXIF resolution is zero and leaves the current one standing.
    if (exif_.is_exif) {
        if (exif_.x_resolution != 0.0f && exif_.resolution_unit != 0.0f)
            SetXDpi(to_dpi(exif_.x_resolution / exif_.resolution_unit));
        if (exif_.y_resolution != 0.0f && exif_.resolution_unit != 0.0f)
            SetYDpi(to_dpi(exif_.y_resolution / exif_.resolution_unit));
        return;
    }
    switch (density_unit) {
        // Without a unit the densities give only the pixel's shape, so the horizontal resolution
        // stays and the vertical follows: densities 1 and 2 at 96 dpi give 192.
        case 0:
            if (x_density && y_density)
                SetYDpi(to_dpi(static_cast<float>(y_density) / static_cast<float>(x_density) * static_cast<float>(GetXDpi())));
            break;
        // Dots per centimetre, rounded to dots per inch: 118 * 2.54 + 0.5 = 300.22, which gives
        // 300.
        case 2:
            SetXDpi(to_dpi(std::floor(x_density * 2.54 + 0.5)));
            SetYDpi(to_dpi(std::floor(y_density * 2.54 + 0.5)));
            break;
        default:
            SetXDpi(static_cast<int32_t>(x_density));
            SetYDpi(static_cast<int32_t>(y_density));
            break;
    }
}

bool CxImageJPG::Decode(CxFile* file) {
    if (!file) return Fail("null file handler");
    exif_reader_.reset(new CxExifReader(&exif_));
    // The EXIF scan consumes the stream, so it is rewound for libjpeg, which has to see the
    // picture from its first marker. The scan's result is not checked; libjpeg decides whether
    // this is a JPEG.
    int32_t position = file->Tell();
    exif_reader_->ReadSections(file, 1);
    file->Seek(position, 0);

    jpeg_decompress_struct cinfo;
    ErrorManager err;
    SourceManager src;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = error_exit;
    err.text = info_.last_error;
    // Set before the first libjpeg call that can fail. A failed Create jumps here too, and the
    // partly filled image is destroyed.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        Destroy();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Has to follow jpeg_create_decompress, which sets up the memory manager with its own limit.
    cinfo.mem->max_memory_to_use = kMaxLibjpegMemory;
    src.pub.init_source = init_source;
    src.pub.fill_input_buffer = fill_input_buffer;
    src.pub.skip_input_data = skip_input_data;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = term_source;
    // An empty buffer makes libjpeg call fill_input_buffer for its first byte.
    src.pub.bytes_in_buffer = 0;
    src.pub.next_input_byte = nullptr;
    src.file = file;
    cinfo.src = &src.pub;
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = cinfo.scale_denom = 1;
    // Colour arrives in the image's own byte order: blue, green, red.
    bool bgr = cinfo.out_color_space == JCS_RGB;
    if (bgr) cinfo.out_color_space = JCS_EXT_BGR;
    // Fills in the output size and component count, which are otherwise not known before
    // jpeg_start_decompress.
    jpeg_calc_output_dimensions(&cinfo);
    // The picture's own size is checked before libjpeg allocates for it.
    if (!Create(static_cast<int32_t>(cinfo.output_width), static_cast<int32_t>(cinfo.output_height),
                8 * static_cast<uint32_t>(cinfo.output_components), CXIMAGE_FORMAT_JPG))
        longjmp(err.jump, 1);
    jpeg_start_decompress(&cinfo);
    SetResolution(cinfo.density_unit, cinfo.X_density, cinfo.Y_density);
    if (cinfo.out_color_space == JCS_GRAYSCALE) {
        MakeGrayPalette();
        header_.biClrUsed = 256;
    } else {
        header_.biClrUsed = 0;
    }
    const int components = cinfo.output_components;
    const size_t samples = static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(components);
    // Four-component rows need a buffer of their own to be reduced to three bytes a pixel. It
    // comes from libjpeg's pool, so destroying cinfo frees it on the error path as well.
    JSAMPARRAY cmyk = components == 4 ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                                     static_cast<JDIMENSION>(samples), 1)
                                      : nullptr;
    while (cinfo.output_scanline < cinfo.output_height) {
        // libjpeg delivers the top row first while the bitmap stores the bottom row first: of 100
        // rows, scanline 0 goes to row 99.
        uint8_t* row = GetRow(cinfo.output_height - 1 - cinfo.output_scanline);
        if (!cmyk && samples <= info_.stride) {
            JSAMPROW target = row;
            jpeg_read_scanlines(&cinfo, &target, 1);
            continue;
        }
        jpeg_read_scanlines(&cinfo, cmyk, 1);
        const uint8_t* s = cmyk[0];
        for (size_t i = 0, o = 0; i + 3 < samples && o + 2 < info_.stride; i += 4, o += 3) {
            // The samples count as brightness, not ink, and the fourth scales the other three: 255
            // leaves them unchanged, 0 gives black. 200, 100, 50 with 128 become red 100, green
            // 50, blue 25.
            unsigned k = s[i + 3];
            row[o] = static_cast<uint8_t>(s[i + 2] * k / 255);
            row[o + 1] = static_cast<uint8_t>(s[i + 1] * k / 255);
            row[o + 2] = static_cast<uint8_t>(s[i] * k / 255);
        }
    }
    jpeg_finish_decompress(&cinfo);
    // Three-component output that was not requested as BGR has its first and third bytes exchanged
    // here to reach the stored order.
    if (components == 3 && !bgr) {
        const int64_t bytes = std::min<int64_t>(info_.stride, 3 * static_cast<int64_t>(GetWidth()));
        for (int32_t y = 0; y < GetHeight(); ++y) {
            uint8_t* row = GetRow(static_cast<uint32_t>(y));
            for (int64_t i = 0; i + 2 < bytes; i += 3) std::swap(row[i], row[i + 2]);
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool CxImageJPG::Encode(CxFile* file) {
    if (!file) return Fail("null file handler");
    if (!dib_) return Fail("null image!!!");
    // A palette marks the image as grey here, so a palette with other colours is refused on the
    // next line.
    const bool grey = header_.biClrUsed != 0;
    if (grey && !IsGrayPalette()) return Fail("JPEG can save only RGB or GreyScale images");

    jpeg_compress_struct cinfo;
    ErrorManager err;
    DestinationManager dest;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = error_exit;
    err.text = info_.last_error;
    // Unlike in Decode, the image is kept after an error; only the compressor is released.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest.pub.init_destination = init_destination;
    dest.pub.empty_output_buffer = empty_output_buffer;
    dest.pub.term_destination = term_destination;
    dest.file = file;
    cinfo.dest = &dest.pub;
    cinfo.image_width = static_cast<JDIMENSION>(GetWidth());
    cinfo.image_height = static_cast<JDIMENSION>(GetHeight());
    cinfo.input_components = grey ? 1 : 3;
    // The rows go to libjpeg as they are stored: blue, green, red.
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // Needs the colour space and component count set above, and resets quality, sampling and
    // density, so those have to be set after it.
    jpeg_set_defaults(&cinfo);
    // Rounded to the nearest whole quality: 89.6 + 0.5 = 90.1 gives 90. FALSE lets low qualities
    // use quantisation values above the baseline limit of 255.
    jpeg_set_quality(&cinfo, static_cast<uint8_t>(static_cast<int>(info_.jpeg_quality + 0.5f)), FALSE);
    // The first component keeps full resolution and the two colour components get one sample per 2
    // by 2 pixels. A grey image has one component, so the loop below does nothing.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < std::min(cinfo.num_components, 3); ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    // Unit 1 is dots per inch, which SetResolution takes over unchanged on reading.
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(info_.x_dpi);
    cinfo.Y_density = static_cast<UINT16>(info_.y_dpi);
    jpeg_start_compress(&cinfo, TRUE);
    // Grey images of 1 or 4 bits go as one sample per pixel, the index being the grey level.
    JSAMPARRAY expanded = grey && header_.biBitCount < 8
                              ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                           cinfo.image_width, 1)
                              : nullptr;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = GetRow(cinfo.image_height - 1 - cinfo.next_scanline);
        if (expanded) {
            int32_t y = static_cast<int32_t>(cinfo.image_height - 1 - cinfo.next_scanline);
            for (int32_t x = 0; x < GetWidth(); ++x) expanded[0][x] = PixelIndexAt(x, y);
            row = expanded[0];
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes the last buffer through term_destination, so a failed write can still jump to the
    // handler above; success is known only after this call.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
