/*
 * Provides DirectWrite's text formats, layouts and factories on top of QFont and QFontMetricsF. A
 * factory makes formats, and a layout copies the font out of a format, so it does not depend on
 * that format afterwards. For drawing, a format's font and settings are turned into a Qt font and
 * alignment flags. Text is measured against a small image of fixed resolution, and font sizes are
 * converted between 1/96 inch units and points.
 */
#include "platform/win32_dwrite.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFontMetricsF>

#include "platform/graphics_qt.h"

namespace {

// The fields are public because layout creation and text_style_of read them directly, after
// casting the interface pointer to this class.
class text_format final : public IDWriteTextFormat {
public:
    explicit text_format(QFont f) : font(std::move(f)) {}

    HRESULT SetTextAlignment(DWRITE_TEXT_ALIGNMENT a) override {
        // The check relies on centre being the last of the consecutive alignment values. A refused
        // value leaves the former setting in place.
        if (a < DWRITE_TEXT_ALIGNMENT_LEADING || a > DWRITE_TEXT_ALIGNMENT_CENTER) return E_INVALIDARG;
        alignment = a;
        return S_OK;
    }
    HRESULT SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT a) override {
        if (a < DWRITE_PARAGRAPH_ALIGNMENT_NEAR || a > DWRITE_PARAGRAPH_ALIGNMENT_CENTER) return E_INVALIDARG;
        paragraph = a;
        return S_OK;
    }
    HRESULT SetWordWrapping(DWRITE_WORD_WRAPPING w) override {
        // Only these two modes are accepted, so text_style_of has a single wrapping flag to
        // decide.
        if (w != DWRITE_WORD_WRAPPING_WRAP && w != DWRITE_WORD_WRAPPING_NO_WRAP) return E_INVALIDARG;
        wrapping = w;
        return S_OK;
    }
    DWRITE_TEXT_ALIGNMENT GetTextAlignment() override { return alignment; }
    DWRITE_PARAGRAPH_ALIGNMENT GetParagraphAlignment() override { return paragraph; }
    DWRITE_WORD_WRAPPING GetWordWrapping() override { return wrapping; }
    // Undoes the conversion made in CreateTextFormat: 12 points are 12 * 96 / 72 = 16 units.
    float GetFontSize() override { return static_cast<float>(font.pointSizeF() * 96.0 / 72.0); }

    QFont font;
    DWRITE_TEXT_ALIGNMENT alignment = DWRITE_TEXT_ALIGNMENT_LEADING;
    DWRITE_PARAGRAPH_ALIGNMENT paragraph = DWRITE_PARAGRAPH_ALIGNMENT_NEAR;
    DWRITE_WORD_WRAPPING wrapping = DWRITE_WORD_WRAPPING_WRAP;
};

class text_layout final : public IDWriteTextLayout {
public:
    text_layout(QString t, QFont f, float w, float h) : text(std::move(t)), font(std::move(f)), max_w(w), max_h(h) {}

    HRESULT GetMetrics(DWRITE_TEXT_METRICS* m) override {
        if (!m) return E_POINTER;
        // Measuring against the fixed device keeps the widths independent of the screen's
        // resolution.
        const QFontMetricsF metrics(font, &kvplatform::measuring_device());
        // Empty text still gives one empty line, so its height is one line spacing and its widths
        // are 0.
        const QStringList lines = text.split(QLatin1Char('\n'));
        qreal widest = 0, widest_trimmed = 0;
        for (const QString& line : lines) {
            // Two maxima are kept, with and without trailing white space: for "ab  " the two
            // spaces count in the first only. They may come from different lines.
            widest = std::max(widest, metrics.horizontalAdvance(line));
            int end = line.size();
            while (end > 0 && line[end - 1].isSpace()) --end;
            widest_trimmed = std::max(widest_trimmed, metrics.horizontalAdvance(line.left(end)));
        }
        *m = DWRITE_TEXT_METRICS{0,
                                 0,
                                 static_cast<float>(widest_trimmed),
                                 static_cast<float>(widest),
                                 static_cast<float>(metrics.lineSpacing() * lines.size()),
                                 max_w,
                                 max_h,
                                 1,
                                 static_cast<UINT32>(lines.size())};
        return S_OK;
    }

private:
    QString text;
    QFont font;
    float max_w, max_h;
};

class write_factory final : public IDWriteFactory {
public:
    HRESULT CreateTextFormat(const WCHAR* family, IDWriteFontCollection* collection, DWRITE_FONT_WEIGHT weight,
                             DWRITE_FONT_STYLE style, DWRITE_FONT_STRETCH, float size, const WCHAR*,
                             IDWriteTextFormat** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Written as a negated comparison so that a NaN size is refused along with zero and
        // negative ones. A font collection of the caller's own is refused too. The output is
        // already null by then, so a failed call leaves no stale pointer.
        if (!family || collection || !(size > 0)) return E_INVALIDARG;
        QFont font(QString::fromWCharArray(family));
        // DirectWrite sizes are 1/96 inch and Qt's points 1/72 inch: size 16 becomes 12 points.
        font.setPointSizeF(size * 72.0 / 96.0);
        // Weights are reduced to two: bold and heavier become bold, and a lighter one such as
        // semi-bold becomes normal.
        font.setWeight(weight >= DWRITE_FONT_WEIGHT_BOLD ? QFont::Bold : QFont::Normal);
        // Oblique is drawn as italic as well.
        font.setItalic(style != DWRITE_FONT_STYLE_NORMAL);
        *out = new text_format(font);
        return S_OK;
    }

    HRESULT CreateTextLayout(const WCHAR* text, UINT32 length, IDWriteTextFormat* format, float max_width,
                             float max_height, IDWriteTextLayout** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Null text is accepted only with length 0. The format must come from this factory class's
        // CreateTextFormat, since the cast below is not checked.
        if ((!text && length) || !format) return E_INVALIDARG;
        *out = new text_layout(QString::fromWCharArray(text, static_cast<int>(length)),
                               static_cast<text_format*>(format)->font, max_width, max_height);
        return S_OK;
    }
};

}  // namespace

namespace kvplatform {

text_style text_style_of(IDWriteTextFormat* format) {
    // An unchecked cast: the pointer must be non-null and point to a text_format.
    auto* f = static_cast<text_format*>(format);
    // Without this flag Qt would cut off text that runs past the layout rectangle.
    int flags = Qt::TextDontClip;
    // Leading and trailing are taken as left and right, whatever the direction of the text.
    flags |= f->alignment == DWRITE_TEXT_ALIGNMENT_TRAILING ? Qt::AlignRight
             : f->alignment == DWRITE_TEXT_ALIGNMENT_CENTER ? Qt::AlignHCenter
                                                            : Qt::AlignLeft;
    flags |= f->paragraph == DWRITE_PARAGRAPH_ALIGNMENT_FAR      ? Qt::AlignBottom
             : f->paragraph == DWRITE_PARAGRAPH_ALIGNMENT_CENTER ? Qt::AlignVCenter
                                                                 : Qt::AlignTop;
    // Without the flag Qt starts a new line only where the text itself has a break.
    if (f->wrapping == DWRITE_WORD_WRAPPING_WRAP) flags |= Qt::TextWordWrap;
    return {f->font, flags};
}

const QImage& measuring_device() {
    // Built once, on the first call, and kept for the rest of the process, so the returned
    // reference stays valid between calls.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // The resolution decides how many pixels a point size takes, so changing it changes the
        // measured widths and heights.
        image.setDotsPerMeterX(graphics_dots_per_meter);
        image.setDotsPerMeterY(graphics_dots_per_meter);
        return image;
    }();
    return device;
}

}  // namespace kvplatform

HRESULT DWriteCreateFactory(DWRITE_FACTORY_TYPE type, IDWriteFactory** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (type != DWRITE_FACTORY_TYPE_SHARED && type != DWRITE_FACTORY_TYPE_ISOLATED) return E_INVALIDARG;
    // An isolated factory is a new object for each call and is not shared with other callers.
    if (type == DWRITE_FACTORY_TYPE_ISOLATED) {
        *out = new write_factory;
        return S_OK;
    }
    // The shared factory lives for the process; every caller gets a reference of its own.
    static write_factory* shared = new write_factory;
    // Taken on every call, the first included, so that a caller's Release gives back only the
    // reference it received.
    shared->AddRef();
    *out = shared;
    return S_OK;
}
