#pragma once
// The brush manager: owner of the tool brushes and the current brush, the brush sets, the tip
// and texture records, the parameter descriptor tables and the brush listeners. Everything
// outside the brush library reads and changes brush settings through it, so that every change
// reaches the listeners and the plug-ins.
//
// The brush area holds the brush model: brushes and their text form, parameter descriptors, the
// brush manager, curves and pressure tables, tip bitmaps, the tip and texture records with their
// cached thumbnails (image files through a replaceable table over the codec), brush sets and
// brush.cfg, the 67 built-in sample brushes, the fill, lasso and shape tools' textures chosen by
// their settings, the dab kernels and row operations on sheet cells (reference twins in
// paint::dab_reference, an AVX2 copy chosen at run time).
//
// A brush change. A brush panel's control (a bar's press, drag step, typed key or release, a check
// box, a list's choice, a thumbnail's click, a curve editor's edit step) writes through the brush
// manager's setters (set_current_brush_param, set_current_brush_string_param,
// c_brush::set_tip_bitmap, set_texture); the manager stores the value (clamped) and
// notify_brush_changed tells every registered brush listener in order with the parameter's number
// (7 texture, 9 tip, 999 everything) and then the plug-ins (plugin_notify_brush_param). Every
// control bound to that number reads the current brush again, the writer included (a bar shows what
// the brush took; a curve editor finds its own text and reloads nothing; a list that changes its
// index writes the same value once more, which changes nothing further); the curve editors also
// follow whether their curve takes effect. The pressure switches 98 and 99 are stored silently by
// the manager, so their check boxes send the notification themselves. A tool change switches the
// manager to that tool's brush, and current_brush_switched reaches every control as a change of
// every parameter. A sample brush or a brush-set slot loads a whole brush (apply_brush_text,
// assign_from_custom: code 999); a slot first runs its tool's command, sets the colour and makes
// its layer current.
//
// Brushes at start and exit. c_brush_mgr::init lists "\brush_bitmap\" and "\texture\" (one level of
// sub-folders) into records that read their images only when a brush first needs them, makes the
// eight tool brushes, reads the user's brush sets (text or binary by the setting), the sample set
// and the "\brush_set\" folder, and last brush.cfg into the tool brushes; a slot whose records do
// not read keeps its values and leaves a trace line. A tool change makes its brush current, loads
// its tip and hands it to the engine's tip factories through the engine_tip_source seam. The
// manager's destructor writes brush.cfg (keys it did not write kept) and the user's sets.
// Thumbnails live as image files under "\config\"; a thumbnail reads its source on its own, so the
// tip a factory holds is never replaced.
#include "paint/base/ptrvector.h"
#include "paint/base/string_list.h"
#include "paint/brush/brush_params.h"
#include "paint/seams/app_listener.h"

#include <string>

namespace paint {

class c_brush;
class c_brush_set;
class BrushBitmapSource;
class c_texture_bitmap;
class c_config_file;

// Listener of the brushes: the current brush switched, or a brush changed (change code).
class c_brush_ui {
public:
    virtual ~c_brush_ui() = default;
    virtual void current_brush_switched(c_brush* new_brush, c_brush* old_brush) {
        (void)new_brush;
        (void)old_brush;
    }
    virtual void brush_changed(c_brush* brush, int code) {
        (void)brush;
        (void)code;
    }
};

// Base of the panels' widgets that follow the brushes: they register in their constructors
// and this base removes them again when they are destroyed. A brush switch reaches them as a
// change of every parameter of the new brush.
class q_brush_ui : public c_brush_ui {
public:
    ~q_brush_ui() override;
    void current_brush_switched(c_brush* new_brush, c_brush* old_brush) override {
        (void)old_brush;
        brush_changed(new_brush, 999);
    }
};

// Listener of the order of the user's brush sets.
class c_brush_set_ui {
public:
    virtual ~c_brush_set_ui() = default;
    virtual void brush_sets_reordered() {}
};

// Tool numbers that have a brush of their own.
enum e_brush_tool {
    tool_brush = 2,
    tool_eraser = 3,
    tool_selection_brush = 5,
    tool_selection_eraser = 6,
    tool_bucket = 8,
    tool_lasso = 13,
    tool_shape = 15,
    tool_lasso_fill = 33,
};

class c_brush_mgr {
public:
    static constexpr int tool_brush_count = 8;

    // Follows the application's tool changes.
    class c_brush_mgr_app_ui : public AppListener {
    public:
        explicit c_brush_mgr_app_ui(c_brush_mgr* mgr) : mgr(mgr) {}
        ~c_brush_mgr_app_ui() override = default;
        void on_tool_changed(int tool) override;

    private:
        c_brush_mgr* mgr;
    };

    c_brush_mgr();
    // Writes the tool brushes to brush.cfg and the user's brush sets to their files.
    virtual ~c_brush_mgr();
    c_brush_mgr(const c_brush_mgr&) = delete;
    c_brush_mgr& operator=(const c_brush_mgr&) = delete;

    // Lists the tips and textures, creates the tool brushes, makes the brush tool's current,
    // follows tool changes, reads the brush sets and then the tool brushes from brush.cfg.
    void init();

    c_brush* current_brush() const { return current; }
    c_brush* tool_brush(int tool) const;
    void select_tool_brush(int tool);
    void set_current_brush(c_brush* brush, bool notify);

    double get_param(const c_brush* brush, int n, double default_value) const;
    void set_param(c_brush* brush, int n, double value);

    void notify_brush_changed(c_brush* brush, int code);
    void move_brush_set_after(c_brush_set* set, c_brush_set* other);
    void move_brush_set_before(c_brush_set* set, c_brush_set* other);

    const c_brush_param_info* find_param_info(int n) const;
    const c_brush_param_info_s* find_param_info_s(int n) const;

    // The record with this name and folder, else the first with this name, else null.
    BrushBitmapSource* find_bitmap_source(const std::string& name, const std::string& folder) const;
    c_texture_bitmap* find_texture(const std::string& name, const std::string& folder) const;
    // Append a record; its folder joins the folder list unless it is there already.
    void add_bitmap_source(const std::string& name, const std::string& path, const std::string& folder);
    void add_texture(const std::string& name, const std::string& path, const std::string& folder);

    // Brush files (the user's sets, the read-only sets, brush.cfg; the last two need the store
    // that init makes).
    void load_brush_sets();
    void save_brush_sets();
    void load_tool_brushes();
    void save_tool_brushes();

    ptrvector<c_brush_ui> listeners;
    ptrvector<c_brush> tool_brushes;
    c_brush* current = nullptr;
    ptrvector<c_brush_set> sample_sets;
    ptrvector<c_brush_set> brush_sets;
    ptrvector<c_brush_set_ui> set_uis;
    c_string_list texture_folders;
    c_string_list bitmap_folders;
    ptrvector<BrushBitmapSource> bitmap_sources;
    ptrvector<c_texture_bitmap> textures;
    c_brush_mgr_app_ui app_ui;
    c_config_file* config = nullptr;  // the store of brush.cfg, owned, made by init
    ptrvector<c_brush_param_info> param_infos;
    ptrvector<c_brush_param_info_s> param_infos_s;

private:
    void scan_resources();
    void load_tool_brush(int slot);
    void save_tool_brush(int slot);
    void switch_current(c_brush* brush, bool notify);
    void move_brush_set(c_brush_set* set, c_brush_set* other, int offset);
};

// Loads the tip's image when it is not loaded yet and hands it to the brush engine when the
// engine exists; nothing for a null tip.
void hand_tip_to_engine(BrushBitmapSource* tip);

}  // namespace paint

// The one manager of the running application, or null. The application publishes it before
// running init and clears it when it deletes the manager.
paint::c_brush_mgr* get_brush_mgr();
void set_brush_mgr(paint::c_brush_mgr* mgr);

// Free functions over the published manager; without one, readers give their default and
// writers do nothing.
paint::c_brush* current_brush();
double current_brush_param(int n, double default_value);
void set_current_brush_param(int n, double value);
void set_current_brush_flag(int n, bool on);
std::string current_brush_string_param(int n);
std::string brush_string_param(const paint::c_brush* brush, int n);
void set_current_brush_string_param(int n, const std::string& text);
void register_brush_ui(paint::c_brush_ui* listener);
void unregister_brush_ui(paint::c_brush_ui* listener);
