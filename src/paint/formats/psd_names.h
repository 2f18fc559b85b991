#pragma once
// Layer and channel names in the document format. PSD has no field for a layer's colour depth
// or colour, so the name carries them as tags: "[1bit]" or "[8bit]" and "[#red,green,blue]".
// Names are code page 932 text of at most 255 bytes (their length is one byte).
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

// Reads the tags of a name. The colour tag is the first "[#" followed by three runs of digits
// separated by runs of ',' and ' '; after a depth tag the tag that follows it wins, so a name
// text holding a colour of its own cannot change the layer's colour. A malformed colour tag is
// ignored and the name kept.
PsdNameTags parse_psd_layer_name(const std::string& stored);

// The name written for a layer: its text without any "[1bit]" or "[8bit]", then for a 1-bit or
// 8-bit layer its own depth tag and colour tag, cut to 255 bytes on a character boundary with
// the tags kept whole.
std::string psd_layer_name_to_write(const Layer& layer);

// The longest prefix of at most max bytes that does not split a two-byte character.
std::string cut_cp932(const std::string& text, size_t max);

}  // namespace paint
