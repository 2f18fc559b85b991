// libFuzzer target: the key list file "key.txt" as a person or a disk may hand it over. Reading
// never crashes or throws; once read and written, the file reads and writes back unchanged.
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <QTemporaryDir>

#include "paint/settings/cmd_info_list.h"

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

// The table over the file, read and written back by its destructor; the text written.
std::string read_and_write(const std::string& native)
{
    std::make_unique<paint::c_cmd_info_list>(program_path(native)).reset();
    return read_file(native);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string native = native_dir() + "/key.txt";
    std::ofstream(native, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
    read_and_write(native);
    const std::string once = read_and_write(native);
    if (read_and_write(native) != once)
        __builtin_trap();
    return 0;
}
