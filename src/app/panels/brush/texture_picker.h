#pragma once
// Holds QTextureCtrl2, QTextureCtrl and QTextureItem.
// The texture picker: the folder list, the texture list of the current brush (its entries follow
// the chosen folder) and the grid of 48-pixel texture thumbnails; a click sets the texture on the
// current brush, whose texture is framed in red.
#include "app/panels/brush/tip_picker.h"
#include "app/panels/brush/brush_controls.h"

class QTextureItem : public CThumbnailItem {
public:
    explicit QTextureItem(int index);
    const paint::c_dib24* source_thumbnail() override;
    bool is_current() override;
    // Makes the texture the current brush's.
    void on_left_down(int x, int y) override;
};

class QTextureCtrl : public CThumbnailGrid {
public:
    QTextureCtrl();
    std::string item_folder(int index) const override;
};

class QTextureCtrl2 : public CWidget, public paint::q_brush_ui {
public:
    QTextureCtrl2();

    // Filters the grid and refills the texture list, also for the folder already chosen.
    void current_index_changed(const QString& text);
    void brush_changed(paint::c_brush* brush, int code) override;
    void current_brush_switched(paint::c_brush* new_brush, paint::c_brush* old_brush) override;
    void on_resize(int w, int h) override;

    QComboBox* folders;
    CTextureBitmapCtrl* textures;
    QTextureCtrl* grid;
};
