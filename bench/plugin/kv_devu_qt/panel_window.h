#pragma once
// What the plug-in's panel benchmarks share: an offscreen Qt application, and a widget whose
// paint event runs a plug-in window's paint callback, rendered at once by repaint().
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>

#include "bench_qt.h"
#include "platform/win32_qt.h"
#include "plugin_api/kv_devu_api.h"

namespace bench_plugin {

class PanelWidget : public QWidget {
public:
    PanelWidget(int w, int h, KvpWindowBinding* b) : binding(b), shown(w, h, QImage::Format_ARGB32_Premultiplied) {
        resize(w, h);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void repaint() { render(&shown); }

protected:
    void paintEvent(QPaintEvent*) override {
        KvpPaintRecord rec{};
        rec.binding = binding;
        rec.window = kvplatform::window_for_widget(this);
        rec.mode = 1;
        binding->on_paint(&rec);
    }

private:
    KvpWindowBinding* binding;
    QImage shown;
};

}  // namespace bench_plugin
