// libFuzzer target: a settings file as a disk may hand it back, read in both of its forms (the
// key=value text of kv.cfg and the layouts, the length-prefixed binary form of kvconfig.cfgb and
// the binary brush sets). Nothing may crash or allocate beyond the file; a damaged binary file
// reports itself and gives false; what was read saves and reads back as it was.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_files.h"
#include "paint/settings/config_file.h"
#include "platform/win32_msgbox.h"

namespace {

using fuzz_files::program_path;

// The store saved in one form and read back.
void reload(const paint::c_config_file& store, bool binary, paint::c_config_file& again) {
    const std::string path = program_path(fuzz_files::scratch_dir() + (binary ? "/again.cfgb" : "/again.cfg"));
    if (binary) {
        store.save_binary(path);
        again.load_binary(path);
    } else {
        store.save_text(path);
        again.load_text(path);
    }
}

// The binary form gives back every entry as it was. The text form cannot hold every byte string
// (a line break in a value, a lone lead byte before the line end), but what it read once it
// writes and reads again unchanged.
void expect_round_trip(const paint::c_config_file& store, bool binary) {
    paint::c_config_file once;
    reload(store, binary, once);
    if (binary) {
        if (once.entries() != store.entries()) std::abort();
        return;
    }
    paint::c_config_file twice;
    reload(once, binary, twice);
    if (twice.entries() != once.entries()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto quiet = kvplatform::set_message_box_handler([](HWND, const char*, const char*, UINT) { return 1; });
    (void)quiet;
    const std::string native = fuzz_files::scratch_dir() + "/input";
    fuzz_files::write_file(native, data, size);

    paint::c_config_file binary;
    if (binary.load_binary(program_path(native))) expect_round_trip(binary, true);

    paint::c_config_file text;
    if (text.load_text(program_path(native))) expect_round_trip(text, false);
    return 0;
}
