#pragma once
// Runs a program to its end and answers its standard output, trimmed; with MergedChannels its
// standard error too, so that an outside reader's complaint shows in a failed comparison. Empty
// text when it did not end within 20 seconds. `status` (when given) gets the exit code, or -1
// when the program did not end normally.
#include <QProcess>
#include <QString>
#include <QStringList>

inline QString program_output(const QString& program, const QStringList& arguments,
                              QProcess::ProcessChannelMode channels = QProcess::SeparateChannels,
                              int* status = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(channels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(20000);
    if (status)
        *status = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (!ended)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
