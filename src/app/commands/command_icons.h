#pragma once
// The icons of command buttons: a file name under "/icon/" of the application folder for the
// ids that have one.
#include <QPixmap>
#include <QString>

// The icon file of the id; empty for ids without an icon.
QString command_icon_file(int id);
// The loaded icon; a null pixmap when the id has no file or the file is missing.
QPixmap command_icon_pixmap(int id);
