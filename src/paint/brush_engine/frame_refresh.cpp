// A stroke's picture refresh paced to the screen: the moves of a fast pointer between two
// refreshes share one re-composite, no move waits more than about a share of a frame, and the
// last move before the pointer rests shows a few milliseconds after it. A move does not refresh
// in its own handler: the refresh it calls for runs once the input already waiting is handled, so
// the moves that waited out a busy moment are painted together and shown by one refresh.
//
// A backlog is the exception. Moves that waited long (a busy or starved machine) are all handed
// over at once, and neither the queued refresh nor the timers run until the last is painted:
// painting is the cost (about a millisecond a move on a big picture zoomed out), so the screen
// would stay still for seconds and then show the whole stroke at once. So once the painting since
// the last refresh has taken kPaintingPerRefreshUs of the thread's processor time, the move's
// handler refreshes at once and sends the view's pixels to the screen: the stroke grows a frame
// at a time while the program catches up, its start after the first half frame of painting. Such
// a refresh, but the stroke's first, leaves the smoothing's provisional tail undrawn (the moves
// after it put the tail back at once) to the refresh queued behind the backlog; the first draws
// it, or a stroke's start would show only once the smoothing's window had filled. The release's own feed is left to the
// stroke's end, which refreshes it. Processor time, not the clock, because on
// a starved machine the clock runs on while the thread waits for a processor, and a rule on the
// clock would refresh after every move there, costing the catching up more than it shows; and a
// quiet pointer never paints that long between two frames, so it keeps the shared refreshes.
//
// The refreshes paced here draw the provisional tail, write the sheet back, re-composite and go on
// with the sheet's giving back for about kRecompositeShareUs of the thread's processor time, the
// tiles in the order they were painted, and leave the rest owed: the refresh of a backlog then
// holds the thread for half a frame of its own time, not for the whole stroke's tiles at once.
// Processor time here too: a share of the clock leaves a starved thread little of each refresh,
// so a slow pointer's refreshes fall behind it. What is owed stays held and is queued again
// behind the waiting input, until nothing is left; whatever reads the picture
// (flush_held_refresh) takes all of it, a repaint or an idle step (step_held_refresh) a share.
// A refresh run behind the waiting input or by a timer sends the view's pixels to the screen
// itself, as the move's handler does: the view's own paint waits behind the window system's
// input, and a starved program always has some waiting.
//
// The release's end is paced the same way (end_stroke_in_frames): a refresh within a share, and
// the end at once when nothing is left, as a program that keeps up with its input always finds;
// else the rest in paced refreshes, the picture's paint ended after the last, so that the release
// of a stroke drawn behind a backlog does not hold the thread for all the backlog's tiles.
#include <QCoreApplication>
#include <utility>

#include "paint/brush_engine/brush_engine.h"
#include "paint/picture/pic.h"
#include "platform/win32_time.h"
#include "platform/win32_timer.h"
#include "platform/win32_window.h"

namespace paint {

namespace {

// At most one refresh in this many milliseconds: three quarters of a frame of a 60 Hz display.
// A move held back still reaches the screen within the frame, the rest of it left for the
// re-composite, the view's render and the blit; the refreshes a display could not show (every
// other one at half a frame) are not made.
constexpr uint32_t kRefreshShareMs = 12;

// A move held when the pointer comes to rest is refreshed this long after it, without waiting for
// the rest of the share: the stroke's end shows at once. Moves that keep coming sooner (a fast
// pointer) restart the wait and still share the refresh.
constexpr uint32_t kRestMs = 3;

// A stroke is refreshed once the painting since its last refresh took this much of the thread's
// processor time, input waiting or not: two frames of a 60 Hz display, so that a backlog shows at
// some 30 frames a second of the program's own time.
constexpr uint64_t kPaintingPerRefreshUs = 33000;

// A stroke's first refresh comes once its painting took this much, half a frame: a stroke begun
// behind a backlog shows its start within a frame of the program's own time, not two.
constexpr uint64_t kPaintingBeforeFirstRefreshUs = 8000;

// A paced refresh draws the provisional tail, writes the sheet back, re-composites and gives the
// sheet's memory back for about this many microseconds of the thread's processor time (whole tail
// moves and groups of tiles): half a frame, the view's render and the blit of the rest of it to
// come.
constexpr uint32_t kRecompositeShareUs = 8000;

// The engine whose held refresh the timers run, and the timer of the pointer's rest (0: none).
BrushEngine* g_timed_engine = nullptr;
UINT_PTR g_rest_timer = 0;

// The engine whose refresh runs behind the input waiting now (null: none), and whether that run
// is posted.
BrushEngine* g_queued_engine = nullptr;
bool g_run_posted = false;

void run_queued_refresh()
{
    g_run_posted = false;
    if (BrushEngine* engine = std::exchange(g_queued_engine, nullptr))
        engine->run_held_refresh();
}

// Posted events are taken after the input the window system has already handed over.
void queue_behind_waiting_input(BrushEngine* engine)
{
    g_queued_engine = engine;
    if (g_run_posted)
        return;
    g_run_posted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), run_queued_refresh, Qt::QueuedConnection);
}

void WINAPI held_refresh_tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_timed_engine)
        g_timed_engine->run_held_refresh();
}

void stop_rest_timer()
{
    if (g_rest_timer)
        KillTimer(nullptr, g_rest_timer);
    g_rest_timer = 0;
}

void WINAPI rest_tick(HWND, UINT, UINT_PTR, DWORD)
{
    stop_rest_timer();
    if (g_timed_engine)
        g_timed_engine->run_held_refresh();
}

}  // namespace

void BrushEngine::refresh_picture_in_frame()
{
    if (!picture || !QCoreApplication::instance()) {
        refresh_picture_now(0);
        return;
    }
    hold_refresh();
    const uint64_t painting_due = refreshed_in_stroke ? kPaintingPerRefreshUs : kPaintingBeforeFirstRefreshUs;
    if (!ending && kv_thread_cpu_us() - cpu_at_refresh >= painting_due) {
        refresh_leaves_tail = refreshed_in_stroke;
        refresh_picture_now(kRecompositeShareUs, true);
        return;
    }
    const uint32_t since = timeGetTime() - last_refresh;
    if (!refreshed_in_stroke || !held_refresh_timer || since >= kRefreshShareMs)
        queue_behind_waiting_input(this);
    else
        g_rest_timer = SetTimer(nullptr, g_rest_timer, kRestMs, rest_tick);
}

void BrushEngine::run_held_refresh()
{
    if (picture && picture->held_refresh)
        refresh_picture_now(kRecompositeShareUs, true);
    else
        stop_held_refresh_timer();  // nothing came since: the next move queues its refresh at once
}

void BrushEngine::refresh_picture_now(uint32_t recomposite_share, bool to_screen)
{
    refreshed_in_stroke = true;
    last_refresh = timeGetTime();
    recomposite_share_us = recomposite_share;
    refresh_picture();
    recomposite_share_us = 0;
    // Before the rest is queued: the posted events this sends would otherwise take the queued
    // refresh with them at once, ahead of the input waiting.
    if (to_screen)
        GdiFlush();
    cpu_at_refresh = kv_thread_cpu_us();
    if (!picture)
        return;
    if (end_waits && !picture->recomposite_owed()) {
        end_paint_now();
        return;
    }
    // A move held from now on is refreshed a share after this refresh at the latest.
    held_refresh_timer = SetTimer(nullptr, 0, kRefreshShareMs, held_refresh_tick);
    if (held_refresh_timer)
        g_timed_engine = this;
    // The tiles left owed, and a tail left waiting, are the next refresh's, after the input
    // waiting now.
    if (!picture->recomposite_owed() && !tail_waits)
        return;
    hold_refresh();
    queue_behind_waiting_input(this);
}

void BrushEngine::end_stroke_in_frames()
{
    if (end_waits) {
        finish_ended_stroke();
        return;
    }
    close_stroke();
    if (!picture)
        return;
    if (!QCoreApplication::instance()) {
        end_paint_now();
        return;
    }
    end_waits = true;
    picture->stroke_end_waits = true;
    refresh_picture_now(kRecompositeShareUs);
}

// Whatever reads the picture before the held refresh runs takes all that is owed; whatever only
// shows it takes a paced refresh's share.
void BrushEngine::hold_refresh()
{
    if (!picture->held_refresh)
        picture->held_refresh = [this](bool whole) { refresh_picture_now(whole ? 0 : kRecompositeShareUs); };
}

void BrushEngine::drop_held_refresh()
{
    if (picture)
        picture->held_refresh = nullptr;
    stop_held_refresh_timer();
}

void BrushEngine::stop_held_refresh_timer()
{
    if (held_refresh_timer)
        KillTimer(nullptr, held_refresh_timer);
    held_refresh_timer = 0;
    if (g_queued_engine == this)
        g_queued_engine = nullptr;
    if (g_timed_engine != this)
        return;
    g_timed_engine = nullptr;
    stop_rest_timer();
}

}  // namespace paint
