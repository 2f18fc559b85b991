/*
 * Opens a form reached through the application object on one brush set, custom brush, channel or
 * layer. Each function first turns away a null application or record, then keeps a c_modal_topmost
 * alive until it returns, so the scope covers the form and whatever follows it. The two renames
 * read the answer back from the form's own fields after run has returned 1, and a c_pic_set_cmd
 * lives across the change to the picture.
 */
#include "app/core/dialog_launchers.h"

#include "app/core/app_object.h"
#include "app/forms/name_forms.h"
#include "app/forms/save_dialogs.h"
#include "paint/formats/psd_names.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/picture/pic_set_cmd.h"

namespace paint {

namespace {

constexpr int32_t kRenameChannelCommand = 0x8618;
constexpr int32_t kRenameLayerCommand = 0x8536;

}  // namespace

int run_brush_set_form(c_brush_set* set)
{
    c_app0* app = get_c_app0();
    if (!app || !set)
        return 2;
    const c_modal_topmost modal;
    return app->brush_set_form->run(set) == 1 ? 1 : 2;
}

int run_custom_brush_form(c_custom_brush* brush, const std::string& name)
{
    c_app0* app = get_c_app0();
    if (!app || !brush)
        return 2;
    const c_modal_topmost modal;
    return app->custom_brush_form->run(brush, name) == 1 ? 1 : 2;
}

void run_channel_option_form(Pic* picture, AlphaChannel* channel)
{
    c_app0* app = get_c_app0();
    if (!app || !picture || !channel)
        return;
    const c_modal_topmost modal;
    if (app->channel_option_form->run(channel) != 1)
        return;
    const c_pic_set_cmd running(kRenameChannelCommand, picture);
    picture->rename_alpha_channel(channel, app->channel_option_form->name);
}

void edit_layer_name(Layer* layer)
{
    c_app0* app = get_c_app0();
    // A null layer and a layer without a picture both give a null picture here, so the next test
    // covers the two cases.
    Pic* picture = layer ? layer->picture() : nullptr;
    if (!app || !picture)
        return;
    const c_modal_topmost modal;
    if (app->layer_option_form->run(layer) != 1)
        return;
    const c_pic_set_cmd running(kRenameLayerCommand, picture);
    pic_layer_ops(picture)->set_name(layer, app->layer_option_form->name);
    keep_typed_name(*layer, app->layer_option_form->typed);
}

}  // namespace paint
