// libFuzzer target: the key list file "key.txt" as a person or a disk may hand it over. Reading
// never crashes or throws; once read and written, the file reads and writes back unchanged.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_files.h"
#include "paint/settings/cmd_info_list.h"

namespace {

// The table over the file, read and written back by its destructor; the text written.
std::string read_and_write(const std::string& native)
{
    std::make_unique<paint::c_cmd_info_list>(fuzz_files::program_path(native)).reset();
    return fuzz_files::read_file(native);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string native = fuzz_files::scratch_dir() + "/key.txt";
    fuzz_files::write_file(native, data, size);
    read_and_write(native);
    const std::string once = read_and_write(native);
    if (read_and_write(native) != once)
        __builtin_trap();
    return 0;
}
