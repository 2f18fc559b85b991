/*
 * Plays the host program for the plug-in's tests, with pictures, layers, colours and settings held
 * in memory. The function tables take plain function pointers, so the operations are free
 * functions that reach the state through `g_host`, which means a `TestHost` must exist while the
 * plug-in runs. Operations that change something write a line to `calls`, and several then report
 * the change through the plug-in's entries, as long as `notify` is set. `PluginHarness` loads the
 * built library and `PluginTest` runs the linked-in copy, with its windows painting into a
 * recorder.
 */
#include "plugin/kv_devu_qt/test_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <iterator>
#include <cstring>

#include "kv_devu_qt/panels/kv_plugin.h"
#include "kv_devu_qt/toolkit/idle_handler.h"
#include "kv_devu_qt/toolkit/lhsv.h"

namespace kvdevu_test {

namespace {

// Not owned: the constructor of `TestHost` sets it and the destructor clears it.
TestHost* g_host = nullptr;

// There is no check for null, so an operation may be called only while a `TestHost` is alive.
TestHost& h() { return *g_host; }

void log_call(std::string text) { h().calls.push_back(std::move(text)); }

// Cuts the text to size - 1 bytes and ends it with a zero: "abcdef" into 4 bytes gives "abc". A
// size of 0 or less writes nothing at all.
void copy_text(char* dst, int size, const std::string& text) {
    if (size <= 0) return;
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

// The entry is empty until the plug-in has filled it, so it is checked as well as `notify`.
void tell_color_changed(int slot) {
    if (h().notify && h().block.entries.on_color_changed) h().block.entries.on_color_changed(slot);
}

// The kinds sent from here are 1 for the active slot, 2 for transparent mode and 3 for the mask
// grey.
void tell_color_state(int kind) {
    if (h().notify && h().block.entries.on_color_state_changed) h().block.entries.on_color_state_changed(kind);
}

// ---- The host operations --------------------------------------------------------------------

void op_set_config_int(const char* key, int value) {
    // The wording of these lines is relied on by tests, which look for them by prefix through
    // `count_calls`.
    log_call("set_config " + std::string(key) + " " + std::to_string(value));
    h().config[key] = value;
}

int op_get_config_int(const char* key, int default_value) {
    // Looked up with `find`, so that asking for an unset key does not create it.
    auto it = h().config.find(key);
    return it == h().config.end() ? default_value : it->second;
}

void op_run_command(int id) {
    log_call("run " + std::to_string(id));
    h().commands_run.push_back(id);
    // Two commands have an effect here and the rest are only noted. State is changed before the
    // plug-in is told, because it may read the state back from inside the notification.
    if (id == 4176) {
        h().transparent_mode = !h().transparent_mode;
        tell_color_state(2);
    } else if (id == 1392) {
        h().mask_edit = !h().mask_edit;
        h().command_state[1392].second = h().mask_edit;
        // 4 is the same type number under which `op_get_app_state` returns `mask_edit`.
        if (h().notify && h().block.entries.on_app_state_changed) h().block.entries.on_app_state_changed(4);
    }
}

void op_get_command_state(int id, int out[2]) {
    // A command nobody has set up answers 1 and 0.
    auto it = h().command_state.find(id);
    out[0] = it == h().command_state.end() ? 1 : it->second.first;
    out[1] = it == h().command_state.end() ? 0 : it->second.second;
    // `mask_edit` is the one source for this command's second value, also when a test sets the
    // field directly.
    if (id == 1392) out[1] = h().mask_edit;
}

void op_set_color_rgb(int slot, const uint8_t rgb[3]) {
    // Logged first, so that calls the plug-in makes in answer to the change follow it in the log.
    log_call("set_rgb " + std::to_string(slot) + " " + std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " +
             std::to_string(rgb[2]));
    h().set_rgb(slot, rgb[0], rgb[1], rgb[2]);
}

uint8_t* op_get_color_rgb(uint8_t out[3], int slot) {
    // The lowest bit picks one of the two slots, so slot 2 reads the same colour as slot 0.
    std::memcpy(out, h().rgb[slot & 1], 3);
    return out;
}

void op_set_color_hsv(int slot, const KvHsvColor* c) {
    log_call("set_hsv " + std::to_string(slot) + " " + std::to_string(c->h) + " " + std::to_string(c->s) + " " +
             std::to_string(c->v));
    // Updates both forms of the colour, while `set_rgb` leaves the stored h, s, v as they were.
    h().set_hsv(slot, c->h, c->s, c->v);
}

KvHsvColor* op_get_color_hsv(KvHsvColor* out, int slot) {
    *out = h().hsv[slot & 1];
    return out;
}

void op_color_slot_op(int op, int value) {
    log_call("slot_op " + std::to_string(op) + " " + std::to_string(value));
    // Choosing a mask grey also leaves transparent mode, so the plug-in can get two reports from
    // one call: kind 3, then kind 2. Operation 1 selects the slot; other numbers are only logged.
    if (op == 0) {
        h().set_mask_grey(value);
        if (h().transparent_mode) {
            h().transparent_mode = 0;
            tell_color_state(2);
        }
    } else if (op == 1) {
        h().set_active_slot(value);
    }
}

int op_get_app_state(int type, int default_value) {
    // Type 3 is missing because it names a string, which `op_get_app_string` answers; here it
    // gives the default.
    switch (type) {
    case 0: return h().mask_grey;
    case 1: return h().active_slot;
    case 2: return h().transparent_mode;
    case 4: return h().mask_edit;
    case 5: return h().active_picture;
    case 6: return h().dress_up;
    default: return default_value;
    }
}

void op_get_app_string(int type, char* dst, int size) {
    // For other types the buffer is left as it was, so the caller has to prepare it.
    if (type == 3) copy_text(dst, size, h().app_dir);
}

int op_is_layer_valid(int id) { return h().layer(id) != nullptr; }

int op_get_picture_info(int picture, KvPictureInfo* out) {
    // Counts failed reads too; tests use it to see how often the plug-in asks.
    ++h().picture_info_reads;
    auto it = h().pictures.find(picture);
    if (it == h().pictures.end()) return 0;
    out->layer_count = int(it->second.size());
    return 1;
}

int op_get_layer_info(int id, KvLayerInfo* out) {
    const TestLayer* l = h().layer(id);
    // On failure `out` is left untouched.
    if (!l) return 0;
    copy_text(out->name, sizeof out->name, l->name);
    out->section_kind = l->section_kind;
    out->visible = l->visible;
    out->has_mask = l->has_mask;
    out->opacity = l->opacity;
    out->pixel_kind = l->pixel_kind;
    out->vector_layer = l->vector_layer;
    return 1;
}

// Index 0 is the bottom of the picture: `add_layer` appends, and a folder's contents lie at lower
// indexes than the folder.
int op_get_layer_at(int picture, int index) {
    auto it = h().pictures.find(picture);
    if (it == h().pictures.end() || index < 0 || index >= int(it->second.size())) return -1;
    return it->second[size_t(index)];
}

int op_get_layer_picture(int id) {
    const TestLayer* l = h().layer(id);
    return l ? l->picture : -1;
}

int op_get_parent_folder(int id) {
    const TestLayer* l = h().layer(id);
    // An unknown layer gives -1, the same kind of answer as the other id lookups.
    return l ? l->parent : -1;
}

void op_get_blend_mode_name(int, int key, char* dst, int size) {
    for (const auto& mode : h().blend_modes)
        if (mode.first == key) copy_text(dst, size, mode.second);
}

int op_blend_mode_count(int) { return int(h().blend_modes.size()); }

int op_blend_mode_key(int, int index) {
    return index >= 0 && index < int(h().blend_modes.size()) ? h().blend_modes[size_t(index)].first : 0;
}

int op_get_picture_mode(int) { return h().picture_mode; }

void fill_preview(int id, KvPixelDesc* out, bool mask) {
    TestLayer* l = h().layer(id);
    *out = {};
    // Leaves an empty description for an unknown layer, one without a preview, or a mask request
    // on a layer without a mask. The image and the mask share the same test pixels.
    if (!l || l->preview.empty() || (mask && !l->has_mask)) return;
    // The pixels stay owned by the layer; the description only points to them.
    out->bits = l->preview.data();
    out->width = l->preview_width;
    out->height = l->preview_height;
    // Rows hold 3 bytes a pixel, rounded up to a multiple of 4: a width of 5 needs 15 bytes and
    // gets 16. A test filling `preview` must use the same row length.
    out->stride = (l->preview_width * 3 + 3) & ~3;
}

void op_get_layer_image(int id, KvPixelDesc* out) { fill_preview(id, out, false); }
void op_get_layer_mask_image(int id, KvPixelDesc* out) { fill_preview(id, out, true); }

int op_is_picture_valid(int picture) { return h().pictures.count(picture) ? 1 : 0; }

int op_get_active_layer(int picture) {
    auto it = h().active_layer.find(picture);
    return it == h().active_layer.end() ? -1 : it->second;
}

void op_set_active_layer(int picture, int layer) {
    log_call("set_active_layer " + std::to_string(picture) + " " + std::to_string(layer));
    // The plug-in is not told; a test that needs the notification has to send it itself.
    h().active_layer[picture] = layer;
}

// The field behind a property bit; null for other bits.
int* property_field(TestLayer* l, int bit) {
    switch (bit) {
    case 1: return &l->visible;
    case 2: return &l->opacity;
    case 4: return &l->blend;
    case 8: return &l->clipping;
    case 32: return &l->protect_alpha;
    case 64: return &l->section_kind;
    default: return nullptr;
    }
}

int op_get_layer_property(int id, int bit) {
    TestLayer* l = h().layer(id);
    const int* field = l ? property_field(l, bit) : nullptr;
    // Unknown layers and unknown bits both read as 0.
    return field ? *field : 0;
}

// Stores the property and tells the plug-in: a folder's state as a folder change, the others as
// a property change.
void op_set_layer_property(int id, int bit, int value) {
    // Logged before any check, so a request for an unknown layer or bit still shows in the log.
    log_call("set_layer_property " + std::to_string(id) + " " + std::to_string(bit) + " " + std::to_string(value));
    TestLayer* l = h().layer(id);
    int* field = l ? property_field(l, bit) : nullptr;
    if (!field) return;
    *field = value;
    if (!h().notify) return;
    KvDevuEntry& e = h().block.entries;
    if (bit == 64) {
        // A folder change is sent for bit 64 and no property change besides it. Both reports come
        // even when the value is the same as before.
        if (e.on_folder_state_changed) e.on_folder_state_changed(id);
    } else if (e.on_layer_property_changed) {
        e.on_layer_property_changed(id, bit);
    }
}

int op_get_active_channel(int picture) {
    auto it = h().active_channel.find(picture);
    return it == h().active_channel.end() ? -1 : it->second;
}

void op_set_active_channel(int picture, int channel) {
    log_call("set_active_channel " + std::to_string(picture) + " " + std::to_string(channel));
    h().active_channel[picture] = channel;
}

// From here to `op_move_layer_after` the operations only note the request. The layers stay where
// they are; a test that wants a real move calls `move_layer_to`.
void op_edit_layer_name(int id) { log_call("edit_layer_name " + std::to_string(id)); }

void op_select_layer_alpha(int picture, int id, int add) {
    log_call("select_layer_alpha " + std::to_string(picture) + " " + std::to_string(id) + " " + std::to_string(add));
}

void op_subtract_layer_alpha(int picture, int id) {
    log_call("subtract_layer_alpha " + std::to_string(picture) + " " + std::to_string(id));
}

void op_mask_to_selection(int id, int mode) {
    log_call("mask_to_selection " + std::to_string(id) + " " + std::to_string(mode));
}

void op_move_layer_before(int id, int target) {
    log_call("move_layer_before " + std::to_string(id) + " " + std::to_string(target));
}

void op_move_layer_after(int id, int target) {
    log_call("move_layer_after " + std::to_string(id) + " " + std::to_string(target));
}

// The end marker that closes the folder: the first entry below it at the folder's depth.
int op_get_folder_end(int folder) {
    const TestLayer* f = h().layer(folder);
    // Kinds 1 and 2 are folders and 3 is an end marker; other entries have no end.
    if (!f || (f->section_kind != 1 && f->section_kind != 2)) return -1;
    const std::vector<int>& list = h().pictures[f->picture];
    const auto at = std::find(list.begin(), list.end(), folder);
    int depth = 0;
    // The reversed iterator starts at the entry just below the folder and walks towards index 0.
    for (auto it = std::make_reverse_iterator(at); it != list.rend(); ++it) {
        const int kind = h().layer(*it)->section_kind;
        if (kind == 1 || kind == 2) ++depth;
        // Markers of nested folders are paired off first. With an inner folder inside, depth rises
        // to 1, the inner marker finds 1 and lowers it to 0, and the next marker finds 0 and is
        // returned. The decrement happens on every marker, matched or not.
        if (kind == 3 && depth-- == 0) return *it;
    }
    return -1;
}

const uint8_t* op_get_layer_tile(int id, int column, int row, uint8_t*) {
    TestLayer* l = h().layer(id);
    if (!l) return nullptr;
    auto it = l->tiles.find({column, row});
    // Null stands for a tile without pixels. The caller's buffer is not used; the pointer leads to
    // the layer's own data.
    return it == l->tiles.end() ? nullptr : it->second.data();
}

void op_hide_popups() { log_call("hide_popups"); }

void* op_create_popup_window(void*) {
    log_call("create_popup_window");
    // -2 is the index for popup windows. `open_window` binds the window before returning, so its
    // root is ready for the popup manager.
    return h().open_window(-2, 400, 23);
}

// Without a main window started timers do not tick, so tests are not disturbed by them.
HWND op_get_main_window() { return nullptr; }

}  // namespace

TestHost::TestHost() {
    g_host = this;
    fill_tables();
}

TestHost::~TestHost() {
    // If a newer host has taken over, destroying an older one must not clear the pointer.
    if (g_host == this) g_host = nullptr;
}

TestHost* TestHost::current() { return g_host; }

void TestHost::fill_tables() {
    KvHostOps& o = block.host_op_table;
    o.set_config_int = op_set_config_int;
    o.get_config_int = op_get_config_int;
    o.run_command = op_run_command;
    o.get_command_state = op_get_command_state;
    o.set_color_rgb = op_set_color_rgb;
    o.get_color_rgb = op_get_color_rgb;
    o.set_color_hsv = op_set_color_hsv;
    o.get_color_hsv = op_get_color_hsv;
    o.color_slot_op = op_color_slot_op;
    o.get_app_state = op_get_app_state;
    o.get_app_string = op_get_app_string;
    o.is_layer_valid = op_is_layer_valid;
    o.get_picture_info = op_get_picture_info;
    o.get_layer_info = op_get_layer_info;
    o.get_layer_at = op_get_layer_at;
    o.get_layer_picture = op_get_layer_picture;
    o.get_parent_folder = op_get_parent_folder;
    o.get_blend_mode_name = op_get_blend_mode_name;
    o.get_layer_image = op_get_layer_image;
    o.get_layer_mask_image = op_get_layer_mask_image;
    o.is_picture_valid = op_is_picture_valid;
    o.get_active_layer = op_get_active_layer;
    o.set_active_layer = op_set_active_layer;
    o.get_layer_property = op_get_layer_property;
    o.set_layer_property = op_set_layer_property;
    o.get_layer_tile = op_get_layer_tile;
    o.get_active_channel = op_get_active_channel;
    o.set_active_channel = op_set_active_channel;
    o.edit_layer_name = op_edit_layer_name;
    o.select_layer_alpha = op_select_layer_alpha;
    o.subtract_layer_alpha = op_subtract_layer_alpha;
    o.mask_to_selection = op_mask_to_selection;
    o.move_layer_before = op_move_layer_before;
    o.move_layer_after = op_move_layer_after;
    o.get_folder_end = op_get_folder_end;
    o.blend_mode_count = op_blend_mode_count;
    o.blend_mode_key = op_blend_mode_key;
    o.get_picture_mode = op_get_picture_mode;
    KvHostUiOps& ui = block.host_ui_op_table;
    ui.create_popup_window = op_create_popup_window;
    ui.hide_popups = op_hide_popups;
    ui.get_main_window = op_get_main_window;
    // The block now points to itself and to members of its own, so a `TestHost` must stay at its
    // address after this.
    block.host_context = this;
    block.self = &block.entries;
    block.host_ops = &block.host_op_table;
    block.host_ui_ops = &block.host_ui_op_table;
}

// Empties the tables in place. The pointers in the block stay valid, so the plug-in sees tables
// whose slots are all unset.
void TestHost::clear_all_slots() {
    block.host_op_table = KvHostOps{};
    block.host_ui_op_table = KvHostUiOps{};
}

int TestHost::add_layer(int picture, std::string name, int section_kind, int parent) {
    TestLayer l;
    // The id is the layer's index in `layers`. Layers are therefore never erased, only marked
    // deleted, and ids stay valid.
    l.id = int(layers.size());
    l.picture = picture;
    l.name = std::move(name);
    l.section_kind = section_kind;
    l.parent = parent;
    layers.push_back(l);
    pictures[picture].push_back(l.id);
    return l.id;
}

TestLayer* TestHost::layer(int id) {
    // Null for ids out of range and for deleted layers, which lets each operation treat the two
    // alike.
    return id >= 0 && id < int(layers.size()) && !layers[size_t(id)].deleted ? &layers[size_t(id)] : nullptr;
}

// Removes the layer from its picture's order but keeps it valid, so that `restore_layer` can put
// it back.
void TestHost::take_out_layer(int id) {
    TestLayer* l = layer(id);
    if (!l) return;
    std::vector<int>& list = pictures[l->picture];
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

void TestHost::delete_layer(int id) {
    TestLayer* l = layer(id);
    if (!l) return;
    // Must come before the mark: once `deleted` is set, `layer` returns null and the entry would
    // stay in the picture's list.
    take_out_layer(id);
    l->deleted = true;
}

void TestHost::restore_layer(int id, int index) {
    // Works for layers that were taken out; a deleted one is not found and stays away.
    TestLayer* l = layer(id);
    if (!l) return;
    std::vector<int>& list = pictures[l->picture];
    list.insert(list.begin() + std::min(index, int(list.size())), id);
}

void TestHost::move_layer_to(int id, int index) {
    TestLayer* l = layer(id);
    if (!l) return;
    std::vector<int>& list = pictures[l->picture];
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
    // The index counts after the removal: in 10, 11, 12, moving 10 to index 1 gives 11, 10, 12.
    // Too large an index puts the layer on top.
    list.insert(list.begin() + std::min(index, int(list.size())), id);
    // Sent regardless of `notify`, since tests call this to act as the host moving a layer.
    if (block.entries.on_layer_moved) block.entries.on_layer_moved(l->picture);
}

void TestHost::set_rgb(int slot, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* c = rgb[slot & 1];
    c[0] = r;
    c[1] = g;
    c[2] = b;
    tell_color_changed(slot);
}

void TestHost::set_hsv(int slot, int hue, int s, int v) {
    // Stored before `set_rgb`, which sends the one notification for both forms; a plug-in reading
    // h, s, v from inside it gets the new values.
    hsv[slot & 1] = {hue, s, v};
    const kvdevu::LRgb8 c = kvdevu::hsv_to_rgb_approx({hue, uint8_t(s), uint8_t(v)});
    set_rgb(slot, c.r, c.g, c.b);
}

void TestHost::set_active_slot(int slot) {
    active_slot = slot;
    tell_color_state(1);
}

void TestHost::set_mask_grey(int grey) {
    // What is stored may differ from what was asked for: `accept_grey` has its say and only the
    // low eight bits are kept, so 256 becomes 0.
    mask_grey = accept_grey(grey) & 0xFF;
    tell_color_state(3);
}

TestWindow* TestHost::open_window(int panel_index, float w, float hgt) {
    windows.push_back(std::make_unique<TestWindow>());
    TestWindow* window = windows.back().get();
    window->binding.panel_index = panel_index;
    // The order is fixed: binding fills in the window's callbacks, `create_root` makes the control
    // tree, and the size can reach that tree only afterwards. Each step is skipped when its
    // function is not set.
    if (block.entries.bind_window) block.entries.bind_window(&window->binding, panel_index);
    if (window->binding.create_root) window->binding.create_root(&window->binding);
    if (window->binding.on_resize) window->binding.on_resize(&window->binding, w, hgt);
    return window;
}

int TestHost::count_calls(const std::string& prefix) const {
    // Matches by prefix, so "run 1" also counts "run 1392"; give the full line where that matters.
    return int(std::count_if(calls.begin(), calls.end(),
                             [&prefix](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; }));
}

// ---- The built library ------------------------------------------------------------------------

PluginHarness::PluginHarness() {
    // `RTLD_LOCAL` keeps the library's symbols apart from the copy linked into the tests, and
    // `RTLD_NOW` makes a missing symbol fail here instead of at the first call.
    handle = dlopen(KV_DEVU_QT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    version = reinterpret_cast<kv_devu_get_api_version_fn>(dlsym(handle, "kv_devu_get_api_version"));
    init_fn = reinterpret_cast<kv_devu_init_fn>(dlsym(handle, "kv_devu_init"));
}

void PluginHarness::init(TestHost& host) const {
    if (init_fn) init_fn(&host.block);
}

// ---- The static twin --------------------------------------------------------------------------

PluginTest::PluginTest() { kvdevu::init_plugin(&host.block); }

PluginTest::~PluginTest() {
    // The plug-in is ended while its windows still exist, because its controls hold on to their
    // bindings; the windows go afterwards.
    kvdevu::end_plugin();
    host.windows.clear();
}

TestWindow* PluginTest::open_panel(int panel_index, float w, float hgt) {
    TestWindow* window = host.open_window(panel_index, w, hgt);
    // The recorder replaces the root's graphics before the first paint. A panel index that gets no
    // root is returned without one.
    if (LRootControl* root = host.root(window))
        root->graphics = std::make_shared<LGraphics>(std::make_shared<RecordingGraphics>());
    return window;
}

void PluginTest::idle_tick() {
    const KvDevuIdleRecord record{0, 0, 0};
    // Goes through the entry table, the way the host calls it.
    host.entries().on_idle(&record);
}

void PluginTest::paint(TestWindow* w) {
    KvpPaintRecord rec{};
    rec.binding = &w->binding;
    rec.mode = 1;
    LRootControl* root = host.root(w);
    // Windows that did not come from `open_panel`, such as popups, get their recorder at the first
    // paint.
    if (root && !root->graphics) root->graphics = std::make_shared<LGraphics>(std::make_shared<RecordingGraphics>());
    // After painting, the list holds this frame alone. `recording` follows the root without a
    // check, so the window must have one.
    recording(w).calls.clear();
    w->binding.on_paint(&rec);
}

RecordingGraphics& PluginTest::recording(TestWindow* w) {
    // The cast is unchecked: it holds because `open_panel` and `paint` install this type of back
    // end.
    return static_cast<RecordingGraphics&>(*host.root(w)->graphics->back_end);
}

void PluginTest::click(TestWindow* w, float x, float y) {
    // Press and release share one point with no move between them, so this cannot start a drag.
    const KvpMouseRecord rec = w->mouse(x, y);
    w->binding.on_left_down(&rec);
    w->binding.on_left_up(&rec);
}

}  // namespace kvdevu_test
