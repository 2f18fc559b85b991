/*
 * Plays sound files without blocking the caller. PlaySoundA gives the call to an installed handler
 * or checks the file and starts a QSoundEffect, whose own signals then drive loading, playing and
 * deletion.
 */
#include "platform/win32_sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include "platform/cp932.h"

namespace {

kvplatform::sound_handler& installed_handler()
{
    static kvplatform::sound_handler handler;
    return handler;
}

// One effect per sound started; it deletes itself once it has stopped playing or failed to load.
void play_file(const QString& file)
{
    // The application is the parent, so an effect still playing at shutdown is deleted with it.
    auto* effect = new QSoundEffect(QCoreApplication::instance());
    // Both connections are made before setSource, so no status change from loading is missed.
    // Deletion goes through deleteLater because the effect is still emitting its signal.
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
        else if (effect->status() == QSoundEffect::Ready)
            effect->play();
    });
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying() && effect->status() == QSoundEffect::Ready)
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(file));
}

}  // namespace

BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD flags)
{
    // An installed handler comes before the checks below, so it also receives null sounds and
    // other flags.
    if (const kvplatform::sound_handler& handler = installed_handler())
        return handler(sound, flags);
    if (!sound || !(flags & SND_FILENAME) || !QCoreApplication::instance())
        return FALSE;
    const QString file = QString::fromStdString(kvplatform::to_native_path(sound));
    if (!QFileInfo(file).isFile())
        return FALSE;
    // TRUE means that loading was started; a later decoding error does not reach the caller.
    play_file(file);
    return TRUE;
}

namespace kvplatform {

sound_handler set_sound_handler(sound_handler handler)
{
    std::swap(installed_handler(), handler);
    return handler;
}

}  // namespace kvplatform
