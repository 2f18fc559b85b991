#include "paint/formats/psd_name_reading.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <QChar>
#include <QString>
#include <QVector>

#include "platform/cp932.h"

namespace paint {

namespace {

// What a character is, as far as its neighbours care.
enum class Kind { none, lower, upper, digit, space, symbol, half_kana, full, latin, greek, cyrillic, han, hangul, other };

// How far apart the costs of a field's two readings are when the field reads plainly one way: more
// than a name that is as much one as the other leans ("ﾃ僕" and "Öl" differ by 2.2, "ﾆ粛" and
// "Əl" by 0.3, "ﾅｽE" and "ŽE" by 1.9), less than a short katakana word and the rare letter it
// spells in UTF-8 ("ﾆｸ" and "Ƹ" differ by 4.2, "ﾃ色" and "ÐF" by 2.8).
constexpr double kPlain = 2.5;

// What each of up to two ASCII names holding a word ("Layer 1", "BG") takes off the UTF-8 reading
// of a name that reads as Latin text: their writer writes Latin words.
constexpr double kLatinWordsBeside = 1.0;

// What a Vietnamese tone typed as a combining mark after its vowel adds to the vowel: a little, as
// the same vowel written whole costs no more than another letter.
constexpr double kToneMark = 1.0;

// What a name cut inside its last character adds to its UTF-8 reading: few names are cut, and a
// code page 932 name ending in a half-width katakana is no cut name ("ﾄｰﾝ" is no cut "İ").
constexpr double kCut = 2.0;

bool is_letter(Kind k) { return k == Kind::lower || k == Kind::upper || k == Kind::latin; }

// ---- the code page 932 reading ----

// A half-width katakana of the row that a small kana, a voicing mark or the long mark may follow.
bool small_kana_fits(unsigned small, unsigned before)
{
    auto one_of = [before](std::initializer_list<unsigned> codes) {
        for (unsigned c : codes)
            if (c == before)
                return true;
        return false;
    };
    switch (small) {
    case 0xA7: return one_of({0xCC, 0xC2, 0xB8, 0xB3});                                        // ｧ: ﾌｧ ﾂｧ ｸｧ ｳﾞｧ
    case 0xA8: return one_of({0xC3, 0xCC, 0xB3, 0xC2, 0xB8, 0xBD});                            // ｨ: ﾃｨ ﾌｨ ｳｨ
    case 0xA9: return one_of({0xC4, 0xB3});                                                    // ｩ: ﾄｩ ｳﾞｩ
    case 0xAA: return one_of({0xBC, 0xC1, 0xC2, 0xCC, 0xB3, 0xB2, 0xB7, 0xB8, 0xC6, 0xCB});    // ｪ: ｼｪ ﾁｪ ﾌｪ
    case 0xAB: return one_of({0xCC, 0xC2, 0xB3, 0xB8});                                        // ｫ: ﾌｫ ｳｫ
    case 0xAC: case 0xAD: case 0xAE:                                                           // ｬｭｮ after the i row
        return one_of({0xB7, 0xBC, 0xC1, 0xC6, 0xCB, 0xD0, 0xD8, 0xC3, 0xCC});
    case 0xAF: return before >= 0xA7 && before != 0xAF && before != 0xB0 && before != 0xDD;   // ｯ
    default: return true;
    }
}

// The cost of a half-width character after the one before it (0 when none or no kana); a small
// kana right after a full-width character may end a word written in both widths.
double half_cost(unsigned c, unsigned before, unsigned base, bool after_full)
{
    const bool first = before == 0;
    if (c <= 0xA5)
        return c == 0xA5 ? 1.5 : 2.0;   // "･", and "｡", "｢", "｣", "､"
    if (c == 0xA6)
        return 2.5;   // "ｦ" is seldom written in katakana
    if (c == 0xDE || c == 0xDF) {   // "ﾞ" after ｶ-ﾄ, ﾊ-ﾎ and ｳ; "ﾟ" after ﾊ-ﾎ
        const bool fits = c == 0xDE ? (before >= 0xB6 && before <= 0xC4) || (before >= 0xCA && before <= 0xCE) || before == 0xB3
                                    : before >= 0xCA && before <= 0xCE;
        return fits ? 0.8 : 4.0;
    }
    if (c >= 0xA7 && c <= 0xB0) {   // small kana and "ｰ" follow a kana
        if (first)
            return after_full ? 2.5 : 4.0;
        if (c == 0xB0)
            return before == 0xB0 ? 2.0 : 1.2;
        return small_kana_fits(c, base) ? 1.4 : 3.1;
    }
    return 1.4;
}

// The cost of a double-byte character by how often it is written.
double full_cost(unsigned code)
{
    if (code == 0x8140)
        return 1.5;                                         // full-width space
    if (code >= 0x8141 && code <= 0x815B)
        return 1.2;                                         // 、。・ー々 and their kin
    if (code >= 0x815C && code <= 0x81AC)
        return 2.0;                                         // brackets, arithmetic, ☆★○●
    if (code >= 0x824F && code <= 0x829A)
        return 1.8;                                         // full-width digits and letters
    if ((code >= 0x829F && code <= 0x82F1) || (code >= 0x8340 && code <= 0x8396))
        return 1.2;                                         // hiragana, katakana
    if (code >= 0x889F && code <= 0x9872)
        return 1.8;                                         // first level kanji
    if (code >= 0x989F && code <= 0xEAA4)
        return 3.5;                                         // second level kanji
    if ((code >= 0x839F && code <= 0x83D6) || (code >= 0x8440 && code <= 0x8491))
        return 4.5;                                         // full-width Greek, Cyrillic
    return 6.0;                                             // symbols, box drawing, the vendors' extensions
}

// Full-width brackets come in pairs: "（", "「", "【" and their kin open (odd codes from 0x8165 to
// 0x8179), the code after each closes it.
constexpr double kUnclosedBracket = 1.0;

void track_brackets(unsigned code, std::vector<unsigned>& open)
{
    if (code < 0x8165 || code > 0x817A)
        return;
    if (code % 2 == 1)
        open.push_back(code);
    else if (!open.empty() && open.back() + 1 == code)
        open.pop_back();
}

Kind ascii_kind(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return Kind::lower;
    if (c >= 'A' && c <= 'Z')
        return Kind::upper;
    if (c >= '0' && c <= '9')
        return Kind::digit;
    return c == ' ' ? Kind::space : Kind::symbol;
}

// Controls are no text, and these marks are seldom in a name.
double ascii_cost(unsigned char c)
{
    if (c < 0x20 || c == 0x7F)
        return 20.0;
    return std::strchr("@\\^`{|}~", c) && c != 0 ? 2.5 : 0.0;
}

// What a neighbour adds: mixed widths and Latin words run into kanji are less usual.
double cp932_pair_cost(Kind before, Kind now)
{
    if ((before == Kind::half_kana && now == Kind::full) || (before == Kind::full && now == Kind::half_kana))
        return 1.0;
    if (before == Kind::full && now == Kind::lower)
        return 1.5;
    // Half-width katakana inside a lower-case Latin word: "Blﾃｦk" and "ﾃｼber" are UTF-8 misread.
    if (before == Kind::half_kana && now == Kind::lower)
        return 2.0;
    if (before == Kind::lower && now == Kind::half_kana)
        return 1.5;
    if ((is_letter(before) && (now == Kind::half_kana || now == Kind::full)) ||
        ((before == Kind::half_kana || before == Kind::full) && is_letter(now)))
        return 0.3;
    return 0.0;
}

// ---- the UTF-8 reading ----

// The letters beyond Latin Extended-A that whole languages write every day: Vietnamese "ơ" and
// "ư", Romanian "ș" and "ț", Azerbaijani "ə".
bool everyday_latin_beyond_a(uint32_t c) { return c > 0x17F && QString("ƏƠơƯưȘșȚțə").contains(QChar(c)); }

// A letter of Latin-1, Latin Extended-A or one of those.
bool everyday_latin(uint32_t c)
{
    return (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7) || everyday_latin_beyond_a(c);
}

// The vowels with the third tone and "ü" with its tones, which pinyin writes every day ("Xiǎo",
// "Lǜ"): Latin Extended-B holds them beside rarer letters.
bool pinyin_tone_letter(uint32_t c) { return c >= 0x1CD && c <= 0x1DC; }

Kind script_of(uint32_t c)
{
    if (c < 0x80)
        return ascii_kind(static_cast<unsigned char>(c));
    if ((c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF) || everyday_latin_beyond_a(c))
        return Kind::latin;
    if (c >= 0x370 && c <= 0x3FF)
        return Kind::greek;
    if (c >= 0x400 && c <= 0x4FF)
        return Kind::cyrillic;
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF))
        return Kind::han;
    if (c >= 0xAC00 && c <= 0xD7A3)
        return Kind::hangul;
    return Kind::other;
}

// A kanji or a symbol by its row in code page 932, which tells how often Japanese writes it;
// `missing` for one without a form there.
double cp932_form_cost(uint32_t c, double missing)
{
    bool exact = false;
    const std::string form = kvplatform::utf8_to_cp932_replacing(QString::fromUcs4(&c, 1).toStdString(), &exact);
    if (!exact || form.size() != 2)
        return missing;
    const unsigned code = unsigned(static_cast<unsigned char>(form[0])) << 8 | static_cast<unsigned char>(form[1]);
    return full_cost(code);
}

// A letter of the Hebrew alphabet, or a letter, sign or vowel sign of the scripts of India and
// Thailand: words people write, whose bytes are in code page 932 a half-width katakana and a small
// kana or sign ("ר" is "ﾗｨ"), or a second level kanji and a half-width character ("र" is "爨ｰ"),
// which no name is. Of the Hebrew block only the letters: its ligatures are also "ﾗｲ", "ﾗｰ".
bool other_alphabet(uint32_t c) { return (c >= 0x5D0 && c <= 0x5EA) || (c >= 0x900 && c <= 0xE7F); }

double utf8_char_cost(uint32_t c)
{
    if (c < 0x80)
        return ascii_cost(static_cast<unsigned char>(c));
    if (c < 0xA0)
        return 15.0;   // controls
    if (c < 0xC0)
        return QString("¡¢£¥§©ª«®°±²³µ¶·¹º»¼½¾¿").contains(QChar(c)) ? 2.0 : 8.0;   // signs; spaces and accents alone are no text
    if (c == 0xD7 || c == 0xF7)
        return 4.5;   // "×", "÷"
    if (c <= 0xFF)
        return QString("ÆæÐðÞþÝýÿ").contains(QChar(c)) ? 4.5 : 2.0;
    if (everyday_latin(c) || (c >= 0x1E00 && c <= 0x1EFF) || pinyin_tone_letter(c))
        return 2.5;   // Central European, Vietnamese, Romanian, Azerbaijani, pinyin
    if (c <= 0x24F)
        return 7.0;   // Latin Extended-B beyond the everyday letters: a few languages' letters
    if (c >= 0x386 && c <= 0x3CE)
        return 3.5;   // Greek
    if (c >= 0x410 && c <= 0x44F)
        return 2.0;   // Russian
    if (c >= 0x400 && c <= 0x45F)
        return 3.0;
    if (c >= 0x400 && c <= 0x4FF)
        return 5.0;
    if (QString("–—‘’“”•‥…€").contains(QChar(c)))
        return 2.5;   // dashes, quotes, "€"
    if (c >= 0x2000 && c <= 0x20FF)
        return 6.0;
    if (c >= 0x2100 && c <= 0x27BF)
        return cp932_form_cost(c, 5.0);   // letterlike symbols, arrows, shapes
    if (c >= 0x3000 && c <= 0x303F)
        return cp932_form_cost(c, 5.0);   // Japanese punctuation
    if (c >= 0x3041 && c <= 0x30FF)
        return 1.2;   // kana
    if (c >= 0x4E00 && c <= 0x9FFF)
        return cp932_form_cost(c, 6.0);   // a Chinese character is seldom written in Japanese
    if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF))
        return 6.0;
    if (c >= 0xAC00 && c <= 0xD7A3)
        return 2.0;   // Korean
    if (c >= 0xFF01 && c <= 0xFF5E)
        return 1.8;   // full-width forms
    if (c >= 0xFF61 && c <= 0xFF9F)
        return 4.0;   // half-width katakana
    if (c >= 0x1F300 && c <= 0x1FAFF)
        return 3.0;   // emoji
    if (other_alphabet(c))
        return 3.0;
    return 10.0;
}

bool is_script(Kind k) { return k == Kind::latin || k == Kind::greek || k == Kind::cyrillic; }

// The scripts of the letters of a UTF-8 text, a bit for each kind of letter: Latin (ASCII letters
// too), Greek, Cyrillic, Chinese characters with kana, Hangul and the others.
unsigned letter_scripts(const std::string& field)
{
    unsigned scripts = 0;
    for (const uint c : QString::fromStdString(field).toUcs4()) {
        if (!QChar::isLetter(c))
            continue;
        const Kind k = script_of(c);
        scripts |= 1u << unsigned(k == Kind::lower || k == Kind::upper ? Kind::latin : k);
    }
    return scripts;
}

// The Vietnamese tones as combining marks: grave, acute, tilde, hook above, dot below.
bool is_tone_mark(uint32_t c) { return c == 0x300 || c == 0x301 || c == 0x303 || c == 0x309 || c == 0x323; }

// The marks that shape a Vietnamese vowel, typed apart from it: the circumflex of "â", "ê" and
// "ô", the breve of "ă" and the horn of "ơ" and "ư", each on the vowels it shapes.
bool shapes_vowel(uint32_t mark, uint32_t vowel)
{
    const QChar v = QChar(vowel).toLower();
    switch (mark) {
    case 0x302: return v == 'a' || v == 'e' || v == 'o';
    case 0x306: return v == 'a';
    case 0x31B: return v == 'o' || v == 'u';
    default: return false;
    }
}

// Whether a character may follow "ư" or "ơ" in Vietnamese: no vowel but those of "ưa", "ưi", "ưu",
// the "o" of a decomposed "ươ", and "ơi" ("Ửe" is half-width katakana and a kanji, "ﾆｯﾌ影").
bool vowel_follows_horn(uint32_t horned, uint32_t c)
{
    const QChar v = QChar(c).toLower();
    if (c > 0x7F || !QString("aeiouy").contains(v))
        return true;
    return horned == 0x1B0 ? QString("aiuo").contains(v) : v == 'i';
}

// "ư" or "ơ" for those letters in either case, else 0.
uint32_t horned_vowel(uint32_t c)
{
    const uint32_t lower = QChar(c).toLower().unicode();
    return c <= 0xFFFF && (lower == 0x1A1 || lower == 0x1B0) ? lower : 0;
}

// A vowel that Vietnamese marks follow, bare or already shaped.
bool vietnamese_vowel(uint32_t c) { return QString("aeiouyAEIOUYăâêôơưĂÂÊÔƠƯ").contains(QChar(c)); }

// Whether a character beyond ASCII may follow the Vietnamese "ơ" or "ư": only "ơ", bare or with
// its tone mark, does ("Người", "Ướt"), and a tone typed as a combining mark after the whole letter
// (grave, acute, tilde, hook above, dot below); "ƯĐF", "ƯÂP" and "ơ×C" are half-width katakana and
// kanji.
bool follows_vietnamese_letter(uint32_t c)
{
    return c == 0x1A0 || c == 0x1A1 || (c >= 0x1EDA && c <= 0x1EE3) || is_tone_mark(c);
}

// Alphabets run into each other, and an upper-case letter after a lower-case one, are unusual.
double utf8_pair_cost(Kind before, uint32_t before_code, Kind now, uint32_t code)
{
    const Kind a = before == Kind::lower || before == Kind::upper ? Kind::latin : before;
    const Kind b = now == Kind::lower || now == Kind::upper ? Kind::latin : now;
    double cost = 0.0;
    if (is_script(a) && is_script(b) && a != b)
        cost += 4.0;
    if ((a == Kind::hangul && b == Kind::han) || (a == Kind::han && b == Kind::hangul))
        cost += 4.0;
    if ((a == Kind::han && (b == Kind::greek || b == Kind::cyrillic)) || (b == Kind::han && (a == Kind::greek || a == Kind::cyrillic)))
        cost += 2.0;
    if (code >= 0x80 && QChar::isUpper(code) && QChar::isLower(before_code))
        cost += 3.0;
    if (QString("ƠơƯư").contains(QChar(before_code)) && code >= 0x80 && !follows_vietnamese_letter(code))
        cost += 4.0;
    if (before_code >= 0x80 && (is_script(a) || other_alphabet(before_code)) && now == Kind::symbol &&
        QString("-.,()'&+!?").indexOf(QChar(code)) < 0)
        cost += 2.5;
    if (before == Kind::han && (now == Kind::lower || now == Kind::upper))
        cost += now == Kind::lower ? 1.5 : 0.3;   // as in the code page 932 reading
    if (before == Kind::other && before_code >= 0x2000 && (now == Kind::lower || now == Kind::upper))
        cost += 2.0;   // a symbol stands apart from a word
    return cost;
}

// What an accented letter at the start of a longer word costs, by the letter after it and the
// letters the word has after it. Most Latin-1 letters start words going on in lower case ("über",
// "île", "Öl", "Ñu") and the Central European ones too ("žena", "ırmak", "űr"), as do capitals
// starting a capital word of three letters or more ("ÉBAUCHE", "ŒUVRE"). A word of two letters is
// also a half-width katakana and a kanji in code page 932 ("ﾃ僕" is "Öl", "ﾄ餌" "ĉa"), so of those
// only the Latin-1 ones in lower case cost nothing; the rest cost as little as the kanji reading's
// edge over the Latin one allows, and a capital word of two letters of Latin Extended-A at most
// costs nothing only beside ASCII names of capital words, whose writer writes such words ("ŽE"
// beside "BG" is no "ﾅｽE", but "ȘA" is "ﾈ連").
double word_start_cost(uint32_t c, uint32_t next, int letters_after, bool capital_words_beside)
{
    constexpr double kSeldom = 2.5, kTwoLetters = 2.0;
    const bool lower = next >= 'a' && next <= 'z';
    const bool capitals = next >= 'A' && next <= 'Z' && QChar::isUpper(c);
    if ((!lower && !capitals) || !everyday_latin(c))
        return kSeldom;
    if (c <= 0xFF ? QString("ÊËÌÏÒÔÕÙÛÝÞÐßêëìïòôõùûýþðÿ").contains(QChar(c)) : QString("ĄąĘęĞğĸŉſŀĿ").contains(QChar(c)))
        return kSeldom;
    if (letters_after >= 2)
        return 0.0;
    if (capitals)
        return capital_words_beside ? 0.0 : kSeldom;
    return c <= 0xFF ? 0.0 : kTwoLetters;
}

// What a letter beyond Latin Extended-A costs at least starting a word of at most two letters other
// than one lower-case letter after it (which word_start_cost charges): its bytes and those of the
// character after it are also a half-width katakana and a kanji ("Ə_" is "ﾆ柔", "ȘQ" "ﾈ浪"), so it
// costs as a rarer letter. A rare start of a short word is one feature, charged once at the higher
// of the two costs: "ȘI" is not charged as a rare start and again as a short word.
constexpr double kShortWordBeyondA = 2.5;

// Whether an ASCII name holds a word of lower-case letters ("Layer 1") or of capitals ("BG")
// outside its tags ("[8bit]"): two such letters in a row.
bool has_word(const std::string& field, Kind letters)
{
    bool tag = false;
    Kind before = Kind::none;
    for (const char c : field) {
        tag = c == '[' || (tag && c != ']');
        const Kind now = tag ? Kind::none : ascii_kind(static_cast<unsigned char>(c));
        if (now == before && now == letters)
            return true;
        before = now;
    }
    return false;
}

// Whether UTF-8 text is written in the letters and signs of Latin-1 and Latin Extended-A alone. The
// everyday letters beyond them are left out: one of them and an ASCII character are also a
// half-width katakana and a kanji in code page 932 ("Əl" is "ﾆ粛", "Șa" "ﾈ和"), whatever names beside.
bool latin_text(const std::string& field)
{
    for (const uint c : QString::fromStdString(field).toUcs4())
        if ((c >= 0x80 && c < 0xA1) || c > 0x17F)
            return false;
    return true;
}

// Whether a lead byte and the continuation byte after it, if any (the text ends after it), may
// start a UTF-8 character: no overlong form, surrogate or code point beyond U+10FFFF.
bool starts_utf8_character(unsigned char lead, const char* after)
{
    const unsigned char next = static_cast<unsigned char>(*after);
    if (next == 0)
        return true;
    switch (lead) {
    case 0xE0: return next >= 0xA0;
    case 0xED: return next <= 0x9F;
    case 0xF0: return next >= 0x90;
    case 0xF4: return next <= 0x8F;
    default: return true;
    }
}

// The text before the cut of a field that is UTF-8 text cut inside its last character (a lead
// byte of a character of two to four bytes, C2 to F4, followed by fewer continuation bytes than it
// needs, that may start one) and reads so, cut, no less ordinarily than the whole field as code
// page 932; none for any other field.
std::optional<std::string> utf8_before_cut(const std::string& field)
{
    size_t lead = field.size();
    while (lead > 0 && field.size() - lead < 3 && (static_cast<unsigned char>(field[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return std::nullopt;
    const unsigned char c = static_cast<unsigned char>(field[--lead]);
    const size_t needs = c >= 0xF5 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
    if (field.size() - lead - 1 >= needs || !starts_utf8_character(c, field.c_str() + lead + 1))
        return std::nullopt;
    std::string before_cut = field.substr(0, lead);
    if (!kvplatform::is_valid_utf8(before_cut) || utf8_reading_cost(before_cut) > cp932_reading_cost(field))
        return std::nullopt;
    return before_cut;
}

// The code points of the Basic Multilingual Plane that Unicode assigned in 14.0 to 16.0, after the
// tables of this Qt (Qt 5.15 knows Unicode 13.0): Arabic letters and marks, Telugu, Kannada, Lao,
// Tagalog, Mongolian and Balinese signs, combining marks, the som sign, Glagolitic, punctuation,
// Cyrillic, Latin and CJK additions. Half-width katakana spell none of them: a name of two that
// lands on a code point unassigned ("ﾗｸ" is U+05F8, "ﾅｶﾞｼ" "Ŷ" and U+07BC) is one no version of
// Unicode holds.
constexpr std::pair<char16_t, char16_t> kNewerThanTables[] = {
    {0x061D, 0x061D}, {0x0870, 0x088E}, {0x0890, 0x0891}, {0x0897, 0x089F}, {0x08B5, 0x08B5}, {0x08C8, 0x08D2},
    {0x0C3C, 0x0C3C}, {0x0C5D, 0x0C5D}, {0x0CDD, 0x0CDD}, {0x0CF3, 0x0CF3}, {0x0ECE, 0x0ECE}, {0x170D, 0x170D},
    {0x1715, 0x1715}, {0x171F, 0x171F}, {0x180F, 0x180F}, {0x1AC1, 0x1ACE}, {0x1B4C, 0x1B4C}, {0x1B4E, 0x1B4F},
    {0x1B7D, 0x1B7F}, {0x1C89, 0x1C8A}, {0x1DFA, 0x1DFA}, {0x20C0, 0x20C0}, {0x2427, 0x2429}, {0x2C2F, 0x2C2F},
    {0x2C5F, 0x2C5F}, {0x2E53, 0x2E5D}, {0x2FFC, 0x2FFF}, {0x31E4, 0x31E5}, {0x31EF, 0x31EF}, {0x9FFD, 0x9FFF},
    {0xA7C0, 0xA7C1}, {0xA7CB, 0xA7CD}, {0xA7D0, 0xA7D1}, {0xA7D3, 0xA7D3}, {0xA7D5, 0xA7DC}, {0xA7F2, 0xA7F4},
    {0xFD40, 0xFD4F}, {0xFDCF, 0xFDCF}, {0xFDFE, 0xFDFF},
};

// Whether a code point this Qt leaves unassigned was assigned by a newer Unicode.
bool newer_than_tables(uint32_t c)
{
    return QChar::category(c) == QChar::Other_NotAssigned &&
           std::any_of(std::begin(kNewerThanTables), std::end(kNewerThanTables),
                       [c](const std::pair<char16_t, char16_t>& r) { return c >= r.first && c <= r.second; });
}

// Whether a character stands beside one of another script: a letter or mark of it, or a code point
// left unassigned (one a newer Unicode assigned may be of any script). Digits, spaces and signs
// belong to every script.
bool foreign_beside(QChar::Script script, uint32_t neighbour)
{
    if (newer_than_tables(neighbour))
        return false;
    const QChar::Script other = QChar::script(neighbour);
    return other != script && other != QChar::Script_Common && other != QChar::Script_Inherited;
}

// Whether any character of a UTF-8 text is a code point left unassigned (in the Basic Multilingual
// Plane; emoji beyond it may be newer than the table).
bool has_unassigned(const std::string& field)
{
    for (const uint c : QString::fromStdString(field).toUcs4())
        if (c <= 0xFFFF && QChar::category(c) == QChar::Other_NotAssigned)
            return true;
    return false;
}

// Whether a UTF-8 text has no letter of a script the costs do not know (Armenian, Hebrew, Arabic
// and their kin) run into a character of another script or a code point left unassigned
// ("ﾚｲﾔｰ 1" is no "ڲ\u0530 1").
bool no_foreign_runs(const std::string& field)
{
    const QVector<uint> text = QString::fromStdString(field).toUcs4();
    for (int i = 0; i < text.size(); ++i) {
        const uint32_t c = text[i];
        const QChar::Script script = QChar::script(c);
        if (script_of(c) != Kind::other || !QChar::isLetter(c) || script == QChar::Script_Common)
            continue;
        if ((i > 0 && foreign_beside(script, text[i - 1])) || (i + 1 < text.size() && foreign_beside(script, text[i + 1])))
            return false;
    }
    return true;
}

// Whether a name's UTF-8 reading is text a person writes: well formed, no code point left
// unassigned and no foreign runs.
bool is_utf8_text(const std::string& field)
{
    return kvplatform::is_valid_utf8(field) && !has_unassigned(field) && no_foreign_runs(field);
}

// Whether a UTF-8 field is text but for code points that the Unicode tables of this Qt leave
// unassigned and a newer Unicode assigned: such a field may hold a character newer than the tables
// ("\u0872", an Arabic letter of Unicode 14.0, whose bytes are also "爍ｲ"), so no more than that it
// is no UTF-8 text can be told of it. A code point no version assigned is no text. One run into a
// letter of a script the costs do not know is taken for no text, as a letter of another script
// there is.
bool text_but_for_newer(const std::string& field)
{
    if (!kvplatform::is_valid_utf8(field) || !has_unassigned(field) || !no_foreign_runs(field))
        return false;
    for (const uint c : QString::fromStdString(field).toUcs4())
        if (c <= 0xFFFF && QChar::category(c) == QChar::Other_NotAssigned && !newer_than_tables(c))
            return false;
    return true;
}

bool valid_cp932(const std::string& field)
{
    bool exact = false;
    kvplatform::cp932_to_utf8_replacing(field, &exact);
    return exact;
}

// Whether a field is one mark or symbol in UTF-8 and a kanji with a half-width character after it
// in code page 932 ("•" is "窶｢", "‰" "窶ｰ", "※" "窶ｻ"): the kanji is one of the second level or of
// the vendors' (the lead bytes of three-byte UTF-8), and a half-width sign or kana follows kana,
// not a rare kanji alone, so that reading is no name and the mark is what was written.
bool mark_over_kanji_and_half_width(const std::string& field)
{
    if (field.size() != 3 || !kvplatform::is_cp932_lead_byte(static_cast<unsigned char>(field[0])) ||
        !kvplatform::is_valid_utf8(field))
        return false;
    const unsigned char last = static_cast<unsigned char>(field[2]);
    const QVector<uint> text = QString::fromStdString(field).toUcs4();
    return last >= 0xA1 && last <= 0xDF && text.size() == 1 && (QChar::isPunct(text[0]) || QChar::isSymbol(text[0]));
}

}  // namespace

double cp932_reading_cost(const std::string& field)
{
    double cost = 0.0;
    Kind before = Kind::none;
    unsigned half_before = 0, kana_base = 0;   // the half-width character before, and its kana
    std::vector<unsigned> open;                 // the brackets not yet closed
    for (size_t i = 0; i < field.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        Kind now;
        if (kvplatform::is_cp932_lead_byte(c) && i + 1 < field.size()) {
            now = Kind::full;
            const unsigned code = unsigned(c) << 8 | static_cast<unsigned char>(field[++i]);
            cost += full_cost(code);
            track_brackets(code, open);
        } else if (c >= 0xA1 && c <= 0xDF) {
            now = Kind::half_kana;
            cost += half_cost(c, half_before, kana_base, before == Kind::full);
        } else if (c < 0x80) {
            now = ascii_kind(c);
            cost += ascii_cost(c);
        } else {
            now = Kind::other;
            cost += 20.0;
        }
        cost += cp932_pair_cost(before, now);
        // A small kana looks past a voicing mark, "ｯ" and "ｰ" to the kana they follow.
        if (now != Kind::half_kana)
            kana_base = 0;
        else if ((c >= 0xB1 && c <= 0xDD) || (c >= 0xA7 && c <= 0xAE))
            kana_base = c;
        half_before = now == Kind::half_kana ? c : 0;
        before = now;
    }
    if (half_before == 0xAF)
        cost += 1.5;   // a word seldom ends in "ｯ"
    return cost + kUnclosedBracket * double(open.size());
}

namespace {

// What a name that is the middle dot alone adds: the dot goes between the letters or words of a
// text ("l·l", "a · b") and names nothing alone, while its two bytes are two half-width katakana
// that do ("·" is "ﾂｷ", the moon). Other marks alone ("§", "¶", "«", "¿", "•") may stand for what
// their layer holds, as a symbol or a number does ("±", "½", "♥"), and cost as they are.
constexpr double kLoneMark = 4.0;

// The UTF-8 reading's cost, beside ASCII names of capital words or not.
double utf8_cost(const std::string& field, bool capital_words_beside)
{
    const QVector<uint> text = QString::fromStdString(field).toUcs4();
    double cost = 0.0;
    Kind before = Kind::none;
    uint32_t before_code = 0;
    uint32_t vowel = 0;   // the vowel the marks after it belong to, and which of them it has had
    bool shaped = false, toned = false;
    uint32_t horned = 0;  // "ư" or "ơ" when the letter before is one, whole or typed apart
    QString letter;       // the letter before with the combining marks after it, composed
    for (int i = 0; i < text.size(); ++i) {
        const uint32_t c = text[i];
        const Kind now = script_of(c);
        // Vietnamese typed apart: after its vowel, a mark of its shape and a tone, each once, are
        // part of the letter, whichever comes first (a decomposed "ộ" is "o", dot below, circumflex).
        const bool shape = !shaped && shapes_vowel(c, vowel), tone = !toned && vowel && is_tone_mark(c);
        if (shape || tone) {
            cost += kToneMark;
            shaped = shaped || shape;
            toned = toned || tone;
            if (shape && c == 0x31B)
                horned = QChar(vowel).toLower() == 'o' ? 0x1A1 : 0x1B0;
            before_code = c;
            continue;
        }
        // Latin typed apart, as the file names of some systems give it ("Größe" as "o" and a
        // diaeresis): a mark that composes with the letter before into one letter is part of it,
        // as a Vietnamese tone is ("Aﾌｧ" is no "A" and a cedilla).
        if (c >= 0x300 && c <= 0x36F && is_letter(before)) {
            const QString composed = (letter + QChar(c)).normalized(QString::NormalizationForm_C);
            if (composed.size() == 1) {
                cost += kToneMark;
                letter = composed;
                before_code = c;
                continue;
            }
        }
        letter = c <= 0xFFFF ? QString(QChar(c)) : QString();
        if (horned && !vowel_follows_horn(horned, c))
            cost += 4.0;   // as a character beyond ASCII that no Vietnamese letter is followed by
        horned = horned_vowel(c);
        vowel = vietnamese_vowel(c) ? c : 0;
        shaped = c > 0x7F;
        toned = false;
        // A word goes on in the alphabet it started in.
        const bool same_word = (now == before && (now == Kind::greek || now == Kind::cyrillic || now == Kind::latin)) ||
                               (other_alphabet(c) && other_alphabet(before_code) && QChar::script(c) == QChar::script(before_code));
        cost += same_word ? 1.5 : utf8_char_cost(c);
        cost += utf8_pair_cost(before, before_code, now, c);
        // An accented letter starts a longer word only as word_start_cost says, and a small kana or
        // "ー" never starts one.
        const bool word_start = before == Kind::none || before == Kind::space || before == Kind::symbol;
        if (word_start && now == Kind::latin) {
            int letters_after = 0;
            while (i + 1 + letters_after < text.size() && is_letter(script_of(text[i + 1 + letters_after])))
                ++letters_after;
            const double start = letters_after > 0 ? word_start_cost(c, text[i + 1], letters_after, capital_words_beside) : 0.0;
            const bool one_lower = letters_after == 1 && text[i + 1] >= 'a' && text[i + 1] <= 'z';
            const bool short_beyond_a = letters_after < 2 && !one_lower && everyday_latin_beyond_a(c);
            cost += short_beyond_a ? std::max(start, kShortWordBeyondA) : start;
        }
        if (word_start && QString("ぁぃぅぇぉゃゅょっゎァィゥェォャュョッヮーゝゞヽヾ").contains(QChar(c)))
            cost += 4.0;
        before = now;
        before_code = c;
    }
    if (text.size() == 1 && text[0] == 0xB7)
        cost += kLoneMark;
    return cost;
}

}  // namespace

double utf8_reading_cost(const std::string& field) { return utf8_cost(field, false); }

namespace {

// How a field without a block reads: only one way, or both with a lean, the cost of its code page
// 932 reading less that of its UTF-8 one (above 0 toward UTF-8). A UTF-8 name cut inside its last
// character reads both ways too, as UTF-8 as its text before the cut with what a cut costs; a field
// that only code page 932 holds and is no such name proves its writer one of code page 932, unless
// it is UTF-8 text but for code points that a Unicode newer than this Qt's tables assigned: that one
// weighs neither way.
struct FieldReadings {
    bool cp932 = false, utf8 = false, proof = false, unknown = false;
    double lean = 0.0;

    // A field only code page 932 holds is read so, and weighs so unless it reads plainly as a
    // UTF-8 name cut.
    bool plain_utf8() const { return !proof && (!cp932 || lean > kPlain); }
    bool plain_cp932() const { return proof || (cp932 && (lean < -kPlain || (!utf8 && !plain_utf8()))); }
};

FieldReadings readings_of(const std::string& field)
{
    FieldReadings r;
    r.cp932 = valid_cp932(field) && !mark_over_kanji_and_half_width(field);
    r.utf8 = is_utf8_text(field);
    if (r.cp932 && r.utf8) {
        r.lean = cp932_reading_cost(field) - utf8_reading_cost(field);
    } else if (r.cp932 && text_but_for_newer(field)) {
        r.unknown = true;
    } else if (r.cp932) {
        const std::optional<std::string> before_cut = utf8_before_cut(field);
        r.proof = !before_cut;
        if (before_cut)
            r.lean = cp932_reading_cost(field) - utf8_reading_cost(*before_cut) - kCut;
    }
    return r;
}

}  // namespace

bool field_read_as_utf8(const std::string& field, bool file_utf8)
{
    if (kvplatform::is_ascii(field) || !kvplatform::is_valid_utf8(field))
        return false;
    if (has_unassigned(field))
        return text_but_for_newer(field) && (file_utf8 || !valid_cp932(field));
    if (!valid_cp932(field) || mark_over_kanji_and_half_width(field))
        return true;
    if (!is_utf8_text(field))
        return false;
    const FieldReadings r = readings_of(field);
    return r.plain_utf8() || (!r.plain_cp932() && file_utf8);
}

namespace {

// The way the fields that read both ways about as well lean together. The names beside may turn
// each field's way: a reading in the letters of Latin-1 and Latin Extended-A goes further to UTF-8
// by the ASCII names of words beside, whose writer writes Latin words, and a capital word beside
// capital ones as such words ("ÖL" beside "BG"). Where that leaves every field leaning one way, the
// file goes so; where they still part and their UTF-8 readings hold letters of two scripts, no
// UTF-8 writer wrote them both ("ﾎｵ" is a Greek "ε" beside a pasted "ȚI") and the file is code page
// 932; where they part within one script, the sum of their leans by their readings alone decides (none
// beyond what a plain field leans), not a count of their ways: one strong lean is not outvoted by
// two weak ones ("Pozadí" beside "Řa" and "Ďo"), and the names beside, which turned some, do not
// weigh twice ("ﾃ桑" and "ﾈ浪" beside "Layer 1" keep their file).
bool ambiguous_fields_lean_utf8(const std::vector<std::pair<const std::string*, double>>& ambiguous, int word_names,
                                bool capital_words_beside)
{
    int utf8 = 0, cp932 = 0;
    double together = 0.0;
    unsigned scripts = 0;
    for (const auto& [field, plain_lean] : ambiguous) {
        scripts |= letter_scripts(*field);
        double lean = plain_lean;
        if (capital_words_beside)
            lean += utf8_reading_cost(*field) - utf8_cost(*field, true);
        if (latin_text(*field))
            lean += kLatinWordsBeside * std::min(word_names, 2);
        utf8 += lean > 0.0;
        cp932 += lean < 0.0;
        together += plain_lean;
    }
    if (utf8 == 0 || cp932 == 0)
        return utf8 > 0;
    if (scripts & (scripts - 1))
        return false;
    return together > 0.0;
}

}  // namespace

bool name_fields_are_utf8(const std::vector<PsdNameField>& fields)
{
    const bool capital_words_beside = std::any_of(fields.begin(), fields.end(), [](const PsdNameField& f) {
        return kvplatform::is_ascii(*f.field) && has_word(*f.field, Kind::upper);
    });
    int plain_cp932 = 0, plain_utf8 = 0, cp932_blocks = 0, utf8_blocks = 0, word_names = 0;
    unsigned plain_utf8_scripts = 0, ambiguous_scripts = 0;
    bool proof = false;
    std::vector<std::pair<const std::string*, double>> ambiguous;   // with their leans
    for (const PsdNameField& f : fields) {
        const std::string& field = *f.field;
        if (kvplatform::is_ascii(field)) {
            word_names += has_word(field, Kind::lower) || has_word(field, Kind::upper);
        } else if (f.block) {
            const QString block = QString::fromStdU16String(*f.block);
            cp932_blocks += valid_cp932(field) && QString::fromStdString(kvplatform::cp932_to_utf8(field)) == block;
            utf8_blocks += is_utf8_text(field) && QString::fromStdString(field) == block;
        } else if (const FieldReadings r = readings_of(field); (r.cp932 || r.utf8) && !r.unknown) {
            proof = proof || r.proof;
            plain_utf8 += r.plain_utf8();
            plain_cp932 += r.plain_cp932();
            if (r.plain_utf8())
                plain_utf8_scripts |= letter_scripts(field);
            if (!r.plain_utf8() && !r.plain_cp932()) {
                ambiguous.push_back({&field, r.lean});
                ambiguous_scripts |= letter_scripts(field);
            }
        }
    }
    if (proof)
        return false;
    if (cp932_blocks != utf8_blocks)
        return utf8_blocks > cp932_blocks;
    // Names that read plainly as UTF-8 tell the writer of the names that read both ways only where
    // those could be of the same writer, their UTF-8 readings holding letters of the same scripts
    // ("Əl 2" beside "Kölgə"): a name pasted from a UTF-8 program says nothing of the user's "ﾎｼ"
    // beside it, whose UTF-8 reading is a Greek "μ".
    const bool told = plain_utf8 < plain_cp932 || (ambiguous_scripts & ~plain_utf8_scripts) == 0;
    if (plain_cp932 != plain_utf8 && told)
        return plain_utf8 > plain_cp932;
    return ambiguous_fields_lean_utf8(ambiguous, word_names, capital_words_beside);
}

}  // namespace paint
