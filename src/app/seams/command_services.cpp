#include "app/seams/command_services.h"

namespace paint {

void command_save(c_app0&, Pic*) {}
void command_save_as(c_app0&, Pic*) {}
void command_save_for_web(c_app0&, Pic*) {}
void command_copy(c_app0&, Pic*, bool) {}
void command_cut(c_app0&, Pic*) {}
void command_paste(c_app0&, Pic*, bool) {}
bool clipboard_offers_bitmap() { return false; }

}  // namespace paint
