#include "paint/canvas/call_log.h"

#include <algorithm>

namespace paint {

namespace {
std::vector<std::string> lines;
}  // namespace

const std::vector<std::string>& canvas_call_log() { return lines; }

void clear_canvas_call_log() { lines.clear(); }

void log_canvas_call(const std::string& name)
{
    // The ghosts are drawn on every move: the log drops its older half at once instead of
    // shifting one line per call.
    if (lines.size() >= kCallLogSize)
        lines.erase(lines.begin(), lines.begin() + kCallLogSize / 2);
    lines.push_back(name);
}

bool canvas_call_logged(const std::string& name)
{
    return std::find(lines.begin(), lines.end(), name) != lines.end();
}

}  // namespace paint
