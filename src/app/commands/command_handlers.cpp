// The rules and handlers of the file, edit, image, selection-channel, path, sample-brush, tool,
// window and help blocks. The layer block is in layer_commands.cpp, the options in
// option_commands.cpp.
#include "app/commands/command_handlers.h"

#include <algorithm>
#include <string>

#include "app/core/windows.h"
#include "app/commands/save_commands.h"
#include "app/core/app_object.h"
#include "app/core/channel_to_load.h"
#include "app/commands/command_dispatcher.h"
#include "app/commands/picture_commands.h"
#include "paint/base/file_util.h"
#include "paint/brush/brush_text.h"
#include "paint/canvas/canvas_view.h"
#include "paint/fill/path_fill.h"
#include "paint/layer/alpha_channel.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_paths.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_services.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_data.h"

namespace paint {

namespace {

// Both ends belong to the range: 0x8316 to 0x8319 covers four ids, and 0x8319 itself passes.
bool in_ids(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }
bool drawing_now() { return current_view_is_drawing(); }
Pic* pic_now() { return get_current_pic(); }
CanvasView* view_now() { return get_current_canvas_view(); }
// The null test comes first, so without a picture the answer is false and current_layer_is_visible
// is not asked.
bool layer_visible(Pic* pic) { return pic && current_layer_is_visible(pic) != 0; }

// The step of the selection moves: one screen pixel at high zoom, one picture pixel otherwise.
int selection_step(const CanvasView& v) { return static_cast<int>(std::max(1.0 / v.zoom, 1.0)); }

AlphaChannel* current_channel_of(Pic* pic) { return pic ? pic->current_alpha_channel : nullptr; }

// Only the picture is tested. Its paths object is followed unchecked, so a picture must have one
// before a path rule is asked.
Path* current_path_of(Pic* pic) { return pic ? pic->paths->current_path : nullptr; }

// "\config\layout<n>.cfg" in the application folder.
bool layout_file_exists(int n)
{
    return file_exists(get_app_dir_string() + "\\config\\layout" + std::to_string(n) + ".cfg");
}

// The saved window layouts and the main window's pages are reserved entries without effect.
void save_layout(int) {}
void load_layout(int) {}
void run_page_command(int32_t) {}

// A row fills one of its two numbers and leaves the other 0: 0x8C01 selects tool 2, 0x8CA3 selects
// stroke mode 3. Because tool 0 marks a stroke mode, a row cannot select a tool numbered 0.
struct tool_row {
    int32_t id;
    int32_t tool;         // 0: a stroke mode instead
    int32_t stroke_mode;
};

// The table serves both the enable rule and the handler, so a new row makes its id enabled and
// working at once. Ids must be unique, because the search stops at the first match.
constexpr tool_row kToolRows[] = {
    {0x8C01, 2, 0},  {0x8C02, 3, 0},  {0x8C03, 5, 0},  {0x8C04, 6, 0},  {0x8C10, 11, 0}, {0x8C20, 8, 0},
    {0x8C21, 7, 0},  {0x8C22, 13, 0}, {0x8C23, 15, 0}, {0x8C24, 17, 0}, {0x8C25, 33, 0}, {0x8C30, 1, 0},
    {0x8C31, 9, 0},  {0x8C32, 10, 0}, {0x8C40, 4, 0},  {0x8C50, 12, 0}, {0x8C51, 16, 0}, {0x8C60, 29, 0},
    {0x8CA1, 0, 1},  {0x8CA2, 0, 2},  {0x8CA3, 0, 3},  {0x8CA4, 0, 4},  {0x8CA5, 0, 5},  {0x8CA6, 0, 6},
};

// The sample brush "Veskペン4" (0x8902); its lighter correction (0x8901) differs in two records.
const std::string& vesk_pen_text(bool light_correction)
{
    // Records are key=value pairs parted by "|". The non-ASCII bytes are hex escapes, so the
    // source file's encoding does not matter. The literal is broken before the "2" on purpose: a
    // hex escape takes in all hex digits that follow, so the 2 would otherwise become part of
    // \x7e.
    static const std::string strong =
        "b.n2=133|b.n48=256|b.n6=0|b.n4=0|b.n13=0|b.n5=2|b.n14=256|b.n18=0|b.n17=0|b.n16=8|b.n12=1|"
        "b.n3=19.2195434088947|b.n21=1|b.n22=1|b.n23=0|b.n24=0|b.n25=0|b.n31=0|b.n28=0|b.n26=100|b.n27=0|"
        "b.n29=0|b.n30=1|b.n33=0|b.n32=0|b.n34=1|b.n35=0|b.n36=1|b.n37=4|b.n38=140|b.n39=0|b.n40=0|b.n41=0|"
        "b.n42=1|b.n43=0|b.n44=10|b.n45=7|b.n46=0|b.n201=|b.n202=|b.n203=|b.n100=|b.n1=4.06349684895228|"
        "b.n8=\x92\xca\x8f\xed|b.n10=1|b.n11=1|b.n15=1|b.bitmap_file=\x89\x7e" "2|b.bitmap_folder=|b.texture_file=|"
        "b.texture_folder=";
    // Made once from the strong text, which must be declared first. Both searches have to hit: if
    // a record is renamed above, find returns npos and replace throws std::out_of_range. The 7 is
    // the length of "b.n16=8" and of "b.n45=7", so a longer value needs a new length here too.
    static const std::string light = [] {
        std::string text = strong;
        text.replace(text.find("b.n16=8"), 7, "b.n16=3");
        text.replace(text.find("b.n45=7"), 7, "b.n45=2");
        return text;
    }();
    return light_correction ? light : strong;
}

}  // namespace

// The pointer leads into a static string that is not changed after it is built, so callers may
// keep it without freeing it. Ids other than the two give null.
const char* sample_brush_text(int32_t id)
{
    if (id != 0x8901 && id != 0x8902)
        return nullptr;
    return vesk_pen_text(id == 0x8901).c_str();
}

// File block.

bool is_file_command_enabled(int32_t id)
{
    switch (id) {
    case 0x8207: return pic_now() != nullptr;
    // Closing is refused while the current view is drawing, unlike 0x8207 and 0x8214, which ask
    // just for a picture or a view.
    case 0x8208: return !drawing_now() && view_now() != nullptr;
    case 0x8210: return !drawing_now();
    case 0x8211: return true;
    case 0x8214: return view_now() != nullptr;
    // These 32 ids are enabled even with no picture open. The ids 0x8201 to 0x8206 and 0x8220 have
    // command objects and do not come through this rule.
    default: return in_ids(id, 0x8240, 0x825F);
    }
}

void run_file_command(int32_t id)
{
    c_app0* app = get_c_app0();
    // Closing works without the application object. For 0x8214 the rule asks for a view, but
    // saving needs the picture, so that is tested here.
    if (id == 0x8208)
        close_current_view();
    else if (id == 0x8214 && app && pic_now())
        app->save_picture(pic_now());
}

// Edit block.

bool is_edit_command_enabled(int32_t id)
{
    // One test for the whole block: no id of it may change the picture in the middle of a stroke.
    if (drawing_now())
        return false;
    Pic* pic = pic_now();
    if (!pic)
        return false;
    // A single undo entry does not count as history to clear, but a single redo entry does: 1 undo
    // and 0 redo is disabled, 2 and 0 or 1 and 1 is enabled.
    if (id == 0x8303)
        return pic->stacks.undo.size() > 1 || pic->stacks.redo.size() >= 1;
    // The moves need a view as well as a picture, since their step is taken from the view's zoom.
    if (in_ids(id, 0x8316, 0x8319))
        return view_now() != nullptr;
    if (in_ids(id, 0x8320, 0x8323))
        return pic->has_selection != 0;
    if (id == 0x8324)
        return layer_visible(pic);
    return false;
}

void run_edit_command(int32_t id)
{
    Pic* pic = pic_now();
    if (!pic)
        return;
    if (id == 0x8303) {
        // A floating object drops with the record of its lift, which is about to go.
        pic->commit_float();
        pic->clear_undo();
        return;
    }
    if (id == 0x8324) {
        if (c_app0* app = get_c_app0())
            run_free_transform(app);
        return;
    }
    CanvasView* v = view_now();
    if (!v || !in_ids(id, 0x8316, 0x8319))
        return;
    // The step is in picture pixels. At zoom 0.25 it is 4, at zoom 4 the quotient 0.25 is raised
    // to 1, and fractions are cut off: zoom 0.3 gives 3. The lower bound keeps a move from
    // becoming 0.
    const int step = selection_step(*v);
    switch (id) {
    case 0x8316: v->move_floating_by(0, -step); break;
    case 0x8317: v->move_floating_by(0, step); break;
    case 0x8318: v->move_floating_by(-step, 0); break;
    // This can only be 0x8319, because the range test above has turned away the other ids.
    default: v->move_floating_by(step, 0); break;
    }
}

// Image block.

bool is_image_command_enabled(int32_t id)
{
    Pic* pic = pic_now();
    if (drawing_now() || !pic)
        return false;
    switch (id) {
    case 0x8401: return true;
    case 0x8402:
    case 0x8403: return layer_visible(pic);
    case 0x8404: return pic->has_selection != 0;
    default: return false;
    }
}

void run_image_command(int32_t id)
{
    c_app0* app = get_c_app0();
    Pic* pic = pic_now();
    // All four commands need both the application and the picture, so one test here covers the
    // switch.
    if (!app || !pic)
        return;
    switch (id) {
    case 0x8401: app->change_canvas_size(pic); break;
    case 0x8402: run_tone_curve_filter(app, pic); break;
    case 0x8403: run_hsv_filter(app, pic); break;
    case 0x8404: app->trim_to_selection(pic); break;
    default: break;
    }
}

// Selection-channel block.

bool is_select_command_enabled(int32_t id)
{
    Pic* pic = pic_now();
    if (drawing_now() || !pic)
        return false;
    // Asked after the picture is known to exist. Ids that work on the current channel share this
    // answer, and the two that store a selection in it need a selection too.
    const bool channel = current_channel_of(pic) != nullptr;
    switch (id) {
    case 0x8614:
    case 0x8617:
    case 0x8620: return channel;
    case 0x8615:
    case 0x8621: return channel && pic->has_selection;
    case 0x8616: return true;
    // The rule and the handler make the same lookup, so the command is enabled just when there is
    // a channel to load. Keep the two in step.
    case 0x8619: return channel_to_load().channel_of(pic) != nullptr;
    default: return false;
    }
}

void run_select_command(int32_t id)
{
    Pic* pic = pic_now();
    if (!pic)
        return;
    // May be null. Apart from 0x8617 the cases pass it on untested and rely on
    // is_select_command_enabled having been asked first, as the dispatcher does.
    AlphaChannel* channel = current_channel_of(pic);
    switch (id) {
    case 0x8614: pic->load_selection_from_channel(channel); break;
    case 0x8615: pic->save_selection_to_channel(channel); break;
    case 0x8616: pic->new_alpha_channel(); break;
    case 0x8617:
        if (channel)
            pic->delete_alpha_channel(channel);
        break;
    case 0x8619: pic->load_selection_from_channel(channel_to_load().channel_of(pic)); break;
    case 0x8620: pic->add_channel_to_selection(channel); break;
    case 0x8621: pic->add_selection_to_channel(channel); break;
    default: break;
    }
}

// Path block.

bool is_path_command_enabled(int32_t id)
{
    Pic* pic = pic_now();
    if (drawing_now() || !pic)
        return false;
    if (id == 0x8701)
        return true;
    return in_ids(id, 0x8702, 0x8704) && current_path_of(pic) != nullptr;
}

void run_path_command(int32_t id)
{
    Pic* pic = pic_now();
    if (!pic)
        return;
    // A new path needs no view, so it is handled before the view test that stroking and filling
    // depend on.
    if (id == 0x8701) {
        pic->new_saved_path("");
        return;
    }
    CanvasView* v = view_now();
    if (!v)
        return;
    if (id == 0x8703)
        stroke_view_path(v);
    else if (id == 0x8704)
        fill_view_path(v);
}

// Sample brushes.

void run_sample_brush_command(int32_t id)
{
    // This block is always enabled, so ids without a text arrive here too; the null answer makes
    // them do nothing.
    if (const char* text = sample_brush_text(id))
        apply_brush_text(text);
}

// Tools.

const tool_row* tool_row_of(int32_t id)
{
    // The result points into the constant table and stays valid. Null means that the id is no tool
    // command, which the rule reads as disabled and the handler as nothing to do.
    for (const tool_row& row : kToolRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

bool is_tool_command_enabled(int32_t id) { return !drawing_now() && tool_row_of(id); }

void run_tool_command(int32_t id)
{
    const tool_row* row = tool_row_of(id);
    if (!row)
        return;
    // Stroke modes are set through a static function and work without the application object;
    // changing the tool needs it.
    if (row->tool == 0)
        c_tool_data::select_stroke_mode(row->stroke_mode);
    else if (c_app0* app = get_c_app0())
        app->set_tool(row->tool);
}

// Window block.

bool is_window_command_enabled(int32_t id)
{
    // Drawing is not asked about anywhere in this rule, so window commands stay available during a
    // stroke.
    if (in_ids(id, 0x8D00, 0x8D09) || in_ids(id, 0x8D1A, 0x8D1C) || in_ids(id, 0x8D60, 0x8D62) ||
        in_ids(id, 0x8D70, 0x8D72))
        return true;
    switch (id) {
    case 0x8D20:
    case 0x8D21:
    case 0x8D30:
    case 0x8D40: return true;
    case 0x8D7A: return has_current_main_form();
    case 0x8D80:
    // Enabled only while the current main form lacks the page of this id.
    case 0x8D81: return has_current_main_form() && !current_form_has_page(id);
    default: break;
    }
    if (in_ids(id, 0x8D31, 0x8D34))
        return true;
    if (in_ids(id, 0x8D41, 0x8D44))
        return layout_file_exists(id - 0x8D40);
    return false;
}

void run_window_command(int32_t id)
{
    c_app0* app = get_c_app0();
    // When the application is missing, the id falls through the remaining tests, none of which
    // match it, and nothing happens.
    if (id == 0x8D06 && app)
        app->toggle_tool_windows();
    else if (id == 0x8D21 && app)
        app->show_key_form();
    else if (in_ids(id, 0x8D31, 0x8D34))
        save_layout(id - 0x8D30);
    else if (in_ids(id, 0x8D41, 0x8D44))
        load_layout(id - 0x8D40);
    else if (id == 0x8D7A || id == 0x8D80 || id == 0x8D81)
        run_page_command(id);
}

// Help block.

bool is_help_command_enabled(int32_t id)
{
    switch (id) {
    case 0x8E10: return !drawing_now();
    case 0x8E11:
    case 0x8E15:
    case 0x8E16: return true;
    default: return false;
    }
}

void run_help_command(int32_t id)
{
    // An empty folder name keeps command sounds silent, so 0x8E15 turns them off and 0x8E16 turns
    // them on again with the "wav" folder.
    if (id == 0x8E15)
        params::wav_dir.clear();
    else if (id == 0x8E16)
        params::wav_dir = "wav";
}

}  // namespace paint
