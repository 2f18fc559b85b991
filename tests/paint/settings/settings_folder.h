#pragma once
// A temporary application folder for the settings tests: the application folder points at it
// for the life of the fixture, and files are read and written by their plain paths.
#include "paint/seams/app_services.h"
#include "platform/cp932.h"
#include "platform/test_hooks.h"
#include "platform/win32_msgbox.h"

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class SettingsFolder {
public:
    SettingsFolder() {
        std::string dir = root_.path().toStdString();
        for (char& c : dir)
            if (c == '/') c = '\\';
        set_app_dir_string(dir);
    }
    ~SettingsFolder() { set_app_dir_string(""); }

    // The program's form of a path under the folder ("\config\kv.cfg").
    std::string path(const std::string& tail) const { return get_app_dir_string() + tail; }

    // The same file through the operating system.
    std::string os_path(std::string tail) const {
        for (char& c : tail)
            if (c == '\\') c = '/';
        return root_.path().toStdString() + tail;
    }

    void write(const std::string& tail, const std::string& bytes) const {
        make_parent(tail);
        std::ofstream(os_path(tail), std::ios::binary) << bytes;
    }

    std::string read(const std::string& tail) const {
        std::ifstream in(os_path(tail), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    bool exists(const std::string& tail) const { return std::ifstream(os_path(tail)).good(); }

    void make_dir(const std::string& tail) const {
        QDir().mkpath(QString::fromStdString(os_path(tail)));
    }

private:
    void make_parent(const std::string& tail) const {
        const std::string full = os_path(tail);
        QDir().mkpath(QString::fromStdString(full.substr(0, full.rfind('/'))));
    }

    QTemporaryDir root_;
};

// The folder of a fixture that is never taken down (a benchmark's windows outlive its runs): made
// on first use, removed when the program ends.
inline SettingsFolder& lasting_settings_folder() {
    static SettingsFolder folder;
    return folder;
}

// Program text (CP932) from UTF-8 source text.
inline std::string sjis(const std::string& utf8) { return kvplatform::utf8_to_cp932(utf8); }

// Records every message box instead of showing it.
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
        : previous_(kvplatform::set_message_box_handler(
              [this](HWND, const char* text, const char* caption, UINT) {
                  texts.push_back(text);
                  captions.push_back(caption);
                  return IDOK;
              })) {}
    ~MessageBoxRecorder() { kvplatform::set_message_box_handler(previous_); }

    std::vector<std::string> texts;
    std::vector<std::string> captions;

private:
    kvplatform::message_box_handler previous_;
};

// The debug trace written from the fixture's start.
class TraceRecorder {
public:
    TraceRecorder() { kvplatform::clear_trace_buffer(); }
    std::string text() const { return kvplatform::trace_buffer(); }
};
