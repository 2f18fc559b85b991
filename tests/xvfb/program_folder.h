#pragma once
// A program folder of one test's own: the build's program copied into a temporary folder (the
// program takes its folder from where its executable lies) with the plug-in library and the icons
// linked beside it. What the program writes there (settings, window layout, recent lists,
// scripts) never reaches the folder ./scripts/run uses, and no test sees another's.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QString>

class ProgramFolder {
public:
    ProgramFolder()
    {
        const QString built = QString(KV_BINARY_DIR) + "/program/";
        ok = QFile::copy(built + "kovral", program()) && QFile::link(built + "kv_devu_qt.so", path("kv_devu_qt.so")) &&
             QFile::link(built + "icon", path("icon"));
    }

    QString path(const QString& tail) const { return dir.filePath(tail); }
    QString program() const { return path("kovral"); }

    QTemporaryDir dir;
    bool ok = false;
};
