#pragma once
// A round brush tip as a person drops one into the program folder's "brush_bitmap": a black disc,
// anti-aliased, on white, saved as a PNG at the path. Whether it was written.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>

inline bool write_round_tip(const QString& path, int side = 64)
{
    QImage tip(side, side, QImage::Format_RGB32);
    tip.fill(Qt::white);
    QPainter painter(&tip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0, 0, side, side));
    painter.end();
    return QDir().mkpath(QFileInfo(path).path()) && tip.save(path, "PNG");
}
