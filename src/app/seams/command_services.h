#pragma once
// Saving as the command objects call it, until its owner lands: nothing is saved.
namespace paint {

class Pic;
class c_app0;

void command_save(c_app0& app, Pic* pic);
void command_save_as(c_app0& app, Pic* pic);
void command_save_for_web(c_app0& app, Pic* pic);

}  // namespace paint
