/*
 * Builds and tears down a picture, and gives callers that hold only a CPicture or a possibly null
 * Pic a few guarded queries. The constructor checks its arguments, then creates the parts in
 * dependency order. Destruction drops the compositing tree first and leaves the rest to member
 * order, where teardown steps call back into the small release methods here. Path calls are
 * forwarded to PicPaths, and the running command is tracked for a recorder.
 */
#include "paint/picture/pic.h"

#include <cstring>

#include "paint/base/kv_bad_alloc.h"
#include "paint/bitmap/dib.h"
#include "paint/bitmap/dib_cache.h"
#include "paint/layer/alpha_channel.h"
#include "paint/layer/layer.h"
#include "paint/layer/layer_node.h"
#include "paint/picture/paper.h"
#include "paint/picture/pic_layer_ops.h"
#include "paint/picture/pic_paths.h"
#include "paint/picture/pic_tiles.h"
#include "paint/picture/anime_logger.h"
#include "paint/seams/app_picture_services.h"
#include "paint/seams/app_registry.h"
#include "paint/seams/command_recorder.h"
#include "paint/seams/form_title.h"
#include "paint/settings/config.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/undo/undo_data.h"

namespace paint {

namespace {

bool valid_side(int pixels)
{
    return pixels >= 1 && pixels <= kMaxPictureSide;
}

// Null comes back for a null pointer and for any CPicture that is not a Pic, so callers need just
// one check.
Pic* as_pic(CPicture* picture)
{
    return dynamic_cast<Pic*>(picture);
}

}  // namespace

Pic::Pic(TileMgr* tiles, int w, int h) : tile_mgr(tiles), layers(this)
{
    // A throw here skips ~Pic, but members already constructed are still destroyed, teardown steps
    // included. Those steps therefore have to cope with a picture whose later parts were never
    // made.
    if (!tiles || !valid_side(w) || !valid_side(h))
        throw "error";
    // Set before the calls below, because make_reduced_caches reads these members rather than the
    // parameters.
    width = w;
    height = h;
    register_picture_handle(this, handle);
    layer_ops = std::make_unique<PicLayerOps>(this);
    sc_tile_mgr = get_sc_tile_mgr();

    // Rounds up so a partial tile at the edge counts: a width of 64 gives 1 column, 65 gives 2.
    cols = (w + 63) / 64;
    rows = (h + 63) / 64;
    init_compositing();
    make_reduced_caches();
    paper = std::make_unique<c_paper>(this, w, h);
    // The undo stacks start with the bottom marker; no listener is told.
    paths = std::make_unique<PicPaths>(listeners);
    layers.resize_composites(w, h);
    drawing_log = new c_anime_logger;
}

Pic::~Pic()
{
    // Done in the body, while the layers and all other members still exist.
    drop_tree();
    // The rest goes with the members, in the reverse order of their declaration.
}

void Pic::delete_alpha_channels()
{
    for (int i = 0; i < alpha_channels.size(); ++i)
        delete alpha_channels[i];
    // Empties the list so that no deleted pointer stays in it.
    alpha_channels.resize(0);
}

void Pic::release_objects()
{
    // The manager is null when the constructor refused a null one; there is then nothing to drop.
    if (tile_mgr)
        drop_compositing();
}

void Pic::drop_drawing_paths()
{
    // Still null if the constructor threw before creating it. In a normal teardown this step runs
    // before paths itself is destroyed, because it is declared later.
    if (paths)
        paths->drop_drawing_paths();
}

void Pic::make_reduced_caches()
{
    // 2 << i yields the scales 2, 4 and 8, the slots reduced_cache looks up.
    for (int i = 0; i < 3; ++i)
        reduced_caches[i] = std::make_unique<c_dib_cache>(this, width, height, 2 << i);
}

// Each copy reads the one before it, so they go from 1/2 to 1/8.
void Pic::update_reduced_caches(int col, int row)
{
    for (const auto& cache : reduced_caches)
        cache->update_tile(col, row);
}

const c_dib_cache* Pic::reduced_cache(int scale) const
{
    switch (scale) {
    case 2: return reduced_caches[0].get();
    case 4: return reduced_caches[1].get();
    case 8: return reduced_caches[2].get();
    default: return nullptr;
    }
}

int32_t Pic::tile_composite_version(int col, int row) const
{
    return static_cast<int32_t>(tile_version(col, row));
}

Pic* Pic::current()
{
    return get_current_pic();
}

void Pic::set_running_command(int32_t id, CommandRecorder* recorder)
{
    if (log_recording_enabled())
        drawing_log->log_command(id);
    // The recorder told is the one stored by an earlier call; the new one is only passed along.
    // Without one, in developer mode, starting 7 while 5 still runs puts the name of 5 in the form
    // title. Repeating the same id or passing 0 reports nothing.
    if (id != 0) {
        if (command_recorder)
            command_recorder->command_started(id, recorder);
        else if (running_command != 0 && running_command != id && developer_mode)
            set_current_form_title("error " + command_name(running_command));
    }
    // Stored last, since the checks above need the previous values; the new id takes over even
    // after a reported clash.
    running_command = id;
    command_recorder = recorder;
}

void Pic::relay_to_listeners_6(intptr_t a, intptr_t b, intptr_t c, intptr_t d)
{
    listeners.notify(&PicListener::relay6, a, b, c, d);
}

void Pic::show_path(Path* path, int32_t code, bool redraw) { paths->show_path(path, code, redraw); }
void Pic::show_subpath(SubPath* sub_path, int32_t code, bool redraw)
{
    paths->show_subpath(sub_path, code, redraw);
}
Path* Pic::new_work_path() { return paths->new_work_path(); }
void Pic::drop_work_subpath() { paths->drop_work_subpath(); }
void Pic::add_work_subpath(const SubPath* sub_path) { paths->add_work_subpath(sub_path); }
void Pic::new_work_subpath() { paths->new_work_subpath(); }
void Pic::replace_work_subpath(SubPath* sub_path) { paths->replace_work_subpath(sub_path); }
void Pic::reset_ruler_path() { paths->reset_ruler_path(); }
void Pic::begin_ruler_subpath() { paths->begin_ruler_subpath(); }
void Pic::add_ruler_subpath(const SubPath* sub_path) { paths->add_ruler_subpath(sub_path); }
void Pic::drop_ruler_subpath() { paths->drop_ruler_subpath(); }
Path* Pic::new_selection_path() { return paths->new_selection_path(); }
void Pic::new_selection_subpath() { paths->new_selection_subpath(); }
void Pic::set_selection_subpath(SubPath* sub_path) { paths->set_selection_subpath(sub_path); }
void Pic::begin_temp_path() { paths->begin_temp_path(); }
Path* Pic::new_saved_path(const std::string& name) { return paths->new_saved_path(name); }
void Pic::set_current_path(Path* path) { paths->set_current_path(path); }
int Pic::path_count() const { return paths->path_count(); }
Path* Pic::path_at(int index) const { return paths->path_at(index); }

PicLayerOps* pic_layer_ops(Pic* pic)
{
    return pic ? pic->layer_ops.get() : nullptr;
}

bool pic_is_unmodified(Pic* pic)
{
    const UndoData* top = pic ? pic->stacks.top() : nullptr;
    // A null picture or a stack without a top counts as modified.
    return top && (top->kind == UNDO_NONE || top->kind == UNDO_SAVED);
}

bool picture_is_unmodified(CPicture* picture)
{
    return pic_is_unmodified(as_pic(picture));
}

uint8_t current_layer_is_visible(CPicture* picture)
{
    const Pic* pic = as_pic(picture);
    return pic && pic->current_layer() ? pic->current_layer()->visible : 0;
}

bool pic_is_painting(CPicture* picture)
{
    const Pic* pic = as_pic(picture);
    // Tests the context, not paint_kind, so an operation begun with a null context reads as not
    // painting.
    return pic && pic->stroke_context;
}

void pic_add_listener(Pic* pic, PicListener* listener)
{
    if (pic)
        pic->add_listener(listener);
}

void pic_remove_listener(Pic* pic, PicListener* listener)
{
    if (pic)
        pic->remove_listener(listener);
}

}  // namespace paint
