// The start-up listing of 500 tips and textures in nested folders, and a tip thumbnail request
// that finds its cache file (hit) or has to make it from the source image (miss).
#include "paint/brush/brush_mgr.h"
#include "paint/brush/brush_resources.h"
#include "paint/settings/settings_folder.h"

#include <QDateTime>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// 250 tips and 250 textures: a quarter in each top folder, the rest spread over ten
// sub-folders, half of them PNG; one deeper folder that the listing skips.
void write_resource_tree(const SettingsFolder& folder) {
    for (const std::string root : {"/brush_bitmap/", "/texture/"}) {
        for (int i = 0; i < 250; ++i) {
            const std::string sub = i < 60 ? "" : "sub" + std::to_string(i % 10) + "/";
            folder.write(root + sub + "r" + std::to_string(i) + (i % 2 ? ".png" : ".bmp"), "");
        }
        folder.write(root + "sub0/deeper/skipped.bmp", "");
    }
}

void BM_ScanTipsAndTextures(benchmark::State& state) {
    SettingsFolder folder;
    write_resource_tree(folder);
    const std::string app = get_app_dir_string();
    for (auto _ : state) {
        paint::c_brush_mgr mgr;
        paint::scan_resource_folder(app + "\\brush_bitmap\\", [&mgr](const std::string& name, const std::string& path,
                                                                      const std::string& sub) {
            mgr.add_bitmap_source(name, path, sub);
        });
        paint::scan_resource_folder(app + "\\texture\\", [&mgr](const std::string& name, const std::string& path,
                                                                 const std::string& sub) {
            mgr.add_texture(name, path, sub);
        });
        benchmark::DoNotOptimize(mgr.textures.size());
    }
}
BENCHMARK(BM_ScanTipsAndTextures)->Unit(benchmark::kMicrosecond);

void set_time(const SettingsFolder& folder, const std::string& tail, qint64 seconds) {
    QFile file(QString::fromStdString(folder.os_path(tail)));
    file.open(QIODevice::ReadWrite);
    file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime);
}

// A 400 x 400 tip (the maximum brush size, so the loader takes it as it is).
void write_tip(const SettingsFolder& folder, const std::string& tail) {
    folder.write(tail, "");
    QImage image(400, 400, QImage::Format_RGB888);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) image.setPixel(x, y, qRgb(x & 255, y & 255, (x * y) & 255));
    image.save(QString::fromStdString(folder.os_path(tail)));
}

void request_thumbnails(benchmark::State& state, const SettingsFolder& folder) {
    const std::string path = folder.path("\\brush_bitmap\\tip.png");
    for (auto _ : state) {
        paint::BrushBitmapSource source("tip", path, "/");
        benchmark::DoNotOptimize(source.thumbnail());
    }
}

void BM_TipThumbnailHit(benchmark::State& state) {
    SettingsFolder folder;
    write_tip(folder, "/brush_bitmap/tip.png");
    set_time(folder, "/brush_bitmap/tip.png", 946684800);  // 2000: older than any cache file
    paint::BrushBitmapSource("tip", folder.path("\\brush_bitmap\\tip.png"), "/").thumbnail();
    request_thumbnails(state, folder);
}
BENCHMARK(BM_TipThumbnailHit)->Unit(benchmark::kMicrosecond);

void BM_TipThumbnailMiss(benchmark::State& state) {
    SettingsFolder folder;
    write_tip(folder, "/brush_bitmap/tip.png");
    set_time(folder, "/brush_bitmap/tip.png", 4102444800);  // 2100: newer than every cache file
    request_thumbnails(state, folder);
}
BENCHMARK(BM_TipThumbnailMiss)->Unit(benchmark::kMicrosecond);

}  // namespace
