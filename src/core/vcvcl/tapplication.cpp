/*
 * Owns the process-wide toolkit objects and hands them out through plain accessor functions.
 * create_global must run before windows or canvases need the instance, pens or font, and
 * destroy_global takes them down again. Between the two, window procedures pass menu ids to the
 * handler table, which holds pointers it does not own.
 */
#include "core/vcvcl/tapplication.h"

#include <QGuiApplication>
#include <QScreen>
#include <map>

#include "platform/win32_msgbox.h"

// Complete only in this file, which is why the constructor and destructor that handle the
// unique_ptr to it are defined here.
struct TAppImpl {
    std::map<int, int> entries;
};

namespace {

TApplication* g_application = nullptr;
TScreen* g_screen = nullptr;
HINSTANCE g_instance = nullptr;
HFONT g_font = nullptr;

// The toolkit font's face: "ＭＳ 明朝" in code page 932.
constexpr const char kToolkitFontFace[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";

}  // namespace

TApplication::TApplication()
    : black_pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0))),
      red_pen(CreatePen(PS_SOLID, 1, RGB(255, 0, 0))),
      dark_pen(CreatePen(PS_SOLID, 1, RGB(20, 20, 20))),
      light_pen(CreatePen(PS_SOLID, 1, RGB(240, 240, 240))),
      handlers_(new TCommandHandler*[kCommandHandlerCount]()),
      impl_(std::make_unique<TAppImpl>()) {}

TApplication::~TApplication() {
    active = false;
    for (HPEN pen : {black_pen, red_pen, dark_pen, light_pen}) DeleteObject(pen);
}

void TApplication::create_global(HINSTANCE instance) {
    g_instance = instance;
    // A fixed cell of 12 by 6 pixels in the Japanese character set, selected by
    // select_toolkit_font before painting.
    g_font = CreateFontA(12, 6, 0, 0, 0, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH,
                         kToolkitFontFace);
    g_application = new TApplication();
    g_screen = new TScreen();
    // The settings read the screen size as the limit of picture sizes: the primary display's.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        g_screen->screen_width = primary->size().width();
        g_screen->screen_height = primary->size().height();
    }
    set_toolkit_screen(g_screen);
}

void TApplication::destroy_global() {
    // The shared screen pointer is withdrawn before its object is deleted, so nobody is left
    // holding a dangling one.
    set_toolkit_screen(nullptr);
    delete g_screen;
    g_screen = nullptr;
    delete g_application;
    g_application = nullptr;
    if (g_font) DeleteObject(g_font);
    g_font = nullptr;
}

int TApplication::message_box(const std::string& text, const std::string& caption, UINT type) {
    return MessageBoxA(nullptr, text.c_str(), caption.c_str(), type);
}

void TApplication::show_message(const std::string& text) {
    if (g_application) MessageBoxA(nullptr, text.c_str(), "", MB_OK);
}

// True means only that the id lies inside the table; an empty slot also returns true. A menu id is
// a 16-bit word, so 40000 can arrive and is refused by the range check.
bool TApplication::run_command_handler(int id) {
    if (id < 0 || id >= kCommandHandlerCount) return false;
    TCommandHandler* entry = handlers_[static_cast<size_t>(id)];
    if (entry && entry->callback && entry->object) entry->callback(entry->object, entry);
    return true;
}

// Stores the pointer itself, so the entry must stay alive until it is replaced or cleared with
// null.
bool TApplication::set_command_handler(int id, TCommandHandler* entry) {
    if (id < 0 || id >= kCommandHandlerCount) return false;
    handlers_[static_cast<size_t>(id)] = entry;
    return true;
}

TApplication* toolkit_application() { return g_application; }
TScreen* toolkit_screen() { return g_screen; }
HINSTANCE toolkit_instance() { return g_instance; }
HFONT toolkit_font() { return g_font; }
