/*
 * Passes key presses and releases to one stored receiver, with a flag that is true for a press.
 */
#include "app/seams/key_dispatch.h"

#include <utility>

namespace {

app_key_receiver& installed_receiver()
{
    static app_key_receiver receiver;
    return receiver;
}

}  // namespace

void app_key_down(int key, int low_byte)
{
    if (installed_receiver())
        installed_receiver()(true, key, low_byte);
}

void app_key_up(int key, int low_byte)
{
    if (installed_receiver())
        installed_receiver()(false, key, low_byte);
}

app_key_receiver set_app_key_receiver(app_key_receiver receiver)
{
    // After the swap the parameter holds the former receiver, which the caller can install again
    // later.
    std::swap(installed_receiver(), receiver);
    return receiver;
}
