#include "paint/formats/psd_names.h"

#include "paint/layer/layer.h"
#include "platform/cp932.h"

namespace paint {

namespace {

const char kBitTag[] = "[1bit]";
const char kByteTag[] = "[8bit]";

// Reads one run of digits at pos as a number of at most 9 digits; false without digits.
bool read_number(const std::string& text, size_t& pos, int& value)
{
    const size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (pos - start == 9)
            return false;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start;
}

void skip_separators(const std::string& text, size_t& pos)
{
    while (pos < text.size() && (text[pos] == ',' || text[pos] == ' '))
        ++pos;
}

// The colour of a well-formed tag at pos ("[#" and three runs); false otherwise.
bool read_color_tag(const std::string& text, size_t pos, uint8_t color[3])
{
    pos += 2;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            skip_separators(text, pos);
        int value = 0;
        if (!read_number(text, pos, value))
            return false;
        color[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// The first well-formed colour tag at or after from; false when there is none.
bool find_color_tag(const std::string& text, size_t from, uint8_t color[3])
{
    for (size_t pos = text.find("[#", from); pos != std::string::npos; pos = text.find("[#", pos + 1))
        if (read_color_tag(text, pos, color))
            return true;
    return false;
}

void erase_all(std::string& text, const std::string& tag)
{
    for (size_t pos = text.find(tag); pos != std::string::npos; pos = text.find(tag))
        text.erase(pos, tag.size());
}

}  // namespace

std::string cut_cp932(const std::string& text, size_t max)
{
    if (text.size() <= max)
        return text;
    size_t end = 0;
    while (end < text.size()) {
        const size_t step = kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1;
        if (end + step > max)
            break;
        end += step;
    }
    return text.substr(0, end);
}

PsdNameTags parse_psd_layer_name(const std::string& stored)
{
    PsdNameTags tags;
    size_t cut = stored.find(kBitTag);
    tags.mode = COLOR_MODE_1BIT;
    if (cut == std::string::npos) {
        cut = stored.find(kByteTag);
        tags.mode = COLOR_MODE_8BIT;
    }
    if (cut == std::string::npos)
        tags.mode = COLOR_MODE_FULL;
    tags.has_color = (cut != std::string::npos && find_color_tag(stored, cut, tags.color)) ||
                     find_color_tag(stored, 0, tags.color);
    tags.name = cut == std::string::npos ? stored : stored.substr(0, cut);
    return tags;
}

std::string psd_layer_name_to_write(const Layer& layer)
{
    std::string text = layer.name;
    erase_all(text, kBitTag);
    erase_all(text, kByteTag);
    if (layer.color_mode != COLOR_MODE_1BIT && layer.color_mode != COLOR_MODE_8BIT)
        return cut_cp932(text, 255);
    const std::string tag = std::string(layer.color_mode == COLOR_MODE_1BIT ? kBitTag : kByteTag) + "[#" +
                            std::to_string(layer.color[0]) + "," + std::to_string(layer.color[1]) + "," +
                            std::to_string(layer.color[2]) + "]";
    return cut_cp932(text, 255 - tag.size()) + tag;
}

}  // namespace paint
