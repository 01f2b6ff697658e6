/*
 * Starts the main window and enters the event loop only if the window has not already ended, since
 * a quit before exec() would be lost.
 */
#include "player/Main.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zevra"));
    QApplication::setQuitOnLastWindowClosed(false); // the main window's unload ends the program

    Main main;
    QObject::connect(&main, &Form::unloaded, &app, &QApplication::quit);
    main.start();
    if (main.endedAtOnce())
        return 0;
    return app.exec();
}
