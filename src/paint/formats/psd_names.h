#pragma once
// Layer and channel names in the document format. PSD has no field for a layer's colour depth
// or colour, so the name carries them as tags: "[1bit]" or "[8bit]" and "[#red,green,blue]".
// Names are code page 932 text of at most 255 bytes (their length is one byte). Other programs
// put their own code page or UTF-8 in that field and the name itself in a Unicode block; a name
// read from such a file keeps that Unicode text to write it back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

namespace paint {

class Layer;

// What a stored layer name says.
struct PsdNameTags {
    std::string name;          // cut at the first "[1bit]", else at the first "[8bit]"
    uint8_t mode = 0;          // COLOR_MODE_FULL, COLOR_MODE_1BIT or COLOR_MODE_8BIT
    bool has_color = false;
    uint8_t color[3] = {0, 0, 0};
};

// A layer's name as its record gives it.
struct PsdFileName {
    std::string text;          // code page 932, tags not yet read
    std::u16string unicode;    // the Unicode name, when the file gave one
    bool has_unicode = false;
};

// The name of a record from its name field and, when the record has one, its Unicode block (an
// empty one counts as none). The field is taken as it is when it holds the Unicode name in code
// page 932, or when there is no block and it is not UTF-8; otherwise the Unicode name is shown in
// code page 932 where it can be, '?' for a character without a form. A field without a block is
// UTF-8 (as ImageMagick writes) when it is well formed with a character of three or more bytes: a
// run of two-byte sequences is just as well a run of half-width katakana in code page 932.
PsdFileName psd_file_name(const std::string& field, const std::u16string* block);

// Gives the layer the name (its tags read and applied) and keeps its Unicode text.
void apply_psd_file_name(Layer& layer, const PsdFileName& name);

// Reads the tags of a name. The colour tag is the first "[#" followed by three runs of digits
// separated by runs of ',' and ' '; after a depth tag the tag that follows it wins, so a name
// text holding a colour of its own cannot change the layer's colour. A malformed colour tag is
// ignored and the name kept.
PsdNameTags parse_psd_layer_name(const std::string& stored);

// The name written for a layer: its text without any "[1bit]" or "[8bit]", then for a 1-bit or
// 8-bit layer its own depth tag and colour tag, cut to 255 bytes on a character boundary with
// the tags kept whole.
std::string psd_layer_name_to_write(const Layer& layer);

// The Unicode name written beside it: the one the layer's file gave while the name is unchanged,
// with the same depth and colour tags; otherwise the written name itself.
std::u16string psd_layer_unicode_name_to_write(const Layer& layer);

// The longest prefix of at most max bytes that does not split a two-byte character.
std::string cut_cp932(const std::string& text, size_t max);

}  // namespace paint
