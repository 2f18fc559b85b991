#pragma once
// An application object in a temporary program folder: message boxes are recorded instead of
// shown (as UTF-8, or marked when the text handed over was not code page 932), and the folder's
// "config" files are written and read by their plain paths.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/start/paint_app.h"
#include "paint/canvas/c_view.h"
#include "paint/seams/app_services.h"
#include "platform/cp932.h"
#include "platform/win32_msgbox.h"

class AppFixture {
public:
    AppFixture()
    {
        dir_.setAutoRemove(true);
        set_app_dir_string(kvplatform::from_native_path(dir_.path().toStdString()));
        previous_ = kvplatform::set_message_box_handler([this](HWND, const char* text, const char*, UINT) {
            messages.push_back(shown_text(text));
            return 1;
        });
    }
    ~AppFixture()
    {
        app.reset();
        kvplatform::set_message_box_handler(previous_);
        set_app_dir_string("");
    }

    // What a box shows of its text: code page 932 read as UTF-8. A text that does not come back
    // the same from its reading, such as UTF-8 handed over as it is, is shown garbled.
    static std::string shown_text(const std::string& text)
    {
        const std::string read = kvplatform::cp932_to_utf8(text);
        return kvplatform::utf8_to_cp932(read) == text ? read : "not code page 932: " + text;
    }

    void start() { app = std::make_unique<paint::c_paint_app>(); }
    void stop() { app.reset(); }

    // The system path of a file in the folder, and the program's form of it.
    std::string native(const std::string& tail) const { return dir_.path().toStdString() + "/" + tail; }
    std::string path(const std::string& tail) const { return kvplatform::from_native_path(native(tail)); }
    void write(const std::string& tail, const std::string& bytes) const
    {
        QDir().mkpath(QString::fromStdString(native(tail)).section('/', 0, -2));
        QFile file(QString::fromStdString(native(tail)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << tail;
        file.write(bytes.data(), qint64(bytes.size()));
    }
    std::string read(const std::string& tail) const
    {
        QFile file(QString::fromStdString(native(tail)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll().toStdString();
    }
    // A small PNG picture in the folder; its program path.
    std::string png(const std::string& tail) const
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(QString::fromStdString(native(tail)), "PNG");
        return path(tail);
    }

    std::unique_ptr<paint::c_paint_app> app;
    std::vector<std::string> messages;

private:
    QTemporaryDir dir_;
    kvplatform::message_box_handler previous_;
};
