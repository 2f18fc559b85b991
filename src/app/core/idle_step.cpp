// Part of c_app0.
// The idle step, the registries of idle handlers, timed user-interface objects and application
// messages, and the deferred deletion of closed views and pictures.
#include "app/core/app_object.h"
#include "app/core/view_ops.h"
#include "app/core/auto_save.h"
#include "app/base/idle_handler.h"
#include "app/forms/transform/transform_dialog.h"
#include "app/core/native_hosts.h"
#include "paint/canvas/canvas_view.h"
#include "app/core/form_services.h"
#include "app/core/plugin_events.h"
#include "paint/tools/tool_data.h"
#include "app/core/windows.h"
#include "core/vcvcl/tapplication.h"
#include "paint/canvas/c_view.h"
#include "paint/brush_engine/brush_engine.h"
#include "paint/filter/filter.h"
#include "paint/picture/pic.h"
#include "paint/picture/pic_thumbnails.h"
#include "paint/seams/app_picture_services.h"
#include "paint/undo/temp_files.h"
#include "paint/view/view_devices.h"
#include "platform/win32_time.h"

namespace paint {

namespace {

// Counts the idle steps running on the stack (a modal loop inside a message runs another).
class depth_guard {
public:
    explicit depth_guard(int& depth) : depth_(depth) { ++depth_; }
    // Lowers the count on every way out of the block, including an exception thrown by a message.
    ~depth_guard() { --depth_; }
    depth_guard(const depth_guard&) = delete;
    depth_guard& operator=(const depth_guard&) = delete;

private:
    int& depth_;
};

// The next band of the current view's selection outline, with the stripes' phase that the main
// window's ant timer moves on; unfinished while the pass has rows left.
void step_outline(c_view* view, bool* all_done)
{
    CanvasView* canvas = c_view_canvas_view(view);
    // Returning here leaves all_done as it was, so a finished or held outline does not keep the
    // idle step going.
    if (!canvas || canvas->held_navigation || canvas->outline_row >= canvas->height)
        return;
    canvas->step_selection_outline(selection_outline_phase());
    if (canvas->outline_row < canvas->height)
        *all_done = false;
}

}  // namespace

// Works in a fixed order: held refresh and auto-saves, queued messages, then either the modal
// form's step alone or the full step of deletion, drawing, compression, thumbnails and handlers. A
// stroke in progress ends the step before anything is deleted or drawn.
void c_app0::on_idle(uint8_t* done)
{
    Pic* pic = get_current_pic();
    if (pic)
        pic->step_held_refresh();
    auto_save(pic);
    auto_save_diff(pic);
    {
        // The count is raised only around the messages. A modal loop started by a message
        // therefore runs its own on_idle at depth 1 or more, where delete_closed does nothing,
        // while the outer step is back at its former depth when it reaches delete_closed.
        const depth_guard guard(idle_depth_);
        while (!app_messages.empty()) {
            c_app_message* message = app_messages[0];
            // The message leaves the queue before it executes; otherwise a nested idle step would
            // find it at the front and run it again. Messages queued meanwhile are picked up by
            // the same loop, which tests the queue anew each turn.
            app_messages.erase_range(0, 1);
            std::unique_ptr<c_app_message> owned(message);
            owned->execute();
        }
    }
    if (modal_form) {
        bool idle = *done != 0;
        modal_form->idle_step(idle);
        *done = idle ? 1 : 0;
        return;
    }
    const uint32_t start = timeGetTime();
    // Fetched again because a message may have changed the current picture; the same is done after
    // delete_closed, which can switch the current view.
    pic = get_current_pic();
    if (pic && pic_is_painting(pic))
        return;
    if (tool_data)
        tool_data->poll_modifier_keys();
    delete_closed();
    pic = get_current_pic();

    const bool motion = gamepad_view_moved || mouse3d_view_moved;
    // The usual budget is 40 + 20 = 60 ms, cut to 10 + 6 = 16 ms while a device moves the view.
    // Tool 4 replaces only the base, giving 300 + 20 = 320 ms without motion.
    const int32_t base = motion ? 10 : 40;
    const int32_t extra = motion ? 6 : 20;
    int32_t budget;
    if (filter_preview) {
        budget = 40;
        bool idle = *done != 0;
        filter_preview->idle_step(budget, idle);
        *done = idle ? 1 : 0;
        budget += 20;
    } else {
        budget = (get_current_tool() == 4 ? 300 : base) + extra;
    }
    const uint32_t deadline = timeGetTime() + static_cast<uint32_t>(budget);

    if (brush_engine)
        brush_engine->refresh_pressure_tables();
    // Steps that take all_done report through this copy, which can only clear done further down;
    // temp_files, the thumbnails and the handlers write to done directly.
    bool all_done = *done != 0;
    if (current_view_) {
        current_view_->timed_update(&budget, &all_done);
        // The other views of the same picture get only what the current view has left of the
        // budget.
        for (int i = 0; i < open_views.size() && budget > 0; ++i)
            if (open_views[i]->picture == current_view_->picture)
                open_views[i]->timed_update(&budget, &all_done);
    }
    if (temp_files)
        temp_files->idle_step(&budget, done);
    idle_native_hosts(deadline, &budget, &all_done);
    if (pic) {
        // This limit counts 100 ms from start, whatever is left of budget.
        pic->idle_compress(start + 100);
        if (budget > 0)
            update_thumbnails(pic, &budget, done, 2);
    }
    // The outline's bands only while the program is the active application.
    const TApplication* toolkit = toolkit_application();
    if (current_view_ && (!toolkit || toolkit->active))
        step_outline(current_view_, &all_done);
    if (!all_done)
        *done = 0;
    plugin_notify_idle(deadline);
    const uint32_t handlers_start = timeGetTime();
    for (int i = 0; i < idle_handlers.size(); ++i) {
        // The time is tested between handlers, so one that has started always finishes. Once more
        // than 10 ms have gone, the rest are left out and done is cleared to show that work
        // remains.
        if (timeGetTime() - handlers_start > 10) {
            *done = 0;
            break;
        }
        // Priority 3 is the value c_idle_handler_low registers with; handlers added with another
        // priority are passed over here.
        if (idle_handlers[i]->priority == 3)
            idle_handlers[i]->on_idle(budget, done);
    }
    if (c_windows* windows = get_windows())
        windows->end_idle_step();
}

// One busy open picture holds back the deletion of every closed view and picture, not just its
// own. A running command or an idle step still on the stack does the same, as their callers may
// hold pointers to these objects.
bool c_app0::deletion_allowed() const
{
    if (idle_depth_ > 0 || command_depth > 0)
        return false;
    for (int i = 0; i < open_pictures.size(); ++i)
        if (open_pictures[i]->running_command != 0 || pic_is_painting(open_pictures[i]))
            return false;
    return true;
}

void c_app0::delete_closed()
{
    if (!deletion_allowed())
        return;
    // A closed view that is still current gives way to the newest open view first.
    if (current_view_ && closed_views.index_of(current_view_) >= 0)
        set_current_view(open_views.empty() ? nullptr : open_views[open_views.size() - 1]);
    // A closed picture's stroke whose end waits lets go of it first.
    for (int i = 0; i < closed_pictures.size(); ++i)
        closed_pictures[i]->finish_ended_stroke();
    // The closed list is emptied into a local one first, so a view closed during the deletions
    // lands in closed_views and waits for a later step. Views go before pictures because a view
    // holds a pointer to its picture.
    ptrvector<c_view> views;
    views.swap(closed_views);
    for (int i = 0; i < views.size(); ++i)
        delete views[i];
    views.resize(0);
    ptrvector<Pic> pictures;
    pictures.swap(closed_pictures);
    for (int i = 0; i < pictures.size(); ++i)
        delete pictures[i];
    pictures.resize(0);
}

void c_app0::tick_timed_ui()
{
    for (int i = 0; i < timer_uis.size(); ++i)
        timer_uis[i]->on_ui_tick(i);
}

void c_app0::add_idle_handler(c_idle_handler* handler, int priority)
{
    handler->priority = priority;
    idle_handlers.push_back(handler);
}

void c_app0::remove_idle_handler(c_idle_handler* handler)
{
    idle_handlers.remove(handler);
}

void c_app0::add_timer_ui(c_timer_ui* object)
{
    timer_uis.push_back(object);
}

void c_app0::remove_timer_ui(c_timer_ui* object)
{
    timer_uis.remove(object);
}

// The queue takes ownership: on_idle deletes the message after executing it. Null is dropped here
// because on_idle executes whatever it finds.
void c_app0::add_app_message(c_app_message* message)
{
    if (message)
        app_messages.push_back(message);
}

c_idle_handler_low::c_idle_handler_low()
{
    // When no complete application exists the handler stays unregistered, and nothing here
    // registers it later.
    if (c_app0* app = get_complete_app())
        app->add_idle_handler(this, 3);
}

c_idle_handler_low::~c_idle_handler_low()
{
    // The list holds plain pointers, so the handler has to leave it before its memory goes.
    if (c_app0* app = get_complete_app())
        app->remove_idle_handler(this);
}

c_timer_ui::c_timer_ui()
{
    if (c_app0* app = get_complete_app())
        app->add_timer_ui(this);
}

c_timer_ui::~c_timer_ui()
{
    if (c_app0* app = get_complete_app())
        app->remove_timer_ui(this);
}

}  // namespace paint
