#include "ControlTestKit.h"

#include "controls/ImageButton.h"
#include "controls/XpCheckBox.h"
#include "controls/XpCmdButton.h"
#include "controls/XpGroupBox.h"
#include "controls/XpRadioButton.h"
#include "controls/XpTopButtons.h"

#include <QDebug>
#include <QDir>

using namespace ControlTestKit;
using namespace ImageButtons;

namespace {
constexpr OleColor dialogBack = OleColors::rgb(237, 233, 235);
}

// Every control on one window, some of them hovered, pressed or disabled, drawn to a picture to
// be looked at as a set.
class TestGallery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyControlOnOneWindow();
};

void TestGallery::everyControlOnOneWindow()
{
    Rig rig;
    QWidget &window = rig.window;
    window.resize(560, 264);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    window.setFont(font);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, OleColors::toQColor(dialogBack));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    const auto strip = [&](const QRect &place, OleColor color) {
        auto *frame = new QWidget(&window);
        frame->setGeometry(place);
        QPalette p = frame->palette();
        p.setColor(QPalette::Window, OleColors::toQColor(color));
        frame->setPalette(p);
        frame->setAutoFillBackground(true);
        return frame;
    };

    // The toolbar: open with its drop-down strip, speed, full screen, and the hide strip.
    QWidget *toolbar = strip({0, 0, 560, 37}, dialogBack); // as on the main window
    auto *open1 = new Open1(QStringLiteral("Open1"), toolbar);
    open1->move(4, 2);
    auto *open2 = new Open2(QStringLiteral("Open2"), toolbar);
    open2->move(37, 2);
    auto *speed = new Speed(QStringLiteral("Speed"), toolbar);
    speed->move(51, 2);
    auto *fullscreen = new Fullscreen(QStringLiteral("Fullscreen"), toolbar);
    fullscreen->move(88, 2);
    auto *hidetb = new Hidetb(QStringLiteral("Hidetb"), toolbar);
    hidetb->move(546, 1);

    // A top bar as the full-screen window draws it, with all four kinds of caption-bar button,
    // then close in its hover, pressed and disabled looks.
    QWidget *topBar = strip({0, 37, 560, 25}, OleColors::inactiveBorder);
    QList<XpTopButtons *> kinds;
    for (int kind = 0; kind < 4; ++kind) {
        auto *button = new XpTopButtons(QStringLiteral("Top%1").arg(kind), topBar,
                                        {{QStringLiteral("Value"), 3 - kind}});
        button->move(445 + 28 * kind, 2);
        kinds << button;
    }
    QList<XpTopButtons *> closeLooks;
    for (int look = 0; look < 3; ++look) {
        auto *button = new XpTopButtons(QStringLiteral("Close%1").arg(look), topBar);
        button->move(8 + 28 * look, 2);
        closeLooks << button;
    }
    closeLooks[2]->setEnabled(false);

    // The speed dialog's choices and some options, in group boxes.
    QFont groupFont = font;
    auto *speedBox = new XpGroupBox(QStringLiteral("Fsettings"), &window,
                                    {{QStringLiteral("Caption"), QStringLiteral("Speed")},
                                     {QStringLiteral("BackColor"), qint64(dialogBack)},
                                     {QStringLiteral("Font"), groupFont}});
    speedBox->setGeometry(12, 72, 170, 118);
    const QStringList speeds = {"Quick", "Normal", "Slow", "Custom"};
    QList<XpRadioButton *> radios;
    for (int i = 0; i < speeds.size(); ++i) {
        auto *radio = new XpRadioButton(speeds[i].toLower(), speedBox,
                                        {{QStringLiteral("Caption"), speeds[i]},
                                         {QStringLiteral("BackColor"), qint64(dialogBack)}});
        radio->setGeometry(14, 20 + 23 * i, 140, 17);
        radios << radio;
    }
    radios[1]->setValue(true);
    radios[3]->setEnabled(false);

    auto *optionBox = new XpGroupBox(QStringLiteral("Frame"), &window,
                                     {{QStringLiteral("Caption"), QStringLiteral("Options")},
                                      {QStringLiteral("BackColor"), qint64(dialogBack)}});
    optionBox->setGeometry(194, 72, 200, 118);
    const QStringList options = {"Loop", "Always on top", "Step at a fixed rate", "Not now"};
    QList<XpCheckBox *> checks;
    for (int i = 0; i < options.size(); ++i) {
        auto *check = new XpCheckBox(QStringLiteral("Check%1").arg(i), optionBox,
                                     {{QStringLiteral("Caption"), options[i]},
                                      {QStringLiteral("BackColor"), qint64(dialogBack)}});
        check->setGeometry(14, 20 + 23 * i, 170, 17);
        checks << check;
    }
    checks[0]->setValue(1);
    checks[2]->setValue(2);
    checks[3]->setValue(1);
    checks[3]->setEnabled(false);

    // Push buttons: the default one, one hovered, one pressed, one disabled.
    const QStringList captions = {"OK", "Cancel", "Apply", "Help"};
    QList<XpCmdButton *> buttons;
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new XpCmdButton(captions[i], &window);
        button->setGeometry(410, 78 + 29 * i, 136, 23);
        buttons << button;
    }
    buttons[0]->setState(1);
    buttons[3]->setEnabled(false);

    // The playback panel.
    QWidget *panel = strip({0, 200, 560, 64}, OleColors::buttonFace);
    QList<ImageButton *> playback = {
        new Cplay(QStringLiteral("Cplay"), panel),
        new Cpause(QStringLiteral("Cpause"), panel),
        new Cstop(QStringLiteral("Cstop"), panel),
        new Creplay(QStringLiteral("Creplay"), panel),
        new Czoomin(QStringLiteral("Czoomin"), panel),
        new Cshowall(QStringLiteral("Cshowall"), panel),
        new Czoomout(QStringLiteral("Czoomout"), panel),
        new Cback(QStringLiteral("Cback"), panel),
        new Cforward(QStringLiteral("Cforward"), panel),
        new Cmenu(QStringLiteral("Cmenu"), panel),
    };
    for (int i = 0; i < playback.size(); ++i)
        playback[i]->move(12 + 20 * i, 10);
    // The same row with its first two lit and pushed, as the pointer would leave them.
    QList<ImageButton *> lit = {new Cplay(QStringLiteral("CplayLit"), panel),
                                new Cstop(QStringLiteral("CstopPushed"), panel),
                                new Cmenu(QStringLiteral("CmenuLit"), panel)};
    for (int i = 0; i < lit.size(); ++i)
        lit[i]->move(12 + 20 * i, 36);
    auto *showtb = new Showtb(QStringLiteral("Showtb"), panel);
    showtb->move(262, 14);
    auto *showtbLit = new Showtb(QStringLiteral("ShowtbLit"), panel);
    showtbLit->move(262, 40);

    window.move(100, 100);
    rig.show();
    rig.tick(20); // the first ticks of the controls that watch from the start

    // Drive the looks as a pointer would: hover first, then the presses that stay held.
    rig.move(open1, {16, 16});
    rig.move(buttons[1], {60, 10});
    rig.move(checks[1], {6, 8});
    rig.move(radios[0], {6, 8});
    rig.move(closeLooks[0], {10, 10});
    rig.move(lit[0], {6, 6});
    rig.move(lit[1], {6, 6});
    rig.move(lit[2], {6, 6});
    rig.move(showtbLit, {10, 5});
    rig.press(buttons[2], {60, 10});
    rig.press(closeLooks[1], {10, 10});
    rig.press(lit[1], {6, 6});
    QCOMPARE(open1->look(), ImageButton::Look::Hover);
    QCOMPARE(lit[1]->look(), ImageButton::Look::Pressed);
    QCOMPARE(buttons[2]->shownFace(), int(XpCmdButton::FacePressed));

    const QImage picture = window.grab().toImage();
    const QString path = QDir::temp().filePath(QStringLiteral("zevra-controls-gallery.png"));
    QVERIFY(picture.save(path));
    qDebug() << "Gallery of the controls:" << path;

    // Every control drew something of its own: no control's area is a single flat colour.
    for (QWidget *control : window.findChildren<QWidget *>()) {
        if (control->parentWidget() == &window &&
            control->metaObject() == &QWidget::staticMetaObject)
            continue; // the plain strips
        const QRect area(control->mapTo(&window, QPoint(0, 0)), control->size());
        const QImage part = picture.copy(area);
        bool varied = false;
        for (int y = 0; y < part.height() && !varied; ++y)
            for (int x = 0; x < part.width() && !varied; ++x)
                varied = part.pixel(x, y) != part.pixel(0, 0);
        QVERIFY2(varied, qPrintable(control->objectName()));
    }
}

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
