/*
 * Returns at once, so calling it opens no window.
 */
#include "app/seams/later_services.h"

namespace paint {

void show_key_settings_window() {}

}  // namespace paint
