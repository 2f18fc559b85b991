#pragma once
// What the tool state says about each tool number (paint/seams/paint_kinds.h): its display
// name, its cursor, whether it builds curves or polylines in the current modes, and the
// process-wide sub-modes of the lasso, shape, vector-shape, gradation and eyedropper tools.
#include <cstdint>
#include <string>

#include "paint/seams/paint_kinds.h"

namespace paint {

class Layer;

// The tools' sub-modes, owned by the tool state: loaded by its constructor from the main
// settings file and written back by its destructor.
namespace tool_modes {
extern int32_t lasso;       // "n30202": 1 fill, 2 selection
extern int32_t shape;       // "n30203": 1/2 ellipse, 3/4 rectangle, 5/6 curve, 7/8 polygon,
                            //           9/10 trace shape; odd selects, even fills
extern int32_t vec_shape;   // "n30204": 2 ellipse, 4 rectangle, 6 vector curve, 7 vector
                            //           freehand, 20 insert a node
extern int32_t gradation;   // "n30205": 1 linear, 2 circular
extern int32_t spuit;       // "n10401": eyedropper sampling, 1-4
// Set from the modifier-key row in use: the lasso, shape and cursor code subtract or erase
// instead of adding or painting.
extern uint8_t subtract;
}  // namespace tool_modes

// Cursor ids of the application's cursor files.
enum : int32_t {
    CURSOR_ZOOM = 1,          // "zoom.cur"
    CURSOR_ROTATE = 2,        // "rotate.cur"
    CURSOR_HAND = 3,          // "hand.cur"
    CURSOR_BRUSH = 4,         // "brush.cur"
    CURSOR_ERASE = 5,         // "erase.cur"
    CURSOR_BRUSH_LM = 6,      // "brush_lm.cur"
    CURSOR_ERASE_LM = 7,      // "erase_lm.cur"
    CURSOR_SELBRUSH = 8,      // "selbrush.cur"
    CURSOR_SELERASE = 9,      // "selerase.cur"
    CURSOR_MOVE = 10,         // "move.cur"
    CURSOR_SPUIT = 11,        // "spuit.cur"
    CURSOR_BUCKET = 12,       // "bucket.cur"
    CURSOR_MWAND = 13,        // "mwand.cur"
    CURSOR_LASSO = 14,        // "lasso_devu.cur"
    CURSOR_LASSO_MINUS = 15,  // "lasso_minus.cur"
    CURSOR_LASSO_FILL = 16,   // "lasso_fill_devu.cur"
    CURSOR_LASSO_FILL_MINUS = 17,  // "lasso_fill_minus.cur"
    CURSOR_SEL = 18,          // "sel.cur"
    CURSOR_SEL_MINUS = 19,    // "sel_minus.cur"
};
// The file name of a cursor id; empty for an unknown id.
const char* cursor_file_name(int32_t cursor_id);

// The tool's name in the interface language ("unknown" / "不明" for numbers without one), in
// code page 932.
std::string tool_display_name(int32_t tool);
// Its English and Japanese halves.
std::string tool_display_name_en(int32_t tool);
std::string tool_display_name_ja(int32_t tool);
// The cursor id of a tool, by the lasso mode, the subtract flag and whether a layer mask is
// being painted.
int32_t tool_cursor_id(int32_t tool);

// A tool that builds a curve in the current modes: a brush-type tool in stroke mode 4, the
// shape tool in shape mode 5 or 6, the vector shape tool in vector-shape mode 6.
bool tool_edits_curve(int32_t tool);
// A brush-type tool in stroke mode 3.
bool tool_draws_polyline(int32_t tool);

// The two layer flag bytes: the first marks a vector layer, the second a layer that records its
// strokes. False for a null layer.
bool layer_is_vector_layer(const Layer* layer);
bool layer_records_strokes(const Layer* layer);

}  // namespace paint
