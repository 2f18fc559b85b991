#pragma once
// Holds CNamedColorList, NamedColorModel, NamedColorDelegate and CNamedColor.
// The named colour list: colours with names read once from "/color_list/col.txt", a file the
// user edits by hand, each row a colour square and its name. Choosing a row makes its colour the
// front colour.
#include <QItemDelegate>
#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <string>

#include "app/panels/colour/named_color_line.h"
#include "paint/base/ptrvector.h"
#include "paint/seams/app_listener.h"

class CNamedColor {
public:
    uint8_t r = 0, g = 0, b = 0;
    QString name;
};

class NamedColorModel : public QAbstractListModel {
public:
    ~NamedColorModel() override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Both bracket the entries' changes in a model reset.
    void begin_reset() { beginResetModel(); }
    void end_reset() { endResetModel(); }

    ptrvector<CNamedColor> entries;  // owned
};

class NamedColorDelegate : public QItemDelegate {
public:
    explicit NamedColorDelegate(NamedColorModel* model, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    NamedColorModel* model;
    int row_height = 20;
};

class CNamedColorList : public QListView, public paint::QAppListener {
public:
    CNamedColorList();

    // Appends the entries of the file's lines to those already listed (nothing for a missing
    // file), inside a model reset.
    void load(const std::string& path);
    // A row inside the list becomes the front colour.
    void current_changed(const QModelIndex& current, const QModelIndex& previous);
    void on_gui_scale(int percent) override;

    NamedColorModel* model;
    NamedColorDelegate* delegate;
};

// "/color_list/col.txt" under the application folder.
std::string named_color_list_path();
