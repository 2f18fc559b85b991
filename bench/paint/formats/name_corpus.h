#pragma once
// Files of layer names without Unicode blocks, as a program writing code page 932 (the program and
// its kin) or one writing UTF-8 (ImageMagick) fills the name fields, by family: the user's code page
// 932 names alone, beside ASCII names and beside one or two names pasted from a UTF-8 program, with
// and without a name only code page 932 holds; UTF-8 names of each script alone, beside ASCII names
// and in files of their language; short words; Vietnamese with its tones typed apart and wholly
// decomposed; names whose bytes read both ways; files beside a UTF-8 name cut inside its last
// character; capital two-letter words of Romanian and Azerbaijani; a long word beside two short
// words that read both ways; the user's two-kana names alone, beside kanji and beside two or three
// pasted names; names of one sign; pinyin with its tone letters; the user's half-width names whose
// UTF-8 reading holds a code point no Unicode assigned, beside pasted names; UTF-8 names with a
// letter newer than Qt's tables; names of one mark alone, beside ASCII names and beside a word;
// capital two-letter words beside ASCII capitals; one short word pasted beside the user's names;
// Hebrew, Hindi and Latin wholly decomposed as the other scripts. The files are drawn from the
// names below by a generator seeded by the caller, so the same seed gives the same corpus for
// every reader measured.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <QString>

#include "paint/formats/everyday_names.h"
#include "platform/cp932.h"

namespace name_corpus {

// One file: its fields, which of them a program writing UTF-8 wrote, and which are counted.
struct File {
    std::string family;
    std::vector<std::string> fields;
    std::vector<bool> utf8;
    std::vector<bool> counted;
};

struct Script {
    const char* name;
    std::vector<std::string> names;
};

inline std::vector<std::string> non_ascii(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& n : names)
        if (!kvplatform::is_ascii(n))
            out.push_back(n);
    return out;
}

inline std::vector<std::string> mapped(const std::vector<std::string>& names, std::string (*f)(const std::string&))
{
    std::vector<std::string> out;
    for (const std::string& n : names)
        if (f(n) != n)
            out.push_back(f(n));
    return out;
}

// UTF-8 names by script, as people write them.
inline std::vector<Script> scripts()
{
    const std::vector<std::string> vietnamese = non_ascii(kEverydayNames[7]);
    return {
        {"Azerbaijani", non_ascii(kEverydayNames[9])},
        {"Romanian", non_ascii(kEverydayNames[8])},
        {"Vietnamese", vietnamese},
        {"Vietnamese, tones typed apart", mapped(vietnamese, tones_typed_apart)},
        {"Vietnamese, decomposed (NFD)", mapped(vietnamese, decomposed)},
        {"Polish", {"Tło", "Cień", "Światło", "Łuk", "Żółty", "Źródło", "Gęś", "Ręka", "Ciało", "Włosy", "Tęcza", "Księżyc",
                    "Słońce", "Ołówek", "Pędzel", "Szkic 2", "Kolory łuku", "Zieleń", "Różowy", "Mgła"}},
        {"Czech", {"Pozadí", "Stín", "Čára", "Náčrt", "Světlo", "Kůže", "Řeka", "Žlutá", "Černá", "Bílá", "Tráva",
                   "Obličej", "Oči", "Vrstva č. 2", "Šedá", "Ústa", "Dým", "Hvězdy", "Měsíc", "Štětec"}},
        {"Turkish", {"Gölge", "Işık", "Çizim", "Renk", "Saç", "Göz", "Yüz", "Ağaç", "Gökyüzü", "Dağ", "Kırmızı", "Yeşil",
                     "Öz", "Üst", "Çizgi", "Şekil", "Boyama", "Taslak ı", "Işıklar", "Gövde"}},
        {"French", {"Ébauche", "Arrière-plan", "Lumière", "Café", "Forêt", "Été", "Château", "Fenêtre", "Œil", "Cœur",
                    "Noël", "Dégradé", "Nuée", "Élève", "Plan éloigné", "Crème", "Où", "Ça", "Tête", "Mèches"}},
        {"Latin-1 (German, Spanish, Nordic)", non_ascii(kLatinUtf8Names)},
        {"Cyrillic", non_ascii(kEverydayNames[3])},
        {"Greek", non_ascii(kEverydayNames[4])},
        {"Chinese", non_ascii(kEverydayNames[1])},
        {"Japanese", non_ascii(kEverydayNames[0])},
        {"Korean", non_ascii(kEverydayNames[2])},
        {"Hebrew", {"רקע", "שכבה 1", "צל", "אור", "קו", "צבע", "שמיים", "עיניים", "שיער", "עור", "טקסט", "סקיצה",
                    "שכבה חדשה", "ים", "עץ", "בית", "כוכב", "ירח", "שמש", "ענן"}},
        {"Hindi", {"परत 1", "पृष्ठभूमि", "छाया", "रंग", "रेखा", "प्रकाश", "आकाश", "बाल", "आँखें", "त्वचा", "पाठ",
                   "स्केच", "नई परत", "पेड़", "घर", "तारा", "चाँद", "सूरज", "बादल", "पानी"}},
        {"Latin decomposed (NFD)", mapped({"Größe", "Ça", "Řez", "Čára", "Ébauche", "Lumière", "Gölge", "Cień", "Tło",
                                           "Pozadí", "Žlutá", "Stín", "Été", "Forêt", "Öl", "Über", "Ñu", "Şekil",
                                           "Işık", "Blå", "Tête", "Noël"},
                                          decomposed)},
    };
}

// Words of two letters, one of them beyond ASCII, and the same words numbered.
inline std::vector<Script> short_words()
{
    return {
        {"Azerbaijani", {"Əl", "Üz", "Öz", "Ağ", "Ət", "Əl 2", "Əl 3", "Əl sol", "Əl sağ", "Üz 1"}},
        {"Vietnamese", {"Ưa", "Ưu", "ưa", "ơi", "Ở", "Ừ", "Áo", "Lá", "Mơ", "Đỏ", "Đi", "Ăn", "Ốc", "Ủ", "Ưa 2"}},
        {"Romanian", {"Și", "Să", "Fă", "Dă", "Mă", "Îi", "Ță", "Și 2"}},
        {"Turkish and Polish", {"Öz", "Üç", "Şu", "Ün", "Ły", "Ży", "Öz 2"}},
        {"Latin-1", {"Öl", "Él", "Ñu", "Øl", "Où", "Ça", "Là", "Dû"}},
    };
}

inline std::string cp932(const std::string& utf8) { return kvplatform::utf8_to_cp932(utf8); }

// The user's names: everyday Japanese and half-width katakana names, and short half-width words
// with and without a kanji, a digit or a number after them ("ﾆｸ", "ﾅｲﾌ色", "ｼｬﾄﾞｳ２").
inline std::vector<std::string> user_names()
{
    std::vector<std::string> out;
    for (const size_t l : {size_t(0), size_t(6)})
        for (const std::string& n : non_ascii(kEverydayNames[l]))
            out.push_back(cp932(n));
    for (const char* word : {"ﾆｸ", "ﾌｸ", "ﾕｷ", "ﾍｱ", "ﾊﾅ", "ﾐﾐ", "ｸﾁ", "ｱｼ", "ｶｵ", "ｿﾗ", "ﾎｼ", "ﾂｷ", "ﾐｽﾞ", "ｲﾛ",
                             "ｶｹﾞ", "ﾀﾏ", "ﾕﾋﾞ", "ﾊﾈ", "ﾂﾉ", "ﾑﾈ", "ｾﾝ", "ｶﾐ", "ﾅｲﾌ", "ﾆｯﾄ", "ﾊﾀ", "ﾈｺ", "ﾄﾘ",
                             "ｼｬﾄﾞｳ", "ﾒｶﾞﾈ", "ﾋｶﾘ", "ﾌﾁ", "ﾒ", "ﾃ"})
        for (const char* after : {"", "色", "影", "線", "２", " 2"})
            out.push_back(cp932(std::string(word) + after));
    return out;
}

// Names only code page 932 holds, as the user's files hold them.
inline std::vector<std::string> proofs()
{
    std::vector<std::string> out;
    for (const char* n : {"背景", "ｱﾀﾘ", "ｼｬﾄﾞｳ２", "ﾃｨｰ", "線画", "塗り", "ﾚｲﾔｰ 1"})
        out.push_back(cp932(n));
    return out;
}

inline bool valid_cp932(const std::string& field)
{
    bool exact = false;
    kvplatform::cp932_to_utf8_replacing(field, &exact);
    return exact;
}

class Generator {
public:
    explicit Generator(uint32_t seed) : random_(seed) {}

    std::vector<File> files()
    {
        const std::vector<std::string> users = user_names();
        std::vector<std::string> both;   // the user's names whose bytes are UTF-8 too
        for (const std::string& n : users)
            if (kvplatform::is_valid_utf8(n))
                both.push_back(n);
        user_files(users, both);
        pasted_files(both);
        utf8_files();
        short_word_files();
        both_ways_files();
        cut_files();
        capital_two_letter_files();
        long_beside_short_files();
        two_kana_files();
        lone_sign_files();
        unheld_kana_files(both);
        newer_character_files();
        one_mark_files();
        capitals_beside_capitals_files();
        short_pasted_word_files(both);
        return std::move(out_);
    }

private:
    std::mt19937 random_;
    std::vector<File> out_;

    template <class T>
    const T& pick(const std::vector<T>& from)
    {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random_)];
    }
    size_t between(size_t low, size_t high) { return std::uniform_int_distribution<size_t>(low, high)(random_); }

    std::vector<std::string> ascii_names(size_t n)
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(pick(between(0, 1) ? kLowerCaseAsciiNames : kCapitalAsciiNames));
        return out;
    }

    // A file of the names given, each with its writer's encoding, shuffled; every name counted.
    void add(const std::string& family, std::vector<std::pair<std::string, bool>> names, bool shuffle = true)
    {
        if (shuffle)
            std::shuffle(names.begin(), names.end(), random_);
        File f{family, {}, {}, {}};
        for (const auto& [field, utf8] : names) {
            f.fields.push_back(field);
            f.utf8.push_back(utf8);
            f.counted.push_back(!kvplatform::is_ascii(field));
        }
        out_.push_back(std::move(f));
    }

    static std::vector<std::pair<std::string, bool>> written(const std::vector<std::string>& names, bool utf8)
    {
        std::vector<std::pair<std::string, bool>> out;
        for (const std::string& n : names)
            out.push_back({n, utf8});
        return out;
    }

    void user_files(const std::vector<std::string>& users, const std::vector<std::string>& both)
    {
        for (const std::string& n : users) {
            add("CP932 user names alone", {{n, false}});
            auto file = written(ascii_names(between(1, 3)), false);
            file.push_back({n, false});
            add("CP932 user names beside 1-3 ASCII names", file);
        }
        for (int i = 0; i < 600; ++i) {
            std::vector<std::pair<std::string, bool>> file;
            for (size_t k = between(2, 5); k > 0; --k)
                file.push_back({pick(users), false});
            add("CP932 files of 2-5 user names", file);
            file.clear();
            for (size_t k = between(1, 3); k > 0; --k)
                file.push_back({pick(both), false});
            add("CP932 files of 1-3 user names that are UTF-8 too", file);
        }
    }

    // The user's names beside one or two names pasted from a UTF-8 program, with and without a
    // name only code page 932 holds.
    void pasted_files(const std::vector<std::string>& both)
    {
        const std::vector<Script> all = scripts();
        const std::vector<std::string> proof = proofs();
        for (const Script& s : all)
            for (const std::string& pasted : s.names)
                for (const bool proven : {false, true})
                    for (int i = 0; i < 6; ++i) {
                        auto file = written({pasted}, true);
                        for (size_t k = between(1, 2); k > 0; --k)
                            file.push_back({pick(both), false});
                        if (proven)
                            file.push_back({pick(proof), false});
                        add(std::string("CP932 user names beside one pasted ") + s.name + (proven ? ", with a proof" : ", no proof"),
                            file);
                    }
        for (const bool proven : {false, true})
            for (int i = 0; i < 3000; ++i) {
                auto file = written({pick(pick(all).names), pick(pick(all).names)}, true);
                for (size_t k = between(proven ? 0 : 1, 2); k > 0; --k)
                    file.push_back({pick(both), false});
                if (proven)
                    file.push_back({pick(proof), false});
                add(std::string("CP932 user names beside two pasted names") + (proven ? ", with a proof" : ", no proof"), file);
            }
    }

    void utf8_files()
    {
        for (const Script& s : scripts()) {
            const std::string family = std::string("UTF-8 ") + s.name;
            for (const std::string& n : s.names) {
                add(family + " names alone", {{n, true}});
                auto file = written(ascii_names(between(1, 3)), true);
                file.push_back({n, true});
                add(family + " names beside 1-3 ASCII names", file);
            }
            for (int i = 0; i < 200; ++i) {
                std::vector<std::pair<std::string, bool>> file;
                for (size_t k = between(2, 5); k > 0; --k)
                    file.push_back({pick(s.names), true});
                add(family + ", files of 2-5 names", file);
            }
        }
    }

    // A UTF-8 name alone, and in `times` files beside 1-3 ASCII names.
    void alone_and_beside_ascii(const std::string& family, const std::string& name, int times)
    {
        add(family + ", alone", {{name, true}});
        for (int i = 0; i < times; ++i) {
            auto file = written(ascii_names(between(1, 3)), true);
            file.push_back({name, true});
            add(family + ", beside 1-3 ASCII names", file);
        }
    }

    // Short words alone, beside ASCII names and among longer words of their language, in UTF-8.
    void short_word_files()
    {
        const std::vector<Script> all = scripts();
        auto language = [&all](const std::string& name) {
            for (const Script& s : all)
                if (std::string(s.name).rfind(name, 0) == 0)
                    return s.names;
            return std::vector<std::string>{};
        };
        for (const Script& s : short_words()) {
            const std::string first_word = std::string(s.name).substr(0, std::string(s.name).find(' '));
            const std::vector<std::string> longer = language(first_word);
            const std::string family = std::string("UTF-8 short words, ") + s.name;
            for (const std::string& w : s.names) {
                alone_and_beside_ascii(family, w, 4);
                for (int i = 0; i < 4; ++i) {
                    std::vector<std::pair<std::string, bool>> file = {{w, true}, {pick(s.names), true}};
                    for (size_t k = between(0, 2); k > 0; --k)
                        file.push_back({pick(longer), true});
                    add(family + ", beside short and longer words", file);
                }
            }
        }
    }

    // A half-width katakana and a kanji that read both ways, and half-width katakana starting
    // with the bytes of a Vietnamese letter: alone, beside ASCII names and beside a proof.
    void both_ways_files()
    {
        const std::vector<std::string> names = kana_kanji_names(), proof = proofs();
        for (int i = 0; i < 3000; ++i) {
            const std::string& n = pick(names);
            add("CP932 kana+kanji names that read both ways, alone", {{n, false}});
            auto file = written(ascii_names(between(1, 3)), false);
            file.push_back({n, false});
            add("CP932 kana+kanji names that read both ways, beside ASCII names", file);
            file.push_back({pick(proof), false});
            add("CP932 kana+kanji names that read both ways, beside a proof", file);
        }
        // "ﾆ" to "ﾉ" and a kanji whose second byte is a lower-case letter: a letter beyond Latin
        // Extended-A and a letter in UTF-8 ("ﾆ粛" is "Əl").
        std::vector<std::string> beyond_a;
        for (const std::string& n : names)
            if (n[0] >= '\xC6' && n[0] <= '\xC9' && n[2] >= 'a' && n[2] <= 'z')
                beyond_a.push_back(n);
        for (const std::string& n : beyond_a) {
            add("CP932 \"ﾆ\"-\"ﾉ\"+kanji names (\"Əl\" in UTF-8), alone", {{n, false}});
            auto file = written(ascii_names(between(1, 3)), false);
            file.push_back({n, false});
            add("CP932 \"ﾆ\"-\"ﾉ\"+kanji names (\"Əl\" in UTF-8), beside ASCII names", file);
        }
        for (const char* start : {"ﾆｯ", "ﾆｰ", "ﾆ｡"})
            for (int i = 0; i < 400; ++i) {
                const std::string n = cp932(start) + char(between(0xA6, 0xDF)) + cp932(pick(std::vector<std::string>{"色", "影", "１", "帽"}));
                if (!kvplatform::is_valid_utf8(n))
                    continue;
                add("CP932 \"ﾆｯ\"/\"ﾆｰ\"/\"ﾆ｡\" names, alone and beside ASCII", written({n}, false));
                auto file = written(ascii_names(1), false);
                file.push_back({n, false});
                add("CP932 \"ﾆｯ\"/\"ﾆｰ\"/\"ﾆ｡\" names, alone and beside ASCII", file);
            }
    }

    // UTF-8 files with one name cut inside its last character: the other names are counted.
    void cut_files()
    {
        for (const Script& s : scripts())
            for (const std::string& n : s.names) {
                if (static_cast<unsigned char>(n.back()) < 0x80)
                    continue;
                File f{"UTF-8 names beside one of theirs cut inside its last character", {n.substr(0, n.size() - 1)}, {true}, {false}};
                for (size_t k = between(1, 4); k > 0; --k) {
                    const std::string& other = pick(s.names);
                    f.fields.push_back(other);
                    f.utf8.push_back(true);
                    f.counted.push_back(!kvplatform::is_ascii(other));
                }
                out_.push_back(std::move(f));
            }
    }

    // Capital words of two letters, a Romanian or Azerbaijani letter first ("ȘI", "ƏL"): alone,
    // beside ASCII names and beside longer words of their language.
    void capital_two_letter_files()
    {
        const std::vector<Script> all = scripts();
        for (const Script& s : std::vector<Script>{{"Romanian", {"ȘI", "ȘA", "ȚA", "ȚI", "ȘE", "ȘU"}},
                                                   {"Azerbaijani", {"ƏN", "ƏL", "ƏT", "ƏR", "ƏS"}}}) {
            const std::vector<std::string>& longer = all[s.name == std::string("Romanian") ? 1 : 0].names;
            const std::string family = std::string("UTF-8 capital two-letter words, ") + s.name;
            for (const std::string& w : s.names) {
                alone_and_beside_ascii(family, w, 20);
                for (int i = 0; i < 20; ++i) {
                    std::vector<std::pair<std::string, bool>> file = {{w, true}, {pick(longer), true}};
                    if (between(0, 1))
                        file.push_back({pick(kLowerCaseAsciiNames), true});
                    add(family + ", beside longer words", file);
                }
            }
        }
    }

    // A word of the language beside two short words whose bytes read both ways ("Pozadí", "Řa",
    // "Ďo"; "Sarı", "Əl 1", "Əl 2").
    void long_beside_short_files()
    {
        const std::vector<Script> all = scripts();
        auto language = [&all](const std::string& name) {
            for (const Script& s : all)
                if (name == s.name)
                    return s.names;
            return std::vector<std::string>{};
        };
        const std::vector<Script> shorts = {
            {"Czech", {"Řa", "Ďo", "Ťa", "Ňo", "Čo", "Že", "Ře", "Ďa"}},
            {"Azerbaijani", {"Əl", "Əl 1", "Əl 2", "Ət", "Ən"}},
            {"Romanian", {"Și", "Să", "Ța", "Și 2"}},
            {"Turkish", {"Öz", "Üç", "Şu", "Öz 2"}},
            {"Polish", {"Ły", "Ży", "Źa", "Ął"}},
        };
        for (const Script& s : shorts) {
            std::vector<std::string> both;
            for (const std::string& w : s.names)
                if (valid_cp932(w))
                    both.push_back(w);
            const std::vector<std::string> longer = language(s.name);
            for (int i = 0; i < 300; ++i)
                add(std::string("UTF-8 a long ") + s.name + " word beside two short words that read both ways",
                    {{pick(longer), true}, {pick(both), true}, {pick(both), true}});
        }
    }

    // The user's names of two half-width kana: alone, beside a kanji name, and beside two or three
    // names pasted from a UTF-8 program with no name only code page 932 holds.
    void two_kana_files()
    {
        std::vector<std::string> kana, kanji;
        for (const char* word : {"ﾆｸ", "ﾌｸ", "ﾕｷ", "ﾍｱ", "ﾊﾅ", "ﾐﾐ", "ｸﾁ", "ｱｼ", "ｶｵ", "ｿﾗ", "ﾎｼ", "ﾂｷ", "ｲﾛ", "ﾀﾏ",
                                 "ﾊﾈ", "ﾂﾉ", "ﾑﾈ", "ｾﾝ", "ｶﾐ", "ﾊﾀ", "ﾈｺ", "ﾄﾘ", "ﾌﾁ", "ﾑｼ", "ﾂﾒ", "ﾎﾈ"})
            kana.push_back(cp932(word));
        for (const std::string& n : kEverydayNames[0])
            if (QString::fromStdString(n).size() <= 2 && QString::fromStdString(n).at(0).unicode() >= 0x4E00)
                kanji.push_back(cp932(n));
        const std::vector<Script> all = scripts();
        for (const std::string& k : kana) {
            add("CP932 two-kana user names alone", {{k, false}});
            for (int i = 0; i < 10; ++i)
                add("CP932 two-kana user names beside a kanji name", {{k, false}, {pick(kanji), false}});
        }
        for (const char* pasted : {"Vietnamese, decomposed (NFD)", "Azerbaijani", "Vietnamese, tones typed apart", "any"})
            for (int i = 0; i < 600; ++i) {
                std::vector<std::pair<std::string, bool>> file = {{pick(kana), false}};
                for (size_t k = between(2, 3); k > 0; --k) {
                    const Script& s = pasted == std::string("any") ? pick(all) : *std::find_if(all.begin(), all.end(), [&](const Script& x) {
                        return x.name == std::string(pasted);
                    });
                    file.push_back({pick(s.names), true});
                }
                add(std::string("CP932 two-kana user names beside 2-3 pasted names, ") + pasted, file);
            }
    }

    // Names of one sign or a short word: "ﾂｷ" alone and beside "Layer 1"; UTF-8 symbols, Greek
    // "Ήλ" and pinyin with tone letters alone and beside ASCII names.
    void lone_sign_files()
    {
        for (int i = 0; i < 20; ++i) {
            add("CP932 \"ﾂｷ\" alone and beside Layer 1", {{cp932("ﾂｷ"), false}});
            add("CP932 \"ﾂｷ\" alone and beside Layer 1", {{cp932("ﾂｷ"), false}, {"Layer 1", false}});
        }
        const std::vector<Script> utf8 = {
            {"symbols", {"♥", "♡", "★", "☆", "♪", "→", "♥2", "♥ 1", "©", "±", "½", "°", "€"}},
            {"Greek short words", {"Ήλ", "Ήλιος", "Ώρα", "Άλ", "Έν", "Ήχ"}},
            {"pinyin with tone letters", {"Xiǎo", "Lǜ", "lǚ", "Nǐ hǎo", "Hǎi", "Shuǐ", "Mǎ", "Yǔ", "Nǚ", "Gǔ", "Bǐ", "Dǎ"}},
        };
        for (const Script& s : utf8)
            for (const std::string& n : s.names)
                alone_and_beside_ascii(std::string("UTF-8 ") + s.name, n, 4);
    }

    // The user's half-width names whose bytes are UTF-8 with a code point no version of Unicode
    // assigned ("ﾅｶﾞｼ" is "Ŷ" and U+07BC, "ﾗｸ" U+05F8), beside the user's names that are UTF-8 too
    // and one or two pasted names, with no other name only code page 932 holds.
    void unheld_kana_files(const std::vector<std::string>& both)
    {
        std::vector<std::string> unheld;
        for (const char* n : {"ﾅｶﾞｼ", "ﾆｶﾞｵ", "ﾐｶﾞｷ", "ﾋｶﾞｼ", "ﾂｸﾞｲ", "ﾈｺﾞｻ", "ﾗｸ", "ﾗｼ", "ﾗｽ"})
            unheld.push_back(cp932(n));
        const std::vector<Script> all = scripts();
        for (int i = 0; i < 600; ++i) {
            std::vector<std::pair<std::string, bool>> file = {{pick(unheld), false}, {pick(both), false}};
            for (size_t k = between(1, 2); k > 0; --k)
                file.push_back({pick(pick(all).names), true});
            add("CP932 user names no Unicode holds in UTF-8, beside user names and 1-2 pasted names", file);
        }
    }

    // UTF-8 names with an Arabic letter of Unicode 14.0, newer than Qt's tables ("Layer " and
    // U+0872, whose bytes are also "Layer 爍ｲ"), beside 1-2 UTF-8 names of Latin letters.
    void newer_character_files()
    {
        const std::vector<std::string> newer = {"Layer \u0872", "Layer \u0875 2", "\u0870 1", "Layer \u0886"};
        const std::vector<std::string> latin = non_ascii(kLatinUtf8Names);
        for (int i = 0; i < 200; ++i) {
            std::vector<std::pair<std::string, bool>> file = {{pick(newer), true}};
            for (size_t k = between(1, 2); k > 0; --k)
                file.push_back({pick(latin), true});
            add("UTF-8 names with a letter newer than Qt's tables, beside Latin names", file);
        }
    }

    // UTF-8 names of one mark: alone, beside 1-3 ASCII names and beside a word of the marks'
    // languages; "·" is also the user's "ﾂｷ".
    void one_mark_files()
    {
        const std::vector<std::string> marks = {"•", "‰", "‡", "‥", "§", "¶", "«", "»", "¿", "¡", "†", "…", "※", "·"};
        const std::vector<std::string> words = {"Ébauche", "Lumière", "Größe", "Sombra", "Iluminación", "Blæk", "Arrière-plan",
                                                "Überlagerung", "Línea", "Café"};
        for (const std::string& m : marks) {
            alone_and_beside_ascii("UTF-8 one-mark names", m, 4);
            for (int i = 0; i < 4; ++i)
                add("UTF-8 one-mark names, beside a word", {{m, true}, {pick(words), true}});
        }
    }

    // Capital words of two letters beside 1-3 ASCII names of capitals ("ÎN" beside "BG").
    void capitals_beside_capitals_files()
    {
        const std::vector<std::string> words = {"ÎN", "ÜZ", "ȚI", "ÖL", "ÅR", "ŽE", "ÎI", "ÖZ", "ȘI", "ƏN"};
        for (int i = 0; i < 300; ++i) {
            std::vector<std::pair<std::string, bool>> file = {{pick(words), true}};
            for (size_t k = between(1, 3); k > 0; --k)
                file.push_back({pick(kCapitalAsciiNames), true});
            add("UTF-8 capital two-letter words beside ASCII capitals", file);
        }
        const std::vector<Script> all = scripts();
        const std::vector<std::string>& czech = std::find_if(all.begin(), all.end(), [](const Script& s) {
                                                    return s.name == std::string("Czech");
                                                })->names;
        for (int i = 0; i < 300; ++i)
            add("UTF-8 a long Czech word beside a capital and a short word that read both ways",
                {{pick(czech), true}, {pick(std::vector<std::string>{"ŽE", "ŘE", "ČA"}), true},
                 {pick(std::vector<std::string>{"Že", "Ře", "Ča"}), true}});
    }

    // One short word pasted from a UTF-8 program ("Ήλ", "Oči", "♥", "Ñu") beside one or two of the
    // user's names that are UTF-8 too, the two-kana ones ("ﾎｵ") among them, with no name only code
    // page 932 holds.
    void short_pasted_word_files(const std::vector<std::string>& both)
    {
        const std::vector<std::string> words = {"Ήλ", "Oči", "♥", "Ñu", "Öz", "Ốc", "Mưa", "Păr", "ȚI", "Üz", "Lá", "Șa"};
        std::vector<std::string> users = both;
        for (const char* n : {"ﾎｵ", "ﾎｼ", "ﾂｷ", "ﾑｼ", "ﾈｺ", "ﾃｨ"})
            users.push_back(cp932(n));
        for (int i = 0; i < 1500; ++i) {
            std::vector<std::pair<std::string, bool>> file = {{pick(words), true}};
            for (size_t k = between(1, 2); k > 0; --k)
                file.push_back({pick(users), false});
            add("CP932 user names beside one pasted short word, no proof", file);
        }
    }
};

inline std::vector<File> files(uint32_t seed) { return Generator(seed).files(); }

}  // namespace name_corpus
