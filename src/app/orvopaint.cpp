/*
 * Keeps the window index; both recent-list operations ignore their argument.
 */
#include "app/orvopaint.h"

OrvoPaint::OrvoPaint(int window_index, QWidget* parent) : OrvoBase(parent), window_index(window_index) {}

void OrvoPaint::add_recent_file(const std::string&) {}
void OrvoPaint::add_recent_folder(const std::string&) {}
