#pragma once
// Between the graphics stand-ins (Direct2D, DirectWrite, WIC) and Qt: what one of them needs of
// another's objects. Inside kvplatform only.
#include <QtGui/QFont>
#include <QtGui/QImage>

#include "platform/win32_dwrite.h"
#include "platform/win32_wic.h"

namespace kvplatform {

// Devices that text is laid out for have 96 dots an inch, so that a size in device-independent
// pixels is a size in pixels.
constexpr int graphics_dots_per_meter = 3780;

// A text format's font and its Qt alignment flags (one line, never clipped).
struct text_style {
    QFont font;
    int flags = 0;
};
text_style text_style_of(IDWriteTextFormat* format);
// An image of the graphics' dots per inch, for measuring.
const QImage& measuring_device();

IWICImagingFactory* new_wic_imaging_factory();

}  // namespace kvplatform
