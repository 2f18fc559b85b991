#pragma once
// Which text the name fields of a file hold where a record has no Unicode block. The program and
// older programs of its kind write code page 932 there, ImageMagick writes UTF-8, and many names
// are well formed in both. One rule decides:
//   - each field is read both ways, and each reading scored by how much it looks like text of its
//     script (the reading costs below: "塗り" over "蝪励ｊ", "Blæk" over "Blﾃｦk", "ﾆｸ" over "Ƹ"),
//     each feature of a reading charged once; the middle dot alone is no name ("ﾂｷ" over "·"), while
//     another mark alone may be ("§" over "ﾂｧ");
//   - a field reads plainly one way when the other reading is no text (not well formed, a code
//     point left unassigned, a letter of a script the costs do not know run into another script, a
//     rare kanji with a half-width character after it where the UTF-8 reading is one mark: "•" is
//     no "窶｢"),
//     or when its readings' costs lie further apart than a name that is as much one as the other
//     ("ﾆ粛" is as much "Əl", "ﾃ僕" as much "Öl"). Such a field is read that way whatever stands
//     beside it: a name pasted from a program of the other encoding reads as written, and the
//     names beside it read as theirs do. A field that is no text either way is read as UTF-8 where
//     it is well-formed UTF-8 with no code point left unassigned and no code page 932, the only
//     reading that gives its characters, and as code page 932 otherwise;
//   - the fields that read both ways about as well are read by the file's encoding, which is, by
//     the first of these that tells: code page 932 where a field is no UTF-8 and no UTF-8 name cut
//     inside its last character (no UTF-8 writer wrote it, so pasted names beside it are only
//     pasted); the way the fields beside a Unicode block show their writer fills the field; the
//     way more of the fields that read plainly go, where those that read plainly as UTF-8 are
//     more and could be of one writer with the ambiguous ones (their UTF-8 readings hold no letter
//     of a script those do not); the way the fields that read both ways lean, where ASCII names of
//     words beside, which turn Latin readings to UTF-8 ("ÖL" beside "BG"), leave them all one way,
//     else code page 932 where their UTF-8 readings would be words of two alphabets ("ﾎｵ" is a
//     Greek "ε", "ȚI" Romanian), else the sum of their leans by their readings alone; code page
//     932, the program's own, where nothing tells. A field that is UTF-8 text but for a code point this Qt's Unicode tables leave
//     unassigned and a newer Unicode assigned may hold a newer character: it weighs neither way and
//     reads as its file. A code point no Unicode assigned is no text ("ﾅｶﾞｼ" is no "Ŷ" and U+07BC).
// Why: a name that reads plainly one way is what a person wrote, so no neighbour may garble it, and
// a pasted name, plain as it is, says nothing of the names beside it unless they could be either.
// The plain fields are counted, not their costs, so no one name far from its other reading
// outvotes several; the ambiguous ones that part weigh by their leans, each no more than a plain
// field, so that one strong lean is not outvoted by two weak ones. A UTF-8 name cut inside its last
// character reads as code page 932, and weighs so unless its text before the cut reads plainly as
// UTF-8.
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

// Whether a field without a block is read as UTF-8 in a file so decided: one that is not well-formed
// UTF-8 or holds a code point no Unicode assigned never is; one that holds a code point only a
// Unicode newer than Qt's tables assigned is where the file is UTF-8 or the field no code page 932;
// one that is no code page 932 or reads plainly as UTF-8 always is, even where it is no UTF-8 text
// (the only reading that gives its characters); one that is no UTF-8 text but code page 932 never is.
bool field_read_as_utf8(const std::string& field, bool file_utf8);

// How unusual a reading is as a name a person writes: the sum over its characters of the cost of
// the character and of its neighbour before it. Lower is more ordinary.
double cp932_reading_cost(const std::string& field);
double utf8_reading_cost(const std::string& field);

}  // namespace paint
