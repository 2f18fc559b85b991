/*
 * Takes the three save calls and returns without using either argument.
 */
#include "app/seams/command_services.h"

namespace paint {

void command_save(c_app0&, Pic*) {}
void command_save_as(c_app0&, Pic*) {}
void command_save_for_web(c_app0&, Pic*) {}

}  // namespace paint
