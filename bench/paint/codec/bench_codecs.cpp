// The image codecs side by side with the libraries under them, on the same pictures: a
// flat-coloured illustration with soft edges and alpha, and a noisy photograph, 4096 x 4096.
// PNG encode and decode against libpng with its defaults (zlib level 6, adaptive filters), with
// the file sizes as counters; JPEG encode and decode at quality 90, 4:2:0, against libjpeg-turbo
// compressing and decompressing the same pixels in memory; BMP read and write against memcpy of
// the same bytes; the area-average shrink against its plain reference. Every decoder, ours and
// the libraries', makes a new picture buffer each time, as opening a file does. A run with a very short minimum time (the smoke run) uses 256 x 256 pictures,
// so that its setup stays cheap; the pictures are made once, on first use.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "paint/codec/area_average.h"
#include "paint/codec/codec_samples.h"
#include "paint/codec/cxfile.h"
#include "paint/codec/cximage.h"

namespace {

// Side of the square pictures in pixels. The pictures and the encoded files are cached at the side
// in force on first use, while the encoders and the rate read this value afresh, so it must not
// change once a benchmark has run.
int g_side = 4096;

// A picture both as the codec layer's image and as top-down RGBA rows for the libraries.
struct Picture {
    CxImage image;
    std::vector<uint8_t> rgba;  // top row first
    // The colour bytes of rgba without the alpha, packed three to a pixel: the input for libjpeg
    // and for libpng when the picture is opaque.
    std::vector<uint8_t> rgb;
    // Must be set before finish(), which gives the image an alpha plane only when this is true. It
    // also picks the channel count in libpng_encode.
    bool alpha = false;
};

// Derives rgb and image from rgba, so that both sides of each comparison start from the same
// pixels. The caller fills rgba with side * side * 4 bytes first.
void finish(Picture& p) {
    const int side = g_side;
    p.rgb.resize(static_cast<size_t>(side) * side * 3);
    for (size_t i = 0, n = static_cast<size_t>(side) * side; i < n; ++i) memcpy(&p.rgb[3 * i], &p.rgba[4 * i], 3);
    p.image.Create(side, side, 24, 0);
    if (p.alpha) p.image.CreateAlpha();
    for (int y = 0; y < side; ++y) {
        // Row 0 of the image is the bottom one, so the rows are turned over: at side 256, top row
        // y = 0 goes to image row 255.
        uint8_t* row = p.image.GetRow(static_cast<uint32_t>(side - 1 - y));
        const uint8_t* s = &p.rgba[static_cast<size_t>(y) * side * 4];
        for (int x = 0; x < side; ++x) {
            // The image stores blue, green, red, while rgba starts with red, so bytes 0 and 2
            // change places.
            row[3 * x] = s[4 * x + 2];
            row[3 * x + 1] = s[4 * x + 1];
            row[3 * x + 2] = s[4 * x];
            if (p.alpha) *p.image.GetAlphaPointer(x, side - 1 - y) = s[4 * x + 3];
        }
    }
}

// Flat shapes on a transparent ground, edges softened over two pixels.
const Picture& illustration() {
    // Made on the first call and kept until the process ends, so the returned reference stays
    // valid for every benchmark. The cost of making it falls on whichever benchmark asks first,
    // before its timed loop.
    static const Picture* p = [] {
        Picture* made = new Picture;
        Picture& pic = *made;
        pic.alpha = true;
        const int side = g_side;
        pic.rgba.assign(static_cast<size_t>(side) * side * 4, 0);
        struct Disc { double cx, cy, r; uint8_t colour[3]; };
        // Centres and radii are fractions of the side, so the picture looks the same at both
        // sizes: the large disc has a radius of about 1720 pixels at 4096 and 107 at 256. Later
        // discs are painted over earlier ones.
        const Disc discs[] = {{0.5, 0.5, 0.42, {250, 220, 200}}, {0.35, 0.4, 0.08, {40, 40, 60}},
                              {0.65, 0.4, 0.08, {40, 40, 60}}, {0.5, 0.68, 0.12, {220, 80, 90}},
                              {0.2, 0.15, 0.1, {90, 160, 230}}, {0.85, 0.85, 0.12, {120, 200, 120}}};
        for (const Disc& d : discs) {
            double cx = d.cx * side, cy = d.cy * side, r = d.r * side;
            // Only the disc's bounding box is visited, with two pixels to spare for the soft edge,
            // and clamped to the picture so that q stays inside rgba.
            for (int y = std::max(0, int(cy - r - 2)); y < std::min(side, int(cy + r + 2)); ++y)
                for (int x = std::max(0, int(cx - r - 2)); x < std::min(side, int(cx + r + 2)); ++x) {
                    double edge = r - std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                    // Coverage runs from 0 one pixel outside the outline, through 0.5 on it, to 1
                    // one pixel inside.
                    double cover = std::min(1.0, std::max(0.0, edge / 2.0 + 0.5));
                    if (cover <= 0) continue;
                    uint8_t* q = &pic.rgba[(static_cast<size_t>(y) * side + x) * 4];
                    // Source-over with colours that are not premultiplied, hence the division by
                    // out, which cannot be zero because cover is above 0 here. A cover of 0.5 on
                    // empty ground gives out = 0.5: the disc's own colour is kept and alpha
                    // becomes 128.
                    double under = q[3] / 255.0, out = cover + under * (1 - cover);
                    for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>((d.colour[c] * cover + q[c] * under * (1 - cover)) / out + 0.5);
                    q[3] = static_cast<uint8_t>(out * 255 + 0.5);
                }
        }
        finish(pic);
        return made;
    }();
    return *p;
}

// Smooth light over the frame with sensor noise on every sample; opaque.
const Picture& photograph() {
    static const Picture* p = [] {
        Picture* made = new Picture;
        Picture& pic = *made;
        const int side = g_side;
        pic.rgba.resize(static_cast<size_t>(side) * side * 4);
        // The fixed seed makes the noise repeat from run to run with the same build, so timings
        // and file sizes can be compared. One generator feeds all samples in row order, so
        // changing the loop order changes the picture.
        std::mt19937 gen(7);
        std::normal_distribution<double> noise(0.0, 6.0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                uint8_t* q = &pic.rgba[(static_cast<size_t>(y) * side + x) * 4];
                double u = double(x) / side, v = double(y) / side;
                double base[3] = {120 + 90 * std::sin(3 * u + v), 110 + 70 * std::cos(2 * v - u), 90 + 60 * std::sin(5 * u * v)};
                // The noise has no upper or lower limit, and converting a double outside the range
                // of uint8_t is undefined, so the clamp has to come before the cast.
                for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(std::min(255.0, std::max(0.0, base[c] + noise(gen))));
                q[3] = 255;
            }
        finish(pic);
        return made;
    }();
    return *p;
}

// The index is the benchmark's Arg: 0 is the illustration, and any other value gives the
// photograph. It also indexes the two-entry file caches below, so only 0 and 1 may be registered.
const Picture& picture(int which) { return which == 0 ? illustration() : photograph(); }
const char* picture_name(int which) { return which == 0 ? "illustration" : "photograph"; }

// Our codecs write through a stdio stream over memory.
std::string encode_ours(CxImage& image, uint32_t type) {
    // The image is taken by non-const reference, which is why the encode benchmarks work on a copy
    // of the shared const picture.
    std::string bytes;
    codec_samples::encode(image, bytes, type);
    return bytes;
}

// libpng with its defaults, from rows in memory to memory.
std::string libpng_encode(const Picture& p) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng takes a plain function pointer, so the lambda captures nothing and reaches the output
    // string through the io pointer. It is called many times per file, and each call appends one
    // piece.
    png_set_write_fn(png, &out, [](png_structp s, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(s))->append(reinterpret_cast<char*>(data), n);
    }, nullptr);
    const int side = g_side, channels = p.alpha ? 4 : 3;
    png_set_IHDR(png, info, side, side, 8, p.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The buffer, the channel count and the colour type must agree, since libpng reads side *
    // channels bytes from each row pointer: 16384 with alpha and 12288 without at side 4096.
    const std::vector<uint8_t>& pixels = p.alpha ? p.rgba : p.rgb;
    for (int y = 0; y < side; ++y) png_write_row(png, &pixels[static_cast<size_t>(y) * side * channels]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The read position in a file held in memory. It borrows the string, which must outlive the
// decode.
struct Reader {
    const std::string* bytes;
    size_t at;
};

std::unique_ptr<uint8_t[]> libpng_decode(const std::string& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader reader{&file, 0};
    png_set_read_fn(png, &reader, [](png_structp s, png_bytep data, size_t n) {
        Reader* r = static_cast<Reader*>(png_get_io_ptr(s));
        memcpy(data, r->bytes->data() + r->at, n);
        r->at += n;
    });
    png_read_info(png, info);
    // No transformations are requested, so this is the row size as stored in the file: 4 bytes a
    // pixel for the illustration, 3 for the photograph.
    size_t row = png_get_rowbytes(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    // A plain new[] leaves the bytes uninitialised, so no time goes into clearing memory that the
    // row reads fill completely.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[row * height]);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, &pixels[y * row], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

std::string libjpeg_encode(const Picture& p) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from a null pointer and size 0 makes libjpeg allocate the output buffer itself and
    // replace it with a larger one as needed. The caller then owns it, hence the free() below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = cinfo.image_height = static_cast<JDIMENSION>(g_side);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They bring 4:2:0 subsampling
    // and a quality of their own, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The library wants a pointer to non-const samples although compression only reads them.
        // Each write moves next_scanline on, which ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(&p.rgb[static_cast<size_t>(cinfo.next_scanline) * g_side * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The buffer pointer and size are final only after jpeg_finish_compress, which flushes the
    // last bytes and stores both.
    std::string out(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return out;
}

std::unique_ptr<uint8_t[]> libjpeg_decode(const std::string& file) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output dimensions and component count are settled by jpeg_start_decompress, so the
    // buffer can be sized only from here on.
    size_t row = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[row * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Worked out anew for each row, because jpeg_read_scanlines advances output_scanline by
        // the number of rows it delivered.
        JSAMPROW target = &pixels[cinfo.output_scanline * row];
        jpeg_read_scanlines(&cinfo, &target, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

void set_rate(benchmark::State& state) {
    // The library multiplies this per-iteration figure by the iterations and divides by the time:
    // 4096 x 4096 is 16.8 megapixels, so 100 ms per iteration shows as about 168 MP/s.
    state.counters["MP/s"] = benchmark::Counter(double(g_side) * g_side / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// PNG.

void BM_PngEncode_Ours(benchmark::State& state) {
    CxImage image;
    image.Copy(picture(static_cast<int>(state.range(0))).image);
    std::string bytes;
    // Each result replaces the last in bytes, which is declared outside the loop so that the final
    // file's size can be reported afterwards.
    for (auto _ : state) benchmark::DoNotOptimize(bytes = encode_ours(image, CXIMAGE_FORMAT_PNG));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetLabel(picture_name(static_cast<int>(state.range(0))));
    set_rate(state);
}

void BM_PngEncode_Libpng(benchmark::State& state) {
    const Picture& p = picture(static_cast<int>(state.range(0)));
    std::string bytes;
    for (auto _ : state) benchmark::DoNotOptimize(bytes = libpng_encode(p));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetLabel(picture_name(static_cast<int>(state.range(0))));
    set_rate(state);
}

const std::string& libpng_file(int which) {
    static std::string files[2];
    // An empty string means not encoded yet. Both PNG decoders read this one file, so they are
    // timed on identical input, and the encoding happens before the timed loop.
    if (files[which].empty()) files[which] = libpng_encode(picture(which));
    return files[which];
}

void BM_PngDecode_Ours(benchmark::State& state) {
    const std::string& file = libpng_file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Declared inside the loop so that allocating and releasing the pixels counts towards the
        // time, as it does on the library side.
        CxImage image;
        codec_samples::decode(image, file, CXIMAGE_FORMAT_PNG);
        benchmark::DoNotOptimize(image.GetBits());
    }
    state.SetLabel(picture_name(static_cast<int>(state.range(0))));
    set_rate(state);
}

void BM_PngDecode_Libpng(benchmark::State& state) {
    const std::string& file = libpng_file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new picture each time, as a decode makes one.
        std::unique_ptr<uint8_t[]> pixels = libpng_decode(file);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetLabel(picture_name(static_cast<int>(state.range(0))));
    set_rate(state);
}

// JPEG, quality 90, 4:2:0.

void BM_JpegEncode_Ours(benchmark::State& state) {
    CxImage image;
    image.Copy(picture(static_cast<int>(state.range(0))).image);
    // libjpeg_encode gets only the three colour channels, so the illustration's alpha is dropped
    // here, outside the timing, to give our encoder the same job.
    image.DeleteAlpha();
    std::string bytes;
    for (auto _ : state) benchmark::DoNotOptimize(bytes = encode_ours(image, CXIMAGE_FORMAT_JPG));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetLabel(picture_name(static_cast<int>(state.range(0))));
    set_rate(state);
}

void BM_JpegEncode_Libjpeg(benchmark::State& state) {
    const Picture& p = picture(static_cast<int>(state.range(0)));
    std::string bytes;
    for (auto _ : state) benchmark::DoNotOptimize(bytes = libjpeg_encode(p));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetLabel(picture_name(static_cast<int>(state.range(0))));
    set_rate(state);
}

const std::string& libjpeg_file(int which) {
    static std::string files[2];
    // As with the PNG files, libjpeg's output is encoded once per picture and feeds both JPEG
    // decoders.
    if (files[which].empty()) files[which] = libjpeg_encode(picture(which));
    return files[which];
}

void BM_JpegDecode_Ours(benchmark::State& state) {
    const std::string& file = libjpeg_file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CxImage image;
        codec_samples::decode(image, file, CXIMAGE_FORMAT_JPG);
        benchmark::DoNotOptimize(image.GetBits());
    }
    state.SetLabel(picture_name(static_cast<int>(state.range(0))));
    set_rate(state);
}

void BM_JpegDecode_Libjpeg(benchmark::State& state) {
    const std::string& file = libjpeg_file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new picture each time, as a decode makes one.
        std::unique_ptr<uint8_t[]> pixels = libjpeg_decode(file);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetLabel(picture_name(static_cast<int>(state.range(0))));
    set_rate(state);
}

// BMP, 24 bits: the file is the header and the rows as they are in memory.

const std::string& bmp_file() {
    // Written by our own encoder from the opaque photograph. Its size also sets the target buffer
    // and the byte count of the write benchmark, and its bytes are what the memcpy baseline
    // copies.
    static std::string file = [] {
        CxImage image;
        image.Copy(photograph().image);
        return encode_ours(image, CXIMAGE_FORMAT_BMP);
    }();
    return file;
}

void BM_BmpRead_Ours(benchmark::State& state) {
    const std::string& file = bmp_file();
    for (auto _ : state) {
        CxImage image;
        codec_samples::decode(image, file, CXIMAGE_FORMAT_BMP);
        benchmark::DoNotOptimize(image.GetBits());
    }
    // Reported as bytes per second, unlike the PNG and JPEG runs, so that reading, writing and the
    // memcpy baseline can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void BM_BmpWrite_Ours(benchmark::State& state) {
    CxImage image;
    image.Copy(photograph().image);
    // Sized from a finished file, so the whole BMP fits with a little room left; a stream from
    // fmemopen opened for writing may also add a null byte after the data.
    std::vector<char> target(bmp_file().size() + 16);
    for (auto _ : state) {
        FILE* file = fmemopen(target.data(), target.size(), "wb");
        CxIOFile stream(file);
        image.Encode(&stream, CXIMAGE_FORMAT_BMP);
        // Closing flushes what stdio still buffers into target, so it belongs inside the timed
        // loop and before the result is used.
        fclose(file);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bmp_file().size()));
}

void BM_BmpMemcpy(benchmark::State& state) {
    const std::string& file = bmp_file();
    for (auto _ : state) {
        // A fresh block each time, as a decode gets one.
        std::unique_ptr<char[]> target(new char[file.size()]);
        memcpy(target.get(), file.data(), file.size());
        benchmark::DoNotOptimize(target.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

// The area-average shrink of resampling (thumbnails), against its plain reference.

template <void (*Shrink)(const uint8_t*, int32_t, int32_t, uint32_t, uint8_t*, int32_t, int32_t, uint32_t)>
void BM_AreaAverage(benchmark::State& state) {
    const CxImage& image = photograph().image;
    // The odd extra 3 keeps the ratio from being whole: 4096 shrinks to 259, about 15.8 source
    // pixels per output pixel, so output pixels also cover parts of source pixels.
    const int32_t out = g_side / 16 + 3;
    // Rows are padded to a multiple of 4 bytes: 259 * 3 = 777 becomes 780. The same expression is
    // passed as the target stride below, and the two must stay equal.
    std::vector<uint8_t> target(static_cast<size_t>((out * 3 + 3) / 4 * 4) * out);
    for (auto _ : state) {
        Shrink(image.GetBits(), image.GetWidth(), image.GetHeight(), image.GetRowStride(), target.data(), out, out,
               static_cast<uint32_t>((out * 3 + 3) / 4 * 4));
        benchmark::DoNotOptimize(target.data());
    }
    // The rate counts source pixels, not the far fewer output pixels.
    set_rate(state);
}

BENCHMARK_TEMPLATE(BM_AreaAverage, paint::area_average_24)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_AreaAverage, paint::area_average_24_reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncode_Libpng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode_Libpng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegEncode_Libjpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode_Libjpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpRead_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpWrite_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out in place of the library's stock main because g_side has to be settled before any
// benchmark builds a picture. The scan comes before Initialize, which removes the flags it
// recognises from argv.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::string flag = "--benchmark_min_time=";
        // atof reads the leading number and ignores a suffix, so 0.01 and 0.01s both select the
        // small pictures, while 0.5 or no flag at all keeps 4096.
        if (arg.compare(0, flag.size(), flag) == 0 && std::atof(arg.c_str() + flag.size()) < 0.05) g_side = 256;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
