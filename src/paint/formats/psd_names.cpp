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

// A field without a Unicode block as a file so decided reads it.
std::u16string file_reading(const std::string& field, bool file_utf8)
{
    return field_read_as_utf8(field, file_utf8) ? utf16_of(field) : field_reading(field);
}

// The code page 932 name of a field whose name is the Unicode text: the field itself when the text
// is its reading, else the text in code page 932. A zero would end the name in its field, and the
// name wherever it is handed on.
std::string name_text(const std::string& field, const std::u16string& unicode)
{
    if (field_reading(field) == unicode)
        return field;
    std::string text = kvplatform::utf8_to_cp932_replacing(utf8_of(unicode));
    std::replace(text.begin(), text.end(), '\0', '?');
    return text;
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
    const PsdNameTags tags = parse_psd_layer_name(name_text(kept.field, kept.unicode));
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

std::optional<std::u16string> unicode_block_text(const std::string& data)
{
    if (data.size() < 4)
        return std::nullopt;
    auto byte = [&data](size_t i) { return uint32_t(static_cast<unsigned char>(data[i])); };
    const uint32_t count = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    if (count > (data.size() - 4) / 2)
        return std::nullopt;
    std::u16string text(count, u'\0');
    for (uint32_t i = 0; i < count; ++i)
        text[i] = char16_t(byte(4 + 2 * size_t(i)) << 8 | byte(5 + 2 * size_t(i)));
    while (!text.empty() && text.back() == 0)   // some writers end the text with a zero
        text.pop_back();
    return text;
}

std::string unicode_block_data(const std::u16string& text)
{
    const size_t count = text.size();
    std::string data = {char(count >> 24 & 0xFF), char(count >> 16 & 0xFF), char(count >> 8 & 0xFF), char(count & 0xFF)};
    for (const char16_t c : text)
        data += {char(c >> 8), char(c & 0xFF)};
    return data;
}

std::vector<PsdFileName> psd_file_names(const std::vector<PsdRecordName>& records)
{
    std::vector<PsdNameField> fields;
    for (const PsdRecordName& r : records)
        fields.push_back({&r.field, r.has_block && !r.block.empty() ? &r.block : nullptr});
    const bool file_utf8 = name_fields_are_utf8(fields);
    std::vector<PsdFileName> names;
    for (const PsdRecordName& r : records) {
        const std::u16string unicode = r.has_block && !r.block.empty() ? r.block : file_reading(r.field, file_utf8);
        names.push_back({name_text(r.field, unicode), r.field, unicode, r.has_block, r.has_block ? r.block_data : std::string()});
    }
    return names;
}

void apply_psd_file_name(Layer& layer, const PsdFileName& name)
{
    const PsdNameTags tags = parse_psd_layer_name(name.text);
    layer.name = tags.name;
    if (tags.mode != COLOR_MODE_FULL || tags.has_color)
        layer.set_color_mode(uint32_t(tags.mode) | uint32_t(tags.color[0]) << 8 | uint32_t(tags.color[1]) << 16 |
                             uint32_t(tags.color[2]) << 24);
    layer.psd.file_name = {layer.name, true, true, name.field, true, name.unicode, name.has_block, name.block_data};
    layer.psd.typed_name = {};
}

void keep_typed_name(Layer& layer, const std::u16string& typed)
{
    layer.psd.typed_name = {layer.name, true, false, {}, true, typed, false, {}};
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
    if (const Layer::kept_name* kept = file_form_to_keep(layer)) {
        const std::optional<std::u16string> block = kept->has_block ? unicode_block_text(kept->block_data) : std::nullopt;
        return block && !block->empty() ? block : std::nullopt;
    }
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

std::vector<std::optional<std::string>> psd_unicode_blocks_to_write(const std::vector<const Layer*>& layers)
{
    const size_t n = layers.size();
    std::vector<std::optional<std::string>> blocks(n);
    std::vector<std::string> fields(n);
    std::vector<std::optional<std::u16string>> texts(n);
    std::vector<size_t> bare;   // unchanged fields without a block's text
    for (size_t i = 0; i < n; ++i) {
        fields[i] = psd_layer_name_to_write(*layers[i]);
        texts[i] = psd_layer_unicode_name_to_write(*layers[i]);
        const Layer::kept_name* kept = file_form_to_keep(*layers[i]);
        if (kept && kept->has_block)
            blocks[i] = kept->block_data;
        else if (texts[i])
            blocks[i] = unicode_block_data(*texts[i]);
        if (texts[i] && texts[i]->empty())
            texts[i].reset();
        if (kept && !texts[i])
            bare.push_back(i);
    }
    std::vector<PsdNameField> read;
    for (size_t i = 0; i < n; ++i)
        read.push_back({&fields[i], texts[i] ? &*texts[i] : nullptr});
    const bool file_utf8 = name_fields_are_utf8(read);
    const bool misread = std::any_of(bare.begin(), bare.end(), [&](size_t i) {
        return file_reading(fields[i], file_utf8) != file_form_to_keep(*layers[i])->unicode;
    });
    if (misread)
        for (size_t i : bare)
            blocks[i] = unicode_block_data(file_form_to_keep(*layers[i])->unicode);
    return blocks;
}

}  // namespace paint
