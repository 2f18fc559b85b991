/*
 * Keeps one settings object, shared by reference, and chooses the product name from the interface
 * language at each call.
 */
#include "paint/seams/letter_settings.h"

#include "paint/seams/app_services.h"

namespace paint {

letter_settings_data& letter_settings() {
    static letter_settings_data settings;
    return settings;
}

const char* product_name_text() { return english_ui ? "Kovral" : "\x83R\x83\x94\x83\x89\x83\x8b"; }  // コヴラル

}  // namespace paint
