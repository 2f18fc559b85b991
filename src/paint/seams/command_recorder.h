#pragma once
// Receives the ids of the commands that run on a picture while it is set (the application
// core's command recording).
#include <cstdint>

namespace paint {

class CommandRecorder {
public:
    virtual ~CommandRecorder() = default;
    // A command with the id started; `recorder` is the one given with it.
    virtual void command_started(int32_t id, CommandRecorder* recorder) = 0;
};

}  // namespace paint
