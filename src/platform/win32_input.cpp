// Virtual keys, the key state, the cursor position and cursor shapes.
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "platform/cp932.h"
#include "platform/cursor_file.h"
#include "platform/test_hooks.h"
#include "platform/win32_gdi_objects.h"
#include "platform/window_impl.h"

// What an HCURSOR points at. The system flag marks the shared shapes, which DestroyCursor leaves
// alive and DrawIcon accepts without drawing.
struct kv_cursor {
    QCursor shape;
    bool system = false;
};

namespace {

struct key_pair {
    int qt;
    int vk;
};

// Qt keys with a virtual key of their own. The first entry of a virtual key is the Qt key it
// stands for in the other direction. The punctuation follows the US layout; shifted symbols
// name the key they are typed with.
constexpr key_pair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE}, {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Hiragana_Katakana, VK_KANA},
    {Qt::Key_Kanji, VK_KANJI}, {Qt::Key_Zenkaku_Hankaku, VK_KANJI}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Henkan, VK_CONVERT}, {Qt::Key_Muhenkan, VK_NONCONVERT}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Meta, VK_LWIN}, {Qt::Key_Super_L, VK_LWIN}, {Qt::Key_Super_R, VK_RWIN}, {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7}, {Qt::Key_yen, VK_OEM_5},
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

// Keys of the numeric keypad.
constexpr key_pair kKeypadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD}, {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL}, {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE}, {Qt::Key_Enter, VK_RETURN},
};

// The keys of a Japanese 106/109 keyboard whose code follows the printed character, by the
// X11 key code (Qt's native scan code) of the physical key: the digits whose shifted symbol
// differs from the US layout's, and the punctuation keys.
struct japanese_key {
    unsigned scan_code;
    int vk;
};
constexpr japanese_key kJapaneseKeys[] = {
    {11, '2'}, {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'}, {19, '0'},
    {20, VK_OEM_MINUS}, {21, VK_OEM_7}, {34, VK_OEM_3}, {35, VK_OEM_4}, {47, VK_OEM_PLUS},
    {48, VK_OEM_1}, {51, VK_OEM_6}, {59, VK_OEM_COMMA}, {60, VK_OEM_PERIOD}, {61, VK_OEM_2},
    {97, VK_OEM_102}, {132, VK_OEM_5},
};

// Answers 0 when the physical key has no entry, so that kv_vk_from_qt goes on to the Qt key.
// Example: on a Japanese keyboard the key with scan code 15 and Shift arrives as Key_Ampersand,
// which kKeys would turn into '7'; this table gives '6'.
int japanese_vk(const QKeyEvent& event) {
    if (event.modifiers() & Qt::KeypadModifier) return 0;
    for (const japanese_key& k : kJapaneseKeys)
        if (k.scan_code == event.nativeScanCode()) return kv_keyboard_is_japanese() ? k.vk : 0;
    return 0;
}

// High bit: down; low bit: toggled.
SHORT g_key_state[256];

// The live cursor handles. Handles passed in by callers are looked up here by address before they
// are dereferenced, so a stale or foreign one is refused.
std::unordered_set<kv_cursor*> g_cursors;
HCURSOR g_cursor = nullptr;
// Becomes null by itself when the widget is deleted, which apply_cursor relies on.
QPointer<QWidget> g_cursor_widget;
int g_show_count = 0;

// A null cursor is shown as a blank shape, because unsetting the widget's cursor would let its
// parent's shape through.
void apply_cursor() {
    if (!g_cursor_widget) return;
    g_cursor_widget->setCursor(g_cursor ? g_cursor->shape : QCursor(Qt::BlankCursor));
}

// Makes each shape on its first request and answers the same handle afterwards, so callers may
// compare handles. An id outside the table gives null.
HCURSOR system_cursor(WORD id) {
    struct entry {
        WORD id;
        Qt::CursorShape shape;
    };
    static const entry kShapes[] = {{IDC_ARROW_ID, Qt::ArrowCursor}, {IDC_IBEAM_ID, Qt::IBeamCursor},
                                    {IDC_WAIT_ID, Qt::WaitCursor},   {IDC_CROSS_ID, Qt::CrossCursor},
                                    {IDC_SIZEALL_ID, Qt::SizeAllCursor}, {IDC_HAND_ID, Qt::PointingHandCursor}};
    // System cursors live as long as the process, as on Windows.
    static auto* made = new std::vector<kv_cursor*>(std::size(kShapes), nullptr);
    for (size_t i = 0; i < std::size(kShapes); ++i) {
        if (kShapes[i].id != id) continue;
        if (!(*made)[i]) {
            (*made)[i] = new kv_cursor{QCursor(kShapes[i].shape), true};
            g_cursors.insert((*made)[i]);
        }
        return (*made)[i];
    }
    return nullptr;
}

}  // namespace

// The order of the steps decides the result: the keypad comes first because Qt reports keypad
// digits with the ordinary digit codes. Key_5 with the keypad modifier gives VK_NUMPAD0 + 5 =
// 0x65, without it '5'. A keypad key without an entry of its own, such as Home, falls through to
// kKeys. 0 means no virtual key.
int kv_vk_from_qt(const QKeyEvent& event) {
    const int key = event.key();
    if (event.modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
        for (const key_pair& k : kKeypadKeys)
            if (k.qt == key) return k.vk;
    }
    if (const int vk = japanese_vk(event)) return vk;
    // For letters and digits Qt's key code, the ASCII code and the virtual key are the same
    // number.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
    for (const key_pair& k : kKeys)
        if (k.qt == key) return k.vk;
    return 0;
}

// Takes the first match in kKeys, so the table's order matters: VK_RETURN gives Key_Return, not
// Key_Enter. The keypad table is not searched, so VK_NUMPAD0 or VK_MULTIPLY gives 0.
int kv_qt_key_from_vk(int vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
    for (const key_pair& k : kKeys)
        if (k.vk == vk) return k.qt;
    return 0;
}

// Example from state 0: a press gives 0x8001, an auto-repeated press leaves it so, the release
// gives 1, and the next press gives 0x8000. Codes outside 1 to 255 are ignored.
void kv_set_key_down(int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    SHORT& s = g_key_state[vk];
    // SHORT is signed, so a set high bit makes the value negative.
    const bool was_down = s < 0;
    if (down && !was_down) s ^= 1;  // a fresh press toggles
    s = static_cast<SHORT>(down ? (s | static_cast<SHORT>(0x8000)) : (s & 1));
}

// Brings the tracked state in line with what Qt reports, which also makes up for a press or
// release that was not tracked. A key already in the reported state keeps its toggle bit, so
// repeated calls change nothing.
void kv_sync_key_state(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    kv_set_key_down(VK_SHIFT, modifiers & Qt::ShiftModifier);
    kv_set_key_down(VK_CONTROL, modifiers & Qt::ControlModifier);
    kv_set_key_down(VK_MENU, modifiers & Qt::AltModifier);
    kv_set_key_down(VK_LBUTTON, buttons & Qt::LeftButton);
    kv_set_key_down(VK_RBUTTON, buttons & Qt::RightButton);
    kv_set_key_down(VK_MBUTTON, buttons & Qt::MiddleButton);
}

// While g_cursor is null the new widget keeps the shape it has; blanking happens only through a
// SetCursor call that changes the cursor to null.
void kv_cursor_window_is(QWidget* widget) {
    if (g_cursor_widget == widget) return;
    g_cursor_widget = widget;
    if (g_cursor) apply_cursor();
}

namespace kvplatform {

void set_key_down(int virtual_key, bool down) { kv_set_key_down(virtual_key, down); }

}  // namespace kvplatform

SHORT GetKeyState(int virtual_key) { return virtual_key > 0 && virtual_key <= 255 ? g_key_state[virtual_key] : 0; }

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    const QPoint p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

// The name must be an integer id held in the pointer (1 to 0xFFFF). A larger value would be a real
// string naming a resource, and that gives null, as does a module instance.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    const auto id = reinterpret_cast<uintptr_t>(name);
    if (instance || id == 0 || id > 0xFFFF) return nullptr;
    return system_cursor(static_cast<WORD>(id));
}

HCURSOR LoadCursorFromFileA(LPCSTR path) {
    // A QPixmap needs a running QGuiApplication, so without one no cursor can be made.
    if (!path || !qGuiApp) return nullptr;
    std::ifstream in(kvplatform::to_native_path(path), std::ios::binary);
    if (!in) return nullptr;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int x = 0, y = 0;
    std::string icon;
    // Splits the file into the hotspot and bytes that Qt's ICO reader can decode, as the icon
    // format itself carries no hotspot.
    if (!kvplatform::parse_cursor_file(bytes, &x, &y, &icon)) return nullptr;
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(icon.data()), static_cast<int>(icon.size()), "ICO");
    if (image.isNull()) return nullptr;
    auto* c = new kv_cursor{QCursor(QPixmap::fromImage(image), x, y), false};
    g_cursors.insert(c);
    return c;
}

// System cursors report success but stay, since their handles are shared. When the current cursor
// goes, g_cursor is cleared first so that it cannot dangle; the widget holds its own QCursor and
// goes on showing the shape until the next change.
BOOL DestroyCursor(HCURSOR cursor) {
    if (!g_cursors.count(cursor)) return FALSE;
    if (cursor->system) return TRUE;
    if (g_cursor == cursor) g_cursor = nullptr;
    g_cursors.erase(cursor);
    delete cursor;
    return TRUE;
}

// An unknown handle changes nothing and answers the current cursor. Null is accepted and hides the
// pointer over the tracked widget.
HCURSOR SetCursor(HCURSOR cursor) {
    if (cursor && !g_cursors.count(cursor)) return g_cursor;
    const HCURSOR previous = g_cursor;
    g_cursor = cursor;
    if (previous != cursor) apply_cursor();
    return previous;
}

HCURSOR GetCursor() { return g_cursor; }

// Qt's override cursors form a stack, so exactly one is pushed when the count drops below 0 and
// popped when it returns to 0. Two hides from 0 give -1 and -2 with one push; two shows then give
// -1 and 0 with one pop.
int ShowCursor(BOOL show) {
    const int before = g_show_count;
    g_show_count += show ? 1 : -1;
    if (!qGuiApp) return g_show_count;
    if (before == 0 && g_show_count < 0) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    if (before < 0 && g_show_count == 0) QGuiApplication::restoreOverrideCursor();
    return g_show_count;
}

BOOL DrawIcon(HDC dc, int x, int y, HCURSOR icon) {
    if (!g_cursors.count(icon) || !kv_gdi_live_as<kv_gdi_dc>(dc)) return FALSE;
    const kv_dib_layout& dib = dc->bitmap->dib;
    // Colours are written as three bytes, blue, green, red, so narrower pixels cannot take them.
    if (dib.bytes_per_pixel < 3) return FALSE;
    if (icon->system) return TRUE;
    const QImage image = icon->shape.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // Inverted extremes stand for an empty area; each pixel written widens them.
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (int row = 0; row < image.height(); ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= dib.height) continue;
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int col = 0; col < image.width(); ++col) {
            const int tx = x + col;
            // Clips to the bitmap and treats alpha below 128 as outside the mask. There is no
            // blending, and a fourth byte in the pixel is left as it was.
            if (tx < 0 || tx >= dib.width || qAlpha(source[col]) < 128) continue;
            unsigned char* p = dib.row(ty) + static_cast<int64_t>(tx) * dib.bytes_per_pixel;
            p[0] = static_cast<unsigned char>(qBlue(source[col]));
            p[1] = static_cast<unsigned char>(qGreen(source[col]));
            p[2] = static_cast<unsigned char>(qRed(source[col]));
            left = std::min(left, tx);
            right = std::max(right, tx);
            top = std::min(top, ty);
            bottom = std::max(bottom, ty);
        }
    }
    // RECT excludes its right and bottom edges, hence the + 1. A fully opaque 32 x 32 image at
    // (-10, 5) on a large bitmap writes columns 0 to 21 and rows 5 to 36, so the area is {0, 5,
    // 22, 37}. If nothing was written, left is still above right and no change is reported.
    if (left <= right) kv_gdi_changed(dc, RECT{left, top, right + 1, bottom + 1});
    return TRUE;
}
