/*
 * Keeps the two colour slots and turns each change into a stored RGB and HSV pair, a new ramp and
 * notifications. Setters store first, move the linked back colour if needed and finish in
 * rebuild_ramp, which also ends the transparent mode. The constructor reads the settings and the
 * destructor writes them back. The free functions and the engine's function table both reach the
 * manager through one global pointer, which set_color_mgr sets.
 */
#include "paint/color/color_mgr.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <string>
#include <vector>

#include "paint/seams/color_services.h"
#include "paint/seams/plugin_color_notify.h"
#include "paint/settings/config.h"
#include "paint/settings/config_file.h"
#include "platform/win32_gdi.h"

namespace paint {

namespace {

ColorMgr* g_color_mgr = nullptr;

// Indexed by slot, then hue, saturation and value. The constructor and destructor share these
// keys, so what is written is found again.
constexpr const char* kSlotKeys[2][3] = {{"color[0].h", "color[0].s", "color[0].v"},
                                         {"color[1].h", "color[1].s", "color[1].v"}};

// The setting under the key, or the default when it is missing or not a number.
int read_setting(const c_config_file* store, const char* key, int fallback) {
    try {
        return config_get_int(store, key, fallback);
    } catch (...) {
        return fallback;
    }
}

// A hue of 400 wraps to 40, while saturation and value keep only their low byte, so 300 reads as
// 44.
Hsv read_slot(const c_config_file* store, int slot, Hsv fallback) {
    Hsv hsv;
    hsv.hue = wrap_hue(read_setting(store, kSlotKeys[slot][0], fallback.hue));
    hsv.saturation = static_cast<uint8_t>(read_setting(store, kSlotKeys[slot][1], fallback.saturation));
    hsv.value = static_cast<uint8_t>(read_setting(store, kSlotKeys[slot][2], fallback.value));
    return hsv;
}

// A grey has no hue of its own, so callers use this to decide when to keep the slot's earlier hue.
bool is_grey(Rgb rgb) { return rgb.r == rgb.g && rgb.g == rgb.b; }

// The engine reads and stores its painting colours through the published manager.
const color_source kManagerSource = {
    [] { return g_color_mgr->get_select_rgb(); },
    [] { return g_color_mgr->get_back_rgb(); },
    []() -> const color_ramp_entry* { return g_color_mgr->ramp; },
    [] { return g_color_mgr->mask_grey; },
    [] { return g_color_mgr->transparent; },
    [](Rgb rgb) { g_color_mgr->set_select_rgb(rgb); },
    [](Rgb rgb) { set_back_color_rgb(rgb); },
    [](bool on) { g_color_mgr->set_transparent(on); },
    [](uint8_t grey) { g_color_mgr->set_layer_mask_color(grey); },
};

}  // namespace

void clear_color_slot(Color& slot) { slot = Color{}; }

void ColorListener::on_color(Color, int) {}
// Forwarding means a listener that overrides only on_color also hears of a switch of the active
// slot.
void ColorListener::on_color_ref(const Color& colour, int slot) { on_color(colour, slot); }
void ColorListener::on_transparent_mode() {}
void ColorListener::on_mask_color() {}

// Registration happens only here: a listener made before the manager is not added later.
QColorListener::QColorListener() {
    if (ColorMgr* manager = get_color_mgr()) manager->add_listener(this);
}

QColorListener::~QColorListener() {
    // The manager is looked up again because it may be gone by now; its destructor clears the
    // global pointer.
    if (ColorMgr* manager = get_color_mgr()) manager->remove_listener(this);
}

ColorMgr::ColorMgr() {
    clear_color_slot(color_slots[0]);
    clear_color_slot(color_slots[1]);
    // Without a Qt application there is no palette to ask, and button_face_color keeps the
    // system's colour.
    if (qGuiApp) {
        const QColor face = QGuiApplication::palette().color(QPalette::Button);
        button_face_color() = Rgb{static_cast<uint8_t>(face.red()), static_cast<uint8_t>(face.green()),
                                  static_cast<uint8_t>(face.blue())};
    }
    const c_config_file* store = get_main_config();
    color_slots[0].hsv = read_slot(store, 0, Hsv{0, 0, 0});
    color_slots[1].hsv = read_slot(store, 1, Hsv{0, 0, 255});
    // Only HSV is saved, so RGB is derived from it.
    for (Color& slot : color_slots) slot.rgb = hsv_to_rgb(slot.hsv);
    // The index is used to address color_slots directly, so a stray setting must not get through.
    index = std::clamp(read_setting(store, "color_index", 0), 0, 1);
    mask_grey = static_cast<uint8_t>(read_setting(store, "layer_mask_color", 255));
    rebuild_ramp(1);
}

ColorMgr::~ColorMgr() {
    // Withdraws the manager first, so the engine and the free functions stop using it before it is
    // taken apart.
    if (g_color_mgr == this) set_color_mgr(nullptr);
    if (c_config_file* store = get_main_config()) {
        for (int slot = 0; slot < 2; ++slot) {
            store->set_int(kSlotKeys[slot][0], color_slots[slot].hsv.hue);
            store->set_int(kSlotKeys[slot][1], color_slots[slot].hsv.saturation);
            store->set_int(kSlotKeys[slot][2], color_slots[slot].hsv.value);
        }
        store->set_int("color_index", index);
        store->set_int("layer_mask_color", mask_grey);
    }
    listeners.resize(0);
    picker_hosts.resize(0);
}

template <class Fn>
void ColorMgr::tell(Fn fn) {
    // A listener may leave the list (or another one) while it is told: walk a copy and skip
    // those that left.
    std::vector<ColorListener*> told;
    // A listener added during the round is not in the copy and is first told of the next change.
    for (int i = 0; i < listeners.size(); ++i) told.push_back(listeners[i]);
    for (ColorListener* listener : told)
        if (listeners.index_of(listener) >= 0) fn(listener);
}

void ColorMgr::store(int slot, Color colour) { color_slots[slot & 1] = colour; }

void ColorMgr::set_select_rgb(Rgb rgb) { set_slot_rgb(index, rgb); }

void ColorMgr::set_select_hsv(Hsv hsv) { set_slot_hsv(index, hsv); }

// Must not call link_other, which itself ends here; the two would call each other without end.
void ColorMgr::set_back_hsv(Hsv hsv) {
    store(back_index(), Color{hsv_to_rgb(hsv), hsv});
    rebuild_ramp(back_index());
}

void ColorMgr::set_slot_rgb(int slot, Rgb rgb) {
    slot &= 1;
    store(slot, Color{rgb, rgb_to_hsv(rgb)});
    // The link works from the newly stored active colour, so it comes after store. Listeners hear
    // of the moved back slot first, then of this one.
    if (slot == index) link_other();
    rebuild_ramp(slot);
}

void ColorMgr::set_slot_hsv(int slot, Hsv hsv) {
    slot &= 1;
    // The HSV is kept as given instead of being recomputed from RGB, so a black or grey keeps the
    // chosen hue.
    store(slot, Color{hsv_to_rgb(hsv), hsv});
    if (slot == index) link_other();
    rebuild_ramp(slot);
}

void ColorMgr::set_select_color(Color colour) {
    if (is_grey(colour.rgb)) colour.hsv.hue = color_slots[index].hsv.hue;
    store(index, colour);
    rebuild_ramp(index);
}

void ColorMgr::set_back_color(Color colour) {
    const int back = back_index();
    if (is_grey(colour.rgb)) colour.hsv.hue = color_slots[back].hsv.hue;
    store(back, colour);
    rebuild_ramp(back);
}

void ColorMgr::set_index(int i) {
    if (i < 0 || i >= count) return;
    // The deltas are active minus back, so they change sign when the slots swap roles: hues 120
    // and 100 give 20, and -20 after the switch.
    if (i != index) {
        delta_h = -delta_h;
        delta_s = -delta_s;
        delta_v = -delta_v;
    }
    index = i;
    const Color active = color_slots[index];
    tell([&](ColorListener* l) { l->on_color_ref(active, i); });
    plugin_notify_color_state(1);
}

void ColorMgr::set_link(bool on) {
    link = on;
    const Hsv a = get_select_hsv(), b = get_back_hsv();
    delta_h = a.hue - b.hue;
    delta_s = a.saturation - b.saturation;
    delta_v = a.value - b.value;
}

void ColorMgr::set_transparent(bool on) {
    if (on == transparent) return;
    transparent = on;
    tell([](ColorListener* l) { l->on_transparent_mode(); });
    plugin_notify_color_state(2);
}

void ColorMgr::set_layer_mask_color(uint8_t grey) {
    if (grey != mask_grey) {
        mask_grey = grey;
        tell([](ColorListener* l) { l->on_mask_color(); });
        plugin_notify_color_state(3);
    }
    end_transparent_mode();
}

void ColorMgr::end_transparent_mode() {
    if (!transparent) return;
    // Cleared before anyone is told, so a listener that sets a colour in response finds the mode
    // already off and does not start another round.
    transparent = false;
    tell([](ColorListener* l) { l->on_transparent_mode(); });
    plugin_notify_color_state(2);
}

// Puts the back colour at the stored distance from the active one, for the components whose switch
// is on. With delta_h = 30 an active hue of 10 gives -20, wrapped to 340. Saturation and value
// stop at 0 and 255, but the deltas stay as they were, so the full distance returns once there is
// room.
void ColorMgr::link_other() {
    if (!link) return;
    const Hsv a = get_select_hsv(), b = get_back_hsv();
    Hsv moved = b;
    if (link_hue) moved.hue = wrap_hue(int64_t{a.hue} - delta_h);
    if (link_sat) moved.saturation = static_cast<uint8_t>(std::clamp(a.saturation - delta_s, 0, 255));
    if (link_val) moved.value = static_cast<uint8_t>(std::clamp(a.value - delta_v, 0, 255));
    set_back_hsv(moved);
}

// The slot only says whose change is reported; the ramp is always computed from both colours.
void ColorMgr::rebuild_ramp(int slot) {
    slot &= 1;
    const Rgb a = get_select_rgb(), b = get_back_rgb();
    const int active[3] = {a.r << 8, a.g << 8, a.b << 8};
    const int back[3] = {b.r << 8, b.g << 8, b.b << 8};
    // Entry 0 is the back colour and entry i holds i/256 of the active one. From black to white,
    // entry 128 is 32640 and entry 255 is 65025, just short of the full 65280.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) ramp[i][c] = static_cast<uint16_t>(((256 - i) * back[c] + i * active[c]) / 256);
    // A copy, so every listener gets the same colour even if one of them changes the slot
    // meanwhile.
    const Color colour = color_slots[slot];
    tell([&](ColorListener* l) { l->on_color(colour, slot); });
    plugin_notify_color(slot);
    end_transparent_mode();
}

ColorMgr* get_color_mgr() { return g_color_mgr; }

// The table's functions use g_color_mgr without a null check, so the table is installed only along
// with a manager and withdrawn with it. The pointer is not owned.
void set_color_mgr(ColorMgr* manager) {
    g_color_mgr = manager;
    install_color_source(manager ? &kManagerSource : nullptr);
}

Rgb get_select_color_rgb() { return g_color_mgr ? g_color_mgr->get_select_rgb() : Rgb{}; }
Hsv get_select_color_hsv() { return g_color_mgr ? g_color_mgr->get_select_hsv() : Hsv{}; }
Hsv get_back_color_hsv() { return g_color_mgr ? g_color_mgr->get_back_hsv() : Hsv{}; }

void set_select_color_rgb(Rgb rgb) {
    if (g_color_mgr) g_color_mgr->set_select_rgb(rgb);
}

void set_select_color_hsv(Hsv hsv) {
    if (g_color_mgr) g_color_mgr->set_select_hsv(hsv);
}

void set_back_color_hsv(Hsv hsv) {
    if (g_color_mgr) g_color_mgr->set_back_hsv(hsv);
}

void set_back_color_rgb(Rgb rgb) {
    if (g_color_mgr) g_color_mgr->set_back_color(Color{rgb, rgb_to_hsv(rgb)});
}

void swap_colors() {
    if (g_color_mgr) g_color_mgr->set_index(g_color_mgr->index == 0 ? 1 : 0);
}

void reset_colors() {
    if (!g_color_mgr) return;
    g_color_mgr->set_index(1);
    g_color_mgr->set_select_rgb(Rgb{255, 255, 255});
    g_color_mgr->set_index(0);
    g_color_mgr->set_select_rgb(Rgb{0, 0, 0});
}

// The weights add up to 256, so white gives exactly 255 and a grey gives its own level.
int rgb_luminance(Rgb rgb) { return (rgb.r * 77 + rgb.g * 150 + rgb.b * 29) >> 8; }

// The first call asks the system. The reference lets the ColorMgr constructor replace the value
// with Qt's button colour.
Rgb& button_face_color() {
    static Rgb colour = [] {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        return Rgb{GetRValue(face), GetGValue(face), GetBValue(face)};
    }();
    return colour;
}

// The remainder of a negative number is negative in C++, hence the added turn: -20 gives 340. The
// second remainder brings results of 360 and more back, so 400 gives 40.
int wrap_hue(int64_t hue) { return static_cast<int>((hue % 360 + 360) % 360); }

}  // namespace paint
