#pragma once
// A command object: one of the most used editing commands as a stateless object that answers its
// name, whether it may run now, and what it does. The dispatcher keeps one of each in its command
// map, keyed by id, for the life of the process; for these ids the object alone decides.
#include <string>

namespace paint {

class Command {
public:
    virtual ~Command() = default;
    // A short English name ("undo", "copy clipboard").
    virtual std::string name() const = 0;
    virtual void execute() = 0;
    virtual bool enabled() const = 0;
    // Always false: menus take the checked state of an id from is_command_checked.
    virtual bool checked() const { return false; }
};

}  // namespace paint
