/*
 * Displays editable colour palettes as a row of tabs above a grid of cells. Tabs and body point
 * into one static table and hold no copies, so a colour stored through the body appears in the
 * tab's preview at its next paint and is what save_all writes. The control works out the grid from
 * its width and scale and hands it to both parts, while a click on a tab only switches the body's
 * page pointer and selection of the row.
 */
#include "app/panels/colour/swatch_panel.h"

#include <QDir>
#include <QPainter>
#include <algorithm>

#include "app/base/app_dirs.h"
#include "core/paint_functions.h"
#include "paint/base/modifier_keys.h"
#include "paint/seams/app_services.h"
#include "platform/win32_input.h"

namespace {

const QColor kSwatchGridColour(160, 160, 160);

QColor qcolor_of_entry(const paint::Color& c) { return QColor(c.rgb.r, c.rgb.g, c.rgb.b); }

}  // namespace

paint::Color* swatch_page(int page)
{
    // Being static, the table is shared by all callers and keeps its colours when a panel is
    // destroyed. A page out of range is clamped: 12 gives page 9.
    static paint::Color table[kSwatchPages][kSwatchEntries] = {};
    return table[std::clamp(page, 0, kSwatchPages - 1)];
}

std::string palette_path(int tab) { return get_app_dir_string() + "\\config\\cols0" + std::to_string(tab) + ".act"; }

QTSwatchTabs::QTSwatchTabs(QTSwatchControl* owner) : CWidget(owner), control(owner)
{
    for (int i = 0; i < kSwatchTabs; ++i)
        tabs.push_back(new QTSwatchTab(this, swatch_page(i)));
}

QTSwatchTabs::~QTSwatchTabs() { tabs.resize(0); }  // the tabs go with their Qt parent

void QTSwatchTabs::relayout(int columns, int rows)
{
    for (int k = 0; k < tabs.size(); ++k) {
        // The 6 extra pixels leave room for the edge and for the preview's shift when its tab is
        // shown. With 16 columns, tabs stand 22 pixels apart.
        tabs[k]->setGeometry(k * (columns + 6), 0, columns + 6, rows + 6);
        tabs[k]->set_preview_size(columns, rows);
    }
    resize(tabs.size() * (columns + 6), rows + 6);
}

QTSwatchTab::QTSwatchTab(QTSwatchTabs* tab_row, paint::Color* entries) : CWidget(tab_row), page(entries), row(tab_row)
{
    resize(22, 22);
}

void QTSwatchTab::load(const std::string& path) { read_palette_file(path, page); }

bool QTSwatchTab::save(const std::string& path, const palette_opener& open)
{
    return write_palette_file(path, page, open);
}

void QTSwatchTab::set_preview_size(int columns, int rows)
{
    // A QImage with a zero side is null and could not hold pixels, hence at least one each way.
    preview = std::make_unique<QImage>(std::max(columns, 1), std::max(rows, 1), QImage::Format_RGB888);
}

void QTSwatchTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::lightGray);
    // The control creates its tabs before its body, so the body pointer can still be null.
    QTSwatchBody* body = row->control->body;
    if (!preview || !body)
        return;
    const QRgb grey = QColor(Qt::lightGray).rgb();
    for (int y = 0; y < preview->height(); ++y) {
        for (int x = 0; x < preview->width(); ++x) {
            // One pixel stands for one cell: with 22 columns, pixel (3, 1) shows entry 25. Places
            // past entry 255 are grey, as in the body.
            const int k = y * body->columns + x;
            preview->setPixel(x, y, k < kSwatchEntries ? qcolor_of_entry(page[k]).rgb() : grey);
        }
    }
    const bool sunken = body->page == page;
    const int at = sunken ? 4 : 2;
    painter.drawImage(at, at, *preview);
    if (sunken)
        draw_sunken_edge(painter, rect());
    else
        draw_raised_edge(painter, rect());
}

void QTSwatchTab::on_left_down(int, int)
{
    const int index = row->tabs.index_of(this);
    if (index < 0 || index == row->selected)
        return;
    QTSwatchBody* body = row->control->body;
    body->page = page;
    body->update();
    // The selected index still names the previous tab here, and that tab must repaint to lose its
    // sunken edge. Setting the index earlier would repaint the new tab twice and the old one not
    // at all.
    row->tabs[row->selected]->update();
    update();
    row->selected = index;
}

QTSwatchBody::QTSwatchBody(QWidget* parent) : CWidget(parent) {}

void QTSwatchBody::paintEvent(QPaintEvent*)
{
    if (!page)
        return;
    QPainter painter(this);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int k = r * columns + c;
            const QColor fill = k < kSwatchEntries ? qcolor_of_entry(page[k]) : QColor(Qt::lightGray);
            painter.fillRect(c * cell_width, r * cell_height, cell_width, cell_height, fill);
        }
    }
    painter.setPen(kSwatchGridColour);
    // The closing line lies at rows * cell_height, one pixel beyond the last cell, which is why
    // relayout makes the body one pixel larger than its cells.
    for (int y = 0; y <= rows * cell_height; y += cell_height)
        painter.drawLine(0, y, width(), y);
    for (int x = 0; x <= columns * cell_width; x += cell_width)
        painter.drawLine(x, 0, x, height());
    if (selected < 0)
        return;
    painter.setPen(QColor(255, 0, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect((selected % columns) * cell_width, (selected / columns) * cell_height, cell_width, cell_height);
}

void QTSwatchBody::on_left_down(int x, int y)
{
    if (!page || width() <= 0 || height() <= 0)
        return;
    // Scales the position from pixels to cells: with 16 columns in a body 177 pixels wide, x = 40
    // gives 640 / 177 = 3. The clamp covers positions outside the widget.
    const int column = std::clamp(x * columns / width(), 0, columns - 1);
    const int row = std::clamp(y * rows / height(), 0, rows - 1);
    // A click on a grey cell past the end counts as one on the last entry, 255.
    const int index = std::clamp(column + row * columns, 0, kSwatchEntries - 1);
    selected = index;
    paint::ColorMgr* manager = paint::get_color_mgr();
    // GetKeyState gives a negative value while the key is down. Ctrl is tested first, so it wins
    // over Shift and Alt.
    if (GetKeyState(VK_CONTROL) < 0) {
        if (manager)
            page[index] = manager->get_active_color();
    } else if (manager) {
        const modifier_state& held = held_modifiers();
        if (modifiers_match_key_text(held, "shift")) {
            // Shift takes a pair: entry 10 goes to the front and 11 to the back. The last entry
            // has no neighbour and serves as both.
            manager->set_select_color(page[index]);
            manager->set_back_color(page[std::min(kSwatchEntries - 1, index + 1)]);
        } else if (modifiers_match_key_text(held, "alt")) {
            manager->set_back_color(page[index]);
        } else {
            manager->set_select_color(page[index]);
        }
    }
    update();
}

QTSwatchControl::QTSwatchControl()
{
    // The tabs come first because the body takes its starting page from the first of them.
    tab_row = new QTSwatchTabs(this);
    for (int i = 0; i < tab_row->tabs.size(); ++i)
        tab_row->tabs[i]->load(palette_path(i));
    body = new QTSwatchBody(this);
    body->page = tab_row->tabs[0]->page;
    resize(width(), 208);
}

QTSwatchControl::~QTSwatchControl() { save_all(); }

int QTSwatchControl::save_all()
{
    int saved = 0;
    for (int i = 0; i < tab_row->tabs.size(); ++i) {
        try {
            QDir().mkpath(get_app_dir() + "/config");
            saved += tab_row->tabs[i]->save(palette_path(i)) ? 1 : 0;
        } catch (...) {
            // The next tab is still saved.
        }
    }
    return saved;
}

namespace {

struct swatch_grid {
    int cell, columns, rows;
};

// Rounds the number of rows up so that all 256 entries fit. Width 250 at scale 100 gives cells of
// 11 pixels, 22 columns and 277 / 22 = 12 rows. The lower bounds of 1 prevent a division by zero.
swatch_grid swatch_grid_for(int width, int scale)
{
    const int cell = std::max(1, scale * 11 / 100);
    const int columns = std::max(1, width / cell);
    return swatch_grid{cell, columns, (columns + kSwatchEntries - 1) / columns};
}

}  // namespace

// Adds the tab row's rows + 6 to the body's cell * rows + 1, so it must change together with
// relayout. Twelve rows of 11 pixels give 18 + 133 = 151.
int QTSwatchControl::preferred_height(int w)
{
    const swatch_grid g = swatch_grid_for(w, scale);
    return g.rows + 6 + g.cell * g.rows + 1;
}

void QTSwatchControl::relayout()
{
    const auto [cell, columns, rows] = swatch_grid_for(width(), scale);
    tab_row->relayout(columns, rows);
    body->columns = columns;
    body->rows = rows;
    body->cell_width = cell;
    body->cell_height = cell;
    body->setGeometry(0, tab_row->height(), cell * columns + 1, cell * rows + 1);
    // The tab row can be wider than the grid: width 50 at scale 100 gives 4 columns, a body of 45
    // pixels and tabs of 50. The width is stored before the resize because on_resize compares
    // against it.
    laid_out_width_ = std::max(body->width(), tab_row->width());
    resize(laid_out_width_, tab_row->height() + body->height());
}

void QTSwatchControl::on_resize(int w, int h)
{
    CWidget::on_resize(w, h);
    // Its own resize at the end of a layout asks for no new one.
    if (w != laid_out_width_)
        relayout();
}

void QTSwatchControl::on_gui_scale(int percent)
{
    scale = percent;
    // Called directly, since a new scale can leave the width as it was, and on_resize might then
    // skip the layout.
    relayout();
}
