#include "paint/formats/psd_names.h"

#include <algorithm>

#include <QString>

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

template <class Text>
void erase_all(Text& text, const Text& tag)
{
    for (size_t pos = text.find(tag); pos != Text::npos; pos = text.find(tag))
        text.erase(pos, tag.size());
}

std::u16string utf16_of(const std::string& utf8) { return QString::fromStdString(utf8).toStdU16String(); }

std::string utf8_of(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// The text before the first "[1bit]", else before the first "[8bit]", as the name is cut.
std::u16string cut_at_depth_tag(const std::u16string& text)
{
    size_t cut = text.find(u"[1bit]");
    if (cut == std::u16string::npos)
        cut = text.find(u"[8bit]");
    return text.substr(0, cut);
}

bool is_utf8_name(const std::string& field)
{
    const bool long_sequence = std::any_of(field.begin(), field.end(), [](char c) { return uint8_t(c) >= 0xE0; });
    return long_sequence && kvplatform::is_valid_utf8(field);
}

// The tags a 1-bit or 8-bit layer's name gets, its depth and its colour; none for other layers.
std::string depth_tags(const Layer& layer)
{
    if (layer.color_mode != COLOR_MODE_1BIT && layer.color_mode != COLOR_MODE_8BIT)
        return {};
    return std::string(layer.color_mode == COLOR_MODE_1BIT ? kBitTag : kByteTag) + "[#" + std::to_string(layer.color[0]) +
           "," + std::to_string(layer.color[1]) + "," + std::to_string(layer.color[2]) + "]";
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

PsdFileName psd_file_name(const std::string& field, const std::u16string* block)
{
    if (block && !block->empty()) {
        const bool same = utf16_of(kvplatform::cp932_to_utf8(field)) == *block;
        return {same ? field : kvplatform::utf8_to_cp932_replacing(utf8_of(*block)), *block, true};
    }
    if (is_utf8_name(field))
        return {kvplatform::utf8_to_cp932_replacing(field), utf16_of(field), true};
    return {field, {}, false};
}

void apply_psd_file_name(Layer& layer, const PsdFileName& name)
{
    const PsdNameTags tags = parse_psd_layer_name(name.text);
    layer.name = tags.name;
    if (tags.mode != COLOR_MODE_FULL || tags.has_color)
        layer.set_color_mode(uint32_t(tags.mode) | uint32_t(tags.color[0]) << 8 | uint32_t(tags.color[1]) << 16 |
                             uint32_t(tags.color[2]) << 24);
    layer.psd.unicode_name = name.has_unicode ? cut_at_depth_tag(name.unicode) : std::u16string();
    layer.psd.unicode_name_of = name.has_unicode ? layer.name : std::string();
}

std::string psd_layer_name_to_write(const Layer& layer)
{
    std::string text = layer.name;
    erase_all(text, std::string(kBitTag));
    erase_all(text, std::string(kByteTag));
    const std::string tags = depth_tags(layer);
    return cut_cp932(text, 255 - tags.size()) + tags;
}

std::u16string psd_layer_unicode_name_to_write(const Layer& layer)
{
    const std::u16string* kept = layer.file_unicode_name();
    if (!kept)
        return utf16_of(kvplatform::cp932_to_utf8(psd_layer_name_to_write(layer)));
    std::u16string text = *kept;
    erase_all(text, std::u16string(u"[1bit]"));
    erase_all(text, std::u16string(u"[8bit]"));
    return text + utf16_of(depth_tags(layer));
}

}  // namespace paint
