/*
 * Gives pictures, layers and canvas views index handles through the one published HandleTables.
 * Registration appends a record and invalidation only marks it, so the indices of other objects
 * never shift. Pictures and layers keep their index themselves, while a canvas view is found again
 * by its pointer. The free functions fetch the published tables on each call and do nothing, or
 * answer null or -1, when there are none.
 */
#include "paint/seams/app_registry.h"


namespace paint {

namespace {

HandleTables* published_tables = nullptr;

template <class Record>
Record* record_at(const ptrvector<Record>& table, int index)
{
    return index >= 0 && index < table.size() ? table[index] : nullptr;
}

// Appends a valid record of the object and gives the object's handle its index.
template <class Record, class Object>
void register_in(HandleTables* tables, ptrvector<Record> HandleTables::*table, Object* object,
                 int32_t& handle)
{
    if (!tables || !object)
        return;
    (tables->*table).push_back(new Record{object, false});
    // The new record is the last one, so the third registration gives handle 2. Without tables the
    // handle is left as the caller set it.
    handle = (tables->*table).size() - 1;
}

template <class Record, class Object>
void invalidate_in(HandleTables* tables, ptrvector<Record> HandleTables::*table, Object* object,
                   int32_t handle)
{
    Record* record = tables && object ? record_at(tables->*table, handle) : nullptr;
    // A handle kept from earlier tables can name another object's record here; comparing the
    // pointers keeps that record valid. A handle of -1 already gave a null record.
    if (record && record->object == object)
        record->invalid = true;
}

// Deletes the records but not the objects they point to.
template <class Record>
void delete_records(ptrvector<Record>& table)
{
    for (int i = 0; i < table.size(); ++i)
        delete table[i];
    table.resize(0);
}

}  // namespace

HandleTables::HandleTables()
{
    // Throws before publishing, and a constructor that throws runs no destructor, so the existing
    // set stays published.
    if (published_tables)
        throw "error";
    published_tables = this;
}

HandleTables::~HandleTables()
{
    // Withdrawn first, so that nothing can reach the tables through app_handle_tables while their
    // records are deleted.
    published_tables = nullptr;
    delete_records(pictures);
    delete_records(layers);
    delete_records(canvases);
}

a_pic* HandleTables::picture_record(int index) const
{
    return record_at(pictures, index);
}

a_layer* HandleTables::layer_record(int index) const
{
    return record_at(layers, index);
}

a_canvas* HandleTables::canvas_record(int index) const
{
    return record_at(canvases, index);
}

HandleTables* app_handle_tables()
{
    return published_tables;
}

}  // namespace paint

void register_layer_handle(paint::CLayer* layer, int32_t& handle)
{
    paint::register_in(paint::app_handle_tables(), &paint::HandleTables::layers, layer, handle);
}

void register_picture_handle(paint::CPicture* picture, int32_t& handle)
{
    paint::register_in(paint::app_handle_tables(), &paint::HandleTables::pictures, picture, handle);
}

void invalidate_layer_handle(paint::CLayer* layer, int32_t handle)
{
    paint::invalidate_in(paint::app_handle_tables(), &paint::HandleTables::layers, layer, handle);
}

void invalidate_picture_handle(paint::CPicture* picture, int32_t handle)
{
    paint::invalidate_in(paint::app_handle_tables(), &paint::HandleTables::pictures, picture,
                         handle);
}

paint::CPicture* get_picture_by_handle(int index)
{
    paint::HandleTables* tables = paint::app_handle_tables();
    const paint::a_pic* record = tables ? tables->picture_record(index) : nullptr;
    // is_invalid accepts null, so missing tables, an index out of range and a destroyed picture
    // all end here as null.
    return paint::a_pic::is_invalid(record) ? nullptr : record->object;
}

void register_canvas_handle(paint::CanvasView* view)
{
    paint::HandleTables* tables = paint::app_handle_tables();
    if (tables && view)
        tables->canvases.push_back(new paint::a_canvas{view, false});
}

int canvas_handle_of(const paint::CanvasView* view)
{
    const paint::HandleTables* tables = paint::app_handle_tables();
    if (!tables || !view)
        return -1;
    // Invalid records are passed over because a new view may get the address of a destroyed one.
    // Searching from the end finds the latest valid record.
    for (int i = tables->canvases.size() - 1; i >= 0; --i)
        if (tables->canvases[i]->object == view && !tables->canvases[i]->invalid)
            return i;
    return -1;
}

void invalidate_canvas_handle(paint::CanvasView* view)
{
    const int index = canvas_handle_of(view);
    if (index >= 0)
        paint::app_handle_tables()->canvases[index]->invalid = true;
}

paint::CanvasView* get_canvas_by_handle(int index)
{
    paint::HandleTables* tables = paint::app_handle_tables();
    const paint::a_canvas* record = tables ? tables->canvas_record(index) : nullptr;
    return paint::a_canvas::is_invalid(record) ? nullptr : record->object;
}
