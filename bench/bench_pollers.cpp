// Cost of one tick of the main window's 1 ms pollers (the frame counter with its percentage and
// slider, and the play-state poller), on the real window with a movie open. Run it on the
// offscreen platform: QT_QPA_PLATFORM=offscreen bench/bench_pollers

#include "FakePlatformServices.h"
#include "SwfBuilder.h"

#include "movie/MoviePlayer.h"
#include "platform/Form.h"
#include "platform/TimeSource.h"
#include "player/Main.h"
#include "player/PlayerState.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    VirtualTimeSource time; // no tick fires unless the bench asks
    FakePlatformServices desktop;
    const QString movie = SwfBuilder::squareMovie(100).save(desktop.folder, "movie.swf");
    {
        Main main;
        main.start();
        desktop.fileAnswers = {movie};
        main.Open1_MouseUp();
        if (!main.Player1() || !main.Player1()->hasMovie()) {
            std::fprintf(stderr, "the movie did not open\n");
            return 1;
        }
        constexpr int rounds = 200000;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < rounds; ++i) {
            main.Player1()->GotoFrame(i % 100);
            main.Timernow_Timer();
            main.Timerplayorpause1_Timer();
        }
        const double perTick = double(clock.nsecsElapsed()) / rounds / 1000.0;
        std::printf("one tick of both pollers (a frame change each time): %.2f us, %.1f%% of a "
                    "core at 1000 ticks a second\n",
                    perTick, perTick / 10.0);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
