#pragma once
// The process-wide variables of the numbered parameter registry. Each one is registered with
// its id, label, limits and default by register_parameters; the comment gives the id, and
// where a variable has no known reader beyond its group the name carries the id.
#include <string>

namespace paint {

class c_config;

namespace params {

// Magic wand.
extern bool wand_all_layers;     // 10101
extern bool wand_antialias;      // 10102
extern bool wand_size_limit;     // 10106
extern bool wand_contiguous;     // 10107
extern bool wand_close_gaps;     // 10109
extern bool wand_use_selection;  // 10111
extern int wand_gap_size;        // 10110
extern int wand_expand;          // 10103
extern int wand_tolerance;       // 10104
extern int wand_size;            // 10105
extern int wand_target;          // 10112

// Bucket fill.
extern bool bucket_all_layers;     // 10201
extern bool bucket_antialias;      // 10202
extern bool bucket_contiguous;     // 10206
extern bool bucket_size_limit;     // 10208
extern bool bucket_use_selection;  // 10210
extern int bucket_expand;          // 10203
extern int bucket_tolerance;       // 10204
extern int bucket_size;            // 10207
extern int bucket_target;          // 10211
extern int bucket_opacity;         // 10205

// New picture.
extern int new_pic_width;            // 20001
extern int new_pic_height;           // 20002
extern double new_pic_resolution;    // 20003
extern double new_pic_resolution2;   // 20004

extern double html_save_scale;       // 30409
extern int screen_width_setting;     // 30410
extern int screen_height_setting;    // 30411
extern int screen_resolution_setting;  // 30418

// Undo counts: the current one, kept in step with the undo stack limit, and an older one.
extern int undo_count_old;  // 30002
extern int undo_count;      // 30003

extern bool hidden_layer_keeps_cursor;  // 30004

// Tablet input.
extern bool tablet_option_30005;
extern bool tablet_option_30010;
extern int tablet_value_30011;
extern int tablet_value_30012;
extern int tablet_value_30013;
extern int tablet_value_30014;

// Dialog forms; 30020 switches the input method on in file dialogs.
extern bool dialog_ime_on;           // 30020
extern bool dialog_option_30021;
extern bool dialog_option_30022;
extern bool dialog_option_30023;

// Lasso.
extern int lasso_fill_density;    // 10301
extern int lasso_fill_density2;   // 10311
extern int lasso_erase_density;   // 10302
extern int lasso_erase_density2;  // 10312
extern bool lasso_antialias;      // 10303
extern bool lasso_antialias2;     // 10313
extern bool draw_antialias;       // 10602
extern bool lasso_add;            // 10305
extern int lasso_shift_key;       // 10306

// Drawing tools and symmetry.
extern int shape_pressure;              // 10501
extern bool mirror_on;                  // 10502
extern int rot_symmetry;                // 10503
extern bool canvas_tablet_option_10504;
extern int draw_opacity;                // 10601
extern int draw_erase_density;          // 10605

extern int ui_size_30301;
extern int ui_size_30302;
extern int ui_size_30303;
extern int ui_size_30304;
extern int color_picker_size;  // 30305

// Gradient.
extern int gradient_opacity;         // 10701
extern int gradient_option_10702;
extern int gradient_kind;            // 10703
extern int gradient_blend;           // 10704

// View rendering and update.
extern int view_render_30404;
extern int view_render_30405;
extern int view_render_30406;
extern int view_update_30412;
extern int view_update_30413;
extern int view_update_30414;
extern int view_update_30415;
extern int view_update_30416;
extern int view_update_30417;

extern int perspective_division1;  // 30502
extern int perspective_division2;  // 30503
extern double canvas_angle;        // 30504
extern bool canvas_option_30505;
extern bool color_picker_option_30480;
extern int canvas_option_30501;
extern bool view_option_30403;
extern bool navigator_option_30580;
extern bool navigator_option_30581;
extern bool navigator_option_30570;
extern bool navigator_option_30571;
extern bool hand_multitouch;        // 30550
extern bool compress_active_layer;  // 30531
extern bool compress_layers;        // 30530
extern bool compress_undo;          // 30532
extern bool hand_tool2;             // 30565
extern bool stroke_eraser;          // 30560
extern bool letter_repeat;          // 30510
extern double max_brush_size;       // 30520
extern bool option_30407;
extern int brush_set_count;         // 30540
extern int option_30541;
extern bool option_30542;
extern bool option_30543;
extern bool vector_auto_deselect;   // 30590
extern int command_option_30600;
extern int color_picker_option_30306;
extern int tablet_correction;       // 30612
extern int auto_save_minutes;       // 30610
extern int tool_switch_time;        // 30613
extern int auto_diff_save_interval; // 30621
extern bool auto_diff_save;         // 30622
extern bool psd_save_ex;            // 30620
extern std::string wav_dir;         // 30440
extern int undo_count_setting;      // 30430
extern bool xinput;                 // 30625
extern bool dressup_mode;           // 30630
extern double dressup_scale;        // 30631
extern bool save_brush_as_text;     // 30640
extern int gui_scale;               // 30535

}  // namespace params

// Registers the 115 parameters in their fixed order; the screen size gives the defaults of
// 30410, 30411 and 30418.
void register_parameters(c_config& config, int screen_width, int screen_height);

}  // namespace paint
