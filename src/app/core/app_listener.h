#pragma once
// Holds c_app_impl.
// The application's own listener: colour changes set the brush engine's stroke colour, and a
// visibility change of a layer or a change of the current layer makes the view cursor follow
// the current layer. It also keeps the cursor map of the "/cursor/" folder.
#include <map>
#include <string>

#include "paint/color/color_mgr.h"
#include "paint/picture/pic_listener.h"
#include "platform/win32_window.h"

namespace paint {

class c_app0;

class c_app_impl : public ColorListener, public PicListener {
public:
    explicit c_app_impl(c_app0* app);
    // Destroys the loaded cursors.
    ~c_app_impl() override;

    // Only the active slot's colour is painted with: a change of the back slot leaves the
    // stroke colour alone.
    void on_color(Color colour, int slot) override;
    void layer_changed(Layer* layer, int32_t bits) override;
    void current_layer_changed(Layer* now, Layer* old) override;

    // Fills the map from the folder (a program path ending without a separator): a missing
    // file gives a null cursor.
    void load_cursors(const std::string& folder);

    std::map<int32_t, HCURSOR> cursors;
    HCURSOR default_cursor;
    c_app0* app;
};

}  // namespace paint
