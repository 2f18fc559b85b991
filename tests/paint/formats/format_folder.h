#pragma once
// A temporary folder for the format tests, named both ways: the program's form ("\" separators)
// and the operating system's, with small whole-file helpers.
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>

class FormatFolder {
public:
    // The program's form of a file in the folder.
    std::string path(const std::string& name) const
    {
        std::string p = dir_.path().toStdString() + "/" + name;
        for (char& c : p)
            if (c == '/')
                c = '\\';
        return p;
    }
    std::string os_path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    bool exists(const std::string& name) const { return std::ifstream(os_path(name)).good(); }
    std::string read(const std::string& name) const
    {
        std::ifstream in(os_path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(os_path(name), std::ios::binary) << bytes;
    }

private:
    QTemporaryDir dir_;
};
