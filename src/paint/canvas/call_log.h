#pragma once
// The operations of tools, interaction modes and services that are not built yet keep their
// names and do nothing but leave a line here, so that the routes reaching them can be checked.
// The log keeps the newest lines only.
#include <string>
#include <vector>

namespace paint {

// The lines, oldest first (at most kCallLogSize).
const std::vector<std::string>& canvas_call_log();
void clear_canvas_call_log();
void log_canvas_call(const std::string& name);
// Whether the name is in the log.
bool canvas_call_logged(const std::string& name);

constexpr size_t kCallLogSize = 512;

}  // namespace paint
