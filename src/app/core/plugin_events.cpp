/*
 * Passes application events to whichever plug-in callbacks are set at that moment: each broadcast
 * looks up the one shared hook table, made on first use, and skips an empty slot.
 */
#include "app/core/plugin_events.h"

plugin_event_hooks& plugin_event_services()
{
    static plugin_event_hooks hooks;
    return hooks;
}

void plugin_notify_active_picture(int picture_id)
{
    if (plugin_event_services().active_picture)
        plugin_event_services().active_picture(picture_id);
}

void plugin_notify_idle(uint32_t deadline_ms)
{
    if (plugin_event_services().idle)
        plugin_event_services().idle(deadline_ms);
}

void plugin_notify_app_state_changed(int state)
{
    if (plugin_event_services().app_state_changed)
        plugin_event_services().app_state_changed(state);
}
