#pragma once
// A window shown just before work that holds the GUI thread (a picture loading from the command
// line, a load's progress window) would paint only when the event loop runs again, after the
// work. Here it waits for the display to map it and paints at once.
class QWidget;

void paint_shown_window(QWidget* window);
