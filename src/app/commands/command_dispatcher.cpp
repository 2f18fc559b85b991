// The command dispatcher: the enable test, the checked state, the command sounds and the run of
// an id with its running-command guard.
#include "app/commands/command_dispatcher.h"

#include <array>
#include <limits>

#include "app/core/app_object.h"
#include "app/commands/command.h"
#include "app/commands/command_blocks.h"
#include "paint/canvas/view_commands.h"
#include "paint/brush/brush.h"
#include "paint/brush/brush_mgr.h"
#include "paint/canvas/canvas_view.h"
#include "paint/color/color_mgr.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_services.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/seams/paint_modes.h"
#include "paint/seams/stroke_options.h"
#include "paint/settings/config_params.h"
#include "paint/tools/tool_types.h"
#include "platform/win32_sound.h"

namespace paint {

namespace {

constexpr int32_t kFreeTransformCommand = 0x8324;
constexpr int32_t kRecordedOption = 0x9060;

// The blocks in base order; the option entry (0x9000) also takes every id outside the others.
constexpr std::array<int32_t, 15> kBlockBases = {0x8200, 0x8300, 0x8400, 0x8500, 0x8600, 0x8700, 0x8900, 0x8B00,
                                                 0x8C00, 0x8D00, 0x8E00, 0x9000, 0x9100, 0x9B00, 0xA000};

bool always(int32_t) { return true; }
// Looks up the current canvas view on every call, so the table can hold a plain function pointer
// while the view changes.
void view_command(int32_t id) { run_view_command(get_current_canvas_view(), id); }
bool view_command_enabled(int32_t id) { return is_view_command_enabled(get_current_canvas_view(), id); }
// Null until set_script_menu_runner is called. The script block's rule answers true even then, and
// running such an id does nothing.
void (*script_menu_runner)(int id) = nullptr;

void script_command(int32_t id)
{
    if (script_menu_runner)
        script_menu_runner(id);
}

// Row i belongs to kBlockBases[i], so the two lists must change together. Returning a reference
// lets set_command_block_handler swap pairs in the live table. The last two rows start without a
// handler: their ids pass the rule, but a run does nothing.
std::array<command_block_handler, kBlockBases.size()>& block_table()
{
    static std::array<command_block_handler, kBlockBases.size()> table = {{
        {is_file_command_enabled, run_file_command},
        {is_edit_command_enabled, run_edit_command},
        {is_image_command_enabled, run_image_command},
        {is_layer_command_enabled, run_layer_command},
        {is_select_command_enabled, run_select_command},
        {is_path_command_enabled, run_path_command},
        {always, run_sample_brush_command},
        {view_command_enabled, view_command},
        {is_tool_command_enabled, run_tool_command},
        {is_window_command_enabled, run_window_command},
        {is_help_command_enabled, run_help_command},
        {is_option_command_enabled, run_option_command},
        {always, script_command},
        {always, nullptr},
        {always, nullptr},
    }};
    return table;
}

// The place of a base in kBlockBases, which is also its row in block_table. The answer is -1 for a
// base that is not listed, such as 0x8A00, which command_block_base can return.
int table_index(int32_t base)
{
    for (size_t i = 0; i < kBlockBases.size(); ++i)
        if (kBlockBases[i] == base)
            return static_cast<int>(i);
    return -1;
}

// The option entry for ids outside every block.
const command_block_handler& handler_for(int32_t id)
{
    const int index = table_index(command_block_base(id));
    return block_table()[index >= 0 ? index : table_index(0x9000)];
}

bool in_range(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

// The enable rule of the id's block: the options only for 0x9002-0x90EC, other ids outside the
// blocks never.
bool block_enabled(int32_t id)
{
    const int32_t base = command_block_base(id);
    if (base == 0x9000 && !in_range(id, 0x9002, 0x90EC))
        return false;
    const int index = table_index(base);
    if (index < 0)
        return false;
    const command_block_handler& handler = block_table()[index];
    return handler.enabled && handler.enabled(id);
}

bool vector_layer_current()
{
    Pic* pic = get_current_pic();
    Layer* layer = pic ? pic->current_layer() : nullptr;
    return layer_is_vector_layer(layer);
}

// While a vector layer is current: the answer for the id, or -1 to go on with the block rules.
int vector_layer_rule(int32_t id)
{
    // File, layer, window and help ids go on to their block rules, and so do view ids except
    // 0x8B21, which is refused. What leaves the switch is refused unless it is named below, so
    // 0x8401 gives 0 while 0x9011 gives 1.
    switch (command_block_base(id)) {
    case 0x8200:
    case 0x8500:
    case 0x8D00:
    case 0x8E00:
        return -1;
    case 0x8B00:
        return id == 0x8B21 ? 0 : -1;
    default:
        break;
    }
    // The answer given here replaces the block rule for these ids, so the test for drawing in
    // progress has to be made here.
    if (id == 0x8C01 || id == 0x8CA1 || id == 0x8CA4)
        return current_view_is_drawing() ? 0 : 1;
    return id == 0x9011 || id == 0x9012 || id == 0x905A ? 1 : 0;
}

// Ids whose run is not recorded on the picture (views, windows, options), 0x9060 excepted.
int32_t recorded_id(int32_t id)
{
    // Tested first, because 0x9060 also lies in the last range below and would become 0 there. Of
    // the others, 0x8B12 gives 0 and 0x8501 stays as it is.
    if (id == kRecordedOption)
        return id;
    if (in_range(id, 0x8B00, 0x8BFE) || in_range(id, 0x8D00, 0x8DFE) || in_range(id, 0x9000, 0x90FE))
        return 0;
    return id;
}

// Counts the commands running, so that nothing closed meanwhile is deleted under them.
class command_depth_scope {
public:
    // Keeps the application object, so that the destructor lowers the same count this raised, also
    // when a command throws. A count rather than a flag lets one command run inside another.
    command_depth_scope() : app_(get_c_app0())
    {
        if (app_)
            ++app_->command_depth;
    }
    ~command_depth_scope()
    {
        if (app_)
            --app_->command_depth;
    }
    // A copy would lower the count a second time.
    command_depth_scope(const command_depth_scope&) = delete;
    command_depth_scope& operator=(const command_depth_scope&) = delete;

private:
    c_app0* app_;
};

void run_unguarded(int32_t id)
{
    // Id 0 counts as enabled in is_command_enabled, yet there is nothing to run for it.
    if (id == 0)
        return;
    // Commands read and change the picture: a stroke's held refresh goes first.
    if (Pic* current = get_current_pic())
        current->flush_held_refresh();
    // An id with a command object ends here, enabled or not: neither the vector layer rule, the
    // block rules nor the picture guard below applies to it.
    if (Command* command = find_command(id)) {
        if (command->enabled()) {
            play_command_sound(id);
            command->execute();
        }
        return;
    }
    // Tested at the run as well, so a caller need not have asked first and no handler is reached
    // for a disabled id.
    if (!is_command_enabled(id))
        return;
    Pic* pic = get_current_pic();
    // The float object is committed before the guard below exists, so the commit does not run
    // under the guard for the free transform.
    if (pic && id == kFreeTransformCommand && pic->float_object)
        pic->commit_float();
    play_command_sound(id);
    // A local object, so it stays in force until the handler has returned or thrown. It gets id 0
    // for the runs that are not recorded.
    const c_pic_set_cmd guard(recorded_id(id), pic);
    const command_block_handler& handler = handler_for(id);
    if (handler.run)
        handler.run(id);
}

struct sound_row {
    int32_t id;
    const char* name;
};

// Searched by id in play_command_sound. Several ids may share a sound, as 0x8311 and 0x8326 do.
// The name is a file name without its folder and ".wav", which play_sound_file adds.
constexpr sound_row kSounds[] = {
    {0x8201, "new_image"}, {0x8205, "new_image2"}, {0x8202, "open_image"}, {0x8203, "save_image"},
    {0x8204, "save_image_as"}, {0x8208, "close"}, {0x8301, "undo"}, {0x8302, "redo"},
    {0x8311, "copy"}, {0x8326, "copy"}, {0x8312, "cut"}, {0x8313, "paste"}, {0x8325, "paste"},
    {0x8314, "erase"}, {0x830A, "fill"}, {0x8401, "canvas_size"}, {0x8402, "tone_curve"},
    {0x8403, "tone_curve_hsv"}, {0x8501, "new_layer"}, {0x8513, "new_1bit_layer"},
    {0x8514, "new_8bit_layer"}, {0x8503, "delete_layer"}, {0x8502, "duplicate_layer"},
    {0x8517, "duplicate_folder"}, {0x8518, "duplicate_folder"}, {0x8539, "new_folder"},
    {0x8504, "merge_down_layer"}, {0x8552, "dry_layer"}, {0x8510, "extract_line"},
    {0x8538, "display_current_layer"}, {0x8601, "select_all"}, {0x8602, "deselect"},
    {0x8610, "select_modify_expand"}, {0x8611, "select_modify_contract"}, {0x8B01, "new_view"},
    {0x8B03, "new_tab"}, {0x8B12, "zoomin"}, {0x8B13, "zoomout"}, {0x8B20, "hreverse"},
    {0x8B28, "hreverse"}, {0x8B21, "vreverse"}, {0x8B29, "vreverse"}, {0x8C01, "brush_tool"},
    {0x8C02, "erase_tool"}, {0x8C03, "sel_brush_tool"}, {0x8C04, "sel_erase_tool"},
    {0x8C10, "spuit_tool"}, {0x8C20, "bucket_tool"}, {0x8C22, "lasso_tool"},
    {0x8C24, "gradation_tool"}, {0x8C25, "lasso_fill_tool"}, {0x8C30, "hand_tool"},
    {0x8C31, "zoom_tool"}, {0x8C32, "rotate_tool"}, {0x8C40, "move_tool"}, {0x8E10, "version"},
    {0x9022, "spuit_screen"},
};

// Without a current brush the answer is 0, which leaves the brush entries in is_command_checked
// unchecked, since they test for 1, 5, 10 or non-zero.
int brush_param(int n)
{
    const c_brush* brush = current_brush();
    return brush ? brush->param(n).as_int : 0;
}

// Expects only the five ids that is_command_checked sends here. The default branch answers for
// 0x8B27, so a further id without its own case would show that state.
bool view_checked(int32_t id)
{
    const CanvasView* view = get_current_canvas_view();
    if (!view)
        return false;
    switch (id) {
    case 0x8B20: return view->mirror_x != 0;
    case 0x8B21: return view->mirror_y != 0;
    case 0x8B22: return view->smoothing != 0;
    case 0x8B26: return view->quick_supersampling != 0;
    default: return view->high_quality_pass != 0;   // 0x8B27
    }
}

// The default branch stands for 0x9054, so a further id needs its own case.
bool color_link_checked(int32_t id)
{
    const ColorMgr* colours = get_color_mgr();
    if (!colours)
        return false;
    switch (id) {
    case 0x9051: return colours->link;
    case 0x9052: return colours->link_hue;
    case 0x9053: return colours->link_sat;
    default: return colours->link_val;   // 0x9054
    }
}

// Compares the setting with the value at place id - first: 0x90B6 with first 0x90B4 takes place 2,
// which is 180. The list must hold a value for each id of the range the caller tested, or the read
// goes past its end.
bool value_in(int value, int32_t id, int32_t first, std::initializer_list<int> values)
{
    return *(values.begin() + (id - first)) == value;
}

}  // namespace

// Turns 0x201 into 0x8201. The limit is tested before the addition, because signed overflow is
// undefined. Negative values pass and give numbers below 0x8000.
std::optional<int32_t> command_id_from_relative(int value)
{
    constexpr int kBase = 0x8000;
    if (value > std::numeric_limits<int32_t>::max() - kBase)
        return std::nullopt;
    return value + kBase;
}

void set_script_menu_runner(void (*runner)(int id))
{
    script_menu_runner = runner;
}

// Clears the low byte of the id's distance from 0x8000: 0x8312 is 0x312 away, which leaves 0x300
// and gives 0x8300. The last of each 256 ids belongs to no block, so 0x83FF gives -1, as does any
// id below 0x8200. The result need not be a base that has a row in the table.
int command_block_base(int32_t id)
{
    if (id < 0x8200)
        return -1;
    const int32_t base = 0x8000 + (((id - 0x8000) >> 8) << 8);
    if (static_cast<uint32_t>(id - base) > 0xFE)
        return -1;
    return base;
}

// After the swap the parameter holds the former pair, which the caller can pass in again to
// restore it. For a base that is not listed nothing changes and an empty pair comes back.
command_block_handler set_command_block_handler(int32_t base, command_block_handler handler)
{
    const int index = table_index(base);
    if (index < 0)
        return {};
    std::swap(block_table()[index], handler);
    return handler;
}

command_block_handler command_block_handler_of(int32_t base)
{
    const int index = table_index(base);
    return index < 0 ? command_block_handler{} : block_table()[index];
}

// Exceptions from a command stop here. The depth scope lies inside the try block, so the count is
// already lowered again when the message box opens.
void dispatch_command(int32_t id)
{
    try {
        const command_depth_scope depth;
        run_unguarded(id);
    } catch (...) {
        show_message_box("Unknown Error", 0);
    }
}

void install_command_dispatcher(bool on)
{
    set_command_runner(on ? dispatch_command : nullptr);
}

// Decides in stages: a command object answers alone, then a current vector layer may settle the
// id, and the block rule answers for the rest. Ids with an object are therefore not touched by the
// vector layer rule.
bool is_command_enabled(int32_t id)
{
    if (id == 0)
        return true;
    if (const Command* command = find_command(id))
        return command->enabled();
    if (vector_layer_current()) {
        const int rule = vector_layer_rule(id);
        if (rule >= 0)
            return rule == 1;
    }
    return block_enabled(id);
}

// Works out the state on every call from the picture, view, colours, brush and settings; an id
// without a state gives false. Each range after the switch is a group of choices for one setting:
// at most one of its ids is checked, and none when the setting holds a value outside the list.
bool is_command_checked(int32_t id)
{
    Pic* pic = get_current_pic();
    switch (id) {
    case 0x8538: return pic && pic->current_layer_only;
    case 0x8570: return layer_mask_edit_mode != 0;
    case 0x8613: return params::view_option_30403;
    case 0x8B20:
    case 0x8B21:
    case 0x8B22:
    case 0x8B26:
    case 0x8B27: return view_checked(id);
    case 0x8B24: return pic && pic->ruler_shown;
    case 0x9045: return params::xinput;
    case 0x9051:
    case 0x9052:
    case 0x9053:
    case 0x9054: return color_link_checked(id);
    case 0x9055: return params::hand_multitouch;
    case 0x9069: return params::dressup_mode;
    case 0x906A: return params::mirror_on;
    case 0x9071: return brush_param(44) == 1;
    case 0x9075: return brush_param(44) == 5;
    case 0x907A: return brush_param(44) == 10;
    case 0x9082: return params::stroke_eraser;
    case 0x9083: return stamp_first_dab != 0;
    case 0x908B: return params::hand_tool2;
    case 0x90A0:
    case 0x90A1:
    case 0x90A2:
    // Four ids in a row stand for brush parameters 39 to 42: 0x90A2 reads 39 + 2 = 41.
    case 0x90A3: return brush_param(39 + (id - 0x90A0)) != 0;
    case 0x90B0: return brush_param(46) != 0;
    case 0x90B3: return params::auto_diff_save;
    case 0x90C7: return params::psd_save_ex;
    // Values 1 to 3 check neither this entry nor 0x90E4.
    case 0x90E0: return params::command_option_30600 == 0;
    case 0x90E4: return params::command_option_30600 >= 4;
    default: break;
    }
    if (in_range(id, 0x90B4, 0x90BA))
        return value_in(params::auto_diff_save_interval, id, 0x90B4, {60, 120, 180, 300, 600, 900, 1200});
    if (in_range(id, 0x90C0, 0x90C4))
        return value_in(params::auto_save_minutes, id, 0x90C0, {0, 5, 10, 15, 20});
    if (in_range(id, 0x90CA, 0x90CC))
        return value_in(params::tool_switch_time, id, 0x90CA, {1000000, 300, 500});
    if (in_range(id, 0x90D0, 0x90D4))
        return value_in(params::tablet_correction, id, 0x90D0, {0, 5, 10, 15, 20});
    return false;
}

Command* find_command(int32_t id)
{
    // Built on first use and kept for the life of the process.
    static std::map<int32_t, Command*>* map = [] {
        auto* built = new std::map<int32_t, Command*>;
        build_command_map(*built);
        return built;
    }();
    const auto found = map->find(id);
    return found == map->end() ? nullptr : found->second;
}

// An id without a row in kSounds stays silent.
void play_command_sound(int32_t id)
{
    for (const sound_row& row : kSounds)
        if (row.id == id) {
            play_sound_file(row.name);
            return;
        }
}

void play_sound_file(const std::string& name)
{
    // With no sound folder set, nothing is played.
    if (params::wav_dir.empty())
        return;
    const std::string path = get_app_dir_string() + "/" + params::wav_dir + "/" + name + ".wav";
    // SND_ASYNC returns at once, so the command does not wait for its sound to end.
    PlaySoundA(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
}

int layer_index_above(Pic* picture, Layer* layer)
{
    return picture->index_of(layer) + 1;
}

// Returns null when the picture or the current layer is missing, or when no layer could be made;
// the current layer then stays as it was.
Layer* insert_vector_layer_above(Pic* picture, Layer* current)
{
    if (!picture || !current)
        return nullptr;
    Layer* layer = picture->new_layer(layer_index_above(picture, current));
    if (!layer)
        return nullptr;
    // Both flags are set before the layer becomes current, so whatever reacts to the change of
    // layer finds them in place.
    layer->vector_flags[0] = 1;
    layer->vector_flags[1] = 1;
    picture->set_current_layer(layer);
    return layer;
}

}  // namespace paint
