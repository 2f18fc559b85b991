/*
 * Runs one stored notice on request, on the caller's thread, so the caller waits until the notice
 * returns.
 */
#include "paint/seams/recorder_window.h"

#include <utility>

namespace {

std::function<void()>& recorder_notice()
{
    static std::function<void()> notice;
    return notice;
}

}  // namespace

void notify_recorder_window()
{
    if (recorder_notice())
        recorder_notice()();
}

void set_recorder_window(std::function<void()> notice)
{
    recorder_notice() = std::move(notice);
}
