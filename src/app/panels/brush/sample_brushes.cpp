/*
 * Lists the built-in brush presets by name and applies a preset's text as soon as its row becomes
 * current. The model owns the entries and deletes them; the list just reads them by row.
 */
#include "app/panels/brush/sample_brushes.h"

#include "app/base/app_text.h"
#include "paint/brush/brush_presets.h"
#include "paint/brush/brush_text.h"

SampleBrushModel::SampleBrushModel(QObject* parent) : QAbstractListModel(parent) {}

SampleBrushModel::~SampleBrushModel()
{
    for (int i = 0; i < entries.size(); ++i)
        delete entries[i];
    entries.resize(0);
}

int SampleBrushModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : entries.size();
}

QVariant SampleBrushModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return entries[index.row()]->name;
}

CBrushSampleList::CBrushSampleList() : model(new SampleBrushModel(this))
{
    setFocusPolicy(Qt::NoFocus);
    for (const paint::c_brush_preset& preset : paint::brush_presets)
        add_sample(preset.name, preset.text);
    // The samples go in first because add_sample does not notify views of new rows. The connection
    // must follow setModel, which gives the view a new selection model.
    setModel(model);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CBrushSampleList::current_changed);
}

void CBrushSampleList::add_sample(const std::string& name, const std::string& text)
{
    model->entries.push_back(new CSampleBrush{paint::from_program(name), text});
}

void CBrushSampleList::current_changed(const QModelIndex& current, const QModelIndex&)
{
    // The row is -1 when nothing is current, and then no brush is applied.
    const int row = current.row();
    if (row < 0 || row >= model->entries.size())
        return;
    apply_brush_text(model->entries[row]->text);
}
