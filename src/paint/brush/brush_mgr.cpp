/*
 * Keeps the tool brushes and the pointer to the current one, and sends setting changes to the
 * listeners. A tool change arrives through app_ui, is mapped to a slot, and ends with the
 * listeners told and the new brush's tip handed to the engine. Numeric writes go through
 * set_param, which clamps, stores and then notifies. The free functions at the end reach the
 * published manager, so they work only between its publication and its clearing. init must run
 * before there is a brush to select, and the destructor saves before it deletes.
 */
#include "paint/brush/brush_mgr.h"

#include "paint/brush/brush.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/brush_set.h"
#include "paint/seams/engine_tip_source.h"
#include "paint/seams/plugin_brush_notify.h"
#include "paint/settings/config_file.h"

namespace paint {

namespace {

// A plain pointer that owns nothing: set_brush_mgr replaces it without deleting the manager it
// held.
c_brush_mgr* published_mgr = nullptr;

// Tool number to tool-brush slot; -1 for tools without a brush of their own.
int tool_slot(int tool) {
    // The slot indexes tool_brushes and also forms the brush.cfg key, so tool 33 gets slot 5 and
    // the prefix brush[5]. Renumbering would give saved brushes to other tools, and each slot must
    // stay below tool_brush_count.
    switch (tool) {
    case tool_brush: return 0;
    case tool_eraser: return 1;
    case tool_selection_brush: return 2;
    case tool_selection_eraser: return 3;
    case tool_lasso: return 4;
    case tool_lasso_fill: return 5;
    case tool_shape: return 6;
    case tool_bucket: return 7;
    default: return -1;
    }
}

template <class T>
T* find_resource(const ptrvector<T>& list, const std::string& name, const std::string& folder) {
    // The exact match needs a full pass of its own. In a single pass, an earlier record with the
    // same name but another folder would win over the right one further down.
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->name == name && list[i]->folder == folder) return list[i];
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->name == name) return list[i];
    return nullptr;
}

}  // namespace

// Must run while the listener is still a valid object, or the manager would keep a dangling
// pointer. Once the published manager is cleared this does nothing, so widgets may outlive it.
q_brush_ui::~q_brush_ui() { unregister_brush_ui(this); }

void c_brush_mgr::c_brush_mgr_app_ui::on_tool_changed(int tool) { mgr->select_tool_brush(tool); }

c_brush_mgr::c_brush_mgr() : app_ui(this) {
    // The lists own heap copies of the table rows, which the destructor deletes; pointers from
    // find_param_info are good only as long as the manager lives.
    for (const c_brush_param_info& info : brush_param_info_table)
        param_infos.push_back(new c_brush_param_info(info));
    for (int number : brush_string_param_table) param_infos_s.push_back(new c_brush_param_info_s{number});
}

c_brush_mgr::~c_brush_mgr() {
    // Saving comes before any deletion because it reads the tool brushes and the names of their
    // tips and textures. It also needs config, which is therefore deleted only afterwards.
    save_tool_brushes();
    delete config;
    config = nullptr;
    save_brush_sets();
    // app_ui is a member, so it has to leave the application's list before the manager's memory
    // goes.
    remove_app_listener(&app_ui);
    delete_all(sample_sets);
    delete_all(brush_sets);
    delete_all(bitmap_sources);
    delete_all(textures);
    delete_all(param_infos);
    delete_all(param_infos_s);
    delete_all(tool_brushes);
    current = nullptr;
}

void c_brush_mgr::init() {
    // The scan comes first, so that the default tip exists and the names in brush.cfg can be
    // looked up when the tool brushes load.
    scan_resources();
    BrushBitmapSource* first_tip = bitmap_sources.empty() ? nullptr : bitmap_sources[0];
    for (int slot = 0; slot < tool_brush_count; ++slot) {
        auto* brush = new c_brush;
        brush->tip_ = first_tip;
        tool_brushes.push_back(brush);
    }
    // Slot 1 is the eraser's in tool_slot. These defaults are written straight into the brush,
    // without clamping or notification, and stand unless brush.cfg has readable records for the
    // slot.
    c_brush* eraser = tool_brushes[1];
    eraser->size_ = 20.0;
    eraser->params_[2].set(50);
    eraser->params_[34].set(0);
    eraser->params_[16].set(1);
    current = tool_brushes[0];
    add_app_listener(&app_ui);
    load_brush_sets();
    // Until this point config is null, and both load_tool_brushes and save_tool_brushes return at
    // once. A manager destroyed without init therefore leaves brush.cfg alone.
    config = new c_config_file;
    load_tool_brushes();
}

c_brush* c_brush_mgr::tool_brush(int tool) const {
    const int slot = tool_slot(tool);
    // The upper bound matters before init, when tool_brushes is still empty.
    if (slot < 0 || slot >= tool_brushes.size()) return nullptr;
    return tool_brushes[slot];
}

void c_brush_mgr::switch_current(c_brush* brush, bool notify) {
    c_brush* old = current;
    // Stored before the listeners run, so one that calls current_brush() from its handler already
    // sees the new brush.
    current = brush;
    if (!notify) return;
    for (int i = 0; i < listeners.size(); ++i) listeners[i]->current_brush_switched(brush, old);
}

void c_brush_mgr::select_tool_brush(int tool) {
    c_brush* brush = tool_brush(tool);
    // A tool without a slot leaves the previous brush current, and choosing the same brush again
    // neither notifies nor hands its tip over a second time.
    if (!brush || brush == current) return;
    switch_current(brush, true);
    hand_tip_to_engine(brush->tip());
}

// Takes no ownership: the destructor deletes the tool brushes, not current as such, so another
// brush passed here must stay alive while it is current. With notify false the listeners hear
// nothing, yet the tip still goes to the engine.
void c_brush_mgr::set_current_brush(c_brush* brush, bool notify) {
    if (!brush || brush == current) return;
    switch_current(brush, notify);
    hand_tip_to_engine(brush->tip());
}

const c_brush_param_info* c_brush_mgr::find_param_info(int n) const {
    for (int i = 0; i < param_infos.size(); ++i)
        if (param_infos[i]->number == n) return param_infos[i];
    return nullptr;
}

const c_brush_param_info_s* c_brush_mgr::find_param_info_s(int n) const {
    for (int i = 0; i < param_infos_s.size(); ++i)
        if (param_infos_s[i]->number == n) return param_infos_s[i];
    return nullptr;
}

double c_brush_mgr::get_param(const c_brush* brush, int n, double default_value) const {
    if (!brush) return default_value;
    switch (n) {
    case 1: return brush->size();
    case 15: return brush->mix_mode();
    case 11: return brush->aa() ? 1.0 : 0.0;
    // The two switches give the masked flag bit itself, so compare the result with zero, not with
    // one.
    case 99: return brush->prs_flags() & prs_size;
    case 98: return brush->prs_flags() & prs_opacity;
    default: break;
    }
    const c_brush_param_info* info = find_param_info(n);
    // The slot is indexed only after a descriptor is found, which also supplies the view to read
    // it by. A number without one gives the default.
    return info ? brush->param(n).get(info->kind) : default_value;
}

void c_brush_mgr::set_param(c_brush* brush, int n, double value) {
    if (!brush) return;
    // 98 and 99 are bits of prs_flags_, not slots, so they leave before the clamp. Any nonzero
    // value switches the bit on.
    if (n == 99 || n == 98) {
        const uint32_t bit = n == 99 ? prs_size : prs_opacity;
        if (value != 0) brush->prs_flags_ |= bit;
        else brush->prs_flags_ &= ~bit;
        return;
    }
    if (n < 0 || n >= brush_param_slots) return;
    // The fixed-point brush code relies on every value staying within its range.
    const double v = clamp_brush_param(n, value);
    // Numbers 1, 11 and 15 have fields of their own, which get_param reads, and the slot gets the
    // same value below. Setting 1 to 1000 with a maximum of 400 stores 400 in both.
    if (n == 1) brush->size_ = v;
    else if (n == 15) brush->set_mix_mode(static_cast<int32_t>(v));
    else if (n == 11) brush->aa_ = v != 0;
    brush->params_[n].set(v);
    notify_brush_changed(brush, n);
}

void c_brush_mgr::notify_brush_changed(c_brush* brush, int code) {
    for (int i = 0; i < listeners.size(); ++i) listeners[i]->brush_changed(brush, code);
    plugin_notify_brush_param(brush, code);
}

void c_brush_mgr::move_brush_set(c_brush_set* set, c_brush_set* other, int offset) {
    // Only sets of the list move, and only relative to another one of them.
    if (set == other || brush_sets.index_of(set) < 0 || brush_sets.index_of(other) < 0) return;
    // The target index is looked up after the removal, since taking out an earlier set shifts the
    // rest. Moving A after C in A, B, C leaves B, C; C is now at 1, and inserting at 2 gives B, C,
    // A.
    brush_sets.remove(set);
    brush_sets.insert(brush_sets.index_of(other) + offset, set);
    for (int i = 0; i < set_uis.size(); ++i) set_uis[i]->brush_sets_reordered();
}

void c_brush_mgr::move_brush_set_after(c_brush_set* set, c_brush_set* other) { move_brush_set(set, other, 1); }

void c_brush_mgr::move_brush_set_before(c_brush_set* set, c_brush_set* other) { move_brush_set(set, other, 0); }

BrushBitmapSource* c_brush_mgr::find_bitmap_source(const std::string& name, const std::string& folder) const {
    return find_resource(bitmap_sources, name, folder);
}

c_texture_bitmap* c_brush_mgr::find_texture(const std::string& name, const std::string& folder) const {
    return find_resource(textures, name, folder);
}

void c_brush_mgr::add_bitmap_source(const std::string& name, const std::string& path, const std::string& folder) {
    bitmap_sources.push_back(new BrushBitmapSource(name, path, folder));
    if (bitmap_folders.index_of(folder) < 0) bitmap_folders.add(folder);
}

void c_brush_mgr::add_texture(const std::string& name, const std::string& path, const std::string& folder) {
    textures.push_back(new c_texture_bitmap(name, path, folder));
    if (texture_folders.index_of(folder) < 0) texture_folders.add(folder);
}

void hand_tip_to_engine(BrushBitmapSource* tip) {
    if (!tip) return;
    tip->load();
    // bitmap is tested after load because a load may leave it null; the engine is then not called.
    if (tip->bitmap && brush_engine_exists()) engine_set_tip_source(tip->bitmap);
}

}  // namespace paint

paint::c_brush_mgr* get_brush_mgr() { return paint::published_mgr; }

void set_brush_mgr(paint::c_brush_mgr* mgr) { paint::published_mgr = mgr; }

paint::c_brush* current_brush() {
    const paint::c_brush_mgr* mgr = get_brush_mgr();
    return mgr ? mgr->current_brush() : nullptr;
}

double current_brush_param(int n, double default_value) {
    const paint::c_brush_mgr* mgr = get_brush_mgr();
    return mgr ? mgr->get_param(mgr->current_brush(), n, default_value) : default_value;
}

void set_current_brush_param(int n, double value) {
    if (paint::c_brush_mgr* mgr = get_brush_mgr()) mgr->set_param(mgr->current_brush(), n, value);
}

void set_current_brush_flag(int n, bool on) { set_current_brush_param(n, on ? 1.0 : 0.0); }

std::string brush_string_param(const paint::c_brush* brush, int n) {
    return brush ? brush->get_string_param(n) : std::string();
}

std::string current_brush_string_param(int n) { return brush_string_param(current_brush(), n); }

void set_current_brush_string_param(int n, const std::string& text) {
    paint::c_brush_mgr* mgr = get_brush_mgr();
    paint::c_brush* brush = current_brush();
    if (!mgr || !brush) return;
    // Stored before the notification, so that listeners reading the text back find the new one.
    brush->set_string_param(n, text);
    mgr->notify_brush_changed(brush, n);
}

void register_brush_ui(paint::c_brush_ui* listener) {
    if (paint::c_brush_mgr* mgr = get_brush_mgr()) mgr->listeners.push_back(listener);
}

void unregister_brush_ui(paint::c_brush_ui* listener) {
    if (paint::c_brush_mgr* mgr = get_brush_mgr()) mgr->listeners.remove(listener);
}
