// Processor time the running player takes while a movie plays, its 1 ms pollers included.
//
// Copies the real zevra into a fresh program folder (with its Language folder), starts it, and
// reads its user and system time from /proc/<pid>/stat over two stretches: while the welcome
// movie plays, then while a generated movie plays that a second copy handed over (the way the
// desktop opens a movie in a running player). Needs a display; bench/cpu_while_playing.sh runs
// it under xvfb-run when there is none.
//
//   bench_cpu_while_playing [--zevra <path>] [--seconds <n>] [--fps <n>]

#include "SwfBuilder.h"

#include "platform/PrivateProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

// Thirty shapes that move every frame, so every frame draws something new.
SwfBuilder movingMovie(double fps)
{
    SwfBuilder b(10, QSize(550, 400), fps);
    b.setBackground(Qt::white);
    constexpr int shapes = 30;
    for (int id = 1; id <= shapes; ++id)
        b.defineShapeRect(quint16(id), QRectF(0, 0, 600, 400),
                          QColor::fromHsv(id * 12 % 360, 200, 230));
    for (int id = 1; id <= shapes; ++id)
        b.placeObject2(quint16(id), quint16(id), QTransform::fromTranslate(id * 300, id * 200));
    b.showFrame();
    for (int frame = 1; frame < 120; ++frame) {
        for (int id = 1; id <= shapes; ++id)
            b.moveObject2(quint16(id),
                          QTransform::fromTranslate((id * 300 + frame * 60) % 11000,
                                                    (id * 200 + frame * 40) % 8000));
        b.showFrame();
    }
    return b;
}

// utime + stime of a process, in clock ticks; -1 once it is gone.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold blanks; the fields count from after its closing one.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong(); // fields 14 and 15
}

// Percent of one processor over `seconds`, or a negative number when the player ended.
double measure(qint64 pid, int seconds)
{
    const qint64 before = cpuTicks(pid);
    QThread::sleep(seconds);
    const qint64 after = cpuTicks(pid);
    if (before < 0 || after < 0)
        return -1;
    return 100.0 * double(after - before) / double(sysconf(_SC_CLK_TCK)) / seconds;
}

QString argument(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files))
        if (!QFile::copy(entry.filePath(), to + QLatin1Char('/') + entry.fileName()))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/zevra");
    const QString zevra = argument(args, QStringLiteral("--zevra"), built);
    const int seconds = argument(args, QStringLiteral("--seconds"), QStringLiteral("10")).toInt();
    const double fps = argument(args, QStringLiteral("--fps"), QStringLiteral("24")).toDouble();
    if (!QFileInfo(zevra).isExecutable() || seconds <= 0 || fps <= 0) {
        std::fprintf(stderr, "usage: %s [--zevra <path>] [--seconds <n>] [--fps <n>]\n", argv[0]);
        return 2;
    }

    // The program's folder is the executable's: give it one of its own.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("zevra"));
    const QString languages = QFileInfo(zevra).absolutePath() + QStringLiteral("/Language");
    if (!QFile::copy(zevra, program) || !copyFolder(languages, folder.filePath("Language"))) {
        std::fprintf(stderr, "cannot set up a program folder in %s\n", qPrintable(folder.path()));
        return 1;
    }
    const QString movie = movingMovie(fps).save(folder.path(), QStringLiteral("moving.swf"));

    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(program, {});
    if (!player.waitForStarted()) {
        std::fprintf(stderr, "zevra did not start\n");
        return 1;
    }
    QThread::sleep(2); // start-up
    const double welcome = measure(player.processId(), seconds);

    // A second copy hands the movie over and ends at once.
    QProcess second;
    second.start(program, {movie});
    second.waitForFinished(10000);
    QThread::sleep(1);
    const bool taken =
        PrivateProfile::readString(QStringLiteral("running"), QStringLiteral("path"), QString(),
                                   4096, folder.filePath(QStringLiteral("running.dat"))) ==
        QLatin1String("empty");
    const double playing = measure(player.processId(), seconds);

    player.terminate();
    if (!player.waitForFinished(5000))
        player.kill();
    player.waitForFinished(5000);

    if (!taken) {
        std::fprintf(stderr, "the running player did not take the handed-over movie\n");
        return 1;
    }
    if (welcome < 0 || playing < 0) {
        std::fprintf(stderr, "zevra ended before the measurement was done\n");
        return 1;
    }
    std::printf("cpu while the welcome movie plays: %.1f%% of one core over %d s\n", welcome,
                seconds);
    std::printf(
        "cpu while a %g fps movie of 30 moving shapes plays: %.1f%% of one core over %d s\n", fps,
        playing, seconds);
    return 0;
}
