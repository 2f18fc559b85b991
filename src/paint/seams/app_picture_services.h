#pragma once
// The services of the application core that the picture calls. The application object is not
// built into this library yet: there is no current picture; command names come from the
// configuration's command table.
#include <string>

namespace paint {
class Pic;
}

// The application's current picture; null when there is none (no application object yet).
paint::Pic* get_current_pic();
// The name of a command from the command table: empty for 0, the id in decimal when the table
// has no such id.
std::string command_name(int id);
