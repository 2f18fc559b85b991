#pragma once
// The application's side of the main window's timers (the application object defines them).
#include <cstdint>

// One idle step with the flag; true while a game controller or the 3D mouse moves a view.
void app_run_idle_step(uint8_t* done);
bool app_view_in_motion();
// True while a stroke is in progress on the current picture.
bool app_stroke_in_progress();
// on_ui_tick of every timed user-interface object.
void app_tick_timed_ui();
