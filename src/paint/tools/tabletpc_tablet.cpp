/*
 * Samples the pointer pen once per poll: the client point becomes a screen position, the scaled
 * pressure joins it in a pooled packet, and file_packet puts that in a stroke list.
 */
#include "paint/tools/tabletpc_tablet.h"

#include <algorithm>

#include "paint/base/input_devices.h"

namespace paint {

c_tabletpc_tablet::c_tabletpc_tablet(HWND owner) : c_tablet(owner)
{
    max_pressure = 1024;
    out_org_x = out_org_y = 0;
    out_ext_x = out_ext_y = 1;
}

void c_tabletpc_tablet::poll(int px, int py)
{
    POINT at{px, py};
    ClientToScreen(owner, &at);
    // The count is still 0 only for the first poll after begin_stroke, so this must run before the
    // increment below.
    const double p = pressure_of(pointer_pressure(), max_pressure, count == 0);
    c_packet* packet = new_packet();
    *packet = c_packet();
    packet->x = packet->orig_x = at.x;
    packet->y = packet->orig_y = at.y;
    packet->pressure = packet->orig_pressure = p;
    pressure = p;
    status = azimuth = altitude = 0;
    ++count;
    tablet_cursors& state = tablet_state();
    if (state.first_cursor_id == -1)
        state.first_cursor_id = 0;
    if (state.stroke_cursor_id == -1)
        state.stroke_cursor_id = 0;
    file_packet(packet);
}

}  // namespace paint
