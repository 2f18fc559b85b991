/*
 * Gives five settings-form entry points empty bodies, so calling one changes no setting.
 */
#include "app/seams/settings_forms.h"

namespace paint {

void run_config_layer_form() {}
void run_config_brush_set_form() {}
void run_config_tablet_form() {}
void run_config_tool_window_fold_form(OrvoBase*) {}
void run_config_ime_form() {}

}  // namespace paint
