#pragma once
// A reader of JPEG marker segments up to the start of the scan, with a parser of the EXIF block
// it finds there. Every read stays inside the segment it reads: short or damaged segments are
// skipped or end the parse with an error text, never a read outside the data.
#include <cstddef>
#include <cstdint>
#include <vector>

class CxFile;

struct CxExifRecord {
    char version[5];
    char camera_make[32];
    char camera_model[40];
    char date_time[20];
    int32_t height;
    int32_t width;
    int32_t orientation;
    int32_t is_color;
    int32_t process;
    int32_t flash_used;
    float focal_length;
    float exposure_time;
    float aperture;
    float distance;
    float ccd_width;
    float exposure_bias;
    int32_t light_source;
    int32_t metering_mode;
    int32_t exposure_program;
    int32_t iso_equivalent;
    int32_t compression_level;
    float focal_plane_x_res;
    float focal_plane_y_res;
    float focal_plane_units;
    float x_resolution;
    float y_resolution;
    float resolution_unit;
    float brightness;
    char comments[1000];
    const uint8_t* thumbnail;
    uint32_t thumbnail_size;
    bool is_exif;
};

class CxExifReader {
public:
    static constexpr int kMaxSections = 20;

    explicit CxExifReader(CxExifRecord* record) : record_(record) {}
    ~CxExifReader();
    CxExifReader(const CxExifReader&) = delete;
    CxExifReader& operator=(const CxExifReader&) = delete;

    // Reads marker segments from the stream's position; mode 1 parses EXIF and the comment.
    bool ReadSections(CxFile* file, int mode);
    // The data of an APP1 segment, starting at "Exif".
    bool ParseExif(uint8_t* data, size_t size);
    const char* GetLastError() const { return error_; }

private:
    struct Section {
        uint8_t* data;
        int32_t type;
        uint32_t size;
    };

    // A directory at offset start of the block [base, base + length).
    bool ParseDirectory(uint8_t* base, size_t start, size_t length, int depth);
    void StoreTag(uint32_t tag, uint32_t format, uint8_t* value, size_t bytes);
    void StoreUserComment(uint8_t* value, size_t bytes);
    double ValueAsNumber(const uint8_t* value, uint32_t format) const;
    uint16_t Get16(const uint8_t* p) const;
    uint32_t Get32(const uint8_t* p) const;
    bool Fail(const char* text);
    void ReadComment(const uint8_t* data, size_t size);
    void ReadFrame(const uint8_t* data, size_t size, int marker);
    void DropLastSection();

    CxExifRecord* record_;
    char error_[256] = {};
    int32_t largest_dimension_ = 0;
    int32_t motorola_order_ = 0;
    Section sections_[kMaxSections] = {};
    int32_t section_count_ = 0;
    bool have_comment_ = false;
    // Directories already parsed: links that loop back are followed only once.
    std::vector<size_t> visited_;
};
