#pragma once
// Holds CBrushSampleList, SampleBrushModel and CSampleBrush.
// The sample-brush list: the program's built-in ready-made brushes by name; choosing one loads
// its brush text into the current brush, which every brush control then shows.
#include <QAbstractListModel>
#include <QListView>
#include <string>

#include "paint/base/ptrvector.h"

class CSampleBrush {
public:
    QString name;
    std::string text;  // brush text
};

class SampleBrushModel : public QAbstractListModel {
public:
    explicit SampleBrushModel(QObject* parent = nullptr);
    ~SampleBrushModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    ptrvector<CSampleBrush> entries;  // owned
};

class CBrushSampleList : public QListView {
public:
    CBrushSampleList();

    // Appends an entry (name in the program's code page).
    void add_sample(const std::string& name, const std::string& text);
    // Loads the brush of the new current row.
    void current_changed(const QModelIndex& current, const QModelIndex& previous);

    SampleBrushModel* model;
};
