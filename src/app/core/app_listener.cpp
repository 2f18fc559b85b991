/*
 * Keeps the cursor handles of the application and reacts to colour and layer events. Loaded
 * cursors go both into the object's own map and into the engine's, where canvas windows find them.
 * Layer events recompute the cursor from the current tool, while colour events pass on to the
 * brush engine.
 */
#include "app/core/app_listener.h"

#include "app/core/app_object.h"
#include "paint/tools/tool_data.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/seams/app_tool_services.h"
#include "platform/win32_input.h"

namespace paint {

namespace {

struct cursor_file {
    int32_t id;
    const char* name;
};

// In the order they are loaded.
constexpr cursor_file kCursorFiles[] = {
    {1, "zoom.cur"},      {2, "rotate.cur"},          {3, "hand.cur"},
    {4, "brush.cur"},     {5, "erase.cur"},           {6, "brush_lm.cur"},
    {7, "erase_lm.cur"},  {8, "selbrush.cur"},        {9, "selerase.cur"},
    {10, "move.cur"},     {11, "spuit.cur"},          {13, "mwand.cur"},
    {12, "bucket.cur"},   {18, "sel.cur"},            {19, "sel_minus.cur"},
    {14, "lasso_devu.cur"}, {15, "lasso_minus.cur"},  {16, "lasso_fill_devu.cur"},
    {17, "lasso_fill_minus.cur"},
};

}  // namespace

c_app_impl::c_app_impl(c_app0* app)
    : PicListener("app_impl"), default_cursor(LoadCursorA(nullptr, IDC_ARROW)), app(app)
{
}

// Each cursor leaves the engine's map before it is destroyed. The default one is a shared system
// cursor and must not be destroyed.
c_app_impl::~c_app_impl()
{
    set_app_cursor(0, nullptr);
    for (const auto& [id, cursor] : cursors) {
        set_app_cursor(id, nullptr);
        if (cursor)
            DestroyCursor(cursor);
    }
}

void c_app_impl::on_color(Color colour, int slot)
{
    // Colours for a slot other than the active one are ignored.
    const ColorMgr* manager = get_color_mgr();
    if (manager && slot != manager->index)
        return;
    if (BrushEngine* engine = brush_engine())
        engine->set_stroke_color(colour.rgb);
}

void c_app_impl::layer_changed(Layer*, int32_t bits)
{
    // Reacts only when bits is exactly 1, not to combinations containing it.
    if (bits == 1)
        app->set_cursor_id(tool_cursor_id(get_current_tool()));
}

void c_app_impl::current_layer_changed(Layer*, Layer*)
{
    app->set_cursor_id(tool_cursor_id(get_current_tool()));
}

void c_app_impl::load_cursors(const std::string& folder)
{
    // The canvas windows find them through the engine's cursor map; 0 is the default cursor.
    set_app_cursor(0, default_cursor);
    for (const cursor_file& file : kCursorFiles) {
        // A failed load stores null, which the destructor skips.
        cursors[file.id] = LoadCursorFromFileA((folder + "\\" + file.name).c_str());
        set_app_cursor(file.id, cursors[file.id]);
    }
}

}  // namespace paint
