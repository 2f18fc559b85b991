// An undo record of 1000 tiles spilled to its file and read back, beside the same bytes written
// and read with plain stdio in the same run. Half the tiles are noise that does not compress,
// half gradients that do; the codec has run on them before, as the first spill would.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "paint/seams/app_services.h"
#include "paint/tiles/tile_mgr.h"
#include "paint/tiles/tile_views.h"
#include "paint/undo/temp_file.h"
#include "paint/undo/temp_files.h"
#include "paint/undo/undo_paint_data.h"
#include "platform/cp932.h"
#include "platform/test_hooks.h"
#include "platform/win32_threads.h"

namespace {

using namespace paint;

// 40 columns by 25 rows make the 1000 tiles.
constexpr int kCols = 40;
constexpr int kRows = 25;

// Reports 95 percent of memory in use whatever the machine's real load, so the spill run does not
// depend on the host.
void high_memory_load(MEMORYSTATUS* status)
{
    status->dwMemoryLoad = 95;
}

// The folder of the files, made at start and removed with everything in it at exit.
struct bench_folder_t {
    // The process id in the name keeps runs at the same time out of each other's folder.
    bench_folder_t()
        : path(std::filesystem::temp_directory_path() /
               ("kovral-bench-spill-" + std::to_string(GetCurrentProcessId())))
    {
        std::filesystem::create_directories(path);
    }
    ~bench_folder_t()
    {
        // The overload taking an error code does not throw on a failed removal; an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
} bench_folder;

std::unique_ptr<UndoPaintData> make_record()
{
    auto record = std::make_unique<UndoPaintData>(nullptr, get_tile_mgr(), kCols, kRows);
    uint32_t seed = 1;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            record->tiles->alloc_tile(col, row);
            Tile* t = record->tiles->tile(col, row);
            {
                // The inner scope closes the view before compress() works on the same tile.
                c_tile_rgba_view view(t);
                for (uint32_t i = 0; i < view.length(); ++i) {
                    // One generator runs on through all the tiles, so noise tiles differ from each
                    // other while every run gets the same bytes. The unsigned product wraps by
                    // definition.
                    seed = seed * 1103515245 + 12345;
                    // Tiles alternate like a chessboard. An even one rises by one every 512 bytes,
                    // which is two rows of 64 pixels: in column 3 the first two rows hold 3 and
                    // the next two hold 4.
                    view.pixels()[i] = (col + row) % 2 ? uint8_t(seed >> 16) : uint8_t(i / 512 + col);
                }
            }
            t->compress();
        }
    return record;
}

// The spill file's bytes of the record, as stdio writes them.
struct piece {
    int32_t header[3];
    const uint8_t* data;
};

int64_t file_bytes(const std::vector<piece>& pieces)
{
    // Four bytes for the tile count, then 12 bytes of header before each tile's data: 12004 bytes
    // for 1000 tiles, plus the data itself.
    int64_t total = 4;
    for (const piece& p : pieces)
        total += 12 + p.header[2];
    return total;
}

std::vector<piece> pieces_of(const UndoPaintData& record)
{
    std::vector<piece> out;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            const Tile* t = record.tiles->tile(col, row);
            out.push_back({{col, row, static_cast<int32_t>(t->size)}, t->data});
        }
    return out;
}

void BM_SpillWriteAndReadBack(benchmark::State& state)
{
    set_app_dir_string(kvplatform::from_native_path(bench_folder.path.string()));
    auto previous_memory = kvplatform::set_memory_status_source(high_memory_load);
    c_temp_files store;
    c_temp_files* previous_store = set_temp_files(&store);
    auto record = make_record();
    // Measured before the loop, while the tiles still hold their data in memory.
    const int64_t bytes = file_bytes(pieces_of(*record));
    for (auto _ : state) {
        register_undo_temp_file(record.get());
        // Both values are set anew for each pass because idle_step receives them by pointer.
        int32_t budget = 1 << 30;
        uint8_t finished = 1;
        store.idle_step(&budget, &finished);
        // A single idle step has to store the whole record; the restore is tried only if it did.
        // SkipWithError does not leave the loop, hence the break.
        if (record->temp_file->state != SPILL_STORED || !restore_undo_temp_file(record.get())) {
            state.SkipWithError("the record did not spill and come back");
            break;
        }
        release_undo_temp_file(record.get());
    }
    state.SetBytesProcessed(state.iterations() * bytes * 2);
    // The record goes while `store` is still installed, and `store` is uninstalled before it goes
    // out of scope, so no global pointer to a local remains.
    record.reset();
    set_temp_files(previous_store);
    kvplatform::set_memory_status_source(previous_memory);
    set_app_dir_string("");
}

void BM_StdioWriteAndReadBack(benchmark::State& state)
{
    // Kept to the end of the function because the pieces point into its tiles.
    auto record = make_record();
    const std::vector<piece> pieces = pieces_of(*record);
    const int64_t bytes = file_bytes(pieces);
    const std::string path = (bench_folder.path / "stdio.tmp").string();
    std::vector<uint8_t*> buffers(pieces.size());
    for (auto _ : state) {
        FILE* out = std::fopen(path.c_str(), "wb");
        const int32_t count = static_cast<int32_t>(pieces.size());
        std::fwrite(&count, 4, 1, out);
        for (const piece& p : pieces) {
            std::fwrite(p.header, 4, 3, out);
            std::fwrite(p.data, 1, static_cast<size_t>(p.header[2]), out);
        }
        std::fclose(out);
        FILE* in = std::fopen(path.c_str(), "rb");
        int32_t read_count = 0;
        // `got` mixes item counts, not bytes: 1 for the count, 3 for each header, then the data
        // bytes. It only keeps the reads observable.
        size_t got = std::fread(&read_count, 4, 1, in);
        for (size_t i = 0; i < pieces.size(); ++i) {
            int32_t header[3];
            got += std::fread(header, 4, 3, in);
            // Sized from the header just read, with one allocation for each tile.
            buffers[i] = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(header[2])));
            got += std::fread(buffers[i], 1, static_cast<size_t>(header[2]), in);
        }
        std::fclose(in);
        benchmark::DoNotOptimize(got);
        // Freeing the buffers and removing the file are inside the timed loop, so each pass starts
        // with a new file.
        for (uint8_t* b : buffers)
            std::free(b);
        std::remove(path.c_str());
    }
    state.SetBytesProcessed(state.iterations() * bytes * 2);
}

BENCHMARK(BM_SpillWriteAndReadBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWriteAndReadBack)->Unit(benchmark::kMillisecond);

}  // namespace
