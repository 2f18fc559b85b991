/*
 * Shows a list of named colours and makes the chosen one the front colour. load fills the model's
 * entries from a text file, the delegate paints rows straight from those entries instead of going
 * through data(), and a change of the current row passes its colour on. Model and delegate are Qt
 * children of the list.
 */
#include "app/panels/colour/named_color_list.h"

#include <QPainter>
#include <QTextOption>

#include "paint/base/file_util.h"
#include "paint/base/string_list.h"
#include "paint/color/color_mgr.h"
#include "paint/seams/app_services.h"
#include "platform/cp932.h"

std::string named_color_list_path() { return get_app_dir_string() + "\\color_list\\col.txt"; }

NamedColorModel::~NamedColorModel()
{
    delete_all(entries);
}

// The list is flat: a valid parent is itself a row, and rows have no children.
int NamedColorModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : entries.size(); }

QVariant NamedColorModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= entries.size())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return entries[index.row()]->name;
}

NamedColorDelegate::NamedColorDelegate(NamedColorModel* entries, QObject* parent)
    : QItemDelegate(parent), model(entries)
{
}

void NamedColorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    if (row < 0 || row >= model->entries.size())
        return;
    const CNamedColor& entry = *model->entries[row];
    const QRect r = option.rect;
    const int h = row_height;
    if (option.state & QStyle::State_Selected)
        painter->fillRect(r, QColor(200, 200, 255));
    // The square follows the row height: at 20 it is 18 pixels wide, inset by one, and the name
    // starts 22 pixels from the left.
    painter->fillRect(QRect(r.left() + 1, r.top() + 1, h - 2, r.height() - 2), QColor(entry.r, entry.g, entry.b));
    QRect text = r;
    text.setLeft(r.left() + h + 2);
    text.setTop(r.top() + 4);
    painter->drawText(QRectF(text), entry.name, QTextOption());
}

QSize NamedColorDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(200, row_height);
}

// The delegate is given the model here, which works because the model member is declared, and so
// initialised, first.
CNamedColorList::CNamedColorList() : model(new NamedColorModel()), delegate(new NamedColorDelegate(model, this))
{
    model->setParent(this);
    setFocusPolicy(Qt::NoFocus);
    setModel(model);
    setItemDelegate(delegate);
    // setModel installs a new selection model, so connecting before it would miss the one in use.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CNamedColorList::current_changed);
}

void CNamedColorList::load(const std::string& path)
{
    model->begin_reset();
    if (file_exists(path)) {
        c_string_list lines;
        try {
            lines.load_from_file(path);
        } catch (...) {
            // There but unreadable (a folder of that name): an empty list, as for a missing file.
        }
        for (int i = 0; i < lines.items.size(); ++i) {
            named_color_line line;
            // Lines that do not parse are skipped, so a row number counts accepted entries, not
            // lines of the file.
            if (parse_named_color_line(lines.items[i]->text, &line))
                model->entries.push_back(
                    new CNamedColor{line.r, line.g, line.b, QString::fromStdString(kvplatform::cp932_to_utf8(line.name))});
        }
    }
    model->end_reset();
}

void CNamedColorList::current_changed(const QModelIndex& current, const QModelIndex&)
{
    const int row = current.row();
    // The row is -1 when there is no current item; the front colour then stays as it is.
    if (row < 0 || row >= model->entries.size())
        return;
    const CNamedColor& entry = *model->entries[row];
    paint::set_select_color_rgb(paint::Rgb{entry.r, entry.g, entry.b});
}

void CNamedColorList::on_gui_scale(int percent)
{
    // At 150 percent, rows become 30 pixels high and the font 18. The font size is kept at 1 or
    // more because QFont does not accept a pixel size of zero.
    delegate->row_height = percent * 20 / 100;
    QFont f = font();
    f.setPixelSize(std::max(1, percent * 12 / 100));
    setFont(f);
    // Makes the view ask sizeHint again, since changing row_height alone tells it nothing.
    doItemsLayout();
}
