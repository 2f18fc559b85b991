// The brush record of the vector-stroke file: a brush stored as its difference from the brush of
// the stroke before it.
#include <cmath>

#include "paint/base/c_stream.h"
#include "paint/base/utility.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_params.h"
#include "paint/brush/brush_resources.h"
#include "paint/brush/spline.h"

namespace paint {

namespace {

// Tags share one byte with the parameter numbers of both tables. The fixed ones must not collide
// with a table number, and no parameter may be numbered 255, or the reader would stop early.
constexpr uint8_t kTagSize = 1;
constexpr uint8_t kTagBlend = 8;
constexpr uint8_t kTagPressureFlags = 10;
constexpr uint8_t kTagAntiAlias = 11;
constexpr uint8_t kTagMixMode = 15;
constexpr uint8_t kTagEnd = 255;

// The tip and texture fields use these codes after the end tag, where no parameter tags occur, so
// the overlap with kTagSize is harmless.
constexpr uint8_t kFieldSame = 0;
constexpr uint8_t kFieldNamed = 1;
constexpr uint8_t kFieldNone = 255;

const c_brush_param_info* nv_numeric_param(int number)
{
    for (const c_brush_param_info& info : brush_param_info_table)
        if (info.number == number)
            return &info;
    return nullptr;
}

bool nv_is_text_param(int number)
{
    for (int n : brush_string_param_table)
        if (n == number)
            return true;
    return false;
}

void nv_write_tag(c_write_stream& out, int tag) { out.write_u8(static_cast<uint8_t>(tag)); }

template <class Source>
void nv_write_resource(c_write_stream& out, const Source* mine, const Source* before, bool first)
{
    // Compared by pointer, so two records with equal names still count as different. The first
    // brush has nothing to be the same as, and a null resource is then written as kFieldNone.
    if (!first && mine == before) {
        out.write_u8(kFieldSame);
        return;
    }
    if (!mine) {
        out.write_u8(kFieldNone);
        return;
    }
    out.write_u8(kFieldNamed);
    // Name and folder stand for the pointer, and the reader looks them up again in its own
    // manager.
    out.write_string(mine->name);
    out.write_string(mine->folder);
}

bool nv_curve_reads(const std::string& text)
{
    // Parses the text only to see whether it throws and drops the result, so a broken curve is
    // refused before it is stored.
    try {
        c_spline::from_text(text);
        return true;
    } catch (...) {
        return false;
    }
}

double nv_finite(double value)
{
    // The clamp alone would turn a NaN into the lower limit and infinity into the upper one; here
    // the record is rejected instead.
    if (!std::isfinite(value))
        throw "error";
    return value;
}

}  // namespace

// Size, blend, flags, anti-aliasing, mix mode and curves are written only when they differ, while
// the values of the descriptor table are written every time. If only the size changed, the record
// is tag 1 with a float, all table values, 255, and two zero bytes for the unchanged tip and
// texture.
void c_brush::write_nv_delta(const c_brush* previous, c_write_stream& out) const
{
    const bool first = previous == nullptr;
    // An unordered comparison counts as a difference.
    if (first || !(size_ == previous->size_)) {
        nv_write_tag(out, kTagSize);
        out.write_float(static_cast<float>(size_));
    }
    if (first || blend_ != previous->blend_) {
        nv_write_tag(out, kTagBlend);
        out.write_string(blend_);
    }
    if (first || prs_flags_ != previous->prs_flags_) {
        nv_write_tag(out, kTagPressureFlags);
        out.write_int32(static_cast<int32_t>(prs_flags_));
    }
    if (first || aa_ != previous->aa_) {
        nv_write_tag(out, kTagAntiAlias);
        out.write_bool(aa_);
    }
    if (first || mix_mode_ != previous->mix_mode_) {
        nv_write_tag(out, kTagMixMode);
        out.write_int32(mix_mode_);
    }
    for (int n : brush_string_param_table) {
        if (!first && curve(n) == previous->curve(n))
            continue;
        nv_write_tag(out, n);
        out.write_string(curve(n));
    }
    for (const c_brush_param_info& info : brush_param_info_table) {
        nv_write_tag(out, info.number);
        // The kind picks the view to write, and read_nv_delta must read the same width for it. For
        // any other kind the tag stands without a value, and the reader takes none either.
        const c_brush_param& slot = params_[info.number];
        if (info.kind == param_unsigned)
            out.write_int32(static_cast<int32_t>(slot.as_unsigned));
        else if (info.kind == param_int)
            out.write_int32(slot.as_int);
        else if (info.kind == param_double)
            out.write_double(slot.as_double);
        else
            debug_print_line("save brush error");
    }
    // The two resource fields follow in fixed order, tip before texture, and have no tags, so both
    // are written even when unchanged.
    nv_write_tag(out, kTagEnd);
    nv_write_resource(out, tip_, first ? nullptr : previous->tip_, first);
    nv_write_resource(out, texture_, first ? nullptr : previous->texture_, first);
}

void c_brush::read_nv_delta(const c_brush* previous, c_read_stream& in)
{
    if (previous)
        copy_params_from(*previous);
    for (uint8_t tag = in.read_u8(); tag != kTagEnd; tag = in.read_u8()) {
        if (tag == kTagSize) {
            const double size = nv_finite(in.read_float());
            // Size is refused when out of range, where the numeric parameters below are clamped.
            // The upper limit follows the current setting.
            if (size < min_brush_size || size > max_brush_size())
                throw "error";
            size_ = size;
        } else if (tag == kTagBlend) {
            set_blend(in.read_string(), false);
        } else if (tag == kTagPressureFlags) {
            // Drops every bit but the two known switches.
            prs_flags_ = static_cast<uint32_t>(in.read_int32()) & (prs_size | prs_opacity);
        } else if (tag == kTagAntiAlias) {
            aa_ = in.read_bool();
        } else if (tag == kTagMixMode) {
            set_mix_mode(static_cast<int32_t>(clamp_brush_param(15, in.read_int32())));
        } else if (const c_brush_param_info* info = nv_numeric_param(tag)) {
            // The unsigned value travels as int32 and is cast back before it widens to double.
            // Bits 0xFFFFFFFF become 4294967295 and clamp to the maximum; taken as -1 they would
            // clamp to the minimum.
            c_brush_param& slot = params_[info->number];
            if (info->kind == param_unsigned)
                slot.set_view(param_unsigned,
                              clamp_brush_param(info->number, static_cast<uint32_t>(in.read_int32())));
            else if (info->kind == param_int)
                slot.set_view(param_int, clamp_brush_param(info->number, in.read_int32()));
            else if (info->kind == param_double)
                slot.set_view(param_double, clamp_brush_param(info->number, nv_finite(in.read_double())));
        } else if (nv_is_text_param(tag)) {
            const std::string text = in.read_string();
            if (!nv_curve_reads(text))
                throw "error";
            set_string_param(tag, text);
        }
        // Any other tag carries no value.
    }
    const c_brush_mgr* mgr = get_brush_mgr();
    const uint8_t tip_field = in.read_u8();
    if (tip_field == kFieldNamed) {
        const std::string name = in.read_string();
        const std::string folder = in.read_string();
        // Both strings are read even without a manager, since the texture field follows them in
        // the stream. An unknown name leaves the brush with no tip; kFieldSame leaves tip_ as it
        // stands.
        tip_ = mgr ? mgr->find_bitmap_source(name, folder) : nullptr;
    } else if (tip_field == kFieldNone) {
        tip_ = nullptr;
    }
    const uint8_t texture_field = in.read_u8();
    if (texture_field == kFieldNamed) {
        const std::string name = in.read_string();
        const std::string folder = in.read_string();
        // Unlike the tip, a texture found here is loaded at once, unless it is marked plain.
        texture_ = mgr ? mgr->find_texture(name, folder) : nullptr;
        if (texture_ && !texture_->plain)
            texture_->load();
    } else if (texture_field == kFieldNone) {
        texture_ = nullptr;
    }
}

}  // namespace paint
