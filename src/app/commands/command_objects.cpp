// The command objects and the command map.
#include "app/commands/command_objects.h"

#include <map>

#include "app/core/windows.h"
#include "app/commands/save_commands.h"
#include "app/core/app_object.h"
#include "app/commands/command_dispatcher.h"
#include "app/commands/picture_commands.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/brush_engine/brush_type.h"
#include "paint/layer/layer.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_flip.h"
#include "paint/picture/pic_layer_edits.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/canvas_view_services.h"
#include "paint/settings/config_params.h"
#include "platform/win32_clipboard.h"

namespace paint {

namespace {

// UndoCmd counts up to this value and stays there. The sum is formed before std::min cuts it, and
// 1000000000 + 1 still fits a 32-bit int, so it cannot overflow. The command tests can_undo again
// before counting, so an undo with nothing to take back leaves the counter alone.
constexpr int kUndoCounterLimit = 1000000000;

// The current picture is looked up on each call and not kept, because the command objects outlive
// the pictures they act on.
Pic* pic() { return get_current_pic(); }
Layer* layer() { return current_layer_of(pic()); }
bool drawing() { return current_view_is_drawing(); }
bool has_selection() { return pic() && pic()->has_selection; }

// The rules e1 to e13 are shared, so changing one changes all the commands that name it in the
// list below: e5 guards copying as well as the selection edits, and is also the first half of e6.
bool e1() { return !drawing(); }
bool e2() { return !drawing() && get_current_canvas_view(); }
bool e3() { return !drawing() && pic() && pic()->can_undo(); }
bool e4() { return !drawing() && pic() && pic()->can_redo(); }
bool e5() { return !drawing() && has_selection(); }
// e5 has already proved that there is a picture, so it must stay on the left.
bool e6() { return e5() && current_layer_is_visible(pic()); }
// The clipboard is asked last, after the cheaper tests, and only for a bitmap in CF_DIB form;
// other clipboard contents leave both paste commands disabled.
bool e7() { return !drawing() && pic() && IsClipboardFormatAvailable(CF_DIB); }
bool e8() { return !drawing() && pic() && current_layer_is_visible(pic()); }
bool e9() { return !drawing() && pic(); }
bool e10() { return !drawing() && layer_is_folder(layer()); }
// The layer operations may be missing, so they are tested before can_delete_layer is called on
// them. That call decides whether the current layer may go.
bool e11()
{
    PicLayerOps* ops = pic_layer_ops(pic());
    return !drawing() && ops && ops->can_delete_layer(layer());
}
// Shared by merging down and drying, so both are offered only where the current layer can be
// merged down.
bool e12()
{
    PicLayerOps* ops = pic_layer_ops(pic());
    return !drawing() && ops && layer() && ops->can_merge_down(layer());
}
// Flips are for plain layers: either vector flag alone, or being a folder, is enough to refuse.
// Without a current layer the first test ends the rule before the flags are read.
bool e13()
{
    const Layer* l = layer();
    return l && !l->vector_flags[0] && !l->vector_flags[1] && !l->is_folder();
}

// Runs fn with the application, the current picture and its current layer when all exist.
template <class Fn>
void with_layer(Fn fn)
{
    // The layer is taken from this same picture rather than through layer(), so fn gets a matching
    // pair. The application is not tested here; a body that needs it, such as that of
    // ClearLayerCmd, fetches it itself.
    Pic* p = pic();
    Layer* l = current_layer_of(p);
    if (p && l)
        fn(*p, l);
}

// For commands that the application carries out on a picture. fn runs at once, so its references
// need to live no longer than the call; if either object is missing, nothing happens and nothing
// is reported.
template <class Fn>
void with_app_and_pic(Fn fn)
{
    c_app0* app = get_c_app0();
    Pic* p = pic();
    if (app && p)
        fn(*app, p);
}

// For the layer commands that go through PicLayerOps. A missing picture shows up as a missing
// layer or missing operations, so those two are tested and the picture is not.
template <class Fn>
void with_layer_ops(Fn fn)
{
    Pic* p = pic();
    Layer* l = current_layer_of(p);
    PicLayerOps* ops = pic_layer_ops(p);
    if (l && ops)
        fn(*ops, l);
}

}  // namespace

// Defines the three members of one command class. The body is a macro argument, and braces do not
// protect commas: a comma outside round brackets, as in "int a, b;", would split it into a fifth
// argument and fail to compile. The commas in the lambdas below are fine because each lambda
// stands inside a call's brackets.
#define KV_COMMAND(Class, text, rule, body)              \
    std::string Class::name() const { return text; }   \
    bool Class::enabled() const { return rule(); }     \
    void Class::execute() body

// The bodies look up the application or picture again instead of relying on the rule, so an
// execute without a prior enabled call does nothing when they are missing.
KV_COMMAND(NewCmd, "new", e1, {
    if (c_app0* app = get_c_app0())
        app->new_picture_dialog();
})
KV_COMMAND(New2Cmd, "new2", e1, {
    if (c_app0* app = get_c_app0())
        app->new_picture_quick();
})
KV_COMMAND(OpenCmd, "open", e1, {
    if (c_app0* app = get_c_app0())
        app->open_picture_dialog();
})
KV_COMMAND(SaveCmd, "save", e2, { with_app_and_pic([](c_app0& app, Pic* p) { app.save_picture(p); }); })
KV_COMMAND(SaveAsCmd, "save as", e2, { with_app_and_pic([](c_app0& app, Pic* p) { save_picture_as(app, p, ""); }); })
KV_COMMAND(SaveWebAsCmd, "save web as", e2,
           { with_app_and_pic([](c_app0& app, Pic* p) { save_picture_for_web(app, p); }); })
KV_COMMAND(ExitCmd, "exit", e1, {
    c_windows* windows = get_windows();
    if (QWidget* form = windows ? windows->find_window(0) : nullptr)
        form->close();
})
KV_COMMAND(UndoCmd, "undo", e3, {
    Pic* p = pic();
    if (!p || !p->can_undo())
        return;
    params::undo_count_setting = std::min(params::undo_count_setting + 1, kUndoCounterLimit);
    p->undo();
})
KV_COMMAND(RedoCmd, "redo", e4, {
    if (Pic* p = pic())
        p->redo();
})
KV_COMMAND(CopyClipboardCmd, "copy clipboard", e5,
           { with_app_and_pic([](c_app0& app, Pic* p) { app.copy_to_clipboard(p); }); })
KV_COMMAND(CopyClipboardWithAlphaCmd, "copy clipboard with alpha", e5,
           { with_app_and_pic([](c_app0& app, Pic* p) { app.copy_to_clipboard_with_alpha(p); }); })
KV_COMMAND(CutCmd, "cut", e6, { with_app_and_pic([](c_app0& app, Pic* p) { app.cut_to_clipboard(p); }); })
KV_COMMAND(EraseCmd, "erase", e6, {
    if (Pic* p = pic())
        p->erase_selection();
})
KV_COMMAND(PasteClipboardCmd, "paste clipboard", e7,
           { with_app_and_pic([](c_app0& app, Pic* p) { app.paste_clipboard(p, 0); }); })
KV_COMMAND(PasteClipboardWithAlphaCmd, "paste clipboard with alpha", e7,
           { with_app_and_pic([](c_app0& app, Pic* p) { app.paste_clipboard(p, 1); }); })
KV_COMMAND(FillCmd, "fill", e8, { fill_with_brush(pic()); })
KV_COMMAND(NewLayerCmd, "new layer", e9, {
    with_layer([](Pic& p, Layer* l) {
        // The index is that of the current layer plus 1: with the current layer at 2, the new one
        // is asked for at 3. If no layer is made, the current one stays current.
        if (Layer* fresh = p.new_layer(layer_index_above(&p, l)))
            p.set_current_layer(fresh);
    });
})
KV_COMMAND(NewGroupCmd, "new group", e9, {
    with_layer([](Pic& p, Layer* l) {
        // Placed like a new layer, directly above the current one; the folder becomes current only
        // if it was made.
        if (Layer* folder = p.new_folder(layer_index_above(&p, l)))
            p.set_current_layer(folder);
    });
})
KV_COMMAND(ClearLayerCmd, "clear layer", e8, {
    with_layer([](Pic& p, Layer* l) {
        // Clearing comes first and does not depend on the application. The reset of the brush
        // type's points is an extra that is skipped when the application, its engine or a current
        // type is missing.
        p.clear_layer(l);
        c_app0* app = get_c_app0();
        if (app && app->brush_engine && app->brush_engine->current_type)
            app->brush_engine->current_type->reset_points();
    });
})
KV_COMMAND(DuplicateLayerCmd, "duplicate layer", e9,
           { with_layer_ops([](PicLayerOps& ops, Layer* l) { ops.duplicate_layer(l); }); })
KV_COMMAND(DuplicateFolderCmd, "duplicate folder", e10,
           { with_layer_ops([](PicLayerOps& ops, Layer* l) { ops.duplicate_folder(l, false); }); })
KV_COMMAND(DuplicateFolderVisibleOnlyCmd, "duplicate folder visible", e10,
           { with_layer_ops([](PicLayerOps& ops, Layer* l) { ops.duplicate_folder(l, true); }); })
KV_COMMAND(DeleteLayerCmd, "delete layer", e11,
           { with_layer_ops([](PicLayerOps& ops, Layer* l) { ops.delete_layer(l); }); })
KV_COMMAND(MergeDownLayerCmd, "merge down layer", e12,
           { with_layer_ops([](PicLayerOps& ops, Layer* l) { ops.merge_down(l); }); })
KV_COMMAND(DryLayerCmd, "dry layer", e12, { dry_layer(pic()); })
KV_COMMAND(ExtractLineCmd, "extract line", e9, { with_layer([](Pic& p, Layer* l) { extract_line(p, l); }); })
KV_COMMAND(VReverseLayerCmd, "v reverse layer", e13,
           { with_layer([](Pic& p, Layer* l) { flip_layer_vertical(p, l); }); })
KV_COMMAND(HReverseLayerCmd, "h reverse layer", e13,
           { with_layer([](Pic& p, Layer* l) { flip_layer_horizontal(p, l); }); })
KV_COMMAND(SelectAllCmd, "select all", e9, {
    if (Pic* p = pic())
        p->select_all();
})
KV_COMMAND(DeselectCmd, "deselect", e5, {
    if (Pic* p = pic())
        p->deselect();
})
KV_COMMAND(SelectInverseCmd, "select inverse", e5, {
    if (Pic* p = pic())
        p->invert_selection();
})
KV_COMMAND(SelectModifyExpandCmd, "select expand", e5, {
    c_app0* app = get_c_app0();
    if (app && pic())
        app->expand_selection_dialog();
})
KV_COMMAND(SelectModifyContractCmd, "select contract", e5, {
    c_app0* app = get_c_app0();
    if (app && pic())
        app->contract_selection_dialog();
})
KV_COMMAND(SelectModifyExpand1pxCmd, "select expand 1px", e5, {
    if (Pic* p = pic())
        p->expand_selection(1);
})
KV_COMMAND(SelectModifyContract1pxCmd, "select contract 1px", e5, {
    if (Pic* p = pic())
        p->contract_selection(1);
})
KV_COMMAND(SelectShowCmd, "show select", e1, {
    if (c_app0* app = get_c_app0())
        app->set_selection_visible(!params::view_option_30403);
})

#undef KV_COMMAND

void build_command_map(std::map<int32_t, Command*>& map)
{
    // Each call creates a full set of objects. The order of the rows does not matter, since the
    // map sorts by id. A row here takes its id away from the block rules and handlers, because the
    // dispatcher then runs only the object: 0x8302 is answered here, while 0x8303 has no row and
    // goes to the edit block.
    const std::pair<int32_t, Command*> entries[] = {
        {0x8201, new NewCmd},
        {0x8205, new New2Cmd},
        {0x8202, new OpenCmd},
        {0x8203, new SaveCmd},
        {0x8204, new SaveAsCmd},
        {0x8206, new SaveWebAsCmd},
        {0x8220, new ExitCmd},
        {0x8301, new UndoCmd},
        {0x8302, new RedoCmd},
        {0x8311, new CopyClipboardCmd},
        {0x8326, new CopyClipboardWithAlphaCmd},
        {0x8312, new CutCmd},
        {0x8314, new EraseCmd},
        {0x8313, new PasteClipboardCmd},
        {0x8325, new PasteClipboardWithAlphaCmd},
        {0x830A, new FillCmd},
        {0x8501, new NewLayerCmd},
        {0x8539, new NewGroupCmd},
        {0x850A, new ClearLayerCmd},
        {0x8502, new DuplicateLayerCmd},
        {0x8517, new DuplicateFolderCmd},
        {0x8518, new DuplicateFolderVisibleOnlyCmd},
        {0x8503, new DeleteLayerCmd},
        {0x8504, new MergeDownLayerCmd},
        {0x8552, new DryLayerCmd},
        {0x8510, new ExtractLineCmd},
        {0x8512, new VReverseLayerCmd},
        {0x8511, new HReverseLayerCmd},
        {0x8601, new SelectAllCmd},
        {0x8602, new DeselectCmd},
        {0x8603, new SelectInverseCmd},
        {0x8610, new SelectModifyExpandCmd},
        {0x8611, new SelectModifyContractCmd},
        {0x8630, new SelectModifyExpand1pxCmd},
        {0x8631, new SelectModifyContract1pxCmd},
        {0x8613, new SelectShowCmd},
    };
    // When the id is already in the map, emplace leaves the old entry and reports false, and the
    // new object is deleted here because nothing else owns it. A second call on the same map thus
    // frees its whole new set. Objects that were taken in belong to the map's user. Deleting
    // through Command* requires that class to have a virtual destructor.
    for (const auto& entry : entries)
        if (!map.emplace(entry).second)
            delete entry.second;
}

}  // namespace paint
