/*
 * Moves the saved tiles of undo records to disk in idle time and reads them back when a record is
 * to be applied. Registering puts a file object in queue_; idle_step writes one file at a time,
 * keeping its place between ticks in writing_ and stream_, and finish_write moves it to done_. A
 * record and its file object point at each other, so both must be unlinked together. The free
 * functions register with the store currently set, but restore and release through the store that
 * owns the file.
 */
#include "paint/undo/temp_files.h"

#include "paint/base/c_stream.h"
#include "paint/base/file_util.h"
#include "paint/base/utility.h"
#include "paint/undo/temp_file.h"
#include "paint/undo/undo_paint_data.h"
#include "paint/undo/undo_select_data.h"
#include "platform/win32_files.h"

namespace paint {

namespace {

c_temp_files* g_temp_files = nullptr;

// Names tried in turn when a file of the chosen name exists already.
constexpr int kNameAttempts = 16;

// The spill file a record gets, or null for a record without saved tiles.
std::unique_ptr<c_undo_temp_file> make_file(c_temp_files* owner, UndoData& record)
{
    // The kind decides, not the class alone: a kind 25 record also derives from UndoPaintData but
    // gets no file.
    if (record.kind == UNDO_PAINT || record.kind == UNDO_MOVE_SELECT) {
        auto* paint = dynamic_cast<UndoPaintData*>(&record);
        if (paint && paint->tiles)
            return std::make_unique<c_utf_paint>(owner, paint);
    }
    if (record.kind == UNDO_SELECT) {
        auto* select = dynamic_cast<UndoSelectData*>(&record);
        if (select && select->tiles)
            return std::make_unique<c_utf_select_paint>(owner, select);
    }
    return nullptr;
}

}  // namespace

c_temp_files::c_temp_files() = default;

c_temp_files::~c_temp_files()
{
    // Closed before the file objects are deleted, because Windows may refuse to delete a file that
    // is still open.
    stream_.reset();
    writing_ = nullptr;
    for (ptrvector<c_undo_temp_file>* list : {&queue_, &done_}) {
        for (int i = 0; i < list->size(); ++i) {
            c_undo_temp_file* file = list->at(i);
            // Records can outlive the store; with the pointer cleared, their destructors no longer
            // call into it.
            if (file->record)
                file->record->temp_file = nullptr;
            delete file;
        }
        list->resize(0);
    }
    if (g_temp_files == this)
        g_temp_files = nullptr;
}

std::unique_ptr<t_stream> c_temp_files::create_file(const std::string& path)
{
    return std::make_unique<t_file_stream>(path, t_file_stream::create_new_mode);
}

void c_temp_files::register_record(UndoData& record)
{
    if (record.temp_file)
        return;
    std::unique_ptr<c_undo_temp_file> file = make_file(this, record);
    if (!file)
        return;
    // Queued before ownership passes on: if push_back throws, the unique_ptr still frees the
    // object and the record never points at it.
    queue_.push_back(file.get());
    record.temp_file = file.release();
}

bool c_temp_files::restore(UndoData& record)
{
    c_undo_temp_file* file = record.temp_file;
    // Only SPILL_STORED means the tiles have left memory; in the other states there is nothing to
    // read.
    if (!file || file->state != SPILL_STORED)
        return true;
    bool whole = false;
    try {
        // Only a thrown string counts as an unreadable file. Any other exception passes through
        // with the state still SPILL_STORED, so a later call reads again.
        c_read_stream stream(new t_file_stream(file->file_name, 0));
        whole = file->read(stream);
    } catch (const char*) {
        whole = false;
    }
    if (!whole) {
        debug_print_line("undo spill file unreadable: " + file->file_name);
        return false;
    }
    // The tiles are in memory again, so a second restore returns at once. The file stays in done_,
    // where next_to_write does not look.
    file->state = SPILL_WRITTEN;
    return true;
}

void c_temp_files::release(UndoData& record)
{
    c_undo_temp_file* file = record.temp_file;
    if (!file)
        return;
    // The stream must be closed and writing_ cleared before the delete below, or the next tick
    // would use a freed object.
    if (file == writing_) {
        stream_.reset();
        writing_ = nullptr;
    }
    queue_.remove(file);
    done_.remove(file);
    record.temp_file = nullptr;
    delete file;
}

void c_temp_files::idle_step(int32_t* budget, uint8_t* finished)
{
    if (!enabled)
        return;
    memory_status status{};
    get_memory_status(status);
    if (status.memory_load < kSpillMemoryLoad)
        return;
    // One tick can finish several files while budget is left. A file left incomplete keeps
    // writing_ and stream_, and the next tick goes on from there.
    while (*budget > 0) {
        // The record may have been opened since the last tick; its partial file is then dropped
        // and next_to_write passes it over until it is closed.
        if (writing_ && writing_->record_open())
            abandon_write();
        if (!writing_ && !(writing_ = next_to_write()))
            return;
        if (!stream_ && !open_stream()) {
            fail_write();
            return;
        }
        writing_->state = SPILL_WRITING;
        const bool whole = writing_->write_step(*stream_, budget, finished);
        if (stream_->failed()) {
            fail_write();
            return;
        }
        if (!whole)
            return;
        if (!finish_write()) {
            fail_write();
            return;
        }
    }
}

c_undo_temp_file* c_temp_files::next_to_write() const
{
    // Registering appends, so the search from the back finds the newest file first; a negative
    // size_estimate keeps a file waiting.
    for (int i = queue_.size() - 1; i >= 0; --i) {
        c_undo_temp_file* file = queue_.at(i);
        if (file->size_estimate >= 0 && !file->record_open())
            return file;
    }
    return nullptr;
}

bool c_temp_files::open_stream()
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        try {
            std::unique_ptr<t_stream> file = create_file(writing_->file_name);
            stream_ = std::make_unique<c_write_stream>(file.release());
            // abandon_write deletes the file on disk only when this is set, so a file that already
            // held the name is left alone.
            writing_->created = true;
            return true;
        } catch (const char*) {
        }
        // Only a name that is taken is worth another try; another process may hold the file.
        if (!file_exists(writing_->file_name))
            return false;
        writing_->take_next_name();
    }
    return false;
}

void c_temp_files::abandon_write()
{
    stream_.reset();
    if (writing_->created) {
        DeleteFileA(writing_->file_name.c_str());
        writing_->created = false;
    }
    writing_->rewind();
    writing_->state = SPILL_QUEUED;
    writing_ = nullptr;
}

void c_temp_files::fail_write()
{
    debug_print_line("undo spill stopped: " + writing_->file_name + " could not be written");
    abandon_write();
    enabled = false;
}

bool c_temp_files::finish_write()
{
    stream_->flush();
    // The tiles are freed on the strength of this test: with 5000 bytes counted by the writer and
    // the stream at 4096, the write fails and the tiles stay.
    if (stream_->failed() || !writing_->written_whole() || stream_->tell() != writing_->bytes_written())
        return false;
    // Added to done_ before it leaves queue_, so the file is in at least one list throughout and
    // the destructor can find it.
    done_.push_back(writing_);
    queue_.remove(writing_);
    stream_.reset();
    writing_->state = SPILL_WRITTEN;
    writing_->free_tiles();
    writing_->state = SPILL_STORED;
    writing_ = nullptr;
    return true;
}

c_temp_files* get_temp_files()
{
    return g_temp_files;
}

c_temp_files* set_temp_files(c_temp_files* files)
{
    c_temp_files* before = g_temp_files;
    g_temp_files = files;
    return before;
}

void register_undo_temp_file(UndoData* record)
{
    if (record && g_temp_files)
        g_temp_files->register_record(*record);
}

bool restore_undo_temp_file(UndoData* record)
{
    if (!record)
        return false;
    if (!record->temp_file)
        return true;
    return record->temp_file->owner->restore(*record);
}

void release_undo_temp_file(UndoData* record)
{
    if (record && record->temp_file)
        record->temp_file->owner->release(*record);
}

}  // namespace paint
