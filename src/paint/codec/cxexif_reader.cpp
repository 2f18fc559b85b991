/*
 * Walks the marker segments of a JPEG stream and fills a CxExifRecord from the frame header, the
 * comment and the EXIF block. ReadSections drives the walk and keeps segments in sections_.
 * ParseExif sets the byte order that Get16 and Get32 depend on, then ParseDirectory recurses
 * through linked directories and hands ordinary tags to StoreTag. The record's thumbnail points
 * into the parsed block, which belongs to the reader when it came through ReadSections, so the
 * reader must outlive any use of it.
 */
#include "paint/codec/cxexif_reader.h"

#include <algorithm>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "paint/codec/cxfile.h"

namespace {

// Matches the size of the record's comments field. ReadComment starts at byte 2, so it stores at
// most 998 characters and the NUL.
constexpr size_t kMaxComment = 1000;
// Bytes per component, indexed by EXIF format code 1 to 12; a code must be checked to be below 13
// before the lookup.
const size_t kFormatBytes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// 0xC4, 0xC8 and 0xCC fall in the same range but are not frame headers, so they are left out.
bool is_frame_marker(int marker) {
    switch (marker) {
        case 0xC0: case 0xC1: case 0xC2: case 0xC3:
        case 0xC5: case 0xC6: case 0xC7:
        case 0xC9: case 0xCA: case 0xCB:
        case 0xCD: case 0xCE: case 0xCF: return true;
        default: return false;
    }
}

// A number from a file as an int: truncated, kept to the int range, 0 for NaN.
int32_t to_int(double value) {
    // NaN has to go first: it fails both comparisons below, and converting it to an integer is
    // undefined.
    if (std::isnan(value)) return 0;
    if (value >= INT32_MAX) return INT32_MAX;
    if (value <= INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A number from a file as a float, kept to the float range (NaN stays NaN).
float to_float(double value) {
    // Infinity is also brought to the limit. NaN fails both tests and passes through.
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

// Copies a text value up to its first NUL, at most limit characters and never past bytes.
void copy_text(char* field, size_t limit, const uint8_t* value, size_t bytes) {
    size_t n = 0;
    while (n < limit && n < bytes && value[n]) ++n;
    // The NUL goes after the copied text, so the field needs limit + 1 bytes: camera_make has 32
    // and its caller passes 31.
    memcpy(field, value, n);
    field[n] = '\0';
}

// Turns a resolution unit code into the unit's length in inches: a centimetre is 1 / 2.54 =
// 0.3937. An unlisted code leaves the field as it was.
void set_unit(float& field, double value) {
    switch (to_int(value)) {
        case 1:
        case 2: field = 1.0f; break;
        case 3: field = 0.39370078f; break;
        case 4: field = 0.039370079f; break;
        case 5: field = 0.000039370079f; break;
        default: break;
    }
}

}  // namespace

CxExifReader::~CxExifReader() {
    for (int i = 0; i < section_count_; ++i) free(sections_[i].data);
}

bool CxExifReader::Fail(const char* text) {
    // error_ starts zeroed and its last byte is not written, so the text stays terminated. A later
    // failure replaces the earlier text.
    strncpy(error_, text, sizeof(error_) - 1);
    return false;
}

void CxExifReader::DropLastSection() {
    --section_count_;
    free(sections_[section_count_].data);
    sections_[section_count_].data = nullptr;
}

// Returns true only at the start of scan (0xDA), with the stream just past that segment's header,
// where the compressed data begins. A damaged EXIF block does not stop the walk; it merely leaves
// is_exif false.
bool CxExifReader::ReadSections(CxFile* file, int mode) {
    if (!file || file->GetByte() != 0xFF || file->GetByte() != 0xD8) return false;
    for (;;) {
        // Tested before a segment is read, so the store below stays inside sections_. Dropped
        // segments give their slot back and do not count towards the limit.
        if (section_count_ >= kMaxSections) return Fail("Too many sections in jpg file");
        int marker = 0;
        // Normally one 0xFF and then the code, which takes two passes. Up to six 0xFF bytes are
        // accepted as padding; a seventh ends the read.
        for (int a = 0; a < 7; ++a) {
            marker = file->GetByte();
            if (marker != 0xFF) break;
            if (a >= 6) {
                printf("too many padding bytes\n");
                return false;
            }
        }
        int high = file->GetByte();
        int low = file->GetByte();
        // GetByte gives -1 at the end, so the signs are checked before the bytes are combined into
        // a length.
        if (marker < 0 || high < 0 || low < 0) return Fail("Premature end of file?");
        uint32_t length = static_cast<uint32_t>(high << 8 | low);
        // The length counts its own two bytes: 0x00 0x10 means 16, with 14 more to read. A value
        // below 2 would make length - 2 wrap around.
        if (length < 2) return Fail("invalid marker");
        uint8_t* data = static_cast<uint8_t*>(malloc(length));
        if (!data) return Fail("Could not allocate memory");
        data[0] = static_cast<uint8_t>(high);
        data[1] = static_cast<uint8_t>(low);
        if (file->Read(data + 2, 1, length - 2) != length - 2) {
            // The buffer is not in sections_ yet, so the destructor would not free it.
            free(data);
            return Fail("Premature end of file?");
        }
        // From here on the buffer is freed by DropLastSection or the destructor.
        sections_[section_count_++] = Section{data, marker, length};
        if (is_frame_marker(marker)) {
            ReadFrame(data, length, marker);
            continue;
        }
        switch (marker) {
            case 0xD9: printf("No image in jpeg!\n"); return false;
            case 0xDA: return true;
            case 0xE0: DropLastSection(); break;
            case 0xE1:
                // Other data also travels in APP1 segments, so the "Exif" mark decides; length >=
                // 6 ensures that its four bytes exist. A parsed segment is kept even when the
                // parse fails, because the record may point into it.
                if (mode == 1 && length >= 6 && memcmp(data + 2, "Exif", 4) == 0) record_->is_exif = ParseExif(data + 2, length - 2);
                else DropLastSection();
                break;
            case 0xFE:
                // Only the first comment segment is used; later ones are dropped.
                if (mode == 1 && !have_comment_) {
                    ReadComment(data, length);
                    have_comment_ = true;
                } else {
                    DropLastSection();
                }
                break;
            default: break;
        }
    }
}

void CxExifReader::ReadFrame(const uint8_t* data, size_t size, int marker) {
    if (size < 8) return;  // too short to hold the frame's fields
    // After the two length bytes comes the sample precision, then height, width and the component
    // count. These fields are big-endian whatever the EXIF byte order: 0x02 0x58 gives 600.
    record_->height = data[3] << 8 | data[4];
    record_->width = data[5] << 8 | data[6];
    record_->is_color = data[7] == 3;
    record_->process = marker;
}

void CxExifReader::ReadComment(const uint8_t* data, size_t size) {
    size_t length = std::min(size, kMaxComment);
    size_t n = 0;
    // The first two bytes are the segment length. A CR before LF is dropped, other control
    // characters except LF and tab become '?', and bytes from 0x80 up are kept.
    for (size_t a = 2; a < length; ++a) {
        uint8_t ch = data[a];
        if (ch == '\r' && a + 1 < length && data[a + 1] == '\n') continue;
        record_->comments[n++] = (ch >= 0x20 || ch == '\n' || ch == '\t') ? static_cast<char>(ch) : '?';
    }
    record_->comments[n] = '\0';
}

// The bytes 01 02 give 0x0102 in Motorola order and 0x0201 otherwise. Building the value from
// bytes also works at odd addresses, which EXIF offsets may produce.
uint16_t CxExifReader::Get16(const uint8_t* p) const {
    return motorola_order_ ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t CxExifReader::Get32(const uint8_t* p) const {
    if (motorola_order_) return static_cast<uint32_t>(Get16(p)) << 16 | Get16(p + 2);
    return static_cast<uint32_t>(Get16(p + 2)) << 16 | Get16(p);
}

// Reads one component, so the caller must have checked that a whole one is there, as
// ParseDirectory does. Text and undefined data (formats 2 and 7) give 0.
double CxExifReader::ValueAsNumber(const uint8_t* value, uint32_t format) const {
    switch (format) {
        case 1: return value[0];
        case 3: return Get16(value);
        case 4: return Get32(value);
        case 5:
        case 10: {
            int32_t num = static_cast<int32_t>(Get32(value));
            int32_t den = static_cast<int32_t>(Get32(value + 4));
            // A rational with a zero denominator counts as 0 instead of dividing by it; 1/125
            // gives 0.008.
            return den == 0 ? 0.0 : static_cast<double>(num) / den;
        }
        case 6: return static_cast<int8_t>(value[0]);
        case 8: return static_cast<int16_t>(Get16(value));
        case 9: return static_cast<int32_t>(Get32(value));
        case 11: {
            float f;
            memcpy(&f, value, sizeof(f));
            return f;
        }
        case 12: {
            double d;
            memcpy(&d, value, sizeof(d));
            return d;
        }
        default: return 0.0;
    }
}

bool CxExifReader::ParseExif(uint8_t* data, size_t size) {
    // Cleared before the tags are read: StoreTag only ever raises largest_dimension_, and a block
    // without a user comment would not touch comments.
    record_->flash_used = 0;
    record_->comments[0] = '\0';
    largest_dimension_ = 0;
    // A block too short for its header and first directory is ignored.
    if (size < 14 || memcmp(data, "Exif\0\0", 6) != 0) return Fail("Incorrect Exif header");
    if (memcmp(data + 6, "II", 2) == 0) motorola_order_ = 0;
    else if (memcmp(data + 6, "MM", 2) == 0) motorola_order_ = 1;
    else return Fail("Invalid Exif alignment marker.");
    // 0x2A is the fixed number of a TIFF header; reading it through Get16 also confirms the byte
    // order just chosen.
    if (Get16(data + 8) != 0x2A) return Fail("Invalid Exif start (1)");
    uint32_t first = Get32(data + 10);
    // Offsets inside the block count from the byte order mark, not from "Exif", hence the shift by
    // 6 and the shorter length.
    uint8_t* base = data + 6;
    size_t length = size - 6;
    // The recorded offsets belong to one block and would suppress directories of the next.
    visited_.clear();
    if (!ParseDirectory(base, 8, length, 0)) return false;
    if (first > 8 && !ParseDirectory(base, first, length, 0)) return false;
    // Pixels divided by pixels per unit, times the unit in inches: 4000 pixels at 2000 per
    // centimetre give 4000 * 0.3937 / 2000 = 0.787 inches. The test avoids dividing by zero when
    // the tag is absent.
    if (record_->focal_plane_x_res != 0.0f)
        record_->ccd_width = static_cast<float>(largest_dimension_) * record_->focal_plane_units / record_->focal_plane_x_res;
    return true;
}

// Handles one directory, then what it links to. Results of nested calls are ignored: a damaged
// subdirectory leaves its error text, but the entries of its parent are still read.
bool CxExifReader::ParseDirectory(uint8_t* base, size_t start, size_t length, int depth) {
    if (depth > 4) return Fail("Maximum directory nesting exceeded (corrupt exif header)");
    // start is compared first so that length - start cannot wrap.
    if (start > length || length - start < 2) return Fail("Illegally sized directory");
    if (std::find(visited_.begin(), visited_.end(), start) != visited_.end()) return true;
    visited_.push_back(start);
    size_t count = Get16(base + start);
    // A directory is a two-byte count, 12 bytes per entry and a four-byte link. Three entries at
    // offset 8 end at 8 + 2 + 36 = 46. Checking the end here covers every entry read in the loop.
    size_t end = start + 2 + 12 * count;
    if (end > length) return Fail("Illegally sized directory");
    uint32_t thumbnail_offset = 0, thumbnail_size = 0;
    bool have_offset = false, have_size = false;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* entry = base + start + 2 + 12 * i;
        uint32_t tag = Get16(entry);
        uint32_t format = Get16(entry + 2);
        uint32_t components = Get32(entry + 4);
        if (format >= 13) return Fail("Illegal format code in EXIF dir");
        // 64 bits, because a 32-bit component count times 8 would overflow and slip past the range
        // check.
        uint64_t bytes = static_cast<uint64_t>(components) * kFormatBytes[format];
        uint8_t* value = entry + 8;
        // Up to four bytes sit in the entry itself, such as one 16-bit number; a rational needs
        // eight, so the entry holds its offset from base instead.
        if (bytes > 4) {
            uint64_t offset = Get32(entry + 8);
            if (offset + bytes > length) return Fail("Illegal pointer offset value in EXIF.");
            value = base + offset;
        }
        // A value of no components has nothing to read.
        if (format == 0 || bytes < kFormatBytes[format]) continue;
        if (tag == 513) {
            thumbnail_offset = static_cast<uint32_t>(to_int(ValueAsNumber(value, format)));
            have_offset = true;
        } else if (tag == 514) {
            thumbnail_size = static_cast<uint32_t>(to_int(ValueAsNumber(value, format)));
            have_size = true;
        } else if (tag == 34665 || tag == 40965) {
            uint32_t link = Get32(value);
            // Offsets below 8 lie in the header, and 8 is the directory ParseExif starts with.
            if (link <= 8) continue;
            if (link >= length) return Fail("Illegal subdirectory link");
            ParseDirectory(base, link, length, depth + 1);
        } else {
            StoreTag(tag, format, value, static_cast<size_t>(bytes));
        }
    }
    // A block that ends right after its entries is accepted as having no next directory, and so is
    // a zero link. A chained directory is parsed one level deeper and so counts towards the
    // nesting limit.
    if (end + 4 <= length) {
        uint32_t link = Get32(base + end);
        if (link) {
            if (link >= length) return Fail("Illegal subdirectory link");
            ParseDirectory(base, link, length, depth + 1);
        }
    }
    // Checked after the loop because the two tags may come in either order. The 64-bit sum cannot
    // wrap, and the data is pointed to, not copied.
    if (have_offset && have_size && static_cast<uint64_t>(thumbnail_offset) + thumbnail_size <= length) {
        record_->thumbnail = base + thumbnail_offset;
        record_->thumbnail_size = thumbnail_size;
    }
    return true;
}

void CxExifReader::StoreUserComment(uint8_t* value, size_t bytes) {
    // Trailing spaces are overwritten with NULs in the segment itself, so copy_text stops at the
    // end of the real text.
    for (size_t a = bytes; a > 0 && value[a - 1] == ' ';) value[--a] = '\0';
    size_t from = 0;
    if (bytes >= 5 && memcmp(value, "ASCII", 5) == 0) {
        from = bytes;
        // An "ASCII" mark is padded to eight bytes before the text: in "ASCII", three NULs, "Hi"
        // the text starts at 8. When positions 5 to 9 hold nothing but padding, the comment is
        // left as it was.
        for (size_t a = 5; a < 10 && a < bytes; ++a) {
            if (value[a] != '\0' && value[a] != ' ') {
                from = a;
                break;
            }
        }
        if (from == bytes) return;
    }
    copy_text(record_->comments, 199, value + from, bytes - from);
}

void CxExifReader::StoreTag(uint32_t tag, uint32_t format, uint8_t* value, size_t bytes) {
    CxExifRecord& r = *record_;
    // Computed for text tags too, where it is simply not used; ParseDirectory has ensured at least
    // one whole component.
    double number = ValueAsNumber(value, format);
    switch (tag) {
        case 271: copy_text(r.camera_make, 31, value, bytes); break;
        case 272: copy_text(r.camera_model, 39, value, bytes); break;
        case 36867: copy_text(r.date_time, 19, value, bytes); break;
        case 0x9000: copy_text(r.version, 4, value, bytes); break;
        case 274:
            r.orientation = to_int(number);
            // Only 1 to 8 are defined orientations. Another value becomes 0 and leaves an error
            // text, but parsing goes on.
            if (r.orientation < 1 || r.orientation > 8) {
                r.orientation = 0;
                Fail("Undefined rotation value");
            }
            break;
        // Bit 0 says that the flash fired, bits 1 and 2 describe the returned light; any of them
        // set counts as used.
        case 37385: r.flash_used = (to_int(number) & 7) != 0; break;
        case 37386: r.focal_length = to_float(number); break;
        case 33434: r.exposure_time = to_float(number); break;
        case 37377:
            // The tag holds a base-2 logarithm: 7 gives 1/128 second. It only fills an empty
            // field, while the direct exposure time tag overwrites it in either order.
            if (r.exposure_time == 0.0f) r.exposure_time = to_float(1.0 / std::exp(number * std::log(2.0)));
            break;
        case 33437: r.aperture = to_float(number); break;
        case 37378:
        case 37381:
            // The f-number is 2 to the power of half the value, so 4 gives f/4. As with the
            // exposure time, a direct value takes precedence.
            if (r.aperture == 0.0f) r.aperture = to_float(std::exp(number * std::log(2.0) * 0.5));
            break;
        case 37382: r.distance = to_float(number); break;
        case 37380: r.exposure_bias = to_float(number); break;
        case 37384: r.light_source = to_int(number); break;
        case 37383: r.metering_mode = to_int(number); break;
        case 34850: r.exposure_program = to_int(number); break;
        case 34855:
            r.iso_equivalent = to_int(number);
            // Small numbers are taken as a scaled rating, so 2 becomes 400.
            if (r.iso_equivalent < 50) r.iso_equivalent = to_int(r.iso_equivalent * 200.0);
            break;
        case 37122: r.compression_level = to_int(number); break;
        case 41486: r.focal_plane_x_res = to_float(number); break;
        case 41487: r.focal_plane_y_res = to_float(number); break;
        case 41488: set_unit(r.focal_plane_units, number); break;
        case 282: r.x_resolution = to_float(number); break;
        case 283: r.y_resolution = to_float(number); break;
        case 296: set_unit(r.resolution_unit, number); break;
        case 37379: r.brightness = to_float(number); break;
        case 40962:
        // Width and height both arrive here; the larger is kept for the sensor width in ParseExif.
        case 40963: largest_dimension_ = std::max(largest_dimension_, to_int(number)); break;
        case 37510: StoreUserComment(value, bytes); break;
        default: break;
    }
}
