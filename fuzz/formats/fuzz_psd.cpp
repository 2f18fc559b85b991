// libFuzzer target: the document reader, given any bytes. It must either build a picture or
// refuse the file with "error" or "nop" (or run out of tile memory), never crash, hang or read
// outside the data. With KV_PSD_SEEDS set to a folder, the seed corpus is written there first:
// pictures saved by our writer (every layer kind, masks, folders, alpha channels, long and
// tagged names, every blend key) and hand-made files of what the writer never writes, names
// without Unicode blocks among them.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "paint/base/c_stream.h"
#include "paint/base/kv_bad_alloc.h"
#include "paint/base/memory_stream.h"
#include "paint/blend/blend_kernels.h"
#include "paint/formats/psd_builder.h"
#include "paint/formats/psd_loader.h"
#include "paint/formats/psd_pixels.h"
#include "paint/formats/psd_saver.h"
#include "fuzz/formats/psd_memory.h"
#include "platform/win32_msgbox.h"

namespace {

using namespace paint;

// Pictures of up to this many pixels: larger ones are valid, but their composites would take
// the fuzzer's time and memory without reaching new code.
constexpr uint64_t kMaxFuzzPixels = 1 << 20;

std::string written_picture()
{
    Pic pic(get_tile_mgr(), 150, 100);
    const char* names[] = {"base", "renamed[#1,2,3]", "shade[8bit]", "tone", "folder end", "folder", "masked", "long"};
    std::vector<Layer*> layers;
    for (int i = 0; i < 8; ++i) {
        layers.push_back(pic.layers.insert_new_layer(i));
        layers.back()->name = names[i];
    }
    layers[7]->name = std::string(300, 'n');
    fill_layer_rect(pic, layers[0], 0, 0, 150, 100, 0xFF336699);
    layers[1]->set_color_mode(COLOR_MODE_1BIT | 255 << 8);
    fill_layer_rect(pic, layers[1], 5, 5, 70, 40, 0xFF000000);
    layers[2]->blend_key = blend_keys::subtract;
    fill_layer_rect(pic, layers[2], 60, 10, 140, 90, 0x80402010);
    layers[3]->set_color_mode(COLOR_MODE_8BIT | 1 << 8 | 2 << 16 | 3 << 24);
    fill_layer_rect(pic, layers[3], 0, 64, 64, 100, 0x7F000000);
    layers[4]->section_type = SECTION_FOLDER_END;
    layers[5]->section_type = SECTION_OPEN_FOLDER;
    layers[5]->pass_through = 1;
    layers[6]->mask = new LayerMask(layers[6]);
    layers[6]->mask->default_value = 0;
    fill_sc_rect(pic, *layers[6]->mask->tiles, 10, 70, 30, 90, 200, 0);
    fill_layer_rect(pic, layers[6], 0, 0, 40, 100, 0xFFFFFFFF);
    std::string kanji;   // 150 characters of 表, whose trail byte is a backslash: cut at 254 bytes
    for (int i = 0; i < 150; ++i)
        kanji += "\x95\x5C";
    for (const std::string& name : {std::string("alpha"), kanji}) {
        pic.alpha_channels.push_back(new AlphaChannel(&pic));
        pic.alpha_channels.back()->name = name;
    }
    fill_sc_rect(pic, *pic.alpha_channels[0]->tiles, 20, 20, 90, 50, 99, 0);
    pic.rebuild_tree();
    pic.replace_current_layer(layers[3], false);
    return saved_psd(pic);
}

std::vector<std::pair<std::string, std::string>> seeds()
{
    std::vector<std::pair<std::string, std::string>> out = {{"written", written_picture()}};
    PsdBuilder composite;
    composite.channels = 4;
    composite.resources = PsdBuilder::resource(1006, std::string("\x01", 1) + "a") + PsdBuilder::resource(1024, be16(7));
    composite.set_composite({1, 2, 3, 4});
    out.push_back({"composite4", composite.bytes()});
    PsdBuilder gray;
    gray.mode = 1;
    gray.channels = 1;
    gray.set_composite({9});
    out.push_back({"gray", gray.bytes()});
    PsdBuilder layered;
    layered.width = 80;
    layered.height = 70;
    PsdLayerSpec l{3, 66, 69, 79, {}, "newk", "x[#1, 2,3][#bad", "", "8BIMlsct" + be32(12) + be32(1) + "8BIMpass"};
    for (int id : {-1, 0, 1, 2, 7})
        l.channels.push_back({id, channel_data(plane(13, 66, char(id + 40)), id != 1)});
    l.mask = be32(5) + be32(70) + be32(15) + be32(79) + char(255) + char(6) + std::string(2, '\0');
    l.channels.push_back({-2, channel_data(plane(9, 10, 3))});
    layered.layers = {l, PsdLayerSpec{0, 0, 0, 0, {{-1, be16(1)}}, "sub ", "e[1bit]", "", ""}};
    layered.set_composite({1, 2, 3});
    out.push_back({"layered", layered.bytes()});
    // Names without Unicode blocks: code page 932 only, UTF-8 pasted among them, Romanian,
    // Vietnamese and a two-letter capital word beside a capital ASCII name, a UTF-8 name cut.
    PsdBuilder names;
    for (const char* name : {"\x93h\x82\xe8", "レイヤー", "Șapte", "Mưa", "ŽE", "BG", "Lumi\xC3"}) {
        PsdLayerSpec layer;
        layer.name = name;
        names.layers.push_back(layer);
    }
    names.set_composite({1, 2, 3});
    out.push_back({"names", names.bytes()});
    // Short Azerbaijani words after a long one, Vietnamese decomposed with the horn, and the
    // user's half-width katakana beside a pasted name with its tones typed apart and a name only
    // code page 932 holds.
    PsdBuilder plain;
    for (const char* name : {"Kölgə", "Əl 2", "Ngu\xCC\x9Bo\xCC\x9B\xCC\x80i", "\xC6\xB8", "To\xCC\x81" "c ma\xCC\x81i",
                             "\xBC\xAC\xC4\xDE\xB3\x82\x51"}) {
        PsdLayerSpec layer;
        layer.name = name;
        plain.layers.push_back(layer);
    }
    plain.set_composite({1, 2, 3});
    out.push_back({"plain_names", plain.bytes()});
    return out;
}

void write_seeds(const std::string& folder)
{
    mkdir(folder.c_str(), 0755);
    for (const auto& seed : seeds())
        std::ofstream(folder + "/" + seed.first, std::ios::binary) << seed.second;
}

uint32_t be32_at(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvplatform::set_message_box_handler([](HWND, const char*, const char*, UINT) { return 1; });
    if (const char* folder = std::getenv("KV_PSD_SEEDS"))
        write_seeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 22 && uint64_t(be32_at(data + 14)) * be32_at(data + 18) > kMaxFuzzPixels)
        return 0;
    c_read_stream in(new memory_stream(std::string(reinterpret_cast<const char*>(data), size)));
    try {
        delete load_psd(get_tile_mgr(), in);
    } catch (const char*) {
    } catch (const kv_bad_alloc&) {
    }
    return 0;
}
