#pragma once
// Which text the name fields of a file hold where a record has no Unicode block. The program and
// older programs of its kind write code page 932 there, ImageMagick writes UTF-8, and many names
// are well formed in both. One program wrote every record of a file, in one encoding, so the file
// is decided as a whole, by the first of these that tells:
//   1. fields without a block that are well formed one way only ("フォルダ" is no code page 932,
//      most code page 932 text is no UTF-8), a UTF-8 reading that is no text counting as none (an
//      unassigned code point, or a letter of a script the costs do not know run into another
//      script: "ﾚｲﾔｰ 1" is no "ڲ\u0530 1"): a field that only code page 932 holds and that is no
//      UTF-8 name cut inside its last character either settles it, even beside names only UTF-8
//      holds; otherwise fields that only code page 932 holds settle it unless the fields that read
//      both ways vote for UTF-8, each with at most the weight of a field well formed one way;
//      fields of both kinds, the way more of them take, unless the fields that read both ways read
//      sensibly only the other way. A UTF-8 name cut inside its last character is well formed one
//      way by accident: it reads both ways, as UTF-8 as its text before the cut;
//   2. fields beside a Unicode block: the block shows how their writer fills the field;
//   3. otherwise how ordinary each reading of all the fields is as text a person writes: the
//      reading whose characters and neighbours are the more common wins ("塗り" over "蝪励ｊ",
//      "ﾃｽﾄ１" over "ýĂP", "Blæk" over "Blﾃｦk", "žena" over "ﾅｾena", "Mưa" over "Mﾆｰa"; the reading
//      costs below); ASCII names of words beside them ("Layer 1", "BG") tell a writer of Latin
//      words and favour readings in the letters of Latin-1 and Latin Extended-A ("ÖL" over "ﾃ豊"),
//      capital ones capital words ("ŽE" over "ﾅｽE"). The Romanian, Vietnamese and Azerbaijani
//      letters beyond read as written in words ("Rəng" over "Rﾉ冢g"), not where their bytes are
//      also half-width katakana and a kanji ("ﾆｯﾄ色" is no "ƯĐF", "ﾆ粛" no "Əl", "ﾆ柔" no "Ə_"); a
//      Vietnamese tone typed as a combining mark after its letter reads as the letter written whole.
// A field that is well formed only the other way is read that way, and in a file decided for code
// page 932 a field that reads sensibly only as UTF-8, by the weight of a field well formed one
// way, is read so: a name pasted from a program writing UTF-8 ("レイヤー" beside "塗り" is no
// "繝ｬ繧､繝､繝ｼ") reads as written without outvoting the names beside it.
#include <string>
#include <vector>

namespace paint {

// A record's name field and the text of its Unicode block; null when it has none (or an empty one).
struct PsdNameField {
    const std::string* field;
    const std::u16string* block;
};

// True when the file's fields without a block are UTF-8, false for code page 932.
bool name_fields_are_utf8(const std::vector<PsdNameField>& fields);

// Whether a field without a block is read as UTF-8 in a file so decided: a field that is no UTF-8
// text never is, one that reads sensibly only as UTF-8 always is.
bool field_read_as_utf8(const std::string& field, bool file_utf8);

// How unusual a reading is as a name a person writes: the sum over its characters of the cost of
// the character and of its neighbour before it. Lower is more ordinary.
double cp932_reading_cost(const std::string& field);
double utf8_reading_cost(const std::string& field);

}  // namespace paint
