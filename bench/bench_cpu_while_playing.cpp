// Processor time the running player takes while a movie plays, its 1 ms pollers included.
//
// Copies the real zevra into a fresh program folder (with its Language folder), starts it, and
// reads its user and system time from /proc/<pid>/stat: first while the welcome movie plays,
// then while each generated movie plays that a second copy handed over (the way the desktop
// opens a movie in a running player). Needs a display; bench/cpu_while_playing.sh runs it
// under xvfb-run when there is none.
//
//   bench_cpu_while_playing [--zevra <path>] [--seconds <n>] [--fps <n>] [--window <w>x<h>]
//                           [--movies moving,still,few,all]
//
// --window sets the main window's size (through set.ini) before the player starts; --movies
// picks the generated movies (all by default).

#include "BenchMovies.h"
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

// Peak resident memory of a process so far, in MB; -1 once it is gone.
double peakResidentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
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
    const QStringList window =
        argument(args, QStringLiteral("--window"), QString()).split(QLatin1Char('x'));
    const QSize windowSize =
        window.size() == 2 ? QSize(window[0].toInt(), window[1].toInt()) : QSize();
    if (!QFileInfo(zevra).isExecutable() || seconds <= 0 || fps <= 0 ||
        (window.size() == 2 && windowSize.isEmpty())) {
        std::fprintf(stderr,
                     "usage: %s [--zevra <path>] [--seconds <n>] [--fps <n>] [--window <w>x<h>]\n",
                     argv[0]);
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
    if (!windowSize.isEmpty()) {
        const QString settings = folder.filePath(QStringLiteral("set.ini"));
        PrivateProfile::writeString(QStringLiteral("set"), QStringLiteral("Width"),
                                    QString::number(windowSize.width() * 15), settings);
        PrivateProfile::writeString(QStringLiteral("set"), QStringLiteral("height"),
                                    QString::number(windowSize.height() * 15), settings);
    }
    struct Movie
    {
        QString name;
        const char *title;
        SwfBuilder movie;
    };
    const QVector<Movie> all {
        {"moving", "a movie of 30 moving shapes", BenchMovies::movingMovie(fps, 120)},
        {"still", "a stopped movie of 400 gradient shapes", BenchMovies::gradientMovie(0, true)},
        {"few", "a 30 fps movie of 400 gradient shapes, 5 moving",
         BenchMovies::gradientMovie(5, false)},
        {"all", "a 30 fps movie of 400 gradient shapes, all moving",
         BenchMovies::gradientMovie(400, false)},
    };
    const QStringList chosen =
        argument(args, QStringLiteral("--movies"), QStringLiteral("moving,still,few,all"))
            .split(QLatin1Char(','));
    QVector<std::pair<const Movie *, QString>> movies;
    for (const Movie &movie : all) {
        if (chosen.contains(movie.name))
            movies.append({&movie, movie.movie.save(folder.path(), movie.name + ".swf")});
    }

    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(program, {});
    if (!player.waitForStarted()) {
        std::fprintf(stderr, "zevra did not start\n");
        return 1;
    }
    QThread::sleep(2); // start-up
    const double welcome = measure(player.processId(), seconds);
    if (welcome < 0) {
        std::fprintf(stderr, "zevra ended before the measurement was done\n");
        return 1;
    }
    std::printf("cpu while the welcome movie plays: %.1f%% of one core over %d s\n", welcome,
                seconds);
    std::fflush(stdout);

    int failed = 0;
    for (const auto &[movie, path] : movies) {
        // A second copy hands the movie over and ends at once.
        QProcess second;
        second.start(program, {path});
        second.waitForFinished(10000);
        QThread::sleep(1);
        const bool taken =
            PrivateProfile::readString(QStringLiteral("running"), QStringLiteral("path"), QString(),
                                       4096, folder.filePath(QStringLiteral("running.dat"))) ==
            QLatin1String("empty");
        const double playing = measure(player.processId(), seconds);
        if (!taken || playing < 0) {
            std::fprintf(stderr, "%s: %s\n", movie->title,
                         taken ? "zevra ended before the measurement was done"
                               : "the running player did not take the handed-over movie");
            ++failed;
            break;
        }
        std::printf("cpu while %s plays: %.1f%% of one core over %d s (peak resident %.0f MB)\n",
                    movie->title, playing, seconds, peakResidentMb(player.processId()));
        std::fflush(stdout);
    }

    player.terminate();
    if (!player.waitForFinished(5000))
        player.kill();
    player.waitForFinished(5000);
    return failed ? 1 : 0;
}
