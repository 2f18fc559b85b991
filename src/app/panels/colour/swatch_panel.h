#pragma once
// Holds QTSwatchControl and its parts (QTSwatchTabs, QTSwatchTab, QTSwatchBody).
// The swatch panel: five palettes of 256 colours, one shown at a time as a grid of cells below a
// row of five tabs (each a tiny preview of its palette). A click on a cell makes its colour the
// front colour (Shift: front and the next cell as back; Alt: back); Ctrl stores the front colour
// into the cell. The palettes are read from "\config\cols0<tab>.act" when the panel is built and
// written back when it is destroyed.
#include <QImage>
#include <memory>
#include <string>

#include "app/panels/colour/palette_file.h"
#include "core/cwidget.h"
#include "paint/base/ptrvector.h"
#include "paint/color/color_mgr.h"
#include "paint/seams/app_listener.h"

constexpr int kSwatchPages = 10;
constexpr int kSwatchEntries = kPaletteEntries;
constexpr int kSwatchTabs = 5;

// The program-wide swatch table: 10 pages of 256 colours, all black at program start.
paint::Color* swatch_page(int page);

// "\config\cols0<tab>.act" under the application folder.
std::string palette_path(int tab);

class QTSwatchControl;
class QTSwatchBody;

class QTSwatchTabs : public CWidget {
public:
    explicit QTSwatchTabs(QTSwatchControl* control);
    ~QTSwatchTabs() override;
    // Places the tabs side by side for a body of columns x rows cells and sizes the row.
    virtual void relayout(int columns, int rows);

    ptrvector<class QTSwatchTab> tabs;
    int selected = 0;
    QTSwatchControl* control;
};

class QTSwatchTab : public CWidget {
public:
    QTSwatchTab(QTSwatchTabs* row, paint::Color* page);

    // Reads an ".act" file into the page (read_palette_file).
    void load(const std::string& path);
    // Writes the page to an ".act" file (write_palette_file); false on failure.
    bool save(const std::string& path, const palette_opener& open = {});
    // A new preview of one pixel per cell.
    void set_preview_size(int columns, int rows);

    void on_left_down(int x, int y) override;

    paint::Color* page;
    QTSwatchTabs* row;
    std::unique_ptr<QImage> preview;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QTSwatchBody : public CWidget {
public:
    explicit QTSwatchBody(QWidget* parent);
    // Picks or stores the colour of the cell under (x, y).
    void on_left_down(int x, int y) override;

    int columns = 16;
    int rows = 16;
    int cell_width = 11;
    int cell_height = 11;
    int selected = -1;
    paint::Color* page = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QTSwatchControl : public CWidget, public paint::QAppListener {
public:
    QTSwatchControl();
    // Saves every tab (the settings folder made when missing; one tab's failure does not stop
    // the others).
    ~QTSwatchControl() override;

    // Sizes body, tabs and itself for the current width and scale.
    virtual void relayout();
    // The height relayout gives the control at that width.
    int preferred_height(int width) override;
    void on_resize(int w, int h) override;
    void on_gui_scale(int percent) override;
    // Saves every tab to its file; the number of tabs saved.
    int save_all();

    int scale = 100;
    QTSwatchBody* body = nullptr;
    QTSwatchTabs* tab_row = nullptr;

private:
    int laid_out_width_ = -1;
};
