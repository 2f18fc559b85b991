// A stroke's picture refresh paced to the screen: the moves of a fast pointer between two
// refreshes share one re-composite, no move waits more than about a share of a frame, and the
// last move before the pointer rests shows a few milliseconds after it. A move never refreshes
// in its own handler: the refresh it calls for runs once the input already waiting is handled, so
// the moves that waited out a busy moment are painted together and shown by one refresh.
#include <QCoreApplication>
#include <utility>

#include "paint/brush_engine/brush_engine.h"
#include "paint/picture/pic.h"
#include "platform/win32_time.h"
#include "platform/win32_timer.h"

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
        refresh_picture_now();
        return;
    }
    if (!picture->held_refresh)
        picture->held_refresh = [this] { refresh_picture_now(); };
    const uint32_t since = timeGetTime() - last_refresh;
    if (!refreshed_in_stroke || !held_refresh_timer || since >= kRefreshShareMs)
        queue_behind_waiting_input(this);
    else
        g_rest_timer = SetTimer(nullptr, g_rest_timer, kRestMs, rest_tick);
}

void BrushEngine::run_held_refresh()
{
    if (picture && picture->held_refresh)
        refresh_picture_now();
    else
        stop_held_refresh_timer();  // nothing came since: the next move queues its refresh at once
}

void BrushEngine::refresh_picture_now()
{
    refreshed_in_stroke = true;
    last_refresh = timeGetTime();
    refresh_picture();
    // A move held from now on is refreshed a share after this refresh at the latest.
    if (!picture)
        return;
    held_refresh_timer = SetTimer(nullptr, 0, kRefreshShareMs, held_refresh_tick);
    if (held_refresh_timer)
        g_timed_engine = this;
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
