// libFuzzer target: the key-binding file "key2.dat" as a disk may hand it back. Reading either
// succeeds or throws and then leaves every record as it was; what was read saves and reads back
// to the same bytes.
#include <cstdint>
#include <string>

#include "app/core/key_tables.h"
#include "fuzz/fuzz_files.h"

using fuzz_files::program_path;
using fuzz_files::read_file;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = fuzz_files::scratch_dir() + "/key2.dat";
    const std::string output = fuzz_files::scratch_dir() + "/again.dat";
    fuzz_files::write_file(input, data, size);
    paint::key_tables defaults;
    paint::build_key_tables(defaults);
    paint::save_key2(defaults, program_path(output));
    const std::string default_bytes = read_file(output);

    paint::key_tables tables;
    paint::build_key_tables(tables);
    try {
        paint::load_key2(tables, program_path(input));
    } catch (...) {
        paint::save_key2(tables, program_path(output));
        if (read_file(output) != default_bytes)
            __builtin_trap();  // a failed read changed records
        return 0;
    }
    paint::save_key2(tables, program_path(output));
    const std::string written = read_file(output);
    paint::key_tables again;
    paint::build_key_tables(again);
    paint::load_key2(again, program_path(output));
    paint::save_key2(again, program_path(input));
    if (read_file(input) != written)
        __builtin_trap();
    return 0;
}
