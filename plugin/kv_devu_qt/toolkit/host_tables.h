#pragma once
// The program's two operation tables as the library reaches them (null until the library is
// given its interface block). Every caller tests the table and the slot before calling.
#include "plugin_api/kv_devu_api.h"

namespace kvdevu {

KvHostOps* host_ops();
KvHostUiOps* host_ui_ops();
void set_host_tables(KvHostOps* ops, KvHostUiOps* ui_ops);

// The program's record of the graphics factories (null until the library is given its block).
KvDevuFactories* factory_record();
void set_factory_record(KvDevuFactories* record);

// The program's current main window; null when the program offers none.
HWND host_main_window();

}  // namespace kvdevu
