#pragma once
// A fresh folder for one test, removed with everything in it when the test ends. Paths are
// given both in the system's form and in the program's form (CP932, "\" separators).
#include "platform/cp932.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class temp_dir {
public:
    temp_dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kovral-test-XXXXXX").string();
        native_ = mkdtemp(pattern.data());
    }
    ~temp_dir() {
        std::error_code ignored;
        std::filesystem::remove_all(native_, ignored);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    // The system path of a name in the folder (UTF-8 name).
    std::string native(const std::string& utf8_name = "") const {
        return utf8_name.empty() ? native_ : native_ + "/" + utf8_name;
    }
    // The program path of a name in the folder (the name given in CP932 bytes).
    std::string path(const std::string& cp932_name = "") const {
        std::string folder = kvplatform::from_native_path(native_);
        return cp932_name.empty() ? folder : folder + "\\" + cp932_name;
    }

    void write_native(const std::string& utf8_name, const std::string& bytes) const {
        std::ofstream(native(utf8_name), std::ios::binary) << bytes;
    }
    std::string read_native(const std::string& utf8_name) const {
        std::ifstream in(native(utf8_name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string native_;
};
