#pragma once
// Holds QBrushBitmapCtrl2 and its grid (CThumbnailGrid, CThumbnailItem, QBrushBitmapCtrl, QBrushBitmapItem).
// The tip picker: a folder list over a scrolling grid of the tips' 32-pixel thumbnails, one per
// tip the brush manager found at start-up. A click sets the tip on the current brush; the
// current brush's tip is framed in red. The grid and its items are shared with the texture
// picker (texture_picker.h), whose cells are 48 pixels.
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QImage>
#include <memory>
#include <string>

#include "core/cwidget.h"
#include "paint/base/ptrvector.h"
#include "paint/bitmap/dib.h"
#include "paint/brush/brush_mgr.h"

// One square thumbnail of a grid: made from the source's cached thumbnail on its first paint.
class CThumbnailItem : public CWidget {
public:
    CThumbnailItem(int index, int side);

    // The source's thumbnail (null when it has none) and whether it is the current brush's.
    virtual const paint::c_dib24* source_thumbnail() = 0;
    virtual bool is_current() = 0;

    int index;  // of the source in the manager's list
    std::unique_ptr<QImage> thumbnail;
    bool thumbnail_made = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The scrolling grid: cells of one size packed from the top left, row by row, the items of
// other folders than the filter hidden.
class CThumbnailGrid : public QAbstractScrollArea {
public:
    explicit CThumbnailGrid(int cell);

    // Places the items for the viewport's width, the filter and the scroll offset, and sets the
    // scroll range.
    void layout_items();
    // Takes the folder ("all" shows every item) and lays out again; the same folder does nothing.
    void set_filter(const std::string& folder);
    void vslider_moved(int value);
    // Repaints the shown thumbnails.
    void repaint_items();

    virtual std::string item_folder(int index) const = 0;

    ptrvector<CThumbnailItem> items;  // children of the view
    std::string filter = "all";
    int offset = 0;
    int cell;
    CWidget* view;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class QBrushBitmapItem : public CThumbnailItem {
public:
    explicit QBrushBitmapItem(int index);
    const paint::c_dib24* source_thumbnail() override;
    bool is_current() override;
    // Sets the tip on the current brush by file name and folder.
    void on_left_down(int x, int y) override;
};

class QBrushBitmapCtrl : public CThumbnailGrid {
public:
    QBrushBitmapCtrl();
    std::string item_folder(int index) const override;
};

class QBrushBitmapCtrl2 : public CWidget, public paint::q_brush_ui {
public:
    QBrushBitmapCtrl2();

    void current_index_changed(const QString& text);
    void brush_changed(paint::c_brush* brush, int code) override;
    void current_brush_switched(paint::c_brush* new_brush, paint::c_brush* old_brush) override;
    void on_resize(int w, int h) override;

    QComboBox* folders;
    QBrushBitmapCtrl* grid;
};

// The folder list's entries: "all", then the manager's folders in its order.
void fill_folder_list(QComboBox& list, const c_string_list& folders);
