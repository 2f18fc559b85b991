#pragma once
// Spill files of undo records: while memory is short the saved tiles of a stroke or selection
// record are written to a file of the record's own (spill_tiles.h), freed from memory, and
// read back just before the record is applied. The file object belongs to its record and is
// deleted with it, which deletes the file on disk; the manager (temp_files.h) only refers to it.
#include <cstdint>
#include <string>

#include "paint/undo/spill_tiles.h"

namespace paint {

class UndoData;
class UndoPaintData;
class UndoSelectData;
class c_temp_files;

// States of a spill file.
enum : int32_t {
    SPILL_QUEUED = 0,    // nothing on disk
    SPILL_WRITING = 1,   // the file is being written across idle ticks
    SPILL_WRITTEN = 2,   // the file is complete and the tiles are in memory
    SPILL_STORED = 3,    // the tiles live only in the file
};

// The bytes a spill file is expected to need: tiles with data times the bytes of a full tile.
int64_t spill_size_estimate(int64_t tiles_with_data, int bytes_per_tile);

// The name of spill file number `serial` in the application data folder. The process id is
// part of it, so that two running copies of the program never share a file.
std::string spill_file_name(int32_t serial);
// The folder of the spill files (program form, no trailing "\"); empty: the application folder.
void set_spill_folder(const std::string& folder);

// The process-wide serial of the next spill file: 0 for the first, then one more each time.
int32_t next_spill_serial();

class c_temp_file {
public:
    // A queued file with the next serial and its name.
    c_temp_file(c_temp_files* owner, int64_t size_estimate);
    // Deletes the file from the disk when it was created.
    virtual ~c_temp_file();
    c_temp_file(const c_temp_file&) = delete;
    c_temp_file& operator=(const c_temp_file&) = delete;

    // Reads the tiles back into the grid. False, with every buffer read in this call given back,
    // when the file does not hold exactly the tiles written; stream errors propagate as thrown
    // texts; kv_bad_alloc when no memory is left for a buffer.
    virtual bool read(c_read_stream& stream) = 0;
    // Writes whole rows of tiles, subtracting each row's milliseconds from *budget, until the
    // grid is done or the budget falls below 0. True when the file is complete; otherwise
    // *finished is cleared.
    virtual bool write_step(c_write_stream& stream, int32_t* budget, uint8_t* finished) = 0;
    // Frees the buffers of the tiles written (state and kind stay).
    virtual void free_tiles() = 0;
    // Forgets a partial write: the next write starts again from the first tile.
    virtual void rewind() = 0;
    // True when every tile that had a buffer when writing began has been written.
    virtual bool written_whole() const = 0;
    // Bytes written so far.
    virtual int64_t bytes_written() const = 0;
    // The record still receives tiles (a lift while its float is out): it must not be written.
    virtual bool record_open() const = 0;

    // Takes the next serial and the name that goes with it.
    void take_next_name();

    c_temp_files* owner;
    int64_t size_estimate;
    int32_t serial = 0;
    int32_t state = SPILL_QUEUED;
    std::string file_name;
    bool created = false;
};

// The spill file of an undo record.
class c_undo_temp_file : public c_temp_file {
public:
    c_undo_temp_file(c_temp_files* owner, UndoData* record, int64_t size_estimate)
        : c_temp_file(owner, size_estimate), record(record)
    {
    }

    bool record_open() const override;

    UndoData* record;   // the owning record
};

// The spill file of a record with a grid of saved tiles: Record is UndoPaintData (kinds 5 and
// 23) with its colour tiles, or UndoSelectData (kind 7) with its selection blocks.
template <class Record, class T>
class t_utf_tiles : public c_undo_temp_file {
public:
    t_utf_tiles(c_temp_files* owner, Record* record);

    bool read(c_read_stream& stream) override { return writer.read(stream); }
    bool write_step(c_write_stream& stream, int32_t* budget, uint8_t* finished) override
    {
        return writer.write_step(stream, budget, finished);
    }
    void free_tiles() override { writer.free_tiles(); }
    void rewind() override { writer.rewind(); }
    bool written_whole() const override { return writer.written_whole(); }
    int64_t bytes_written() const override { return writer.bytes_written(); }

    Record* tiles_record;   // the record whose tiles are written
    t_tf_tiles<T> writer;
};

using c_utf_paint = t_utf_tiles<UndoPaintData, c_tile_types>;
using c_utf_select_paint = t_utf_tiles<UndoSelectData, c_select_tile_types>;

}  // namespace paint
