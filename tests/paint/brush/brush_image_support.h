#pragma once
// Image files for the brush-resource tests, written into a temporary application folder, and a
// way to set their modification times.
#include "paint/settings/settings_folder.h"

#include <QDateTime>
#include <QFile>
#include <QImage>

#include <string>

// A w x h image whose blue byte at (x, y) is blue(x, y) (red and green fixed), saved in the
// format of the extension.
template <class BlueFn>
void write_test_image(const SettingsFolder& folder, const std::string& tail, int w, int h, BlueFn blue) {
    folder.write(tail, "");
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(10, 20, blue(x, y)));
    ASSERT_TRUE(image.save(QString::fromStdString(folder.os_path(tail))));
}

inline void write_plain_image(const SettingsFolder& folder, const std::string& tail, int w, int h) {
    write_test_image(folder, tail, w, h, [](int, int) { return 0; });
}

// Sets the file's modification time to the given seconds since the epoch.
inline void set_file_time(const SettingsFolder& folder, const std::string& tail, qint64 seconds) {
    QFile file(QString::fromStdString(folder.os_path(tail)));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds), QFileDevice::FileModificationTime));
}
