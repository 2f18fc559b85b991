#pragma once
// Runs a helper program (xdotool, ImageMagick, psd-tools through python3, ...) to its end for a
// test. A helper gets minutes, which a busy machine does not use up; one that does not start or
// does not end within them fails the test with its command line and what it wrote to standard
// error, rather than leaving a later step to stumble over a file it never wrote.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

// How long a helper may run before the test gives up on it.
constexpr int kHelperLimitMs = 5 * 60 * 1000;

// How a helper ran.
struct HelperRun {
    QString command;     // the program and its arguments
    bool ended = false;  // started, and ended within the limit
    int status = -1;     // the exit code; -1 when it did not end normally
    QString out;         // standard output, trimmed (with MergedChannels, standard error too)
    QString err;         // standard error

    bool ok() const { return ended && status == 0; }
    // What went wrong, for a test's message.
    std::string failure() const
    {
        QString why = !ended ? QString("did not start or end within %1 s").arg(kHelperLimitMs / 1000)
                             : status < 0 ? QString("crashed") : QString("ended with status %1").arg(status);
        return (command + ": " + why + (err.isEmpty() ? QString() : "; it said: " + err)).toStdString();
    }
};

inline HelperRun run_program(const QString& program, const QStringList& arguments,
                             QProcess::ProcessChannelMode channels = QProcess::SeparateChannels)
{
    HelperRun run;
    run.command = (QStringList{program} + arguments).join(' ');
    QProcess process;
    process.setProcessChannelMode(channels);
    process.start(program, arguments);
    run.ended = process.waitForFinished(kHelperLimitMs);
    if (!run.ended) {
        process.kill();
        process.waitForFinished();
    }
    run.status = run.ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    run.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return run;
}

// The helper's standard output, trimmed; with MergedChannels its standard error too, so that an
// outside reader's complaint shows in a failed comparison. A status other than 0 is the caller's
// to judge (xdotool's search answers 1 when no window matches): `status` (when given) gets the
// exit code, or -1 when the program did not end normally. A helper that did not start or end in
// time fails the test, and answers an empty text.
inline QString program_output(const QString& program, const QStringList& arguments,
                              QProcess::ProcessChannelMode channels = QProcess::SeparateChannels,
                              int* status = nullptr)
{
    const HelperRun run = run_program(program, arguments, channels);
    if (status)
        *status = run.status;
    if (!run.ended) {
        ADD_FAILURE() << run.failure();
        return {};
    }
    return run.out;
}

// A helper whose work the test goes on with (a file it writes, an input it sends): success, or
// a failure naming the program, its exit status or time-out, and what it said.
inline testing::AssertionResult program_succeeds(const QString& program, const QStringList& arguments)
{
    const HelperRun run = run_program(program, arguments);
    if (run.ok())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << run.failure();
}

// The same where the test goes on either way: the failure is told, the output answered.
inline QString run_helper(const QString& program, const QStringList& arguments)
{
    const HelperRun run = run_program(program, arguments);
    if (!run.ok())
        ADD_FAILURE() << run.failure();
    return run.out;
}

// ImageMagick's count of the pixels that differ between two pictures ("0" when they are alike),
// or what compare said when it could not compare them.
inline QString differing_pixels(const QString& a, const QString& b)
{
    return program_output("compare", {"-metric", "AE", a, b, "null:"}, QProcess::MergedChannels);
}
