// Loading and saving a main settings file of the size the program writes (115 numbered
// parameters plus a few hundred other keys) in the text and binary forms, beside a plain
// std::ifstream / getline parse into a std::map as the reference.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <string>

#include "paint/settings/config_file.h"

namespace {

// Serves as both the number of keys stored and the items counted per iteration, so every rate
// below reads as keys per second.
constexpr int kEntries = 400;

// Built before the timed loop: the constructor fills the store and saves it in both forms, so the
// loads find their files ready and the saves reuse the filled store.
class Folder {
public:
    Folder() {
        dir_ = root_.path().toStdString();
        // The c_config_file calls get backslash paths, so /tmp/x becomes \tmp\x; the standard
        // streams need the untouched form from os_path.
        for (char& c : dir_)
            if (c == '/') c = '\\';
        // Keys run from n30000 to n30399 and values from 0 to 399 * 37 = 14763.
        for (int i = 0; i < kEntries; ++i)
            store.set_int("n" + std::to_string(30000 + i), i * 37);
        store.save_text(path("\\kv.cfg"));
        store.save_binary(path("\\kv.cfgb"));
    }
    std::string path(const std::string& tail) const { return dir_ + tail; }
    std::string os_path(const std::string& tail) const { return root_.path().toStdString() + tail; }

    paint::c_config_file store;

private:
    // Deletes the directory when destroyed, so the paths are good only while the Folder lives.
    QTemporaryDir root_;
    std::string dir_;
};

void BM_LoadText(benchmark::State& state) {
    Folder f;
    for (auto _ : state) {
        // A fresh store each time keeps earlier entries out of the load; its construction and
        // destruction are timed, as the map's are in the reference.
        paint::c_config_file s;
        benchmark::DoNotOptimize(s.load_text(f.path("\\kv.cfg")));
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LoadText)->Unit(benchmark::kMicrosecond);

void BM_LoadTextReference(benchmark::State& state) {
    Folder f;
    for (auto _ : state) {
        std::map<std::string, std::string> m;
        std::ifstream in(f.os_path("/kv.cfg"), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            // getline strips only the \n, so the \r of a CRLF ending would otherwise stay in the
            // value.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Splits at the first '=', so a value may itself contain one; lines without any are
            // skipped.
            const auto eq = line.find('=');
            if (eq != std::string::npos) m[line.substr(0, eq)] = line.substr(eq + 1);
        }
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LoadTextReference)->Unit(benchmark::kMicrosecond);

void BM_LoadBinary(benchmark::State& state) {
    Folder f;
    for (auto _ : state) {
        paint::c_config_file s;
        benchmark::DoNotOptimize(s.load_binary(f.path("\\kv.cfgb")));
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMicrosecond);

void BM_SaveText(benchmark::State& state) {
    Folder f;
    for (auto _ : state) f.store.save_text(f.path("\\out.cfg"));
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SaveText)->Unit(benchmark::kMicrosecond);

void BM_SaveTextReference(benchmark::State& state) {
    Folder f;
    for (auto _ : state) {
        // Reopening truncates the file, and the stream's destructor flushes and closes it inside
        // the timed iteration.
        std::ofstream out(f.os_path("/ref.cfg"), std::ios::binary);
        bool first = true;
        for (const auto& [key, value] : f.store.entries()) {
            // Writing the separator before each entry but the first leaves no line break at the
            // end.
            if (!first) out << "\r\n";
            out << key << '=' << value;
            first = false;
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SaveTextReference)->Unit(benchmark::kMicrosecond);

}  // namespace
