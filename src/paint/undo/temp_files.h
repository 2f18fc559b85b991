#pragma once
// The process-wide store of undo spill files: a queue of files to write, the files written and
// the file being written. During idle ticks, while the machine's memory load is 80 percent or
// more, it writes the newest queued record's tiles to its file, a few whole rows per tick, and
// frees them from memory once the file is complete and verified; undo and redo read them back
// before the record is applied.
//
// A write that fails (a full disk, an error of the stream) keeps the tiles in memory, deletes
// the partial file and ends spilling for the session. A file that is missing, truncated or
// altered on disk reads as unreadable: undo and redo then drop its record.
//
// The spill file of a record is kv<process id>_<serial>.tmp in the application data folder
// (set_temp_files, called by the application). The position, size and a checksum of each written
// tile stay in memory. A file that is gone or does not match makes the engine drop that record and
// go on below it; a failed write keeps the tiles and ends spilling for the session. Records marked
// open (a lift while its float is out) are never written.
#include <cstdint>
#include <memory>
#include <string>

#include "paint/base/ptrvector.h"

class c_write_stream;
class t_stream;

namespace paint {

class UndoData;
class c_undo_temp_file;

// Spilling starts at this memory load, in percent.
constexpr int kSpillMemoryLoad = 80;

class c_temp_files {
public:
    c_temp_files();
    // Deletes every file object left in the lists (and so their files on disk), clearing the
    // records' pointers to them.
    virtual ~c_temp_files();
    c_temp_files(const c_temp_files&) = delete;
    c_temp_files& operator=(const c_temp_files&) = delete;

    // Gives a record with saved tiles (kinds 5 and 23 of the paint record, kind 7 of the
    // selection record) a queued spill file; any other record, or one that has a file, nothing.
    void register_record(UndoData& record);
    // Brings the record's tiles back into memory. True when they are there (no file, a file not
    // yet complete, or a file read back whole); false when the file is missing or does not hold
    // what was written. Throws kv_bad_alloc, tiles still on disk, when memory runs out.
    bool restore(UndoData& record);
    // Stops and forgets the record's file and deletes it.
    void release(UndoData& record);
    // One idle tick: budget is the tick's remaining milliseconds, finished its flag (cleared
    // when a file is left half written).
    void idle_step(int32_t* budget, uint8_t* finished);

    bool enabled = true;   // cleared for the session when a write fails

    int queued_count() const { return queue_.size(); }
    int written_count() const { return done_.size(); }

protected:
    // Creates the file for writing; throws "open error" when it cannot, in particular when a
    // file of that name exists.
    virtual std::unique_ptr<t_stream> create_file(const std::string& path);

private:
    // The newest queued file that may be written now, or null.
    c_undo_temp_file* next_to_write() const;
    bool open_stream();
    // Ends the write of the current file: closes and deletes the partial file and rewinds the
    // writer; the file goes back to waiting in the queue.
    void abandon_write();
    // A write failed: abandons it and stops spilling.
    void fail_write();
    // True when the current file is complete on disk; then its tiles are freed and the file
    // moves to the done list.
    bool finish_write();

    c_undo_temp_file* writing_ = nullptr;   // also in the queue
    std::unique_ptr<c_write_stream> stream_;
    // The files refer to them: each file belongs to its record.
    ptrvector<c_undo_temp_file> done_;
    ptrvector<c_undo_temp_file> queue_;
};

// The application's store; null until one is set.
c_temp_files* get_temp_files();
// Sets the store (null for none) and returns the one set before.
c_temp_files* set_temp_files(c_temp_files* files);

// The record engine's steps. Registering is null-safe and needs a store. Restoring is true
// for a record without a file, false for a null record. Releasing, called when a record is
// destroyed, stops and deletes its file.
void register_undo_temp_file(UndoData* record);
bool restore_undo_temp_file(UndoData* record);
void release_undo_temp_file(UndoData* record);

}  // namespace paint
