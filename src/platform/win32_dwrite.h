#pragma once
// DirectWrite as far as the plug-in uses it, on Qt's fonts: text formats (family, size in
// device-independent pixels, alignment, wrapping) and text layouts with their metrics. A family
// that is not installed falls back to an installed face, as font matching does on Windows.
#include "platform/win32_com.h"

enum DWRITE_FACTORY_TYPE { DWRITE_FACTORY_TYPE_SHARED = 0, DWRITE_FACTORY_TYPE_ISOLATED = 1 };
enum DWRITE_FONT_WEIGHT { DWRITE_FONT_WEIGHT_NORMAL = 400, DWRITE_FONT_WEIGHT_BOLD = 700 };
enum DWRITE_FONT_STYLE { DWRITE_FONT_STYLE_NORMAL = 0, DWRITE_FONT_STYLE_OBLIQUE = 1, DWRITE_FONT_STYLE_ITALIC = 2 };
enum DWRITE_FONT_STRETCH { DWRITE_FONT_STRETCH_NORMAL = 5 };
enum DWRITE_TEXT_ALIGNMENT {
    DWRITE_TEXT_ALIGNMENT_LEADING = 0,
    DWRITE_TEXT_ALIGNMENT_TRAILING = 1,
    DWRITE_TEXT_ALIGNMENT_CENTER = 2
};
enum DWRITE_PARAGRAPH_ALIGNMENT {
    DWRITE_PARAGRAPH_ALIGNMENT_NEAR = 0,
    DWRITE_PARAGRAPH_ALIGNMENT_FAR = 1,
    DWRITE_PARAGRAPH_ALIGNMENT_CENTER = 2
};
enum DWRITE_WORD_WRAPPING { DWRITE_WORD_WRAPPING_WRAP = 0, DWRITE_WORD_WRAPPING_NO_WRAP = 1 };

struct DWRITE_TEXT_METRICS {
    float left;
    float top;
    float width;
    float widthIncludingTrailingWhitespace;
    float height;
    float layoutWidth;
    float layoutHeight;
    UINT32 maxBidiReorderingDepth;
    UINT32 lineCount;
};

class IDWriteFontCollection;

class IDWriteTextFormat : public IUnknown {
public:
    virtual HRESULT SetTextAlignment(DWRITE_TEXT_ALIGNMENT alignment) = 0;
    virtual HRESULT SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT alignment) = 0;
    virtual HRESULT SetWordWrapping(DWRITE_WORD_WRAPPING wrapping) = 0;
    virtual DWRITE_TEXT_ALIGNMENT GetTextAlignment() = 0;
    virtual DWRITE_PARAGRAPH_ALIGNMENT GetParagraphAlignment() = 0;
    virtual DWRITE_WORD_WRAPPING GetWordWrapping() = 0;
    virtual float GetFontSize() = 0;
};

class IDWriteTextLayout : public IUnknown {
public:
    // One line per line break (no wrapping); widths of the longest line.
    virtual HRESULT GetMetrics(DWRITE_TEXT_METRICS* metrics) = 0;
};

class IDWriteFactory : public IUnknown {
public:
    // The collection must be null (the system's fonts); the locale is ignored.
    virtual HRESULT CreateTextFormat(const WCHAR* family, IDWriteFontCollection* collection, DWRITE_FONT_WEIGHT weight,
                                     DWRITE_FONT_STYLE style, DWRITE_FONT_STRETCH stretch, float size,
                                     const WCHAR* locale, IDWriteTextFormat** out) = 0;
    virtual HRESULT CreateTextLayout(const WCHAR* text, UINT32 length, IDWriteTextFormat* format, float max_width,
                                     float max_height, IDWriteTextLayout** out) = 0;
};

// The process's shared factory gets one more reference for each call.
HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE type, IDWriteFactory** out);
