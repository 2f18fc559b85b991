#pragma once
// One element of a picture's flat layer list: a raster layer, a folder header or the end marker
// that closes a folder. The layer owns its pixel store, its optional mask, its per-tile
// bookkeeping and the PSD data read with it.
//
// The layer area: layers with their image, mask and per-tile info, their thumbnail cells, the flat
// list and the tree nodes, image objects, recorded strokes, paths, alpha channels, ruler sets and
// dress-up tags; the geometry of recorded strokes in namespace vec (vec_stroke.h: a dense smoothed
// point list cut into runs, each fitted by fit_bezier of vec_fit.h, which scores candidate cubics
// by counting points in the boxes of their halvings in 24.8 fixed point; vec_path.cpp: nearest
// point, split, node removal with refit, crossings, bounds; point_list.h: the join's working
// polyline). A layer reaches its picture only through layer_host.h, which the picture defines.
#include <cstdint>
#include <string>

#include "paint/base/ptrvector.h"
#include "paint/tiles/tile.h"

namespace vec {
struct Point;
}

namespace paint {

class LayerImage;
class LayerMask;
class LayerNode;
class LayerTilesInfo;
class Pic;
class Tiles;
class c_dib24;
class c_dib24_base;
class c_dib32b_base;
class c_dib8b_base;
class c_pen_points;
class c_vec_object;
struct c_blend_func_data;

enum : int32_t {
    SECTION_LAYER = 0,
    SECTION_OPEN_FOLDER = 1,
    SECTION_CLOSED_FOLDER = 2,
    SECTION_FOLDER_END = 3,
};

enum : uint8_t { COLOR_MODE_FULL = 0, COLOR_MODE_1BIT = 1, COLOR_MODE_8BIT = 2 };

// The name the folder code gives the end marker of a folder.
extern const char* const folder_end_marker_name;

// A PSD additional-layer-information block kept from a loaded file and written back.
struct LayerExtraData {
    uint32_t key = 0;                  // four characters, the first in the lowest byte
    std::string data;
};

// The abstract layer that views, scripts and the plug-in see.
class CLayer {
public:
    CLayer() = default;
    // Marks the layer's handle invalid.
    virtual ~CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    // Takes the object out of the layer's list; the caller owns it afterwards. A layer without
    // an object list ignores it.
    virtual void remove_vec_object(c_vec_object*) {}
    // A new object that takes over the layer's base pixels (the layer gets an empty base); null
    // for a layer without an object list.
    virtual c_vec_object* new_vec_object_from_tiles() { return nullptr; }
    virtual Pic* picture() const = 0;
    // Red, green, blue, alpha of the layer at picture pixel (x, y).
    virtual void pixel_at(uint8_t out[4], int x, int y) const = 0;
    virtual Tile* base_tile(int col, int row) const = 0;
    virtual Tile* top_tile(int col, int row) const = 0;
    virtual bool is_open_folder() const { return false; }
    virtual bool is_folder() const { return false; }
    virtual bool is_end_marker() const { return false; }

    int32_t handle = -1;
    uint8_t vector_flags[2] = {0, 0};
    std::string name;   // code page 932
};

class Layer : public CLayer {
public:
    // PSD-side data that the PSD reader fills and the writer reads.
    struct c_psd_channel {
        int16_t id = 0;                // -1 transparency, 0 red, 1 green, 2 blue, -2 user mask
        std::string data;              // decoded channel bytes
    };
    // A name in the form a file gave it or a person typed it, to be written back so.
    struct kept_name {
        std::string of;                // the layer's name it stands for
        bool held = false;
        bool has_field = false;        // a file's: its name field, tags included
        std::string field;
        bool has_unicode = false;      // a file's name as its block or its field reads, tags
        std::u16string unicode;        // included, or the typed text
        bool has_block = false;        // a file's Unicode block, as it came
        std::string block_data;
    };
    struct c_psd_data {
        c_psd_data() = default;
        ~c_psd_data();                 // deletes every channel record
        c_psd_data(const c_psd_data&) = delete;
        c_psd_data& operator=(const c_psd_data&) = delete;

        int32_t top = 0, left = 0, bottom = 0, right = 0;
        uint8_t opacity = 0;
        uint8_t flags = 0;
        c_psd_channel* transparency = nullptr;
        c_psd_channel* red = nullptr;
        c_psd_channel* green = nullptr;
        c_psd_channel* blue = nullptr;
        c_psd_channel* user_mask = nullptr;
        std::string mask_record;
        int32_t mask_value0 = 0;
        int32_t mask_value1 = 0;
        ptrvector<c_psd_channel> channels;   // owned: every channel read
        // The name as the layer's file gave it, and as it was last typed in the program. Each
        // holds only while the layer's name is still the one it stands for, so a rename from
        // anywhere, and its undo and redo, needs no notice here.
        kept_name file_name;
        kept_name typed_name;
    };

    // A layer of the picture with every field at its default; not yet in the picture's list.
    explicit Layer(Pic* pic);
    ~Layer() override;

    void remove_vec_object(c_vec_object* object) override;
    c_vec_object* new_vec_object_from_tiles() override;
    Pic* picture() const override { return pic; }
    void pixel_at(uint8_t out[4], int x, int y) const override;
    Tile* base_tile(int col, int row) const override;
    Tile* top_tile(int col, int row) const override;
    bool is_open_folder() const override { return section_type == SECTION_OPEN_FOLDER; }
    bool is_folder() const override
    {
        return section_type == SECTION_OPEN_FOLDER || section_type == SECTION_CLOSED_FOLDER;
    }
    bool is_end_marker() const override { return section_type == SECTION_FOLDER_END; }
    virtual bool is_closed_folder() const { return section_type == SECTION_CLOSED_FOLDER; }

    // opacity_table[i] = i * eff_opacity / 255; also refills the process-wide identity table.
    void update_opacity_table();
    // listed and outside_closed from the folders around the layer; run after every tree rebuild
    // and every opening or closing of a folder.
    void refresh_listed();
    bool effective_visible() const;
    bool has_mask() const { return mask != nullptr; }
    // The name as its file gave it, else as it was typed, while the name is that one; null
    // otherwise.
    const kept_name* held_name() const;
    // The source's name, with the forms its file and its typing gave it.
    void copy_name_from(const Layer& source);
    // packed: mode in the low byte, then red, green, blue. Empty base tiles take the mode as
    // their kind; every base tile takes the colour. Pixels are not converted.
    void set_color_mode(uint32_t packed);
    // The bookkeeping of a change of tile (col, row), carried up the compositing tree.
    void mark_tile_changed(int col, int row, bool flag);
    // Idle compression of the layer's tiles until the deadline (system timer milliseconds).
    void compress_tiles(uint32_t deadline);
    // The thumbnail (layer_thumbnail.cpp): a new one, every cell to be drawn, unless it has the
    // picture's size already; then the cell of tile (col, row) unless drawn at the level. A
    // thumbnail that cannot be made throws kv_bad_alloc.
    void make_thumbnail();
    void draw_thumbnail_cell(int col, int row, int32_t level);

    // The w x h block at (sx, sy) of a bitmap into the layer's base grid at (x, y), as pasting
    // from the clipboard does; 0 and nothing done when the layer is not a Layer, else 1.
    static int copy_dib24_rect(CLayer* layer, int x, int y, int w, int h, const c_dib24_base& bitmap,
                               int sx, int sy);
    static int copy_dib32_rect(CLayer* layer, int x, int y, int w, int h, const c_dib32b_base& bitmap,
                               int sx, int sy, bool use_alpha);
    static int copy_dib8_rect(CLayer* layer, int x, int y, int w, int h, const c_dib8b_base& bitmap,
                              int sx, int sy);

    // The layer's pixels with its mask applied: the tile itself, or scratch (given a buffer from
    // the picture's manager) holding the masked pixels. Null for a null tile.
    Tile* masked_tile(Tile* tile, int col, int row, Tile* scratch) const;

    // The object list (layer_objects.cpp). Each change marks the picture tiles the object covers.
    void add_vec_object(c_vec_object* object);
    // Moves an object of the list to the index (bottom first, at most the top).
    void move_vec_object(c_vec_object* object, int index);
    void swap_vec_object_contents(c_vec_object* a, c_vec_object* b);
    // From the top object down, the first with a visible pixel at (x, y) becomes current.
    void pick_vec_object_at(int x, int y);
    void set_preview_object(c_vec_object* object);
    bool has_content_at_tile(int col, int row) const;
    // The tile showing the layer with its objects, refreshing the object composite first.
    Tile* object_tile(int col, int row);
    void refresh_object_tiles();
    // The stroke with the smallest distance to the point, the earlier between equals; null
    // strokes are skipped; null without strokes (pen_points.cpp).
    c_pen_points* nearest_stroke(const vec::Point& point) const;

    int32_t section_type = SECTION_LAYER;
    uint8_t clipping = 0;
    int32_t depth = 0;
    uint8_t visible = 1;
    uint8_t listed = 1;
    uint8_t outside_closed = 1;
    uint8_t protect_alpha = 0;
    uint8_t opacity = 255;
    uint8_t pass_through = 0;
    uint32_t blend_key;                         // "norm"
    c_blend_func_data* custom_blend = nullptr;  // not owned
    c_dib24* thumbnail = nullptr;               // owned
    ptrvector<c_pen_points> strokes;            // owned
    Tiles* clip_tiles = nullptr;                // owned
    int32_t id = 0;
    ptrvector<LayerExtraData> extra_data;       // owned
    LayerImage* image = nullptr;                // owned
    uint8_t eff_visible = 1;
    uint8_t eff_clipping = 0;
    uint8_t eff_opacity = 255;
    char psd_key[5] = {0, 0, 0, 0, 0};          // as read from a file, zero-terminated
    Layer* parent = nullptr;
    LayerNode* node = nullptr;
    int32_t thumbnail_version = -1;
    int32_t thumbnail_level = 0;
    int32_t thumbnail_scale = 0;
    LayerMask* mask = nullptr;                  // owned
    uint8_t color_mode = COLOR_MODE_FULL;
    uint8_t color[3] = {0, 0, 0};               // red, green, blue
    // Memory statistics of the last compression pass, 64-bit: a large picture holds more than
    // 2 GB of tile memory.
    int64_t raw_bytes = 0;
    int64_t stored_bytes = 0;
    uint8_t opacity_table[256];
    Pic* pic = nullptr;
    LayerTilesInfo* tiles_info = nullptr;       // owned
    c_psd_data psd;
};

// Sets a layer's blend key from a zero-terminated text of at least four characters: a text that
// names a registered custom blend function binds that function under "qass"; otherwise the
// first four characters become the key. Returns nonzero when a custom function was bound.
// Changes nothing else: no pass-through flag, no tree rebuild, no undo, no notification.
int set_blend_mode_from_key(Layer* layer, const char* text);

// The process-wide identity table (entry i = i), the backdrop weights of the group blend.
extern uint8_t identity_opacity_table[256];

// The layer's handle, -1 for no layer.
inline int handle_of(const CLayer* layer) { return layer ? layer->handle : -1; }
bool layer_is_1bit(const Layer* layer);
bool layer_is_8bit(const Layer* layer);
bool layer_is_folder(const Layer* layer);
// pixel_at, or four zero bytes for a null layer.
void layer_pixel_at(uint8_t out[4], const Layer* layer, int x, int y);
// The mask byte at (x, y): 255 without a layer, a mask, or outside the picture.
uint8_t layer_mask_value_at(const Layer* layer, int x, int y);
// output[i] = the layer's opacity table at input[i * step]: a strided row of alpha bytes as
// packed weights with the layer's opacity applied.
void map_alpha_row_by_layer(const Layer* layer, uint8_t* output, const uint8_t* input, int step, int count);

}  // namespace paint
