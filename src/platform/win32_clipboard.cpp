#include "platform/win32_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtEndian>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp932.h"
#include "platform/win32_dib_layout.h"

namespace {

const char kDibMime[] = "application/x-kovral-dib";
const char kTextMime[] = "text/plain";
const char kOwnerMime[] = "application/x-kovral-clipboard-owner";

// The clipboard belongs to the GUI thread, like the windows that open it.
struct clipboard_state {
    bool open = false;
    HWND opener = nullptr;
    HWND owner = nullptr;
    QByteArray owner_token;          // marks data this process placed, to recognise it later
    std::vector<HGLOBAL> handed_out; // blocks returned by GetClipboardData
    unsigned serial = 0;
    // Whether a bitmap is offered, kept until the clipboard changes: asking the system may wait
    // on another program, and the enable tests ask several times a second.
    int dib_available = -1;          // -1 unknown
    int text_available = -1;
    QClipboard* watched = nullptr;
};
clipboard_state g_clip;

QClipboard* system_clipboard() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

void free_handed_out() {
    for (HGLOBAL b : g_clip.handed_out) GlobalFree(b);
    g_clip.handed_out.clear();
}

HGLOBAL block_from_bytes(const QByteArray& bytes) {
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(bytes.size()));
    if (b) std::memcpy(b, bytes.constData(), static_cast<size_t>(bytes.size()));
    return b;
}

// The rows of a packed DIB block; false for a block that does not hold what its header says.
bool packed_dib_layout(const QByteArray& bytes, kv_dib_layout* dib) {
    if (static_cast<size_t>(bytes.size()) < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, bytes.constData(), sizeof h);
    const int64_t offset = kv_dib_packed_rows_offset(h);
    auto* base = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
    if (offset < 0 || offset > bytes.size() || !kv_dib_layout_from_header(h, base + offset, dib)) return false;
    return dib->pixel_bytes() <= bytes.size() - offset;
}

// Other programs see the bitmap as an image; an invalid block stays raw bytes only.
QImage image_from_packed_dib(const QByteArray& bytes) {
    kv_dib_layout dib;
    return packed_dib_layout(bytes, &dib) ? kv_dib_to_image(dib) : QImage();
}

// A bottom-up 32-bit DIB with the image's alpha in the fourth byte.
QByteArray packed_dib_from_image(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int64_t row = static_cast<int64_t>(image.width()) * 4;
    const int64_t total = static_cast<int64_t>(sizeof(BITMAPINFOHEADER)) + row * image.height();
    if (image.isNull() || total > INT32_MAX) return QByteArray();
    QByteArray out(static_cast<int>(total), '\0');
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = image.width();
    h.biHeight = image.height();
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    std::memcpy(out.data(), &h, sizeof h);
    for (int y = 0; y < image.height(); ++y) {
        char* d = out.data() + sizeof h + (image.height() - 1 - y) * row;
        const auto* s = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) qToLittleEndian<quint32>(s[x], d + 4 * x);
    }
    return out;
}

const char kImageMime[] = "application/x-qt-image";

// What this process places: the owner mark and the DIB block, which it owns. The image other
// programs see is made from the block only when one of them asks for it.
class placed_data : public QMimeData {
public:
    placed_data(QByteArray owner, HGLOBAL block, UINT format)
        : owner_(std::move(owner)), block_(block), format_(block ? format : 0) {
        kv_dib_layout layout;
        has_image_ = format_ == CF_DIB && packed_dib_layout(dib(), &layout);
    }
    ~placed_data() override {
        if (block_) GlobalFree(block_);
    }
    placed_data(const placed_data&) = delete;
    placed_data& operator=(const placed_data&) = delete;

    QStringList formats() const override {
        QStringList out{kOwnerMime};
        if (format_ == CF_DIB) out << kDibMime;
        if (format_ == CF_TEXT) out << kTextMime;
        if (has_image_) out << kImageMime;
        return out;
    }
    bool hasFormat(const QString& mime) const override { return formats().contains(mime); }
    HGLOBAL block(UINT format) const { return format == format_ ? block_ : nullptr; }
    // The block's bytes, read in place for as long as this data lives.
    QByteArray dib() const {
        return block_ ? QByteArray::fromRawData(static_cast<const char*>(block_), static_cast<int>(GlobalSize(block_)))
                      : QByteArray();
    }

protected:
    QVariant retrieveData(const QString& mime, QVariant::Type type) const override {
        if (mime == kOwnerMime) return owner_;
        if (mime == kDibMime && format_ == CF_DIB) return QByteArray(dib().constData(), dib().size());  // a copy that may outlive us
        if (mime == kTextMime && format_ == CF_TEXT) return QString::fromStdString(kvplatform::cp932_to_utf8(text()));
        if (mime == kImageMime && has_image_) return image_from_packed_dib(dib());
        return QMimeData::retrieveData(mime, type);
    }

private:
    // The text block up to its terminating zero (or its end).
    std::string text() const {
        const QByteArray bytes = dib();
        return std::string(bytes.constData(), qstrnlen(bytes.constData(), static_cast<uint>(bytes.size())));
    }

    QByteArray owner_;
    HGLOBAL block_;
    UINT format_;
    bool has_image_ = false;
};

void forget_availability() { g_clip.dib_available = g_clip.text_available = -1; }

void publish(HGLOBAL block, UINT format)
{
    forget_availability();
    system_clipboard()->setMimeData(new placed_data(g_clip.owner_token, block, format));
    forget_availability();
}

// Another program's text as a zero-terminated code page 932 block.
HGLOBAL text_block(const QMimeData& data) {
    if (!data.hasText()) return nullptr;
    std::string text = kvplatform::utf8_to_cp932(data.text().toStdString());
    text.push_back('\0');
    return block_from_bytes(QByteArray(text.data(), static_cast<int>(text.size())));
}

const QMimeData* current_data() {
    QClipboard* c = system_clipboard();
    return c ? c->mimeData() : nullptr;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
    if (!system_clipboard()) return 0;
    if (g_clip.open && g_clip.opener != owner) return 0;
    g_clip.open = true;
    g_clip.opener = owner;
    return 1;
}

BOOL CloseClipboard() {
    if (!g_clip.open) return 0;
    free_handed_out();
    g_clip.open = false;
    g_clip.opener = nullptr;
    return 1;
}

BOOL EmptyClipboard() {
    if (!g_clip.open) return 0;
    free_handed_out();
    g_clip.owner = g_clip.opener;
    g_clip.owner_token = QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                         QByteArray::number(++g_clip.serial);
    publish(nullptr, 0);
    return 1;
}

HANDLE SetClipboardData(UINT format, HANDLE block) {
    if (!g_clip.open || (format != CF_DIB && format != CF_TEXT) || !block || GlobalSize(block) > kClipboardMaxBlock)
        return nullptr;
    publish(block, format);
    return block;
}

HANDLE GetClipboardData(UINT format) {
    if (!g_clip.open || (format != CF_DIB && format != CF_TEXT)) return nullptr;
    const QMimeData* data = current_data();
    if (!data) return nullptr;
    // This process's own block is handed out as it lies, as the clipboard keeps it.
    if (const auto* placed = dynamic_cast<const placed_data*>(data)) {
        if (HGLOBAL own = placed->block(format)) return own;
        if (format == CF_TEXT) return nullptr;
    }
    if (format == CF_TEXT) {
        HGLOBAL b = text_block(*data);
        if (b) g_clip.handed_out.push_back(b);
        return b;
    }
    QByteArray bytes = data->data(kDibMime);
    if (bytes.isEmpty() && data->hasImage()) bytes = packed_dib_from_image(qvariant_cast<QImage>(data->imageData()));
    if (bytes.isEmpty()) return nullptr;
    HGLOBAL b = block_from_bytes(bytes);
    if (b) g_clip.handed_out.push_back(b);
    return b;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    QClipboard* clipboard = system_clipboard();
    if (!clipboard || (format != CF_DIB && format != CF_TEXT)) return 0;
    if (g_clip.watched != clipboard) {
        QObject::connect(clipboard, &QClipboard::dataChanged, [] { forget_availability(); });
        g_clip.watched = clipboard;
        forget_availability();
    }
    int& available = format == CF_TEXT ? g_clip.text_available : g_clip.dib_available;
    if (available < 0) {
        const QMimeData* data = clipboard->mimeData();
        if (format == CF_TEXT)
            available = data && data->hasText() ? 1 : 0;
        else
            available = data && (data->hasFormat(kDibMime) || data->hasImage()) ? 1 : 0;
    }
    return available;
}

HWND GetClipboardOwner() {
    const QMimeData* data = current_data();
    if (!data || g_clip.owner_token.isEmpty()) return nullptr;
    return data->data(kOwnerMime) == g_clip.owner_token ? g_clip.owner : nullptr;
}
