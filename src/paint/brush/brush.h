#pragma once
// One brush: the complete set of settings with which the engine draws a stroke (62 numbered
// numeric parameters, size, pressure switches, anti-aliasing, mix mode, blend with its two dab
// kernels, tip, texture, five pressure curves and four free texts), and its storable form.
// Live brushes change only through the brush manager, which tells the listeners.
#include "paint/brush/brush_kernels.h"
#include "paint/brush/brush_params.h"

#include <cstdint>
#include <memory>
#include <string>

class c_read_stream;
class c_write_stream;

namespace paint {

template <class T>
class c_bitmap;
class BrushBitmapSource;
class c_texture_bitmap;
class c_brush_mgr;
class c_custom_brush;

constexpr int brush_param_slots = 62;
constexpr int brush_curve_count = 5;
constexpr int first_curve_param = 201;

// Brush change codes beyond the parameter numbers.
enum e_brush_change {
    brush_change_texture = 7,
    brush_change_blend = 8,
    brush_change_tip = 9,
    brush_change_pressure_flags = 10,
    brush_change_all = 999,
};

// Pressure switches.
enum e_brush_pressure_flags : uint32_t { prs_size = 1, prs_opacity = 2 };

// One numeric parameter in its three views; the parameter's storage kind says which is read.
struct c_brush_param {
    uint32_t as_unsigned = 0;
    int32_t as_int = 0;
    double as_double = 0.0;

    // Writes all three views from one value (the generic setter's form).
    void set(double value);
    // The view of the kind, as a double.
    double get(int kind) const {
        if (kind == param_unsigned) return as_unsigned;
        if (kind == param_int) return as_int;
        return as_double;
    }
    // Writes only the view of the kind (the loader's form).
    void set_view(int kind, double value);
};

class c_brush {
public:
    c_brush();
    virtual ~c_brush();
    c_brush(const c_brush&) = delete;
    c_brush& operator=(const c_brush&) = delete;

    // A copy for recorded strokes: parameters, size, switches, blend, tip, texture and name;
    // the curves and the three free texts keep their constructor values.
    std::unique_ptr<c_brush> clone() const;
    // Makes this brush draw like the source, without telling anybody.
    void copy_params_from(const c_brush& source);
    // Loads a stored brush into this live one and tells the listeners (code 999).
    void assign_from_custom(const c_custom_brush& source);

    void set_size(double size, bool notify);
    void set_blend(const std::string& name, bool notify);
    std::string get_string_param(int n) const;
    void set_string_param(int n, const std::string& text);
    std::string pressure_flags_text() const;
    void set_pressure_flags_text(const std::string& text, bool notify);
    void set_tip_bitmap(const std::string& file, const std::string& folder, bool notify);
    void set_texture(c_texture_bitmap* texture, bool notify);
    void set_texture_by_name(const std::string& file, const std::string& folder, bool notify);
    // The texture plane a dab multiplies with: the plain one when parameter 30 (invert
    // texture) is set, else the inverted one; null without texture.
    c_bitmap<unsigned char>* texture_coverage() const;
    std::string tip_name() const;
    std::string tip_folder() const;
    std::string texture_name() const;
    std::string texture_folder() const;
    // Whether parameter n takes effect with the brush's other settings.
    bool is_param_active(int n) const;

    // The brush record of a vector-stroke file (brush_nv.cpp): tagged values that differ from the
    // previous stroke's brush (null for the first), every numeric parameter, the end tag 255, then
    // the tip and texture fields (0 the same as before, 1 with file and folder names, 255 none).
    void write_nv_delta(const c_brush* previous, c_write_stream& out) const;
    // Reads one record over a copy of the previous brush (or the defaults). Throws "error" for a
    // record no writer makes: a size or double value that is not finite, a size outside the
    // brush's limits, a pressure curve that does not read. Numeric values are brought into their
    // parameters' ranges; an unknown tip or texture gives none.
    void read_nv_delta(const c_brush* previous, c_read_stream& in);

    const c_brush_param& param(int n) const { return params_[n]; }
    double size() const { return size_; }
    uint32_t prs_flags() const { return prs_flags_; }
    bool aa() const { return aa_; }
    int32_t mix_mode() const { return mix_mode_; }
    const std::string& blend() const { return blend_; }
    brush_kernel mix_kernel() const { return mix_kernel_; }
    brush_kernel blend_kernel() const { return blend_kernel_; }
    BrushBitmapSource* tip() const { return tip_; }
    c_texture_bitmap* texture() const { return texture_; }
    const std::string& name_text() const { return name_text_; }
    const std::string& tool_text() const { return tool_text_; }
    const std::string& layer_text() const { return layer_text_; }
    const std::string& color_text() const { return color_text_; }
    const std::string& curve(int n) const { return curves_[n - first_curve_param]; }

    // The name under which a brush-set slot shows the brush; not a drawing setting.
    void set_name_text(const std::string& text) { name_text_ = text; }
    // What choosing a stored brush switches to: the tool key, the layer by name and the colour as
    // "red,green,blue"; none is a drawing setting.
    void set_tool_text(const std::string& text) { tool_text_ = text; }
    void set_layer_text(const std::string& text) { layer_text_ = text; }
    void set_color_text(const std::string& text) { color_text_ = text; }

protected:
    friend class c_brush_mgr;
    friend struct c_brush_loader;

    void notify(int code);
    void set_mix_mode(int32_t mode);
    void choose_kernels();
    // Copies every descriptor slot of the source; false without a manager.
    bool copy_slots_from(const c_brush& source);
    void copy_curves_from(const c_brush& source);

    c_brush_param params_[brush_param_slots];
    double size_ = 5.0;
    uint32_t prs_flags_ = prs_size;
    bool aa_ = true;
    int32_t mix_mode_ = 1;
    std::string blend_;
    brush_kernel mix_kernel_ = nullptr;
    brush_kernel blend_kernel_ = nullptr;
    BrushBitmapSource* tip_ = nullptr;
    c_texture_bitmap* texture_ = nullptr;
    std::string name_text_;
    std::string tool_text_;
    std::string layer_text_;
    std::string color_text_;
    std::string curves_[brush_curve_count];
};

// A brush plus the names of its tip and texture: the element of brush sets and the carrier of
// brush text and brush files.
class c_custom_brush : public c_brush {
public:
    ~c_custom_brush() override;

    // The save path: takes the source's settings and the names of its tip and texture.
    void store_from(const c_brush* source);

    std::string bitmap_file;
    std::string bitmap_folder;
    std::string texture_file;
    std::string texture_folder;
};

}  // namespace paint
