#pragma once
// Fixed knowledge about brush parameters: the descriptor table, whose order every
// descriptor-driven copy, load and save follows, and per-number display metadata (labels in
// both languages, ranges, slider scale and colour).
#include <array>
#include <cstdint>
#include <string>

namespace paint {

// Storage kinds of a numeric parameter: which view of its slot is read.
enum e_brush_param_kind { param_unsigned = 0, param_int = 1, param_double = 3 };

struct c_brush_param_info {
    int kind;
    int number;
};

struct c_brush_param_info_s {
    int number;
};

constexpr int brush_param_info_count = 51;
constexpr int brush_string_param_count = 5;

// The descriptor table in its fixed order.
extern const std::array<c_brush_param_info, brush_param_info_count> brush_param_info_table;
// The string parameters (the five pressure curves) in their order.
extern const std::array<int, brush_string_param_count> brush_string_param_table;

struct c_brush_slider_color {
    uint8_t r, g, b;
};

// Smallest and largest brush size; the largest is the maximum brush size setting (30520).
constexpr double min_brush_size = 0.1;
// The highest brush type id (n22): 300 and 301 are the connecting-line types.
constexpr double max_brush_type_id = 301;
double max_brush_size();

}  // namespace paint

// Labels: the English text when the flag is set, else the Japanese one; empty for unknown n.
std::string brush_param_label_lang(int n, bool english);
std::string brush_param_label(int n);

// Raw range and slider scale; numbers without metadata give 0, 256 and 256.
double brush_param_min(int n);
double brush_param_max(int n);
double brush_param_display_max(int n);
paint::c_brush_slider_color brush_param_slider_color(int n);

// A value brought into the range the brush code relies on (NaN gives the minimum). The size
// (1) uses the brush's own size limits; the brush type (22) is an id, not a magnitude, and
// keeps every id up to the highest type's.
double clamp_brush_param(int n, double value);
