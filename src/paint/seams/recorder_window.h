#pragma once
// The companion recorder program, a separate process whose window the application finds by its
// title "KovralRecorder" and notifies after each stroke. The application object that finds it is
// not built into this library: finding the window installs its notice here, and while none is
// installed no recorder is present.
#include <functional>

// Sends the recorder's window its notice (message 0x9B03); nothing without a recorder.
void notify_recorder_window();
// Installs the notice of a found recorder window; an empty function forgets the recorder.
void set_recorder_window(std::function<void()> notice);
