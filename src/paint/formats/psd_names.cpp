#include "paint/formats/psd_names.h"

#include <algorithm>
#include <optional>

#include <QString>

#include "paint/layer/layer.h"
#include "paint/formats/psd_name_reading.h"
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

// Not through fromUtf16, which takes a leading U+FFFE for a byte-order mark and swaps the rest.
std::string utf8_of(const std::u16string& text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), int(text.size())).toStdString();
}

// Where a stored name is cut: at the first "[1bit]", else at the first "[8bit]".
template <class Text>
size_t depth_tag_at(const Text& text, const Text& bit_tag, const Text& byte_tag)
{
    const size_t cut = text.find(bit_tag);
    return cut != Text::npos ? cut : text.find(byte_tag);
}

size_t depth_tag_at(const std::string& text) { return depth_tag_at(text, std::string(kBitTag), std::string(kByteTag)); }

// The text before the depth tag, as the name is cut.
std::u16string cut_at_depth_tag(const std::u16string& text)
{
    return text.substr(0, depth_tag_at(text, std::u16string(u"[1bit]"), std::u16string(u"[8bit]")));
}

// A name field read as code page 932, '?' for a byte that is none of its characters. The name and
// its tags are read apart, so that a name ending in a lone lead byte keeps its tags whole.
std::u16string field_reading(const std::string& field)
{
    const size_t cut = std::min(depth_tag_at(field), field.size());
    return utf16_of(kvplatform::cp932_to_utf8_replacing(field.substr(0, cut)) +
                    kvplatform::cp932_to_utf8_replacing(field.substr(cut)));
}

// The Unicode name of a field that is one text only: code page 932 that is no UTF-8, or UTF-8
// that is no code page 932. None for a field both read, so that every other program reads it as
// it did.
std::optional<std::u16string> only_reading(const std::string& field)
{
    bool cp932 = false;
    kvplatform::cp932_to_utf8_replacing(field, &cp932);
    const bool utf8 = kvplatform::is_valid_utf8(field);
    if (cp932 && (!utf8 || kvplatform::is_ascii(field)))
        return field_reading(field);
    if (utf8 && !cp932)
        return utf16_of(field);
    return std::nullopt;
}

// The tags a 1-bit or 8-bit layer's name gets, its depth and its colour; none for other layers.
std::string depth_tags(const Layer& layer)
{
    if (layer.color_mode != COLOR_MODE_1BIT && layer.color_mode != COLOR_MODE_8BIT)
        return {};
    return std::string(layer.color_mode == COLOR_MODE_1BIT ? kBitTag : kByteTag) + "[#" + std::to_string(layer.color[0]) +
           "," + std::to_string(layer.color[1]) + "," + std::to_string(layer.color[2]) + "]";
}

// The layer's name as the program writes it before the tags: without any depth tag, cut so that
// the tags fit.
std::string program_text(const Layer& layer, const std::string& tags)
{
    std::string text = layer.name;
    erase_all(text, std::string(kBitTag));
    erase_all(text, std::string(kByteTag));
    return cut_cp932(text, 255 - tags.size());
}

// Whether the file's form of the name gives the layer its depth and colour as they are now.
bool file_tags_hold(const Layer::kept_name& kept, const Layer& layer)
{
    const PsdNameTags tags =
        parse_psd_layer_name(psd_file_name(kept.field, kept.has_unicode ? &kept.unicode : nullptr).text);
    return tags.mode == layer.color_mode &&
           (tags.mode == COLOR_MODE_FULL || std::equal(tags.color, tags.color + 3, layer.color));
}

// The name as its file gave it, while it holds and still tells the layer's tags.
const Layer::kept_name* file_form_to_keep(const Layer& layer)
{
    const Layer::kept_name* kept = layer.held_name();
    return kept && kept->has_field && file_tags_hold(*kept, layer) ? kept : nullptr;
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
    const size_t cut = depth_tag_at(stored);
    tags.mode = cut == std::string::npos              ? COLOR_MODE_FULL
                : stored.compare(cut, 6, kBitTag) == 0 ? COLOR_MODE_1BIT
                                                       : COLOR_MODE_8BIT;
    tags.has_color = (cut != std::string::npos && find_color_tag(stored, cut, tags.color)) ||
                     find_color_tag(stored, 0, tags.color);
    tags.name = cut == std::string::npos ? stored : stored.substr(0, cut);
    return tags;
}

PsdFileName psd_file_name(const std::string& field, const std::u16string* block)
{
    if (block && !block->empty()) {
        if (field_reading(field) == *block)
            return {field, field, *block, true};
        // A zero would end the name in its field, and the name wherever it is handed on.
        std::string text = kvplatform::utf8_to_cp932_replacing(utf8_of(*block));
        std::replace(text.begin(), text.end(), '\0', '?');
        return {text, field, *block, true};
    }
    return {name_field_is_utf8(field) ? kvplatform::utf8_to_cp932_replacing(field) : field, field, {}, false};
}

void apply_psd_file_name(Layer& layer, const PsdFileName& name)
{
    const PsdNameTags tags = parse_psd_layer_name(name.text);
    layer.name = tags.name;
    if (tags.mode != COLOR_MODE_FULL || tags.has_color)
        layer.set_color_mode(uint32_t(tags.mode) | uint32_t(tags.color[0]) << 8 | uint32_t(tags.color[1]) << 16 |
                             uint32_t(tags.color[2]) << 24);
    layer.psd.file_name = {layer.name, true, true, name.field, name.has_unicode, name.unicode};
    layer.psd.typed_name = {};
}

void keep_typed_name(Layer& layer, const std::u16string& typed)
{
    layer.psd.typed_name = {layer.name, true, false, {}, true, typed};
}

std::string psd_layer_name_to_write(const Layer& layer)
{
    if (const Layer::kept_name* kept = file_form_to_keep(layer))
        return kept->field;
    const std::string tags = depth_tags(layer);
    return program_text(layer, tags) + tags;
}

std::optional<std::u16string> psd_layer_unicode_name_to_write(const Layer& layer)
{
    if (const Layer::kept_name* kept = file_form_to_keep(layer))
        return kept->has_unicode ? kept->unicode : only_reading(kept->field);
    const std::string tags = depth_tags(layer);
    const std::string text = program_text(layer, tags);
    // The Unicode text the file or a person gave, with the new tags, while the written name is
    // that text in code page 932: read back, it then gives the same name and tags.
    if (const Layer::kept_name* kept = layer.held_name(); kept && kept->has_unicode) {
        std::u16string unicode = kept->has_field ? cut_at_depth_tag(kept->unicode) : kept->unicode;
        erase_all(unicode, std::u16string(u"[1bit]"));
        erase_all(unicode, std::u16string(u"[8bit]"));
        if (kvplatform::utf8_to_cp932_replacing(utf8_of(unicode)) == text)
            return unicode + utf16_of(tags);
    }
    return field_reading(text + tags);
}

}  // namespace paint
