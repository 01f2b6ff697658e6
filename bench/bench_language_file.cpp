// Start-up of the real main window with a 10 MB language file: every text of the window is read
// from it. Run it on the offscreen platform: QT_QPA_PLATFORM=offscreen bench/bench_language_file

#include "FakePlatformServices.h"

#include "platform/Form.h"
#include "platform/TimeSource.h"
#include "player/Main.h"
#include "player/PlayerState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    VirtualTimeSource time;
    FakePlatformServices desktop;
    QDir(desktop.folder).mkpath("Language");

    // The window's own keys first, then filler sections to 10 MB, as a file grown by mistake.
    QByteArray text = "[Menu]\r\nStop=Halt\r\n[Messages]\r\nerror=Fehler\r\n";
    for (int i = 0; text.size() < 10 * 1024 * 1024; ++i)
        text += "[Filler" + QByteArray::number(i) + "]\r\nkey=" + QByteArray(80, 'x') + "\r\n";
    QFile file(desktop.folder + "/Language/Big.ini");
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 1;
    file.close();
    {
        QFile settings(desktop.folder + "/set.ini");
        if (!settings.open(QIODevice::WriteOnly))
            return 1;
        settings.write("[set]\r\nLanguage=Big\r\n");
    }

    constexpr int rounds = 5;
    double first = 0;
    double total = 0;
    for (int round = 0; round < rounds; ++round) {
        playerState() = PlayerState {};
        QElapsedTimer clock;
        clock.start();
        {
            Main main;
            main.start();
            const double ms = clock.nsecsElapsed() / 1e6;
            (round == 0 ? first : total) += ms;
            if (!main.Visible()) {
                std::fprintf(stderr, "the window did not appear\n");
                return 1;
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Form::setShuttingDown(false);
    }
    // The first start reads the file; the later ones find it unchanged.
    std::printf("main window shown with a %.1f MB language file: %.0f ms the first time, %.0f ms "
                "later (mean of %d)\n",
                text.size() / 1048576.0, first, total / (rounds - 1), rounds - 1);
    return 0;
}
