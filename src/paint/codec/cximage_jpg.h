#pragma once
// The JPEG codec over libjpeg (the 6b interface, as libjpeg-turbo provides it). A decode first
// reads the marker segments and any EXIF block, which give the picture's resolution.
#include <memory>

#include "paint/codec/cxexif_reader.h"
#include "paint/codec/cximage.h"

class CxImageJPG : public CxImage {
public:
    CxImageJPG();
    ~CxImageJPG() override;
    bool Decode(CxFile* file);
    bool Encode(CxFile* file);
    const CxExifRecord& GetExif() const { return exif_; }

private:
    void SetResolution(int density_unit, unsigned x_density, unsigned y_density);

    std::unique_ptr<CxExifReader> exif_reader_;
    CxExifRecord exif_;
};
