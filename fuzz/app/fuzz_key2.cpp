// libFuzzer target: the key-binding file "key2.dat" as a disk may hand it back. Reading either
// succeeds or throws and then leaves every record as it was; what was read saves and reads back
// to the same bytes.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <QTemporaryDir>

#include "app/key_tables.h"

namespace {

std::string native_dir()
{
    static QTemporaryDir dir;
    return dir.path().toStdString();
}

std::string program_path(std::string native)
{
    for (char& c : native)
        if (c == '/') c = '\\';
    return native;
}

std::string read_file(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = native_dir() + "/key2.dat";
    const std::string output = native_dir() + "/again.dat";
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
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
