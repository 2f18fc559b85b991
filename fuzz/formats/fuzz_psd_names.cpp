// libFuzzer target: layer names through a read, a rename and two saves. The bytes give each layer
// a name field, maybe a Unicode block (maybe padded), maybe a typed new name and a new depth and
// colour; the names of a file are read together. A save of the pictures read or renamed, read
// back, gives the same names, depths and colours, and its own save is the same file again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "fuzz/formats/psd_memory.h"
#include "paint/formats/psd_builder.h"
#include "paint/formats/psd_names.h"
#include "paint/layer/layer.h"
#include "platform/cp932.h"
#include "platform/win32_msgbox.h"

namespace {

using namespace paint;

// The fuzzer's bytes, taken from the front; zeros once they run out.
struct Input {
    const uint8_t* data;
    size_t left;
    uint8_t byte()
    {
        if (left == 0)
            return 0;
        --left;
        return *data++;
    }
    std::string bytes(size_t n)
    {
        std::string out;
        while (n-- > 0 && left > 0)
            out.push_back(char(byte()));
        return out;
    }
    std::u16string units(size_t n)
    {
        std::u16string out;
        while (n-- > 0 && left > 0)
            out.push_back(char16_t(byte() << 8 | byte()));
        return out;
    }
};

struct Rename {
    bool typed = false;
    std::u16string text;
    bool retag = false;
    uint32_t mode = 0;
};

// A Unicode block, padded with two zeros as some writers do.
std::string unicode_block(const std::u16string& text, bool padded)
{
    std::string data = be32(int64_t(text.size()));
    for (char16_t c : text)
        data += be16(c);
    if (padded)
        data += std::string(2, '\0');
    return "8BIMluni" + be32(int64_t(data.size())) + data;
}

// The name the program writes for a name it gave or changed: without depth tags, cut so that the
// layer's own tags fit.
std::string program_name(const Layer& layer)
{
    std::string text = layer.name;
    for (const std::string tag : {"[1bit]", "[8bit]"})
        for (size_t pos = text.find(tag); pos != std::string::npos; pos = text.find(tag))
            text.erase(pos, tag.size());
    const size_t tags = layer.color_mode == COLOR_MODE_FULL
                            ? 0
                            : 11 + std::to_string(layer.color[0]).size() + std::to_string(layer.color[1]).size() +
                                  std::to_string(layer.color[2]).size();
    return cut_cp932(text, 255 - tags);
}

// What a reader tells of a layer's name: its text, depth and, for 1-bit and 8-bit layers, colour.
std::string name_state(const std::string& name, const Layer& layer)
{
    std::string state = name + '\0' + char(layer.color_mode);
    if (layer.color_mode != COLOR_MODE_FULL)
        state += std::string(reinterpret_cast<const char*>(layer.color), 3);
    return state;
}

void rename(Layer& layer, const Rename& r)
{
    if (r.typed) {
        std::u16string text = r.text;
        for (char16_t& c : text)
            c = c == 0 ? u'x' : c;   // nobody types a zero
        layer.name = kvplatform::utf8_to_cp932_replacing(QString::fromStdU16String(text).toStdString());
        keep_typed_name(layer, text);
    }
    if (r.retag)
        layer.set_color_mode(r.mode);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvplatform::set_message_box_handler([](HWND, const char*, const char*, UINT) { return 1; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    PsdBuilder file;
    std::vector<Rename> renames;
    while (in.left > 0 && file.layers.size() < 8) {
        const uint8_t flags = in.byte();
        PsdLayerSpec layer;
        layer.name = in.bytes(in.byte());
        if (flags & 1)
            layer.extra = unicode_block(in.units(in.byte()), flags & 8);
        Rename r;
        r.typed = flags & 2;
        if (r.typed)
            r.text = in.units(in.byte());
        r.retag = flags & 4;
        if (r.retag)
            r.mode = uint32_t(in.byte() % 3) | uint32_t(in.byte()) << 8 | uint32_t(in.byte()) << 16 |
                     uint32_t(in.byte()) << 24;
        file.layers.push_back(layer);
        renames.push_back(r);
    }
    file.set_composite({1, 2, 3});
    std::unique_ptr<Pic> pic;
    try {
        pic = loaded_psd(file.bytes());
    } catch (const char*) {
        return 0;   // a colour tag whose number the reader refuses
    }
    std::vector<bool> changed(size_t(pic->layer_count()), false);
    for (size_t i = 0; i < renames.size() && int(i) < pic->layer_count(); ++i) {
        Layer& layer = *pic->layer_at(int(i));
        const std::string before = name_state(layer.name, layer);
        rename(layer, renames[i]);
        changed[i] = name_state(layer.name, layer) != before;
    }
    const std::string first = saved_psd(*pic);
    const std::unique_ptr<Pic> back = loaded_psd(first);
    if (back->layer_count() != pic->layer_count())
        std::abort();
    for (int i = 0; i < pic->layer_count(); ++i) {
        const Layer& layer = *pic->layer_at(i);
        const Layer& read = *back->layer_at(i);
        if (name_state(read.name, read) != name_state(changed[size_t(i)] ? program_name(layer) : layer.name, layer))
            std::abort();
    }
    if (saved_psd(*back) != first)
        std::abort();
    return 0;
}
