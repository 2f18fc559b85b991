// A stroke's picture refresh paced to the screen: the moves of a fast pointer between two
// refreshes share one re-composite, and no move waits more than about a share of a frame.
#include "paint/brush_engine/brush_engine.h"
#include "paint/picture/pic.h"
#include "platform/win32_time.h"
#include "platform/win32_timer.h"

namespace paint {

namespace {

// At most one refresh in this many milliseconds: half a frame of a 60 Hz display, so that a
// move held back still reaches the screen within the frame.
constexpr uint32_t kRefreshShareMs = 8;

// The engine whose held refresh the timer runs.
BrushEngine* g_timed_engine = nullptr;

void WINAPI held_refresh_tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_timed_engine)
        g_timed_engine->run_held_refresh();
}

}  // namespace

void BrushEngine::refresh_picture_in_frame()
{
    const uint32_t since = timeGetTime() - last_refresh;
    if (!picture || !refreshed_in_stroke || !held_refresh_timer || since >= kRefreshShareMs) {
        refresh_picture_now();
        return;
    }
    if (!picture->held_refresh)
        picture->held_refresh = [this] { refresh_picture_now(); };
}

void BrushEngine::run_held_refresh()
{
    if (picture && picture->held_refresh)
        refresh_picture_now();
    else
        stop_held_refresh_timer();  // nothing came since: the next move refreshes at once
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
    if (g_timed_engine == this)
        g_timed_engine = nullptr;
}

}  // namespace paint
