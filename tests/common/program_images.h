#pragma once
// The tips and textures the build draws into the program folder, copied into a test's own
// folder, so that what the program writes beside them (thumbnails, brush.cfg) lands there and
// never in the program folder.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>

// Copies the program folder's "brush_bitmap" and "texture" under the folder (a system path).
inline void copy_program_images(const std::string& to)
{
    for (const char* sub : {"/brush_bitmap", "/texture"}) {
        const QString from = QString(KV_PROGRAM_DIR) + sub;
        ASSERT_TRUE(QDir(from).exists()) << from.toStdString();
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = QString::fromStdString(to) + sub + file.mid(from.size());
            QDir().mkpath(target.left(target.lastIndexOf('/')));
            ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
        }
    }
}
