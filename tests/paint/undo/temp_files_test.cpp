/*
 * Tests the store that moves the tiles of undo records into temporary files during idle ticks once
 * memory runs short, and reads them back for an undo. A typical test builds a record, takes a
 * snapshot of its grid, registers the record and drives the store with tick() under a faked memory
 * load and clock. The record's file state goes from queued through writing to stored, then to
 * written after a restore, when the snapshot must match again. Faults come from a stream that
 * stops taking bytes, a file size limit on the process, or edits to the file on disk.
 */
#include "paint/undo/temp_files.h"

#include <gtest/gtest.h>

#include "common/fake_clock.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "paint/base/file_util.h"
#include "paint/base/t_stream.h"
#include "paint/settings/settings_folder.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/temp_file.h"
#include "paint/undo/undo_move_records.h"
#include "paint/undo/undo_select_data.h"
#include "platform/cp932.h"
#include "platform/test_hooks.h"
#include "platform/win32_threads.h"

namespace {

using namespace paint;

// The load in percent that the store is told. Spilling starts at 80, so the default of 90 lets a
// plain tick write.
int g_memory_load = 90;

void fake_memory(MEMORYSTATUS* status)
{
    status->dwMemoryLoad = static_cast<DWORD>(g_memory_load);
}

// A stream that takes the first `room` bytes and then writes nothing more, as a full disk does.
class FillingStream : public t_stream {
public:
    FillingStream(std::unique_ptr<t_stream> inner, int64_t room) : inner_(std::move(inner)), room_(room) {}
    int64_t read(void* buffer, int64_t count) override { return inner_->read(buffer, count); }
    int64_t write(const void* buffer, int64_t count) override
    {
        // The room falls by what the inner stream took, so it counts bytes written and not the
        // file's length: bytes rewritten after a seek use it up again. With 10 left, a write of 12
        // passes 10 on, and the next write passes 0.
        const int64_t taken = inner_->write(buffer, std::min(count, room_));
        room_ -= taken;
        return taken;
    }
    int64_t seek(int64_t offset, int origin) override { return inner_->seek(offset, origin); }

private:
    std::unique_ptr<t_stream> inner_;
    int64_t room_;
};

// The store with a fault that tests can put into its files' streams.
class FaultyTempFiles : public c_temp_files {
public:
    int64_t room = -1;   // bytes each file takes; -1 for no limit

protected:
    // The limit is read when a file is created, so changing room later leaves a stream that is
    // already open as it was. A room of 0 still wraps the file and gives a stream that fails at
    // its first byte.
    std::unique_ptr<t_stream> create_file(const std::string& path) override
    {
        std::unique_ptr<t_stream> file = c_temp_files::create_file(path);
        if (room < 0)
            return file;
        return std::make_unique<FillingStream>(std::move(file), room);
    }
};

// A tile's state, kind, size and bytes; "" for a tile without data.
template <class Grid>
std::vector<std::string> snapshot(const Grid& grid)
{
    std::vector<std::string> out;
    for (int64_t i = 0; i < grid.tile_count(); ++i) {
        const auto* t = grid.tile_at(i);
        // State and kind are one digit each in these tests, so this head is four characters long.
        // The byte-for-byte test compares it by that length and expects the size to start at
        // position 4.
        std::string s = std::to_string(t->state) + "/" + std::to_string(t->kind) + "/";
        // The length is passed along because tile data may hold zero bytes, which would end a C
        // string early.
        if (t->data)
            s += std::to_string(t->size) + ":" + std::string(reinterpret_cast<const char*>(t->data), t->size);
        out.push_back(s);
    }
    return out;
}

// Colour tiles of three sorts: none, noise that does not compress, and a gradient that does.
// Every tile is offered to the codec first, as the writer does, so that snapshots compare.
std::unique_ptr<UndoPaintData> paint_record(int cols, int rows)
{
    auto record = std::make_unique<UndoPaintData>(nullptr, get_tile_mgr(), cols, rows);
    // The fixed seed makes the noise the same on each run, so file sizes and failure points
    // repeat.
    uint32_t seed = 12345;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            // Row 0 starts none, noise, gradient; row 1 starts gradient, none, noise. Three
            // neighbouring columns thus hold one empty tile and two with data, which gives 8 tiles
            // with data in a 3 by 4 grid.
            const int sort = (col + 2 * row) % 3;
            if (sort == 0)
                continue;
            Tiles& grid = *record->tiles;
            grid.alloc_tile(col, row);
            c_tile_rgba_view view(grid.tile(col, row));
            for (uint32_t i = 0; i < view.length(); ++i) {
                seed = seed * 1103515245 + 12345;
                // Noise takes bits 16 to 23 because the low bits of such a generator repeat after
                // a short period. The gradient is made of runs of 256 equal values: in column 2,
                // elements 0 to 255 hold 2 and the next 256 hold 3.
                view.pixels()[i] = sort == 1 ? uint8_t(seed >> 16) : uint8_t(i / 256 + col);
            }
            view.commit();
            grid.tile(col, row)->compress();
        }
    return record;
}

// Selection blocks of every kind an 8-bit tile can have.
std::unique_ptr<UndoSelectData> select_record()
{
    // Row 0 stays without data, so the writer also meets an empty row ahead of the filled one.
    auto record = std::make_unique<UndoSelectData>(get_sc_tile_mgr(), 3, 2, 1);
    const uint8_t kinds[] = {TILE_FULL, TILE_ALPHA, TILE_BITS};
    for (int col = 0; col < 3; ++col) {
        ScTile* t = record->tiles->tile(col, 1);
        // The kind is set before the buffer is allocated. The last argument below differs for each
        // column (7, 47, 87), which helps to tell the tiles apart.
        t->kind = kinds[col];
        record->tiles->alloc_tile(col, 1, uint8_t(40 * col + 7));
    }
    return record;
}

// Installs a store, a memory load and a clock for the whole process while a test runs. Records are
// locals of the test bodies, so they are destroyed before the store that holds their files.
class SpillTest : public testing::Test {
protected:
    SpillTest()
    {
        // Tests change both globals, so they are set again for each test. With a step of 0 the
        // fake clock stands still, no budget is used up, and one tick can write whole records.
        g_memory_load = 90;
        fake_clock_step = 0;
        previous_memory_ = kvplatform::set_memory_status_source(fake_memory);
        previous_clock_ = kvplatform::set_time_source(fake_clock);
        previous_files_ = set_temp_files(&files);
    }
    ~SpillTest() override
    {
        // The old store goes back first, in the reverse order of the constructor. The member store
        // itself is destroyed after this body, when it is no longer the installed one.
        set_temp_files(previous_files_);
        kvplatform::set_time_source(previous_clock_);
        kvplatform::set_memory_status_source(previous_memory_);
    }

    // One idle tick with the budget; returns the tick's finished flag.
    uint8_t tick(int32_t budget = 40)
    {
        // The flag starts at 1 and the store clears it when work is left for another tick. The
        // budget is a copy, so each call starts with the full amount.
        uint8_t finished = 1;
        files.idle_step(&budget, &finished);
        return finished;
    }

    // The store's names use backslashes, as get_app_dir_string() plus "\\kv" shows, and the
    // standard streams need the platform's own form.
    static std::string native(const std::string& path) { return kvplatform::to_native_path(path); }
    static bool on_disk(const UndoData& record) { return file_exists(record.temp_file->file_name); }
    // A file that cannot be opened gives an empty string here, not an error, so callers check the
    // state or on_disk() first.
    static std::string disk_bytes(const UndoData& record)
    {
        std::ifstream in(native(record.temp_file->file_name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void put_disk_bytes(const UndoData& record, const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the new bytes are on disk
        // before the caller goes on.
        std::ofstream(native(record.temp_file->file_name), std::ios::binary | std::ios::trunc) << bytes;
    }

    SettingsFolder folder;   // outlives the store, which deletes its files
    FaultyTempFiles files;

private:
    kvplatform::memory_status_source previous_memory_;
    kvplatform::time_source previous_clock_;
    c_temp_files* previous_files_;
};

// Copies the four bytes because offsets behind tile data need not be aligned. There is no bounds
// check: offset + 4 must lie within the string.
int32_t int_at(const std::string& bytes, std::size_t offset)
{
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Pins the threshold from both sides: at 79 the record stays queued with its tiles and no file is
// created, at 80 the next tick stores it. A tick that holds back still reports that it is
// finished, so idle work does not spin.
TEST_F(SpillTest, NothingIsWrittenBelowEightyPercent)
{
    auto record = paint_record(4, 3);
    const auto before = snapshot(*record->tiles);
    register_undo_temp_file(record.get());
    ASSERT_NE(record->temp_file, nullptr);
    g_memory_load = 79;
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(record->temp_file->state, SPILL_QUEUED);
    EXPECT_FALSE(record->temp_file->created);
    EXPECT_FALSE(on_disk(*record));
    EXPECT_EQ(snapshot(*record->tiles), before);
    g_memory_load = 80;
    tick();
    EXPECT_EQ(record->temp_file->state, SPILL_STORED);
}

// Follows two records of different tile types through one full round trip, and checks the file
// layout by reading its integers directly.
TEST_F(SpillTest, StoredTilesHaveNoBuffersAndComeBackByteForByte)
{
    auto paint = paint_record(5, 4);
    auto select = select_record();
    const auto paint_before = snapshot(*paint->tiles);
    const auto select_before = snapshot(*select->tiles);
    // For 5 by 4 tiles the pattern leaves 3, 3, 4 and 3 tiles with data in the rows, 13 in total,
    // which is the count expected at the head of the file.
    const int painted = count_tiles_with_data(*paint->tiles);
    register_undo_temp_file(paint.get());
    register_undo_temp_file(select.get());
    EXPECT_EQ(files.queued_count(), 2);

    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(files.written_count(), 2);
    for (UndoData* record : {static_cast<UndoData*>(paint.get()), static_cast<UndoData*>(select.get())}) {
        EXPECT_EQ(record->temp_file->state, SPILL_STORED);
        EXPECT_TRUE(on_disk(*record));
    }
    EXPECT_EQ(count_tiles_with_data(*paint->tiles), 0);
    EXPECT_EQ(count_tiles_with_data(*select->tiles), 0);
    for (int64_t i = 0; i < paint->tiles->tile_count(); ++i) {
        EXPECT_EQ(paint->tiles->tile_at(i)->size, 0u);
        EXPECT_EQ(paint_before[i].substr(0, 4), snapshot(*paint->tiles)[i].substr(0, 4)) << "state and kind stay";
    }

    // The layout: the count, then column, row, size and bytes of each tile in row order.
    const std::string bytes = disk_bytes(*paint);
    EXPECT_EQ(int_at(bytes, 0), painted);
    EXPECT_EQ(int_at(bytes, 4), 1);   // tile (1, 0) is the first with data
    EXPECT_EQ(int_at(bytes, 8), 0);
    // The first tile's header takes bytes 4 to 15, so its data starts at 16 and the next header at
    // 16 + first_size. That one belongs to tile (2, 0), hence the column 2 expected there.
    const int32_t first_size = int_at(bytes, 12);
    EXPECT_EQ(paint_before[1].find(std::to_string(first_size) + ":"), 4u);
    EXPECT_EQ(int_at(bytes, 16 + first_size), 2);

    EXPECT_TRUE(restore_undo_temp_file(paint.get()));
    EXPECT_TRUE(restore_undo_temp_file(select.get()));
    EXPECT_EQ(snapshot(*paint->tiles), paint_before);
    EXPECT_EQ(snapshot(*select->tiles), select_before);
    EXPECT_EQ(paint->temp_file->state, SPILL_WRITTEN);
    // Restoring again changes nothing; the file goes with its record.
    EXPECT_TRUE(restore_undo_temp_file(paint.get()));
    EXPECT_EQ(snapshot(*paint->tiles), paint_before);
    // The name is copied because temp_file can no longer be reached once the record is gone.
    const std::string name = paint->temp_file->file_name;
    paint.reset();
    EXPECT_FALSE(file_exists(name));
    EXPECT_EQ(files.written_count(), 1);
}

// A record with an empty grid is still carried through: its file is a count of 0 in four bytes,
// and restoring it succeeds instead of being taken for damage.
TEST_F(SpillTest, RecordWithoutTilesWritesOnlyTheCount)
{
    auto record = std::make_unique<UndoMoveSelect>(nullptr, get_tile_mgr(), 3, 3);
    register_undo_temp_file(record.get());
    tick();
    ASSERT_EQ(record->temp_file->state, SPILL_STORED);
    EXPECT_EQ(disk_bytes(*record), std::string(4, '\0'));
    EXPECT_TRUE(restore_undo_temp_file(record.get()));
}

// Registering these two kinds leaves temp_file null. Restoring a record without a file succeeds,
// since there is nothing to read, while a null record is reported as a failure.
TEST_F(SpillTest, OtherRecordsGetNoFile)
{
    UndoNewLayer layer_record(nullptr, nullptr);
    c_undo_move_select2 set_member(nullptr, get_tile_mgr(), 1, 1);
    register_undo_temp_file(&layer_record);
    register_undo_temp_file(&set_member);
    EXPECT_EQ(layer_record.temp_file, nullptr);
    EXPECT_EQ(set_member.temp_file, nullptr);
    EXPECT_TRUE(restore_undo_temp_file(&layer_record));
    EXPECT_FALSE(restore_undo_temp_file(nullptr));
}

// The budget is tested between rows, so a row once begun is finished even if it overruns: of 15 ms
// the first row leaves 5, and the second still runs.
TEST_F(SpillTest, NewestRecordFirstAndWholeRowsPerTick)
{
    auto older = paint_record(3, 4);
    auto newer = paint_record(3, 1);
    const auto older_before = snapshot(*older->tiles);
    register_undo_temp_file(older.get());
    register_undo_temp_file(newer.get());
    // Every row takes 10 ms: the newer record's one row, then one row of the older one.
    fake_clock_step = 10;
    EXPECT_EQ(tick(15), 0);
    EXPECT_EQ(newer->temp_file->state, SPILL_STORED);
    EXPECT_EQ(older->temp_file->state, SPILL_WRITING);
    EXPECT_TRUE(on_disk(*older));
    // A record whose file is half written still has its tiles: restoring reads nothing.
    EXPECT_TRUE(restore_undo_temp_file(older.get()));
    EXPECT_EQ(snapshot(*older->tiles), older_before);
    // The file goes on where it stopped.
    EXPECT_EQ(tick(15), 0);
    // The older record has 4 rows. One went out in the first tick and two in this one, so the last
    // row is left for the next tick, which then reports that it is finished.
    EXPECT_EQ(older->temp_file->state, SPILL_WRITING);
    EXPECT_EQ(tick(15), 1);
    ASSERT_EQ(older->temp_file->state, SPILL_STORED);
    EXPECT_TRUE(restore_undo_temp_file(older.get()));
    EXPECT_EQ(snapshot(*older->tiles), older_before);
}

// The deleted record is the one being written, so the store must let go of its open file and of
// its place in the queue. The tick that follows shows that it can still take up the older record.
TEST_F(SpillTest, DeletingARecordHalfWrittenDeletesThePartialFile)
{
    auto older = paint_record(3, 4);
    auto newer = paint_record(3, 4);
    register_undo_temp_file(older.get());
    register_undo_temp_file(newer.get());
    // One row uses up 10 ms against a budget of 5, so the newer record stops after the first of
    // its 4 rows.
    fake_clock_step = 10;
    tick(5);
    ASSERT_EQ(newer->temp_file->state, SPILL_WRITING);
    const std::string name = newer->temp_file->file_name;
    ASSERT_TRUE(file_exists(name));
    newer.reset();
    EXPECT_FALSE(file_exists(name));
    EXPECT_EQ(files.queued_count(), 1);
    fake_clock_step = 0;
    tick();
    EXPECT_EQ(older->temp_file->state, SPILL_STORED);
}

TEST_F(SpillTest, OpenRecordIsNeverWritten)
{
    auto closed = paint_record(2, 2);
    auto lift = std::make_unique<UndoMoveSelect>(nullptr, get_tile_mgr(), 2, 2);
    // An open record may still receive tiles. It is registered last and would be first in line,
    // yet the tick passes over it and writes the closed one.
    lift->open = true;
    register_undo_temp_file(closed.get());
    register_undo_temp_file(lift.get());
    tick();
    EXPECT_EQ(closed->temp_file->state, SPILL_STORED);
    EXPECT_EQ(lift->temp_file->state, SPILL_QUEUED);
    EXPECT_FALSE(on_disk(*lift));
    // The float commits: the record takes its tiles, closes, and is written whole.
    lift->tiles->alloc_tile(1, 1);
    lift->open = false;
    tick();
    ASSERT_EQ(lift->temp_file->state, SPILL_STORED);
    EXPECT_EQ(int_at(disk_bytes(*lift), 0), 1);

    // A record opened while its file is being written is given up and waits.
    auto later = paint_record(3, 4);
    register_undo_temp_file(later.get());
    fake_clock_step = 10;
    tick(5);
    ASSERT_EQ(later->temp_file->state, SPILL_WRITING);
    const std::string partial = later->temp_file->file_name;
    // Opening the record makes the rows already on disk unreliable, so the next tick deletes the
    // partial file and queues the record again. Its 8 tiles are still in memory, because buffers
    // are not freed while a file is half written.
    later->open = true;
    tick(5);
    EXPECT_EQ(later->temp_file->state, SPILL_QUEUED);
    EXPECT_FALSE(file_exists(partial));
    EXPECT_EQ(count_tiles_with_data(*later->tiles), 8);
}

TEST_F(SpillTest, NamesAreThisProcesssAndAnotherCopysFilesAreLeftAlone)
{
    auto record = paint_record(2, 2);
    register_undo_temp_file(record.get());
    c_temp_file& file = *record->temp_file;
    EXPECT_EQ(file.file_name, get_app_dir_string() + "\\kv" + std::to_string(GetCurrentProcessId()) + "_" +
                                  std::to_string(file.serial) + ".tmp");
    // A file of that name exists already (another process's): it is not touched.
    const std::string taken = file.file_name;
    // Puts a foreign file under the name the store has reserved but not yet created. The store has
    // to move on to another name, because overwriting would destroy the other process's data.
    put_disk_bytes(*record, "someone else's undo history");
    const auto before = snapshot(*record->tiles);
    tick();
    ASSERT_EQ(file.state, SPILL_STORED);
    EXPECT_NE(file.file_name, taken);
    std::ifstream in(native(taken), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's undo history");
    EXPECT_TRUE(restore_undo_temp_file(record.get()));
    EXPECT_EQ(snapshot(*record->tiles), before);
    // Deleting the record removes the file under its new name; the foreign file has to survive
    // that too.
    record.reset();
    EXPECT_TRUE(file_exists(taken));
}

// A colour tile counts 16384 bytes, so 131072 of them give 2^17 * 2^14 = 2^31, one more than a
// signed 32-bit integer can hold.
TEST(SpillSizeEstimate, CountsInSixtyFourBits)
{
    EXPECT_EQ(spill_size_estimate(0, Tile::kFullBytes), 0);
    EXPECT_EQ(spill_size_estimate(3, ScTile::kFullBytes), 3 * 4096);
    // 131072 colour tiles are 2 GB, past what 32 bits hold.
    EXPECT_EQ(spill_size_estimate(131072, Tile::kFullBytes), int64_t(1) << 31);
    EXPECT_EQ(spill_size_estimate(200000, Tile::kFullBytes), int64_t(3276800000));
}

// The bytes of a grid's spill file.
int64_t spill_bytes(const Tiles& grid)
{
    // 4 bytes for the count, then 12 for each tile's column, row and size ahead of its data. This
    // has to follow the layout checked above, or the last-byte case would fail at another place.
    int64_t total = 4;
    for (int64_t i = 0; i < grid.tile_count(); ++i)
        if (grid.tile_at(i)->data)
            total += 12 + grid.tile_at(i)->size;
    return total;
}

// A marker and not a size: the real room depends on the record, so it is worked out once the
// record is built. It differs from -1, which means no limit.
constexpr int64_t kAllButTheLastByte = -2;

// Each way of failing to write keeps the tiles in memory, deletes the partial file and ends
// spilling for the session.
TEST_F(SpillTest, FailedWriteKeepsTheTilesAndStopsSpilling)
{
    struct Case {
        const char* name;
        int64_t room;          // bytes the stream takes; -1 for none of this fault
        rlim_t file_limit;     // the process's file size limit; 0 for none
    };
    const Case cases[] = {
        {"stream fails at once", 0, 0},
        {"stream fails in the middle", 20000, 0},
        {"stream fails at the last byte", kAllButTheLastByte, 0},
        {"disk full", -1, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has switched spilling off, so it is switched on again here.
        files.enabled = true;
        auto record = paint_record(4, 4);
        const auto before = snapshot(*record->tiles);
        register_undo_temp_file(record.get());
        // The 4 by 4 record holds five noise tiles of about 16 KB, some 80 KB in total, so rooms
        // of 20000 and 30000 both run out partway through the file.
        files.room = c.room == kAllButTheLastByte ? spill_bytes(*record->tiles) - 1 : c.room;
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        void (*saved_handler)(int) = SIG_DFL;
        if (c.file_limit) {
            // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
            // signal ignored, the write fails with an error that the store can handle.
            saved_handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limited = saved;
            // Lowering just the soft limit lets the process raise it again afterwards without
            // special rights.
            limited.rlim_cur = c.file_limit;
            setrlimit(RLIMIT_FSIZE, &limited);
        }
        const std::string name = record->temp_file->file_name;
        tick();
        // The limit holds for the whole process, so it is lifted right after the tick, before
        // other code writes files.
        if (c.file_limit) {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, saved_handler);
        }
        // With the fault removed, a second tick could write the file. That the record stays queued
        // below therefore shows that spilling is off, not that the write failed again.
        files.room = -1;
        EXPECT_FALSE(files.enabled);
        EXPECT_EQ(record->temp_file->state, SPILL_QUEUED);
        EXPECT_FALSE(file_exists(name));
        EXPECT_EQ(snapshot(*record->tiles), before);
        // Spilling stays off; the record's undo works from memory.
        tick();
        EXPECT_EQ(record->temp_file->state, SPILL_QUEUED);
        EXPECT_TRUE(restore_undo_temp_file(record.get()));
        EXPECT_EQ(snapshot(*record->tiles), before);
    }
}

// A file damaged on disk is refused whole: no tile gets a buffer from it.
TEST_F(SpillTest, DamagedFileIsRefused)
{
    struct Case {
        const char* name;
        void (*damage)(std::string& bytes);
    };
    // The edits rely on the layout with the low byte first: the count is in bytes 0 to 3, the
    // first tile's column in 4 to 7 and its size in 12 to 15. Raising the count claims 7 tiles
    // where 6 were written, and byte 13 adds 256 to the size. Moving the column from 1 to 0 stays
    // inside the grid, so a range check alone would let it through.
    const Case cases[] = {
        {"missing", nullptr},
        {"empty", [](std::string& b) { b.clear(); }},
        {"truncated", [](std::string& b) { b.resize(b.size() / 2); }},
        {"last byte cut", [](std::string& b) { b.pop_back(); }},
        {"pixel altered", [](std::string& b) { b[b.size() - 100] ^= 1; }},
        {"count raised", [](std::string& b) { b[0] += 1; }},
        {"count negative", [](std::string& b) { b[3] = char(0x80); }},
        {"column outside", [](std::string& b) { b[4] = 100; }},
        {"column moved", [](std::string& b) { b[4] = 0; }},
        {"size grown", [](std::string& b) { b[13] += 1; }},
        {"size negative", [](std::string& b) { b[15] = char(0xFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left its own "unreadable" in the buffer, which would make the trace
        // check below pass without a new message.
        kvplatform::clear_trace_buffer();
        auto record = paint_record(3, 3);
        register_undo_temp_file(record.get());
        tick();
        ASSERT_EQ(record->temp_file->state, SPILL_STORED);
        if (c.damage) {
            std::string bytes = disk_bytes(*record);
            c.damage(bytes);
            put_disk_bytes(*record, bytes);
        } else {
            std::remove(native(record->temp_file->file_name).c_str());
        }
        EXPECT_FALSE(restore_undo_temp_file(record.get()));
        EXPECT_EQ(count_tiles_with_data(*record->tiles), 0);
        EXPECT_NE(kvplatform::trace_buffer().find("unreadable"), std::string::npos);
    }
}

// Uses a store of its own, not the installed one, so that it can be destroyed while the record
// lives on. The store must then clear the record's pointer, or the record's destructor would reach
// into freed memory.
TEST_F(SpillTest, DestroyingTheStoreDeletesItsFiles)
{
    auto record = paint_record(2, 2);
    std::string name;
    {
        c_temp_files store;
        store.register_record(*record);
        int32_t budget = 40;
        uint8_t finished = 1;
        store.idle_step(&budget, &finished);
        ASSERT_EQ(record->temp_file->state, SPILL_STORED);
        name = record->temp_file->file_name;
        EXPECT_TRUE(file_exists(name));
    }
    EXPECT_FALSE(file_exists(name));
    EXPECT_EQ(record->temp_file, nullptr);
}

}  // namespace
