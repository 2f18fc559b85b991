#pragma once
// The entry points of the application's key dispatch until the key bindings land: each press
// and release goes to a replaceable receiver (tests install one) and nowhere otherwise.
#include <functional>

void app_key_down(int key, int low_byte);
void app_key_up(int key, int low_byte);

using app_key_receiver = std::function<void(bool down, int key, int low_byte)>;
// Installs a receiver (empty: none) and returns the one replaced.
app_key_receiver set_app_key_receiver(app_key_receiver receiver);
