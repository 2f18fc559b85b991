/*
 * Gives each spill file its name, size estimate and removal from disk, and ties an undo record's
 * grid to its tile writer. Constructing the object only reserves a serial and a name; no file is
 * made here.
 */
#include "paint/undo/temp_file.h"

#include "paint/base/file_util.h"
#include "paint/seams/app_services.h"
#include "paint/undo/undo_paint_data.h"
#include "paint/undo/undo_select_data.h"
#include "platform/win32_files.h"
#include "platform/win32_threads.h"

namespace paint {

int64_t spill_size_estimate(int64_t tiles_with_data, int bytes_per_tile)
{
    return tiles_with_data * bytes_per_tile;
}

namespace {

std::string& spill_folder_setting()
{
    static std::string folder;
    return folder;
}

}  // namespace

void set_spill_folder(const std::string& folder)
{
    spill_folder_setting() = folder;
}

std::string spill_file_name(int32_t serial)
{
    // An example: folder "D:\tmp", process 1234 and serial 7 give "D:\tmp\kv1234_7.tmp".
    const std::string& folder = spill_folder_setting().empty() ? get_app_dir_string() : spill_folder_setting();
    return folder + "\\kv" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(serial) +
           ".tmp";
}

int32_t next_spill_serial()
{
    static uint32_t counter = 0;
    // The mask keeps the serial from going negative; after 0x7FFFFFFF it starts again at 0.
    return static_cast<int32_t>(counter++ & 0x7FFFFFFF);
}

c_temp_file::c_temp_file(c_temp_files* owner, int64_t size_estimate) : owner(owner), size_estimate(size_estimate)
{
    take_next_name();
}

c_temp_file::~c_temp_file()
{
    // Only a file marked as created is deleted, and Windows may refuse while a handle to it is
    // open.
    if (created && file_exists(file_name))
        DeleteFileA(file_name.c_str());
}

void c_temp_file::take_next_name()
{
    serial = next_spill_serial();
    file_name = spill_file_name(serial);
}

bool c_undo_temp_file::record_open() const
{
    return record && record->open;
}

// The record must already have its grid, and the writer keeps a plain pointer to it.
template <class Record, class T>
t_utf_tiles<Record, T>::t_utf_tiles(c_temp_files* owner, Record* record)
    : c_undo_temp_file(owner, record,
                       spill_size_estimate(count_tiles_with_data(*record->tiles), T::tile_type::kFullBytes)),
      tiles_record(record), writer(record->tiles.get())
{
}

template class t_utf_tiles<UndoPaintData, c_tile_types>;
template class t_utf_tiles<UndoSelectData, c_select_tile_types>;

}  // namespace paint
