#pragma once
// Another process playing the recorder program on the X display (recorder_window.py): a window
// of the title given, top-level or inside a frame as a window manager keeps it, that prints every
// "KOVRAL_MESSAGE" client message it receives.
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include "common/waiting.h"

class RecorderClient {
public:
    // `placement`: none for a top-level window, "--frame" or "--listed" (recorder_window.py).
    explicit RecorderClient(const QString& title, const QStringList& placement = {})
    {
        process.start("/usr/bin/python3",
                      QStringList{QString(KV_SOURCE_DIR) + "/tests/xvfb/recorder_window.py", title} + placement);
        // Its first line once it made its window: a start, which a busy machine makes slow.
        wait_until([&] {
            process.waitForReadyRead(100);
            return process.canReadLine() || process.state() == QProcess::NotRunning;
        }, kStartLimitMs);
        ready = process.readLine().trimmed() == "ready";
    }
    // Closing its input ends the client, which takes its entries off the root window.
    ~RecorderClient()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    // The messages received so far, after waiting up to `ms` for at least `count`.
    QStringList messages(int count, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (received.size() < count && timer.elapsed() < ms) {
            process.waitForReadyRead(100);
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (!line.isEmpty())
                    received << line;
            }
        }
        return received;
    }

    QProcess process;
    QStringList received;
    bool ready = false;
};
