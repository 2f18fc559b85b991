// What the fuzz targets of file readers share: a scratch folder for the run, the program's form
// of a path, and whole-file writes and reads.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <QTemporaryDir>

#include "platform/cp932.h"

namespace fuzz_files {

// One folder for the whole run, removed at exit.
inline std::string scratch_dir()
{
    static QTemporaryDir dir;
    return dir.path().toStdString();
}

// A path as the program holds it: code page 932 with "\" between the names.
inline std::string program_path(const std::string& native) { return kvplatform::from_native_path(native); }

inline void write_file(const std::string& native, const uint8_t* data, size_t size)
{
    std::ofstream(native, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string read_file(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace fuzz_files
