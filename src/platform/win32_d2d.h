#pragma once
// Direct2D as far as the plug-in draws with it, on QPainter and QImage. A window render target
// keeps a premultiplied 32-bit back buffer of the window's client size: BeginDraw opens a painter
// on it, the drawing calls paint into it, and EndDraw ends the painter and draws the buffer onto
// the window's widget. EndDraw must therefore run inside that widget's paint event (QWidget::grab
// runs one too); it fails when the painter could not be opened or the window is gone. Colours
// are straight alpha; bitmaps are 8-bit RGBA premultiplied and belong to no target.
#include "platform/win32_com.h"
#include "platform/win32_dwrite.h"
#include "platform/win32_wic.h"

struct D2D1_COLOR_F {
    float r, g, b, a;
};
struct D2D1_POINT_2F {
    float x, y;
};
struct D2D1_RECT_F {
    float left, top, right, bottom;
};
struct D2D1_RECT_U {
    UINT32 left, top, right, bottom;
};
struct D2D1_SIZE_F {
    float width, height;
};
struct D2D1_SIZE_U {
    UINT32 width, height;
};
struct D2D1_ELLIPSE {
    D2D1_POINT_2F point;
    float radiusX, radiusY;
};

enum D2D1_FACTORY_TYPE { D2D1_FACTORY_TYPE_SINGLE_THREADED = 0, D2D1_FACTORY_TYPE_MULTI_THREADED = 1 };
enum D2D1_RENDER_TARGET_TYPE { D2D1_RENDER_TARGET_TYPE_DEFAULT = 0, D2D1_RENDER_TARGET_TYPE_SOFTWARE = 1 };
enum D2D1_PRESENT_OPTIONS { D2D1_PRESENT_OPTIONS_NONE = 0 };
enum D2D1_BITMAP_INTERPOLATION_MODE {
    D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR = 0,
    D2D1_BITMAP_INTERPOLATION_MODE_LINEAR = 1
};
enum D2D1_DRAW_TEXT_OPTIONS { D2D1_DRAW_TEXT_OPTIONS_NONE = 0 };
enum DWRITE_MEASURING_MODE { DWRITE_MEASURING_MODE_NATURAL = 0 };
enum D2D1_ALPHA_MODE { D2D1_ALPHA_MODE_UNKNOWN = 0, D2D1_ALPHA_MODE_PREMULTIPLIED = 1 };
enum DXGI_FORMAT { DXGI_FORMAT_UNKNOWN = 0, DXGI_FORMAT_R8G8B8A8_UNORM = 28 };

struct D2D1_PIXEL_FORMAT {
    DXGI_FORMAT format;
    D2D1_ALPHA_MODE alphaMode;
};
struct D2D1_RENDER_TARGET_PROPERTIES {
    D2D1_RENDER_TARGET_TYPE type;
    D2D1_PIXEL_FORMAT pixelFormat;
    float dpiX, dpiY;
};
struct D2D1_HWND_RENDER_TARGET_PROPERTIES {
    HWND hwnd;
    D2D1_SIZE_U pixelSize;
    D2D1_PRESENT_OPTIONS presentOptions;
};
struct D2D1_BITMAP_PROPERTIES {
    D2D1_PIXEL_FORMAT pixelFormat;
    float dpiX, dpiY;
};
// A layer clips to its content bounds; masks and options are not offered.
struct D2D1_LAYER_PARAMETERS {
    D2D1_RECT_F contentBounds;
    float opacity;
};

class ID2D1Brush : public IUnknown {};

class ID2D1SolidColorBrush : public ID2D1Brush {
public:
    virtual void SetColor(const D2D1_COLOR_F& color) = 0;
    virtual D2D1_COLOR_F GetColor() = 0;
};

class ID2D1Bitmap : public IUnknown {
public:
    virtual D2D1_SIZE_F GetSize() = 0;
    virtual D2D1_SIZE_U GetPixelSize() = 0;
    // Rows of 32-bit pixels in the bitmap's order into the area (the whole bitmap when null).
    virtual HRESULT CopyFromMemory(const D2D1_RECT_U* area, const void* bits, UINT32 pitch) = 0;
};

class ID2D1Layer : public IUnknown {};

class ID2D1RenderTarget : public IUnknown {
public:
    virtual void BeginDraw() = 0;
    virtual HRESULT EndDraw() = 0;
    virtual HRESULT CreateSolidColorBrush(const D2D1_COLOR_F& color, ID2D1SolidColorBrush** out) = 0;
    virtual HRESULT CreateLayer(ID2D1Layer** out) = 0;
    // Without pixels (null) the bitmap is transparent black.
    virtual HRESULT CreateBitmap(D2D1_SIZE_U size, const void* bits, UINT32 pitch,
                                 const D2D1_BITMAP_PROPERTIES& properties, ID2D1Bitmap** out) = 0;
    virtual HRESULT CreateBitmapFromWicBitmap(IWICBitmapSource* source, ID2D1Bitmap** out) = 0;
    virtual void GetDpi(float* dpi_x, float* dpi_y) = 0;
    virtual D2D1_SIZE_U GetPixelSize() = 0;

    // Drawing: between BeginDraw and EndDraw only, ignored elsewhere.
    virtual void FillRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush) = 0;
    // Antialiased, flat caps, centred on the rectangle's edges.
    virtual void DrawRectangle(const D2D1_RECT_F& rect, ID2D1Brush* brush, float stroke_width) = 0;
    virtual void DrawLine(D2D1_POINT_2F a, D2D1_POINT_2F b, ID2D1Brush* brush, float stroke_width) = 0;
    virtual void DrawEllipse(const D2D1_ELLIPSE& ellipse, ID2D1Brush* brush, float stroke_width) = 0;
    virtual void DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F& destination, float opacity,
                            D2D1_BITMAP_INTERPOLATION_MODE mode, const D2D1_RECT_F* source) = 0;
    virtual void DrawText(const WCHAR* text, UINT32 length, IDWriteTextFormat* format, const D2D1_RECT_F& layout,
                          ID2D1Brush* brush, D2D1_DRAW_TEXT_OPTIONS options, DWRITE_MEASURING_MODE measuring) = 0;
    virtual void PushLayer(const D2D1_LAYER_PARAMETERS& parameters, ID2D1Layer* layer) = 0;
    virtual void PopLayer() = 0;
};

class ID2D1HwndRenderTarget : public ID2D1RenderTarget {
public:
    // A new back buffer of that size, transparent; taken at the next BeginDraw.
    virtual HRESULT Resize(const D2D1_SIZE_U& size) = 0;
    virtual HWND GetHwnd() = 0;
};

class ID2D1Factory : public IUnknown {
public:
    virtual HRESULT CreateHwndRenderTarget(const D2D1_RENDER_TARGET_PROPERTIES& properties,
                                           const D2D1_HWND_RENDER_TARGET_PROPERTIES& window_properties,
                                           ID2D1HwndRenderTarget** out) = 0;
};

HRESULT D2D1CreateFactory(D2D1_FACTORY_TYPE type, ID2D1Factory** out);
