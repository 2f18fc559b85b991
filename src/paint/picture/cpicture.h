#pragma once
// The base part of a picture: the fields every picture has and the interface through which
// views, tools, panels, scripts and the plug-in reach one.
#include <cstdint>
#include <string>

#include "paint/base/ptrvector.h"

namespace paint {

class AlphaChannel;
class CLayer;
class ClipObject;
class CBrushEngine;
class CommandRecorder;
class ImageObject;
class Layer;
class Path;
class PicListener;
class SubPath;
class UndoData;
class be_bitmap;
class c_paper;
class c_pen_points;
class i_anime_logger;
template <class T>
class c_bitmap_shift;
struct c_pic_tile_info;

class CPicture {
public:
    CPicture() = default;
    // Deletes the drawing log, marks the picture's handle invalid and frees the alpha-channel
    // list (the picture deleted the channels themselves before).
    virtual ~CPicture();
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    // The operations, in their fixed order.
    // The horizontal resolution in whole dots per inch.
    virtual int dpi() const = 0;
    // Red, green, blue of the composite at picture pixel (x, y); the caller keeps it inside.
    virtual void composite_pixel(uint8_t out[3], int x, int y) const = 0;
    // Records the command that runs on the picture (0 = none).
    virtual void set_running_command(int32_t id, CommandRecorder* recorder) = 0;
    virtual void set_current_layer(Layer* layer) = 0;
    virtual void set_current_channel(Layer* layer) = 0;
    virtual Layer* current_layer() const = 0;
    // Raises the revisions of the tiles that show the layer and marks them changed; "nop" for
    // an object that is not a layer of this library.
    virtual void invalidate_layer(CLayer* layer) = 0;
    virtual Layer* current_channel_layer() const = 0;
    virtual Layer* new_layer(int index) = 0;
    // The layer list, index 0 at the bottom.
    virtual int layer_count() const = 0;
    virtual Layer* layer_at(int index) const = 0;
    // -1 when the layer is not in the list.
    virtual int index_of(const Layer* layer) const = 0;
    // The list's hit tests at picture pixel (x, y).
    virtual Layer* topmost_layer_at(int x, int y, int threshold) const = 0;
    virtual Layer* topmost_layer_at_nested(int x, int y, int threshold) const = 0;
    virtual void relay_to_listeners_6(intptr_t a, intptr_t b, intptr_t c, intptr_t d) = 0;
    // Tells the listeners to show (2) or hide (-2) the sub-path.
    virtual void show_subpath(SubPath* sub_path, int32_t code, bool redraw) = 0;
    virtual void show_path(Path* path, int32_t code, bool redraw) = 0;
    virtual void begin_temp_path() = 0;
    // The floating selection: lifting the current layer's selected pixels, and dropping them.
    virtual void begin_move_selection() = 0;
    virtual void commit_float() = 0;
    virtual Path* new_work_path() = 0;
    virtual void drop_work_subpath() = 0;
    virtual void add_work_subpath(const SubPath* sub_path) = 0;
    virtual void new_work_subpath() = 0;
    virtual Path* new_selection_path() = 0;
    virtual void new_selection_subpath() = 0;
    virtual void set_selection_subpath(SubPath* sub_path) = 0;
    // Writes the working sheet's modified tiles back into the current layer.
    virtual void flush_sheet() = 0;
    // Re-composites the tile when (mask & its dirty flags) is not 0.
    virtual void update_tile(int col, int row, uint32_t mask) = 0;
    // The working sheet's tiles under a paint operation (see the picture's painting).
    virtual void load_sheet_rect(int x, int y, int w, int h) = 0;
    virtual void load_sheet_tile(int col, int row) = 0;
    virtual void begin_tile_edit(int col, int row) = 0;
    // Saves the selection block for the running selection edit the first time it is touched.
    virtual void save_selection_tile(int col, int row) = 0;
    virtual void touch_rect(int x, int y, int w, int h) = 0;
    virtual void set_section_type(Layer* layer, int32_t type) = 0;
    virtual void rebuild_tree() = 0;
    // The selected pixels of the current layer as a pasted object (the caller's), or null when
    // nothing is selected; cutting erases them too.
    virtual ClipObject* copy_selection() = 0;
    virtual ClipObject* cut_selection() = 0;
    virtual Layer* paste_as_new_layer(ImageObject* image) = 0;
    // Makes the free-transform object when something is selected.
    virtual void begin_transform() = 0;
    // The bracket of a paint operation of the kind, with the view or tool context.
    virtual void begin_paint_plain(void* context, int32_t kind) = 0;
    virtual void begin_paint(void* context, int32_t kind) = 0;
    virtual void end_paint() = 0;
    virtual void end_paint_if_painting() = 0;
    // Empties the layer in one undoable step; nothing while a stroke or selection edit runs.
    virtual void clear_layer(Layer* layer) = 0;
    virtual void mark_saved() = 0;
    // Adds the amounts on each side (negative: crops); false when the change is refused.
    virtual bool resize_canvas(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual c_pic_tile_info& tile_info(int col, int row) const = 0;
    virtual void recomposite_all() = 0;
    virtual uint32_t tile_version(int col, int row) const = 0;
    // The vector strokes of a layer: the stroke takes the content (points, brush, colour) and is
    // rendered anew in its place, as one undo step; the stroke leaves the layer, undoably; the
    // stroke of the visible layers nearest to the point (null when none).
    virtual void transform_vector_stroke(CBrushEngine* engine, Layer* layer, void* view, c_pen_points* stroke,
                                         c_pen_points* content) = 0;
    virtual void move_float(int x, int y) = 0;
    // Marks the tile changed, and the layer's tile (every layer's for null).
    virtual void mark_tile_changed(Layer* layer, int col, int row) = 0;
    // Takes the record.
    virtual void push_undo(UndoData* record) = 0;
    virtual void delete_vector_stroke(Layer* layer, c_pen_points* stroke) = 0;
    virtual c_pen_points* nearest_vector_stroke(double x, double y) const = 0;
    virtual void set_background_color(const uint8_t rgb[3]) = 0;
    virtual void add_listener(PicListener* listener) = 0;
    virtual void remove_listener(PicListener* listener) = 0;
    // The selection: recorded edits, and its bounds inside the picture (-1 when nothing is
    // selected); the mask is the working sheet's.
    virtual void select_all() = 0;
    virtual void selection_from_layer(Layer* layer, bool add) = 0;
    virtual void deselect() = 0;
    virtual void set_current_alpha_channel(AlphaChannel* channel) = 0;
    virtual void rename_alpha_channel(AlphaChannel* channel, const std::string& name) = 0;
    virtual int selection_left() const = 0;
    virtual int selection_top() const = 0;
    virtual int selection_right() const = 0;
    virtual int selection_bottom() const = 0;
    virtual c_bitmap_shift<unsigned char>* selection_mask() const = 0;
    // The working sheet's 16-bit pixel bitmap.
    virtual be_bitmap* sheet_bitmap() const = 0;
    // Renders a stroke that is out of its layer anew and puts it back; the record returned (not
    // pushed) takes it out again.
    virtual UndoData* rerender_vector_stroke(CBrushEngine* engine, Layer* layer, c_pen_points* stroke) = 0;
    virtual void set_current_path(Path* path) = 0;
    virtual int path_count() const = 0;
    virtual Path* path_at(int index) const = 0;
    // The layer operations for the interface type: an object that is not a layer of this
    // library counts as null (index -1; not made current; clears the channel layer).
    virtual CLayer* current_clayer() const = 0;
    virtual int listener_count() const = 0;
    virtual PicListener* listener_at(int index) const = 0;
    virtual int index_of_clayer(CLayer* layer) const = 0;
    virtual void set_current_clayer(CLayer* layer) = 0;
    virtual void set_current_channel_clayer(CLayer* layer) = 0;
    virtual CLayer* current_channel_clayer() const = 0;
    virtual CLayer* clayer_at(int index) const = 0;
    virtual void selection_from_clayer(CLayer* layer, bool add) = 0;
    virtual void subtract_clayer_from_selection(CLayer* layer) = 0;
    virtual CLayer* new_clayer(int index) = 0;
    // The working sheet; null while the picture has none.
    virtual c_paper* sheet() const = 0;
    // When the picture stops being, and becomes again, the application's current one.
    virtual void release_work_buffers() = 0;
    virtual void restore_work_buffers() = 0;

    // The first layer, by index, whose name equals the text; null when none.
    Layer* find_layer_by_name(const char* text) const;
    bool is_inside(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }

    unsigned char ask_to_save_changes = 1;
    int32_t handle = -1;
    int32_t id = 0;   // given by the application when it opens or makes the picture; 0 before
    int32_t cols = 0;   // tile columns, (width + 63) / 64
    int32_t rows = 0;   // tile rows, (height + 63) / 64
    int32_t running_command = 0;
    std::string folder;
    std::string file_name;
    int32_t width = 0;
    int32_t height = 0;
    unsigned char has_selection = 0;
    i_anime_logger* drawing_log = nullptr;   // owned
    unsigned char ruler_shown = 0;
    AlphaChannel* current_alpha_channel = nullptr;
    ptrvector<AlphaChannel> alpha_channels;  // the channels are deleted by the picture
};

}  // namespace paint
