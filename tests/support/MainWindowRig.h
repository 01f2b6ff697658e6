#pragma once

// The real main window against a temporary program folder, virtual time and the desktop double,
// with helpers that write the program's files, open generated movies and press the window's own
// buttons as a user would. Each rig begins with the program's shared state as a fresh run finds
// it.

#include "FakePlatformServices.h"
#include "SwfBuilder.h"
#include "controls/ImageButton.h"
#include "controls/XpCheckBox.h"
#include "language/MessageTexts.h"
#include "movie/MoviePlayer.h"
#include "platform/Form.h"
#include "platform/PrivateProfile.h"
#include "platform/TimeSource.h"
#include "platform/VbTimer.h"
#include "player/Main.h"
#include "player/PlayerState.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>

#include <memory>

class MainWindowRig
{
public:
    std::unique_ptr<VirtualTimeSource> time;
    std::unique_ptr<FakePlatformServices> desktop;
    std::unique_ptr<Main> main;

    MainWindowRig()
    {
        time = std::make_unique<VirtualTimeSource>();
        desktop = std::make_unique<FakePlatformServices>();
        desktop->widgetAtAnswer = [this](const QPoint &) -> QWidget * { return m_underPointer; };
        resetSharedState();
    }

    ~MainWindowRig()
    {
        endMain();
        desktop.reset();
        time.reset();
        Form::setShuttingDown(false);
    }

    // A new main window, started; the one before goes first.
    void start()
    {
        endMain();
        main = std::make_unique<Main>();
        main->start();
    }

    // The main window goes, with what it left for deletion later.
    void endMain()
    {
        main.reset();
        // Player elements unloaded with deleteLater hold timers of the virtual time source.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The next run of the program in the same folder: the window goes, the shared state starts
    // afresh, the files stay.
    void newRun()
    {
        endMain();
        resetSharedState();
    }

    QString file(const QString &name) const { return desktop->folder + QLatin1Char('/') + name; }

    // A file of the program folder holding `bytes`, its folders made as needed.
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        QVERIFY2(out.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
        out.write(bytes);
    }
    // The settings file with `lines` in its section "set".
    void writeSettings(const QByteArray &lines) const
    {
        writeFile(QStringLiteral("set.ini"), "[set]\n" + lines);
    }

    // A movie of `frames` frames in the program folder; its full path.
    QString movie(const QString &name, int frames = 10, double fps = 24) const
    {
        return SwfBuilder::squareMovie(frames, fps).save(desktop->folder, name);
    }

    QString bytesFile(const QString &name, const QByteArray &bytes) const
    {
        return SwfBuilder::saveBytes(desktop->folder, name, bytes);
    }

    // Opens a movie by the File menu's Open, the dialog answering with `path`.
    void openByMenu(const QString &path)
    {
        desktop->fileAnswers = {path};
        main->menuItem(QStringLiteral("muOpen"))->trigger();
    }

    // The texts of the messages shown so far; each is checked to be an information box titled as
    // the program's errors.
    QStringList errorNotices() const
    {
        QStringList texts;
        for (const auto &message : desktop->messages) {
            [&] {
                QCOMPARE(message.style, int(MsgBox::Information));
                QCOMPARE(message.title, QStringLiteral("Zevra error"));
            }();
            texts << message.text;
        }
        return texts;
    }

    void tick(int ms = 1) { time->advance(ms); }

    MoviePlayer *player() const { return main->Player1(); }
    QString caption(const QString &name) const { return main->label(name)->text(); }
    bool shown(const QString &name) const { return !main->control(name)->isHidden(); }

    QString recoveryUnload() const
    {
        return PrivateProfile::readString(QStringLiteral("Lastplayed"), QStringLiteral("Unload"),
                                          QString(), 50, file(QStringLiteral("set.ini")));
    }

    // A user's click on one of the program's own controls: onto it, press, release, away.
    void click(QWidget *control)
    {
        press(control);
        release(control);
    }
    void press(QWidget *control)
    {
        const QPoint at = pointInside(control);
        m_underPointer = control;
        desktop->cursor = control->mapToGlobal(at);
        send(control, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        send(control, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }
    void release(QWidget *control)
    {
        const QPoint at = pointInside(control);
        send(control, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        m_underPointer = nullptr;
        desktop->cursor = QPoint(-5000, -5000);
        send(control, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    }
    void clickButton(const QString &name) { click(main->imageButton(name)); }

    // The pointer moves onto a control and stays there.
    void moveOnto(QWidget *control)
    {
        const QPoint at = pointInside(control);
        m_underPointer = control;
        desktop->cursor = control->mapToGlobal(at);
        send(control, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    }
    // A press and release on whatever control is shown under a pointer that does not move.
    void clickInPlace(QWidget *control)
    {
        const QPoint at = pointInside(control);
        m_underPointer = control;
        desktop->cursor = control->mapToGlobal(at);
        send(control, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(control, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

private:
    static void resetSharedState()
    {
        playerState() = PlayerState {};
        messageTexts() = MessageTexts {};
        Form::setShuttingDown(false);
    }

    static QPoint pointInside(QWidget *control)
    {
        if (auto *button = qobject_cast<ImageButton *>(control))
            return button->normalPictureRect().center();
        return QPoint(8, control->height() / 2);
    }
    static void send(QWidget *widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
                     Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    QWidget *m_underPointer = nullptr;
};
