#pragma once
// Saving and the clipboard as the command objects call them, until their owners land: nothing
// is saved or copied, and the clipboard offers no bitmap.
namespace paint {

class Pic;
class c_app0;

void command_save(c_app0& app, Pic* pic);
void command_save_as(c_app0& app, Pic* pic);
void command_save_for_web(c_app0& app, Pic* pic);
void command_copy(c_app0& app, Pic* pic, bool with_alpha);
void command_cut(c_app0& app, Pic* pic);
void command_paste(c_app0& app, Pic* pic, bool with_alpha);
bool clipboard_offers_bitmap();

}  // namespace paint
