#pragma once
// A program held still while a test looks at something that lasts only while it works (a
// progress window, a flash, a highlight): SIGSTOP holds every thread of it, so the look takes as
// long as it likes and cannot lose a race with a fast machine; the guard's end continues it
// (SIGCONT), also when a failed assertion leaves the scope early.
#include <signal.h>
#include <sys/types.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QThread>

#include "common/waiting.h"

class stopped_program {
public:
    explicit stopped_program(qint64 pid) : pid_(static_cast<pid_t>(pid)) { stopped_ = hold(); }
    ~stopped_program() { ::kill(pid_, SIGCONT); }
    stopped_program(const stopped_program&) = delete;
    stopped_program& operator=(const stopped_program&) = delete;

    // Whether every thread of the program stands stopped.
    bool stopped() const { return stopped_; }

    // Lets the program go on for a moment and holds it again; whether it is held.
    bool run_for(int ms)
    {
        ::kill(pid_, SIGCONT);
        QThread::msleep(static_cast<unsigned long>(ms));
        return stopped_ = hold();
    }

private:
    // SIGSTOP reaches each thread when the kernel next schedules it: held once every one shows
    // the stopped state (T). A program that has ended (no threads, or a zombie) is not held.
    bool hold()
    {
        if (::kill(pid_, SIGSTOP) != 0)
            return false;
        QByteArray states;
        wait_until([&] {
            states = thread_states();
            return states.isEmpty() || states.count('T') == states.size() || states.contains('Z') || states.contains('X');
        });
        return !states.isEmpty() && states.count('T') == states.size();
    }
    // Each thread's state letter from /proc; empty when the process is gone.
    QByteArray thread_states() const
    {
        const QString tasks = QString("/proc/%1/task").arg(pid_);
        QByteArray states;
        for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks + "/" + thread + "/stat");
            // The state follows the name in parentheses, which may itself hold ") ".
            const QByteArray line = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
            if (!line.isEmpty())
                states += line.at(line.lastIndexOf(')') + 2);
        }
        return states;
    }

    pid_t pid_;
    bool stopped_ = false;
};
