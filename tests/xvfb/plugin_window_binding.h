#pragma once
// The program's functions of a plug-in window's binding for a Qt widget in the on-screen tests:
// repaint requests update the widget, client coordinates map to the screen through it.
#include <QWidget>

#include "plugin_api/kv_devu_api.h"

inline void bind_to_widget(KvpWindowBinding& binding, QWidget* widget) {
    binding.host_widget = widget;
    binding.update_rect = [](KvpWindowBinding* b, float x, float y, float w, float h) {
        static_cast<QWidget*>(b->host_widget)->update(QRect(int(x), int(y), int(w + 1), int(h + 1)));
    };
    binding.client_to_screen = [](KvpWindowBinding* b, float out[2]) {
        const QPoint p = static_cast<QWidget*>(b->host_widget)->mapToGlobal(QPoint(int(out[0]), int(out[1])));
        out[0] = float(p.x());
        out[1] = float(p.y());
        return 1;
    };
}
