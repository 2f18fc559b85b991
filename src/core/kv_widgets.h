#pragma once
// The listener-aware bases that the panels' check boxes, combo boxes, labels and menu lists
// derive from: each resizes itself and its font with the GUI scale. CMenuList is a combo box of
// (text, id) items that reports a choice by id once its owner has filled it.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QString>

#include "paint/seams/app_listener.h"

class KVCheckBox : public QCheckBox, public paint::QAppListener {
public:
    explicit KVCheckBox(const QString& text = QString(), QWidget* parent = nullptr);
    // Height 18, font 12 pixels at 100 %.
    void on_gui_scale(int percent) override;
};

class KVComboBox : public QComboBox, public paint::QAppListener {
public:
    explicit KVComboBox(QWidget* parent = nullptr);
    // Height 20 (position and width kept), font 12 pixels at 100 %.
    void on_gui_scale(int percent) override;
};

class KVLabel : public QLabel, public paint::QAppListener {
public:
    explicit KVLabel(const QString& text = QString(), QWidget* parent = nullptr);
    void on_gui_scale(int percent) override;
};

// The (text, id) items of a menu list.
class CMenuListModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    void add(const QString& text, int id);
    int id_at(int row) const;
};

class CMenuList : public QComboBox {
public:
    explicit CMenuList(QWidget* parent = nullptr);

    // Appends an item; the owner sets ready once the list is filled.
    void add_item(const QString& text, int id);
    // Makes the item with the id current; an id no item has changes nothing.
    void select_id(int id);
    // The id of a chosen item, reported only once ready and never for an index outside the list.
    virtual void on_select(int id);

    CMenuListModel* items;
    bool ready = false;

private:
    void index_changed(int index);
};

class KVMenuList : public CMenuList, public paint::QAppListener {
public:
    explicit KVMenuList(QWidget* parent = nullptr);
    void on_gui_scale(int percent) override;
};

// Height s x 20 / 100 with position and width kept, and the font at s x 12 / 100 pixels.
void apply_gui_scale_20(QWidget& widget, int percent);
// Sets the widget's font to `pixels` pixels high (at least one).
void set_font_pixels(QWidget* widget, int pixels);
