// Draws the brush tips and textures that the sample brushes name into a program folder's
// "brush_bitmap" and "texture" folders, from shapes and noise of our own.
//
// A tip is a 400 x 400 grey image, black ink on white: the program takes 255 minus the blue byte
// as the coverage of each dab pixel. A texture is a grey image that repeats across the picture,
// so its noise is periodic over the image's side. The round tips are BMP files, which the
// program lists before the PNG files: the first tip it finds, the one the tool brushes start
// with, is the hard circle. Every value comes from an integer hash, so each run writes the same
// pixels.
// Usage: make_brush_images <program folder>
#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int tip_side = 400;
constexpr double pi = 3.14159265358979323846;

// A value in [0, 1) from integer coordinates and a seed.
double hash01(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 static_cast<uint32_t>(seed) * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return (h >> 8) / 16777216.0;
}

double smooth(double t) { return t * t * (3 - 2 * t); }

double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

int wrap(int i, int period) { return period > 0 ? ((i % period) + period) % period : i; }

// Value noise of lattice step 1, repeating every px cells across and py cells down (0: no repeat).
double value_noise(double x, double y, int seed, int px, int py) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = smooth(x - x0), fy = smooth(y - y0);
    auto at = [&](int ix, int iy) { return hash01(wrap(ix, px), wrap(iy, py), seed); };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Fractal noise in [0, 1] over a square of side `side` pixels: `cells` lattice cells across it at
// the first octave, each octave twice as fine and half as strong. With `repeat` it tiles.
double fractal(double x, double y, int side, int cells, int octaves, int seed, bool repeat = true) {
    double sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < octaves; ++o) {
        const int n = cells << o;
        sum += amp * value_noise(x * n / side, y * n / side, seed + o * 101, repeat ? n : 0, repeat ? n : 0);
        weight += amp;
        amp *= 0.5;
    }
    return sum / weight;
}

// A grey image of the side, each pixel the value of f at its centre (0 white, 1 black), taken
// as the mean of 4 x 4 samples so that shape edges are anti-aliased.
QImage draw(int side, const std::function<double(double, double)>& f, int samples = 4) {
    QImage image(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < side; ++x) {
            double sum = 0;
            for (int j = 0; j < samples; ++j)
                for (int i = 0; i < samples; ++i) sum += f(x + (i + 0.5) / samples, y + (j + 0.5) / samples);
            row[x] = static_cast<uchar>(std::lround(255 * (1 - clamp01(sum / (samples * samples)))));
        }
    }
    return image;
}

// Tip coordinates: u and v in [-1, 1] from the centre, v down.
using tip_shape = std::function<double(double u, double v)>;

QImage draw_tip(const tip_shape& shape, int samples) {
    return draw(
        tip_side, [&](double x, double y) { return shape(2 * x / tip_side - 1, 2 * y / tip_side - 1); }, samples);
}

double inside(bool b) { return b ? 1.0 : 0.0; }

// Coverage at distance r from the centre of a disc of the radius, its edge softened over the
// last `soft` of the radius.
double soft_disc(double r, double radius, double soft) { return clamp01((radius - r) / soft); }

double radius_of(double u, double v) { return std::sqrt(u * u + v * v); }

// The circles, from hard to soft.
double hard_circle(double u, double v) { return inside(radius_of(u, v) <= 0.99); }

double medium_circle(double u, double v) { return smooth(soft_disc(radius_of(u, v), 0.98, 0.35)); }

double soft_circle(double u, double v) {
    const double r = radius_of(u, v) / 0.98;
    return r >= 1 ? 0 : std::pow(1 - r * r, 2);
}

double ellipse(double u, double v) {
    const double r = std::sqrt(u * u + (v / 0.45) * (v / 0.45));
    return smooth(soft_disc(r, 0.97, 0.12));
}

// A spear blade, upright: widest a third from its foot, sharp at the top, pointed at the foot.
double spear(double u, double v) {
    const double t = (0.96 - v) / 1.92;  // 0 at the foot, 1 at the tip
    if (t < 0 || t > 1) return 0;
    const double half = t < 0.33 ? 0.16 * std::sqrt(t / 0.33) : 0.16 * std::pow((1 - t) / 0.67, 1.3);
    return inside(std::abs(u) <= half);
}

// A dry brush: broken bristle streaks across a rounded patch.
double dry_bristles(double u, double v) {
    const double edge = soft_disc(std::sqrt(u * u * 0.8 + v * v * 1.3), 0.97, 0.15);
    if (edge <= 0) return 0;
    const double x = (u + 1) * 60;  // 120 bristle lanes across the tip
    const int lane = static_cast<int>(std::floor(x));
    const double width = 0.25 + 0.5 * hash01(lane, 0, 11);
    const double in_lane = inside(std::abs(x - lane - 0.5) < width / 2);
    const double breaks = inside(value_noise(lane * 7.0, (v + 1) * (3 + 5 * hash01(lane, 1, 12)), 13, 0, 0) > 0.42);
    return edge * in_lane * breaks * (0.55 + 0.45 * hash01(lane, 2, 14));
}

// A worn round brush pressed down: the ends of its bristles as dots of uneven ink, packed in a
// ragged oval, with a few bald gaps where bristles have splayed.
double bristle_ends(double u, double v) {
    const double n = fractal((u + 1) * 200, (v + 1) * 200, 400, 5, 3, 16, false);
    const double body = soft_disc(std::sqrt(u * u / 0.8 + v * v / 0.6) + 0.3 * (n - 0.5), 0.92, 0.12);
    if (body <= 0) return 0;
    constexpr double cells = 30;  // bristle ends across the tip
    const double x = (u + 1) * cells / 2, y = (v + 1) * cells / 2;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    double ink = 0;
    for (int j = cy - 1; j <= cy + 1; ++j)
        for (int i = cx - 1; i <= cx + 1; ++i) {
            if (hash01(i, j, 17) < 0.12) continue;  // a splayed bristle leaves a gap
            const double dx = x - (i + 0.2 + 0.6 * hash01(i, j, 18)), dy = y - (j + 0.2 + 0.6 * hash01(i, j, 19));
            const double radius = 0.45 + 0.3 * hash01(i, j, 20);
            ink = std::max(ink, clamp01((radius - std::sqrt(dx * dx + dy * dy)) * 6) * (0.5 + 0.5 * hash01(i, j, 22)));
        }
    return body * ink;
}

// A cloud: fractal noise in a soft round patch.
double cloud(double u, double v) {
    const double n = fractal((u + 1) * 200, (v + 1) * 200, 400, 3, 5, 21, false);
    const double patch = soft_circle(u, v);
    return clamp01(patch * (0.25 + 1.3 * (n - 0.35)));
}

// A leaf pointing up and to the right, with a paler midrib and veins.
double leaf(double u, double v) {
    const double c = std::cos(-pi / 6), s = std::sin(-pi / 6);
    const double x = c * u - s * v, y = s * u + c * v;  // y along the leaf
    const double t = (0.95 - y) / 1.9;                   // 0 at the stalk, 1 at the tip
    if (t < 0 || t > 1) return inside(y > 0.95 && y < 1.0 && std::abs(x) < 0.02);
    const double half = 0.42 * std::pow(std::sin(pi * t), 0.9) * (1 - 0.25 * t);
    if (std::abs(x) > half) return 0;
    const double midrib = std::abs(x) < 0.018 ? 0.45 : 1.0;
    const double vein = std::fmod(t * 9 + std::abs(x) * 4, 1.0) < 0.08 && std::abs(x) > 0.03 ? 0.7 : 1.0;
    return midrib * vein;
}

// Bark: long vertical furrows and cracks inside a rounded patch.
double bark(double u, double v) {
    const double patch = soft_disc(std::max(std::abs(u) * 1.05, std::abs(v)), 0.98, 0.1) *
                         soft_disc(radius_of(u, v), 1.15, 0.25);
    if (patch <= 0) return 0;
    const double n = fractal((u + 1) * 200 * 4, (v + 1) * 200 * 0.35, 400, 8, 4, 31, false);
    const double ridge = 1 - std::abs(2 * n - 1);
    return patch * clamp01((ridge - 0.35) * 2.2);
}

// A five-petalled blossom with notched petals and an open centre.
double blossom(double u, double v) {
    const double r = radius_of(u, v), a = std::atan2(v, u) + pi / 2;
    const double petal = std::fmod(a * 5 / (2 * pi) + 100.5, 1.0) - 0.5;  // -0.5 .. 0.5 across a petal
    const double outline = 0.97 * (0.55 + 0.45 * std::sqrt(std::max(0.0, std::cos(petal * pi))));
    const double notch = 0.97 - 0.18 * std::max(0.0, 1 - std::abs(petal) * 12);
    if (r > std::min(outline, notch)) return 0;
    if (r < 0.12) return 0.9;
    if (r < 0.2) return 0;
    return 0.75 + 0.25 * clamp01(1 - r);
}

struct drop {
    double x, y, r;
};

// Drops scattered round the centre, at distances from d0 to d0 + dd and of radii from r0 to
// r0 + dr. With even_area they fill the disc evenly and grow smaller towards its edge.
std::vector<drop> scatter(int count, int seed, double d0, double dd, double r0, double dr, bool even_area) {
    std::vector<drop> drops;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * pi * hash01(i, 0, seed);
        const double d = d0 + dd * (even_area ? std::sqrt(hash01(i, 1, seed)) : hash01(i, 1, seed));
        const double r = r0 + dr * hash01(i, 2, seed) * (even_area ? 1 - d : 1);
        drops.push_back({d * std::cos(a), d * std::sin(a), r});
    }
    return drops;
}

double in_drops(const std::vector<drop>& drops, double u, double v) {
    for (const drop& d : drops)
        if ((u - d.x) * (u - d.x) + (v - d.y) * (v - d.y) < d.r * d.r) return 1;
    return 0;
}

// A round drop with a grainy edge and splashed droplets around it.
double blood_drop(double u, double v) {
    static const std::vector<drop> droplets = scatter(14, 42, 0.58, 0.35, 0.03, 0.06, false);
    const double n = fractal((u + 1) * 200, (v + 1) * 200, 400, 6, 3, 41, false);
    return std::max(inside(radius_of(u, v) < 0.5 + 0.25 * (n - 0.5)), in_drops(droplets, u, v));
}

// A splatter: drops of many sizes, larger towards the centre.
double splatter(double u, double v) {
    static const std::vector<drop> drops = scatter(60, 51, 0, 0.88, 0.025, 0.11, true);
    return in_drops(drops, u, v);
}

// A rough chalky disc: the circle broken by fine grain.
double grainy_disc(double u, double v) {
    const double r = radius_of(u, v);
    const double edge = soft_disc(r, 0.97, 0.2);
    if (edge <= 0) return 0;
    const double grain = fractal((u + 1) * 200, (v + 1) * 200, 400, 40, 3, 61, false);
    return edge * inside(grain > 0.38 + 0.25 * r);
}

struct strand {
    double x0, bend, top, bottom, width, ink;
};

// Hair: long thin strands, bent a little, side by side.
double strands(double u, double v) {
    if (radius_of(u, v) >= 1.0) return 0;
    static const std::vector<strand> hairs = [] {
        std::vector<strand> all;
        for (int i = 0; i < 26; ++i)
            all.push_back({-0.8 + 1.6 * hash01(i, 0, 71), 0.35 * (hash01(i, 1, 71) - 0.5), -0.95 + 0.3 * hash01(i, 2, 71),
                           0.95 - 0.3 * hash01(i, 3, 71), 0.008 + 0.012 * hash01(i, 4, 71), 0.6 + 0.4 * hash01(i, 5, 71)});
        return all;
    }();
    double c = 0;
    for (size_t i = 0; i < hairs.size(); ++i) {
        const strand& h = hairs[i];
        if (v < h.top || v > h.bottom) continue;
        const double x = h.x0 + h.bend * v * v + 0.05 * std::sin(v * 3 + i);
        c = std::max(c, clamp01((h.width - std::abs(u - x)) / 0.006) * h.ink);
    }
    return c * soft_disc(radius_of(u, v), 1.0, 0.1);
}

// A flat brush's mark, heavier on one side, so that turning it shows.
double turning_mark(double u, double v) {
    const double x = u / 0.95, y = v / 0.5;
    const double body = soft_disc(std::pow(std::pow(std::abs(x), 4) + std::pow(std::abs(y), 4), 0.25), 1.0, 0.06);
    if (body <= 0) return 0;
    const double bristle = 0.7 + 0.3 * value_noise(0, (v + 1) * 40, 81, 0, 0);
    const double heavy = 0.45 + 0.55 * clamp01((u + 1) / 1.6);
    return body * bristle * heavy;
}

// A cross, scraped: two rough bars along the diagonals.
double scraped_cross(double u, double v) {
    // Distances from the two diagonals; each bar runs along one and reaches 0.9 along it.
    const double d1 = std::abs(u + v) / std::sqrt(2.0), d2 = std::abs(u - v) / std::sqrt(2.0);
    const double n = fractal((u + 1) * 200, (v + 1) * 200, 400, 30, 2, 91, false);
    const double w = 0.12 + 0.05 * (n - 0.5);
    const bool bar = (d1 < w && d2 < 0.9) || (d2 < w && d1 < 0.9);
    return inside(bar) * (n > 0.3 ? 1.0 : 0.4);
}

// A watercolour blot: an uneven wash with a ragged edge.
double watercolour_blot(double u, double v) {
    const double n = fractal((u + 1) * 200, (v + 1) * 200, 400, 4, 4, 101, false);
    const double r = radius_of(u, v) + 0.2 * (n - 0.5);
    const double body = soft_disc(r, 0.85, 0.08);
    const double wash = fractal((u + 1) * 200, (v + 1) * 200, 400, 6, 3, 102, false);
    return body * (0.5 + 0.5 * wash);
}

// Textures, over a square of `side` pixels.
using texture_fn = std::function<double(double x, double y)>;

// Light paper with dark grain.
texture_fn paper(int side, int cells, int seed) {
    return [=](double x, double y) { return clamp01(0.1 + 0.9 * std::pow(fractal(x, y, side, cells, 4, seed), 2.2)); };
}

// Felt: short fibres across, down and along both diagonals over a soft ground. A diagonal
// (x + y or x - y) moves by whole periods when x or y does, so the fibres tile as well.
texture_fn felt(int side) {
    return [=](double x, double y) {
        constexpr int along_cells = 64, across_cells = 256;
        const double axes[4][2] = {{x, y}, {y, x}, {x + y, x - y}, {x - y, x + y}};
        double fibre = 0;
        for (int k = 0; k < 4; ++k) {
            const double n = value_noise(axes[k][0] * along_cells / side, axes[k][1] * across_cells / side, 111 + k,
                                         along_cells, across_cells);
            fibre = std::max(fibre, clamp01((n - 0.74) * 4));
        }
        return clamp01(0.15 + 0.2 * fractal(x, y, side, 8, 3, 115) + 0.6 * fibre);
    };
}

// Watercolour paper: rounded bumps with shadowed hollows.
texture_fn watercolour_paper(int side) {
    return [=](double x, double y) {
        const double n = fractal(x, y, side, 24, 3, 121);
        return clamp01(0.1 + 1.6 * std::pow(std::abs(n - 0.5), 1.3));
    };
}

// Marbled drawing paper: veins swirled by noise.
texture_fn marbled(int side) {
    return [=](double x, double y) {
        const double turbulence = fractal(x, y, side, 4, 5, 131);
        const double vein = std::sin(2 * pi * (3 * (x + y) / side + 4 * turbulence));
        return clamp01(0.15 + 0.75 * std::pow(1 - std::abs(vein), 6) + 0.1 * fractal(x, y, side, 32, 2, 132));
    };
}

// Camouflage: low-frequency noise cut into four flat tones.
texture_fn camouflage(int side) {
    return [=](double x, double y) {
        const double n = fractal(x, y, side, 8, 3, 141);
        static const double tones[] = {0.1, 0.35, 0.6, 0.85};
        return tones[std::min(3, static_cast<int>(std::max(0.0, (n - 0.3) / 0.1)))];
    };
}

// A fine grain: noise of single pixels over a mottle a few pixels wide, grey levels from light to
// dark, with no pattern that repeats within the image.
texture_fn fine_grain(int side) {
    return [=](double x, double y) {
        const double pixel = hash01(static_cast<int>(x), static_cast<int>(y), 151);
        return clamp01(0.05 + 0.55 * pixel + 0.4 * fractal(x, y, side, side / 4, 2, 152));
    };
}

bool save(const QImage& image, const QString& path) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    // BMP files hold 24-bit colour; PNG files keep the grey image.
    const QImage out = path.endsWith(".bmp") ? image.convertToFormat(QImage::Format_RGB888) : image;
    if (out.save(path)) return true;
    std::fprintf(stderr, "make_brush_images: cannot write %s\n", path.toUtf8().constData());
    return false;
}

struct tip_entry {
    const char* file;  // under "brush_bitmap", UTF-8
    double (*shape)(double, double);
    int samples;  // per pixel side: 4 for clean edges, 2 where noise roughens them anyway
};

struct texture_entry {
    const char* file;  // under "texture", UTF-8
    int side;
    texture_fn fn;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_brush_images <program folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const tip_entry tips[] = {
        {"円.bmp", hard_circle, 4},
        {"円2.bmp", medium_circle, 4},
        {"円3.bmp", soft_circle, 4},
        {"楕円2.png", ellipse, 4},
        {"槍.png", spear, 4},
        {"バサバサ筆.png", dry_bristles, 4},
        {"b3_改.png", bristle_ends, 4},
        {"音清水１.png", cloud, 2},
        {"自然/LEAF1.png", leaf, 4},
        {"自然/BARK1.png", bark, 2},
        {"自然/ＣＨＥＲＲＹ１.png", blossom, 4},
        {"cig_real_4.png", blood_drop, 2},
        {"cig_real_5.png", splatter, 4},
        {"cig_real_7.png", grainy_disc, 2},
        {"筆２ジッター.png", strands, 4},
        {"kaiten.png", turning_mark, 4},
        {"ペケ削り_小.png", scraped_cross, 2},
        {"水彩/水彩境界筆 .png", watercolour_blot, 2},
    };
    const texture_entry textures[] = {
        {"test.png", 256, fine_grain(256)},
        {"basicpaper.png", 256, paper(256, 32, 201)},
        {"basic_paper.png", 256, paper(256, 16, 202)},
        {"basic_paper512.png", 512, paper(512, 32, 203)},
        {"フェルト.png", 256, felt(256)},
        {"ワトソン_l.png", 512, watercolour_paper(512)},
        {"画用紙（マーブリング）.png", 512, marbled(512)},
        {"迷彩柄.png", 256, camouflage(256)},
    };
    bool ok = true;
    for (const tip_entry& t : tips)
        ok = save(draw_tip(t.shape, t.samples), root + "/brush_bitmap/" + QString::fromUtf8(t.file)) && ok;
    for (const texture_entry& t : textures)
        ok = save(draw(t.side, t.fn, 1), root + "/texture/" + QString::fromUtf8(t.file)) && ok;
    return ok ? 0 : 1;
}
