#pragma once
// Layer and channel names in the document format. PSD has no field for a layer's colour depth
// or colour, so the name carries them as tags: "[1bit]" or "[8bit]" and "[#red,green,blue]".
// Names are code page 932 text of at most 255 bytes (their length is one byte). Other programs
// put their own code page or UTF-8 in that field and the name itself in a Unicode block. A name
// the program did not change is written back as its file gave it, so that no other program reads
// it otherwise after a save; a name typed in the program keeps what was typed in its block.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace paint {

class Layer;

// What a stored layer name says.
struct PsdNameTags {
    std::string name;          // cut at the first "[1bit]", else at the first "[8bit]"
    uint8_t mode = 0;          // COLOR_MODE_FULL, COLOR_MODE_1BIT or COLOR_MODE_8BIT
    bool has_color = false;
    uint8_t color[3] = {0, 0, 0};
};

// A record's name as read: its name field and, when the record has one, its Unicode block.
struct PsdRecordName {
    std::string field;
    bool has_block = false;
    std::u16string block;      // the block's text, without the zeros some writers end it with
    std::string block_data;    // the block's data as it came: count, text, zeros and padding
};

// A layer's name as its file gives it.
struct PsdFileName {
    std::string text;          // code page 932, tags not yet read
    std::string field;         // the name field's bytes
    std::u16string unicode;    // the Unicode block's text, else the field as the file reads it
    bool has_block = false;
    std::string block_data;
};

// The names of a file's records. A record's name is its field as it is when its Unicode block
// holds the field's code page 932 reading; otherwise the block in code page 932, '?' for a
// character without a form. An empty block counts as none: a field without a block is read as
// the file's fields are (name_fields_are_utf8), UTF-8 then shown in code page 932.
std::vector<PsdFileName> psd_file_names(const std::vector<PsdRecordName>& records);

// Gives the layer the name (its tags read and applied) and keeps the file's form of it.
void apply_psd_file_name(Layer& layer, const PsdFileName& name);

// Keeps the text a person typed as the layer's name (already given to it in code page 932).
void keep_typed_name(Layer& layer, const std::u16string& typed);

// Reads the tags of a name. The colour tag is the first "[#" followed by three runs of digits
// separated by runs of ',' and ' '; after a depth tag the tag that follows it wins, so a name
// text holding a colour of its own cannot change the layer's colour. A malformed colour tag is
// ignored and the name kept.
PsdNameTags parse_psd_layer_name(const std::string& stored);

// The name written for a layer: its file's name field while the name and its tags are unchanged;
// otherwise its text without any "[1bit]" or "[8bit]", then for a 1-bit or 8-bit layer its own
// depth tag and colour tag, cut to 255 bytes on a character boundary with the tags kept whole.
std::string psd_layer_name_to_write(const Layer& layer);

// The Unicode name written beside it. For the file's unchanged name, its block's text, none
// without a block; for a name the file or a person gave whose tags changed, that text (the file's
// reading of its field, when it had no block) with the layer's tags; else the written name read
// as code page 932.
std::optional<std::u16string> psd_layer_unicode_name_to_write(const Layer& layer);

// The data of the Unicode block of each layer's record, none for a record without one. An
// unchanged name's block is its file's, as it came. An unchanged field without a block gets its
// file's reading of it in a block only when the file written would read it otherwise (the names
// the program wrote beside it, or a field from another file, would decide the file another way).
std::vector<std::optional<std::string>> psd_unicode_blocks_to_write(const std::vector<const Layer*>& layers);

// The text of a Unicode block's data, without the zeros some writers end it with; none when its
// count runs past the data.
std::optional<std::u16string> unicode_block_text(const std::string& data);

// A Unicode block's data for a text: its count of UTF-16 units, then the units.
std::string unicode_block_data(const std::u16string& text);

// The longest prefix of at most max bytes that does not split a two-byte character.
std::string cut_cp932(const std::string& text, size_t max);

}  // namespace paint
