/*
 * Keeps a brush's settings in step while they are set one at a time, copied between live brushes
 * or exchanged with the stored form. Setting the blend name or the mix mode goes on to
 * choose_kernels, which derives both dab kernel pointers from the two. The copying methods run the
 * setters silently, and assign_from_custom then sends one notification for the lot. Slots, tips
 * and textures are looked up through the global brush manager, and the methods that use it first
 * test that it exists.
 */
#include "paint/brush/brush.h"

#include "paint/base/utility.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_params.h"
#include "paint/brush/brush_resources.h"

#include <climits>
#include <cmath>

namespace paint {

namespace {

const char* const normal_blend = "\x92\xca\x8f\xed";  // 通常
const char* const none_text = "\x82\xc8\x82\xb5";     // なし
const char* const size_text = "\xbb\xb2\xbd\xde";     // ｻｲｽﾞ
const char* const opacity_text = "\x94Z\x93x";        // 濃度
const char* const empty_curve = "";
const char* const zero_curve = "0 0 4096 0";

// The constructor passes each value to set(), so {3, 20.0} reads as 20 in all three views.
struct param_default {
    int number;
    double value;
};

// Constructor values; parameters 25, 60 and 61 have none of their own and start at 0.
const param_default param_defaults[] = {
    {2, 32},   {3, 20.0}, {12, 1},    {14, 256}, {16, 4},  {21, 1},  {22, 1},   {26, 100.0},
    {30, 1},   {34, 1},   {36, 1.0},  {37, 4.0}, {38, 140}, {44, 1}, {45, 4},   {48, 256},
    {51, 256},
};

// Truncation toward zero into the integer range; NaN gives 0.
int64_t truncate_to_int64(double v) {
    // Casting NaN or an out-of-range double to an integer is undefined, so both are settled before
    // the cast. The limit 9.2e18 lies a little inside 2^63 (about 9.223e18), and values beyond it
    // saturate.
    if (!(v == v)) return 0;
    const double t = std::trunc(v);
    if (t <= -9.2e18) return INT64_MIN;
    if (t >= 9.2e18) return INT64_MAX;
    return static_cast<int64_t>(t);
}

}  // namespace

void c_brush_param::set(double value) {
    as_double = value;
    // Both integer views keep the low 32 bits of the truncated value: -1.5 gives as_int -1 and
    // as_unsigned 4294967295, while as_double stays -1.5.
    as_int = static_cast<int32_t>(static_cast<uint32_t>(truncate_to_int64(value)));
    as_unsigned = static_cast<uint32_t>(truncate_to_int64(value));
}

void c_brush_param::set_view(int kind, double value) {
    if (kind == param_unsigned) as_unsigned = static_cast<uint32_t>(truncate_to_int64(value));
    else if (kind == param_int) as_int = static_cast<int32_t>(static_cast<uint32_t>(truncate_to_int64(value)));
    else as_double = value;
}

// blend_ is initialised first because choose_kernels looks it up at the end; with the in-class mix
// mode 1, both kernels come out as brush_px_normal.
c_brush::c_brush() : blend_(normal_blend) {
    for (const param_default& d : param_defaults) params_[d.number].set(d.value);
    curves_[0] = curves_[1] = curves_[2] = empty_curve;
    curves_[3] = curves_[4] = zero_curve;
    choose_kernels();
}

c_brush::~c_brush() = default;

std::unique_ptr<c_brush> c_brush::clone() const {
    auto copy = std::make_unique<c_brush>();
    for (int i = 0; i < brush_param_slots; ++i) copy->params_[i] = params_[i];
    copy->size_ = size_;
    copy->prs_flags_ = prs_flags_;
    copy->aa_ = aa_;
    copy->mix_mode_ = mix_mode_;
    // The kernel pointers travel with the blend and mix mode they were derived from, so no new
    // lookup is needed. Tip and texture are shared with the original, as only their pointers are
    // copied.
    copy->blend_ = blend_;
    copy->mix_kernel_ = mix_kernel_;
    copy->blend_kernel_ = blend_kernel_;
    copy->tip_ = tip_;
    copy->texture_ = texture_;
    copy->name_text_ = name_text_;
    return copy;
}

bool c_brush::copy_slots_from(const c_brush& source) {
    const c_brush_mgr* mgr = get_brush_mgr();
    if (!mgr) return false;
    // Only slots with a descriptor are copied. Each number indexes params_ directly, so it must
    // lie within 0 to 61.
    for (int i = 0; i < mgr->param_infos.size(); ++i) {
        const int n = mgr->param_infos[i]->number;
        params_[n] = source.params_[n];
    }
    return true;
}

void c_brush::copy_curves_from(const c_brush& source) {
    for (int k = 0; k < brush_curve_count; ++k)
        set_string_param(first_curve_param + k, source.curves_[k]);
}

void c_brush::copy_params_from(const c_brush& source) {
    copy_slots_from(source);
    copy_curves_from(source);
    tip_ = source.tip_;
    texture_ = source.texture_;
    const double size = clamp_brush_param(1, source.size_);
    if (size != size_) size_ = size;
    aa_ = source.aa_;
    set_pressure_flags_text(source.pressure_flags_text(), false);
    // set_blend chooses the kernels with this brush's old mix mode; if the source's mode differs,
    // set_mix_mode chooses them again, so they end up matching both settings.
    set_blend(source.blend_, false);
    if (source.mix_mode_ != mix_mode_) set_mix_mode(source.mix_mode_);
}

void c_brush::assign_from_custom(const c_custom_brush& source) {
    // The slots go first, so that a missing manager stops the load before anything has changed.
    if (!copy_slots_from(source)) {
        debug_print_line("set param error");
        return;
    }
    copy_curves_from(source);
    const double size = clamp_brush_param(1, source.size_);
    if (size != size_) size_ = size;
    set_texture_by_name(source.texture_file, source.texture_folder, false);
    set_tip_bitmap(source.bitmap_file, source.bitmap_folder, false);
    aa_ = source.aa_;
    set_pressure_flags_text(source.pressure_flags_text(), false);
    set_blend(source.blend_, false);
    if (source.mix_mode_ != mix_mode_) set_mix_mode(source.mix_mode_);
    notify(brush_change_all);
}

void c_brush::notify(int code) {
    if (c_brush_mgr* mgr = get_brush_mgr()) mgr->notify_brush_changed(this, code);
}

// Must run after a change of blend_ or mix_mode_ for the change to reach the dabs. The two
// pointers differ only in mix mode 5.
void c_brush::choose_kernels() {
    mix_kernel_ = mix_kernel_by_name(blend_, mix_mode_);
    blend_kernel_ = kernel_by_name(blend_);
}

void c_brush::set_mix_mode(int32_t mode) {
    mix_mode_ = mode;
    choose_kernels();
}

void c_brush::set_size(double size, bool notify_listeners) {
    const double v = clamp_brush_param(1, size);
    // The comparison uses the clamped value, so a request that clamps to the current size returns
    // without a notification.
    if (v == size_) return;
    size_ = v;
    if (notify_listeners) notify(1);
}

void c_brush::set_blend(const std::string& name, bool notify_listeners) {
    blend_ = name;
    choose_kernels();
    if (notify_listeners) notify(brush_change_blend);
}

std::string c_brush::get_string_param(int n) const {
    if (n == 8) return blend_;
    if (n >= first_curve_param && n < first_curve_param + brush_curve_count) return curve(n);
    return std::string();
}

// Only the blend notifies. Curve texts are stored unparsed, and any other number is ignored.
void c_brush::set_string_param(int n, const std::string& text) {
    if (n == 8) set_blend(text, true);
    else if (n >= first_curve_param && n < first_curve_param + brush_curve_count)
        curves_[n - first_curve_param] = text;
}

std::string c_brush::pressure_flags_text() const {
    switch (prs_flags_ & (prs_size | prs_opacity)) {
    case prs_size: return size_text;
    case prs_opacity: return opacity_text;
    case prs_size | prs_opacity: return std::string(size_text) + "+" + opacity_text;
    default: return none_text;
    }
}

void c_brush::set_pressure_flags_text(const std::string& text, bool notify_listeners) {
    // A text that matches none of the four leaves the switches as they are, but a requested
    // notification still goes out.
    if (text == none_text) prs_flags_ = 0;
    else if (text == size_text) prs_flags_ = prs_size;
    else if (text == opacity_text) prs_flags_ = prs_opacity;
    else if (text == std::string(size_text) + "+" + opacity_text) prs_flags_ = prs_size | prs_opacity;
    if (notify_listeners) notify(brush_change_pressure_flags);
}

void c_brush::set_tip_bitmap(const std::string& file, const std::string& folder, bool notify_listeners) {
    const c_brush_mgr* mgr = get_brush_mgr();
    if (!mgr) return;
    tip_ = mgr->find_bitmap_source(file, folder);
    if (notify_listeners) notify(brush_change_tip);
    // The engine gets the tip after the listeners have been told, and also when the change is
    // silent.
    hand_tip_to_engine(tip_);
}

void c_brush::set_texture(c_texture_bitmap* texture, bool notify_listeners) {
    if (!get_brush_mgr()) return;
    texture_ = texture;
    if (notify_listeners) notify(brush_change_texture);
    if (texture_ && !texture_->plain) texture_->load();
}

void c_brush::set_texture_by_name(const std::string& file, const std::string& folder, bool notify_listeners) {
    const c_brush_mgr* mgr = get_brush_mgr();
    if (!mgr) return;
    set_texture(mgr->find_texture(file, folder), notify_listeners);
}

c_bitmap<unsigned char>* c_brush::texture_coverage() const {
    if (!texture_) return nullptr;
    return params_[30].as_int != 0 ? texture_->plain : texture_->inverted;
}

std::string c_brush::tip_name() const { return tip_ ? tip_->name : none_text; }
std::string c_brush::tip_folder() const { return tip_ ? tip_->folder : std::string(); }
std::string c_brush::texture_name() const { return texture_ ? texture_->name : none_text; }
std::string c_brush::texture_folder() const { return texture_ ? texture_->folder : std::string(); }

bool c_brush::is_param_active(int n) const {
    switch (n) {
    case 28:
    case 201: return (prs_flags_ & prs_size) != 0;
    case 29:
    case 202: return (prs_flags_ & prs_opacity) != 0;
    case 203: return params_[41].as_int != 0;
    case 27:
    case 31:
    case 32: return params_[25].as_int != 0;
    // This tests the mix kernel, which in mix mode 5 is never brush_px_border, so 37 and 38 are
    // then inactive even under a border blend.
    case 37:
    case 38: return mix_kernel_ == brush_px_border;
    case 6:
    case 21:
    case 30: return texture_ != nullptr;
    case 45: return params_[34].as_int != 0;
    case 49: return params_[50].as_int != 0;
    default: return true;
    }
}

c_custom_brush::~c_custom_brush() = default;

// Writes the fields directly instead of through the setters, so no listener is told and the
// engine's tip is not touched. A null source or a missing manager leaves this brush unchanged.
void c_custom_brush::store_from(const c_brush* source) {
    if (!source) return;
    if (!copy_slots_from(*source)) {
        debug_print_line("save brush error");
        return;
    }
    copy_curves_from(*source);
    size_ = source->size();
    prs_flags_ = source->prs_flags();
    aa_ = source->aa();
    blend_ = source->blend();
    tip_ = source->tip();
    bitmap_file = tip_ ? tip_->name : std::string();
    texture_ = source->texture();
    texture_file = texture_ ? texture_->name : std::string();
    mix_mode_ = source->mix_mode();
}

}  // namespace paint
