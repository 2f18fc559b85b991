#pragma once
// The program's filter of every event of the Qt application, seen before the widgets see it:
// the held modifier keys (key_state_sync.h), the 3D mouse, window deactivation (plug-in popups hide), Alt+Space (swallowed, so no system
// menu opens), Tab on a main window (shows or hides the dock panels) and files dropped on a
// main window (opened in order).
#include <QObject>

namespace paint {

class EventFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace paint
