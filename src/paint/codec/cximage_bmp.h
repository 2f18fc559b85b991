#pragma once
// The BMP codec: Windows bitmaps read and written without any library beneath.
#include "paint/codec/cximage.h"

class CxImageBMP : public CxImage {
public:
    CxImageBMP() : CxImage(CXIMAGE_FORMAT_BMP) {}
    bool Decode(CxFile* file);
    bool Encode(CxFile* file);
    // Reads and normalises the info header; false without a stream, when it cannot be read or
    // is not accepted.
    static bool ReadBitmapInfo(CxFile* file, BITMAPINFOHEADER& header);

private:
    void DecodePixels(CxFile* file, const BITMAPINFOHEADER& info, uint32_t offset, int32_t start);
    void ReadPalette(CxFile* file, const BITMAPINFOHEADER& info);
    void ReadIndexedRows(CxFile* file, const BITMAPINFOHEADER& info);
    void ReadMaskedRows(CxFile* file, const BITMAPINFOHEADER& info, uint32_t offset, int32_t start);
    void ReadRle8(CxFile* file);
    void ReadRle4(CxFile* file);
    // Converts the pixels in the first bytes of 16- or 32-bit rows held in source into the
    // 24-bit rows (source may be the rows themselves for 16 bits: the conversion runs
    // backwards). The pixels past those bytes are zero on both sides.
    void UnpackBitfields(const uint8_t* source, uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask, int bits,
                         uint64_t bytes);
    // Reads up to size bytes into zeroed memory, so that what the file does not hold stays
    // zero; the bytes read.
    uint64_t ReadOrZero(CxFile* file, uint8_t* target, uint64_t size);
};
