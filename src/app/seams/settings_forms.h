#pragma once
// The settings forms of the configuration menu until they are built: each returns at once.
class OrvoBase;

namespace paint {

void run_config_layer_form();
void run_config_brush_set_form();
void run_config_tablet_form();
void run_config_tool_window_fold_form(OrvoBase* window);
void run_config_ime_form();

}  // namespace paint
