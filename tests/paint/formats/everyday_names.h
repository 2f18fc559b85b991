#pragma once
// Layer names as people write them, for the tests and the counts of how names without a Unicode
// block are read.
#include <string>
#include <vector>

#include <QString>

#include "platform/cp932.h"

// Everyday layer names by language, as people write them.
inline const std::vector<std::vector<std::string>> kEverydayNames = {
    // Japanese
    {"線画", "下書き", "塗り", "描き", "消し", "影", "ハイライト", "背景", "肌", "髪", "目", "服", "色塗り", "陰影", "光",
     "効果", "文字", "枠線", "仕上げ", "補正", "加算", "乗算", "レイヤー 1", "新規レイヤー", "フォルダー", "ベース", "主線",
     "線画2", "顔", "口", "瞳", "白目", "眉", "まつげ", "髪ハイライト", "肌影", "服影", "下塗り", "上塗り", "色調補正",
     "トーン", "ベタ", "集中線", "効果線", "吹き出し", "セリフ", "擬音", "描き文字", "コマ枠", "塗りつぶし", "グラデーション",
     "覆い焼き", "スクリーン", "オーバーレイ", "発光", "影1", "影2", "乗算影", "空", "雲", "地面", "草", "木", "建物", "窓",
     "水", "海", "山", "花", "星", "月", "太陽", "手", "足", "体", "腕", "指", "爪", "靴", "帽子", "眼鏡", "帯", "着物", "袖",
     "襟", "刀", "剣", "鎧", "羽", "翼", "尻尾", "耳", "角", "前景", "中景", "遠景", "ラフ", "アタリ", "清書", "修正",
     "ペン入れ", "人物", "キャラ", "男", "女", "子供", "猫", "犬", "鳥", "魚", "合成", "調整", "明るさ", "色相", "彩度",
     "ノイズ", "ぼかし", "質感", "テクスチャ", "模様", "柄", "紙", "下地", "台詞", "ロゴ", "タイトル", "サイン", "日付",
     "余白", "枠", "線", "色", "光彩", "反射", "透明", "髪の影", "目のハイライト", "肌の塗り", "背景 1", "レイヤー 2",
     "表情差分", "差分A", "完成", "原画", "彩色", "着彩", "厚塗り", "水彩", "鉛筆", "ペン", "筆", "墨", "消しゴム", "マスク",
     "選択範囲", "レイヤー 1 のコピー", "レイヤー１", "線画２", "影１", "背景３", "塗り１０", "第１話"},
    // Chinese
    {"图层 1", "线稿", "背景", "上色", "阴影", "高光", "草稿", "头发", "皮肤", "眼睛", "衣服", "光效", "特效", "文字",
     "边框", "天空", "图层 2", "新建图层", "底色", "描边", "细节", "人物", "装饰", "色彩", "圖層 1", "線稿", "陰影"},
    // Korean
    {"레이어 1", "배경", "선화", "채색", "그림자", "하이라이트", "스케치", "머리카락", "피부", "눈", "옷", "효과", "새 레이어",
     "밑색", "광원"},
    // Russian
    {"Слой 1", "Фон", "обводка", "блик", "вода", "Я", "тень", "свет", "контур", "цвет", "линии", "эскиз", "набросок",
     "волосы", "кожа", "глаза", "одежда", "небо", "Новый слой", "фон 2", "заливка", "текст", "Слой 2", "Лайн"},
    // Greek
    {"Ωμέγα", "Στρώμα 1", "φόντο", "σκιά", "φως", "περίγραμμα", "χρώμα", "σχέδιο", "μαλλιά", "ουρανός", "Νέο στρώμα",
     "κείμενο"},
    // Accented Latin
    {"Café", "naïve", "Ébauche", "Straße", "é", "è", "ü", "ñ", "ö", "à", "ç", "Lớp 1", "Calque 1", "Arrière-plan",
     "Ombre portée", "Lumière", "Esquisse", "Ebene 1", "Größe", "Überlagerung", "Línea", "Sombra", "Iluminación",
     "Warstwa 1", "Tło", "Cień", "Światło", "Pozadí", "Stín", "Réteg 1", "Háttér", "Árnyék", "Gölge", "Işık", "€",
     "Lớp nền", "Bóng", "Màu", "Vẽ"},
    // ASCII and half-width katakana, alone and with full-width text
    {"ﾚｲﾔｰ", "ﾚｲﾔｰ 1", "ﾊｲﾗｲﾄ", "ﾍﾞｰｽ", "ﾄｰﾝ", "ﾗﾌ", "ｱﾀﾘ", "ｶﾗｰ", "ﾏｽｸ", "ｸﾞﾗﾃﾞｰｼｮﾝ", "ﾃｸｽﾁｬ", "ｽｸﾘｰﾝ",
     "ｵｰﾊﾞｰﾚｲ", "ﾉｲｽﾞ", "ｷｬﾗ", "ﾎｼ", "ﾊﾟｰﾂ", "ﾒｲﾝ", "ﾛｺﾞ", "ﾀｲﾄﾙ", "ﾌｫﾙﾀﾞ", "ｴﾌｪｸﾄ", "ﾌﾚｰﾑ", "ﾘﾎﾞﾝ", "ﾃｽﾄ１",
     "Aﾎｼ", "Aﾃｦ", "Layer ﾚｲﾔｰ", "BGﾍﾞｰｽ", "ﾗﾌ2", "ﾊﾟｰﾂA", "Aﾊﾟｰﾂ", "ｷｬﾗA", "髪ﾊｲﾗｲﾄ", "肌ｶｹﾞ", "影ﾏｽｸ", "ﾍﾞｰｽ色",
     "ﾒｲﾝ線画", "線画ﾗﾌ", "ｶﾗｰ1", "ﾄｰﾝ2", "ﾃｨｰ", "ﾃﾞｨﾃｰﾙ", "ﾌｨﾙﾀｰ", "ｼｬﾄﾞｰ", "ﾁｪｯｸ", "ﾃｽﾄ", "ｻﾝﾌﾟﾙ",
     "ﾚｲﾔｰ１", "ｶﾗｰ２", "ﾄｰﾝ３"},
    // Vietnamese
    {"Lớp mới", "Mưa", "Nền trời", "Người", "Nước", "Trời", "Mắt", "Tóc", "Áo", "Quần", "Mây", "Cây", "Lá", "Núi",
     "Biển", "Đất", "Nhà", "Đường", "Mặt", "Miệng", "Chân", "Ánh sáng", "Bóng đổ", "Phác thảo", "Nét vẽ", "Tô màu",
     "Chữ", "Hiệu ứng", "Lửa", "Gió", "Sương", "Đỏ", "Vàng", "Trắng", "Đen", "Cửa", "Nhân vật", "Viền", "Mực",
     "Bút chì", "Thư mục", "Nhóm", "Ướt", "Sáng", "Tối", "Bầu trời", "Lớp 2", "Mưa rơi", "Lưới", "Hoa", "Sơn",
     "Sơn dầu", "Thơ", "Mơ", "Cơm", "Thư", "Lưng", "Trưa", "Dưa", "Bơi", "Tư thế", "Ưu tiên"},
    // Romanian, with the comma below and with the older cedilla
    {"Strat nou", "Fundal", "Umbră", "Lumină", "Schiță", "Contur", "Culoare", "Cer", "Păr", "Față", "Ochi", "Mână",
     "Apă", "Șapte", "Țară", "Pădure", "Nor", "Soare", "Lună", "Stea", "Haină", "Piele", "Iarbă", "Munte", "Râu",
     "Casă", "Cerneală", "Desen", "Șters", "Înălțime", "Ușă", "Nuanță", "Saturație", "Evidențiere", "Șablon",
     "Țesătură", "Strat 1", "Schiţă", "Şters", "Text", "Șase", "Școală", "Ștampilă", "Țintă", "Peșteră", "Frunză",
     "Ață", "Pensulă"},
    // Azerbaijani
    {"Yeni qat", "Fon", "Kölgə", "İşıq", "Rəng", "Eskiz", "Kontur", "Səma", "Göy", "Saç", "Üz", "Göz", "Əl", "Su",
     "Ağac", "Dəniz", "Dağ", "Ev", "Yol", "Mətn", "Çərçivə", "Effekt", "Şəkil", "Qələm", "Mürəkkəb", "Ulduz", "Gün",
     "Bulud", "Əsas", "Xətt", "Parlaqlıq", "Qovluq", "Qırmızı", "Yaşıl", "Ağ", "Qara", "Qat 1", "Ətraf", "Əks",
     "Rəssam", "Fırça", "Kətan", "Boya", "Qəhvəyi", "Bənövşəyi"},
};

// ASCII names beside them: words in lower case, and short capitals.
inline const std::vector<std::string> kLowerCaseAsciiNames = {"Layer 1", "Background", "sketch", "Ink",
                                                              "shadow",  "Lines",      "color 2"};
inline const std::vector<std::string> kCapitalAsciiNames = {"BG", "FX", "INK", "BG 2", "OK", "LINE", "TONE"};

// Latin names as ImageMagick writes them, in UTF-8: Latin-1, Latin Extended-A, the Romanian,
// Vietnamese and Azerbaijani letters beyond them, and signs.
inline const std::vector<std::string> kLatinUtf8Names = {
    "Blæk", "Træ", "Skæg", "øl", "Sø", "Blå", "über", "öl", "île", "ärger", "école", "été", "Öl", "Ñu", "Øl", "Él",
    "Temp °C", "±", "§1", "¡Sí!", "¿Qué?", "©2024", "½", "«Titre»", "x²", "m³", "µm", "žena", "żaba", "źle", "ırmak",
    "űr", "ŒUVRE", "čas", "řeka", "Łódź", "łza", "ślad", "şeker", "İzmir", "ősz", "ďas", "Žena", "ļoti", "ģimene",
    "Ūdens", "œuvre", "ÉBAUCHE", "ŽENA", "Șapte", "Țară", "Mưa", "Ơn", "Rəng", "Əsas", "Ətraf"};

// Words in capitals that start with an accented letter.
inline const std::vector<std::string> kCapitalWords = {"ÖL",    "ÉBAUCHE", "ÎLE",  "ØL",   "ÅR",   "ÜBER",
                                                        "ÉTÉ",   "ŒUVRE",   "ČAS",  "ŽENA", "ŁÓDŹ", "ŚWIATŁO"};

// Two-letter capital words of Latin Extended-A letters.
inline const std::vector<std::string> kTwoLetterCapitalWords = {"ŽE", "ĽA", "ŁZ", "ŠE", "ČE", "ŘE", "ŻE", "ĎA", "ŇA",
                                                                 "ŤA", "ŐR", "ŰR", "ĀR", "ŪS", "ŠA", "ŽA", "ČA", "ŁA"};

// Code page 932 files of a name that is UTF-8 too, one of the half-width katakana given (those from
// "ﾃ" to "ﾉ" are an accented letter's first byte in UTF-8) and a first level kanji, then the proof
// name (one only code page 932 holds, given in UTF-8) and 1 to 6 ASCII names.
template <class Visit>
void for_each_kana_kanji_file(const std::string& kana, const std::string& proof, Visit visit)
{
    const std::vector<std::string> ascii = {"Layer 1", "Layer 2", "sketch", "BG", "Lines", "color 2"};
    for (const char k : kana)
        for (unsigned code = 0x889F; code <= 0x9872; ++code) {
            const std::string name = std::string{k, char(code >> 8), char(code & 0xFF)};
            if (!kvplatform::is_valid_utf8(name) || kvplatform::cp932_to_utf8(name) == name)
                continue;
            for (size_t beside = 1; beside <= ascii.size(); ++beside) {
                std::vector<std::string> file = {name, kvplatform::utf8_to_cp932(proof)};
                file.insert(file.end(), ascii.begin(), ascii.begin() + long(beside));
                visit(file);
            }
        }
}

// Vietnamese with each tone typed after its letter as a combining mark, the letter kept whole.
inline std::string tones_typed_apart(const std::string& name)
{
    QString out;
    for (const QChar c : QString::fromStdString(name).normalized(QString::NormalizationForm_C)) {
        QString letter, tones;
        for (const QChar part : QString(c).normalized(QString::NormalizationForm_D))
            (QString(u8"\u0300\u0301\u0303\u0309\u0323").contains(part) ? tones : letter) += part;
        out += letter.normalized(QString::NormalizationForm_C) + tones;
    }
    return out.toStdString();
}

// A name wholly decomposed (NFD): Vietnamese letters as their vowel, the mark of their shape and
// their tone.
inline std::string decomposed(const std::string& name)
{
    return QString::fromStdString(name).normalized(QString::NormalizationForm_D).toStdString();
}

// The names of one first level kanji and one half-width katakana or mark, either way round, that
// are UTF-8 too.
inline std::vector<std::string> kana_kanji_names()
{
    std::vector<std::string> names;
    for (unsigned code = 0x889F; code <= 0x9872; ++code) {
        const std::string k{char(code >> 8), char(code & 0xFF)};
        if (kvplatform::cp932_to_utf8(k) == k)
            continue;
        for (int kana = 0xA6; kana <= 0xDF; ++kana)
            for (const std::string& name : {k + char(kana), char(kana) + k})
                if (kvplatform::is_valid_utf8(name))
                    names.push_back(name);
    }
    return names;
}
