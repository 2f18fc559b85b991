#pragma once
// The PNG codec over libpng.
#include "paint/codec/cximage.h"

class CxImagePNG : public CxImage {
public:
    CxImagePNG() : CxImage(CXIMAGE_FORMAT_PNG) {}
    bool Decode(CxFile* file);
    bool Encode(CxFile* file);
};
