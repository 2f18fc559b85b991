#pragma once
// Area app/panels/layer: the layer panel (layer list and controls), the channel panel and the
// pen-pressure panel. It may use app/panels/colour and the areas below it.
//
// Holds LayerCtrls and its rows (LayerCtrl, LayerTitle, LayerThumbnail, LayerVisibleButton, LayerFolderButton).
// The layer list of the "layer_panel" dock: one row per listed layer of the current picture, the
// top layer first, each with an eye button, a thumbnail (a folder button for folders) and the
// title. The list follows the current picture and its notifications; it keeps no layer state
// beyond the row bindings, which every structural change rebuilds from the picture.
//
// Title drags go through a replaceable drag runner, thumbnail clicks into the selection. The
// controls above it and in the layer-mask dock are in layer_controls.h (blend list, opacity bar,
// property boxes, command bar, layer menu, mask buttons, the edit-mask box); the channel panel
// (channel_panel.h) has command buttons and the scrolling list of alpha channels. The pen-pressure
// panel (pressure_editor.h) shows the pressure samples of a recorded stroke, filled by the sink of
// vec_prs_panel.h, edited with the mouse and rendered again on release; it keeps the view by its
// canvas handle.
#include <QAbstractScrollArea>
#include <QImage>
#include <functional>
#include <memory>

#include "core/cwidget.h"
#include "paint/base/ptrvector.h"
#include "paint/picture/pic_listener.h"
#include "paint/seams/app_listener.h"

namespace paint {
class Layer;
class Pic;
}  // namespace paint

class LayerCtrl;
class LayerCtrls;
class QPixmap;

class LayerTitle : public CWidget {
public:
    explicit LayerTitle(LayerCtrl* row);

    void on_left_down(int x, int y) override;
    void on_double_click(int x, int y) override;
    void on_right_down(int x, int y) override;

    LayerCtrl* row;
    int drop_indicator = 0;  // -1 drop above, 0 none, +1 drop below

    // The blocking drag a title press starts; tests replace it and send the drag events
    // themselves. The title being dragged is known to every title while it runs.
    using drag_runner = std::function<void(LayerTitle* source)>;
    static drag_runner set_drag_runner(drag_runner runner);
    static LayerTitle* dragging;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int indicator_at(int y) const { return y < height() / 2 ? -1 : 1; }
};

class LayerThumbnail : public CWidget {
public:
    explicit LayerThumbnail(LayerCtrl* row);

    void on_left_down(int x, int y) override;
    // Brings the converted image up to date with the layer's thumbnail bitmap; true when it
    // converted.
    bool update_image();

    LayerCtrl* row;
    paint::Layer* drawn_layer = nullptr;
    int converted_revision = -1;
    std::unique_ptr<QImage> image;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class LayerVisibleButton : public CWidget {
public:
    explicit LayerVisibleButton(LayerCtrl* row);
    void on_left_down(int x, int y) override;
    LayerCtrl* row;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class LayerFolderButton : public CWidget {
public:
    explicit LayerFolderButton(LayerCtrl* row);
    void on_left_down(int x, int y) override;
    LayerCtrl* row;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class LayerCtrl : public CWidget {
public:
    LayerCtrl(LayerCtrls* owner, QWidget* parent);

    // Places the eye button, thumbnail or folder button and the title in the row.
    void layout_row();
    // The layer's picture, or null for a free row or a layer of no picture.
    paint::Pic* picture() const;

    LayerTitle* title;
    LayerVisibleButton* eye;
    LayerThumbnail* thumbnail;
    LayerFolderButton* folder;
    paint::Layer* layer = nullptr;
    LayerCtrls* owner;
};

class LayerCtrls : public QAbstractScrollArea, public paint::PicListener, public paint::QAppListener {
public:
    LayerCtrls();
    ~LayerCtrls() override;

    void set_picture(paint::Pic* picture);
    virtual void refresh();
    void relayout();
    void vslider_moved(int value);
    // The row showing the layer, or null.
    LayerCtrl* row_of(const paint::Layer* layer) const;

    // The picture's notifications.
    void layer_changed(paint::Layer* layer, int32_t code) override;
    void section_changed(paint::Layer*) override { refresh(); }
    void layer_added(paint::Layer*) override { refresh(); }
    void layer_removed(paint::Layer*) override { refresh(); }
    void layer_moved(paint::Layer*) override { refresh(); }
    void channel_layer_changed(paint::Layer*, paint::Layer*) override { refresh(); }
    void layer_thumbnail_updated(paint::Layer* layer) override;
    void current_layer_changed(paint::Layer* now, paint::Layer* old) override;
    // The application's.
    void on_picture_changed(paint::Pic* picture) override { set_picture(picture); }
    void on_gui_scale(int percent) override { scale = percent; }

    int scale = 100;
    ptrvector<LayerCtrl> rows;
    CWidget* rows_viewport;
    int scroll_offset = 0;
    paint::Pic* picture = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void release_rows(int from);
};

// The layer list's four icons. The application object that is made points the list at its own
// while it lives; without them the rows draw text marks and folders no button.
struct layer_list_icons {
    const QPixmap* visible0 = nullptr;
    const QPixmap* visible1 = nullptr;
    const QPixmap* folder_open = nullptr;
    const QPixmap* folder_close = nullptr;
};
void set_layer_list_icons(const layer_list_icons& icons);
