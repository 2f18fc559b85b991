#pragma once
// Holds QChannelCtrls and its parts (QChannelButtons, QChannelTitle, QChannelCtrl).
// The "channel_panel" dock: six command buttons between the selection and the alpha channels,
// above a scrolling list of the current picture's alpha channels, the newest at the top. A row's
// load button turns its channel into the selection; its title makes the channel current on a
// press and renames it on a double click.
#include <QAbstractScrollArea>
#include <QPushButton>

#include "core/cwidget.h"
#include "paint/base/ptrvector.h"
#include "paint/picture/pic_listener.h"
#include "paint/seams/app_listener.h"

class CCmdButton;

namespace paint {
class AlphaChannel;
class Pic;
}  // namespace paint

class QChannelButtons : public CWidget {
public:
    QChannelButtons();
    void on_resize(int w, int h) override;

    CCmdButton* buttons[6];
};

class QChannelCtrl;
class QChannelCtrls;

class QChannelTitle : public CWidget {
public:
    explicit QChannelTitle(QChannelCtrl* row);

    void on_left_down(int x, int y) override;
    void on_double_click(int x, int y) override;

    QChannelCtrl* row;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QChannelCtrl : public CWidget {
public:
    QChannelCtrl(QChannelCtrls* owner, QWidget* parent);

    void load_btn_click();

    QPushButton* load_button;
    QChannelTitle* title;
    QChannelCtrls* owner;
    paint::AlphaChannel* channel = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QChannelCtrls : public QAbstractScrollArea, public paint::QAppListener, public paint::PicListener {
public:
    QChannelCtrls();
    ~QChannelCtrls() override;

    void set_picture(paint::Pic* picture);
    // Places the rows by the scroll offset and sets the scroll range.
    void relayout();

    void on_picture_changed(paint::Pic* picture) override { set_picture(picture); }
    void alpha_channel_changed(paint::AlphaChannel* now, paint::AlphaChannel* old) override;
    void alpha_channel_added(paint::AlphaChannel*) override { set_picture(picture); }
    void alpha_channel_removed(paint::AlphaChannel*) override { set_picture(picture); }
    void alpha_channel_name_changed(paint::AlphaChannel* channel) override;

    paint::Pic* picture = nullptr;
    ptrvector<QChannelCtrl> rows;
    CWidget* rows_viewport;
    int scroll_offset = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
