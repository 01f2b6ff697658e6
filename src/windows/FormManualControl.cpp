#include "windows/FormManualControl.h"

#include "controls/OleColor.h"
#include "controls/XpCheckBox.h"
#include "controls/XpGroupBox.h"
#include "language/MessageTexts.h"
#include "language/ModuleLanguage.h"
#include "movie/MoviePlayer.h"
#include "platform/PlatformServices.h"
#include "platform/TypedNumber.h"
#include "platform/VbTimer.h"
#include "player/MainWidgets.h"
#include "player/ProgramFiles.h"
#include "windows/DialogParts.h"
#include "windows/MovieWindow.h"

#include <optional>

namespace {

constexpr int positionNumber = 4;
constexpr int designStepInterval = 83;
constexpr int slowestRate = 1;
constexpr int fastestRate = 96;
constexpr int longestInterval = 65535;
constexpr int enterKey = 13;

// The step interval for a rate typed into the box, when the text gives one a timer can take.
std::optional<int> intervalForRate(const QString &text)
{
    const std::optional<double> rate = TypedNumber::read(text);
    if (!rate || *rate == 0)
        return std::nullopt;
    const double ms = std::nearbyint(1000 / *rate);
    if (!(ms >= 0 && ms <= longestInterval))
        return std::nullopt;
    return int(ms);
}

} // namespace

FormManualControl::FormManualControl()
    : Form(QStringLiteral("FormManualControl"))
{ }

QWidget *FormManualControl::createWindow()
{
    using DialogParts::place;
    const QColor buttonFace = OleColors::toQColor(OleColors::buttonFace);
    QWidget *window = DialogParts::createToolWindow(this, 4440, 1485, buttonFace);

    DesignProperties frameDesign = DialogParts::designAt(120, 0, 4215, 975);
    frameDesign.insert(QStringLiteral("Caption"), QString());
    frameDesign.insert(QStringLiteral("BackColor"), qint64(OleColors::buttonFace));
    auto *frame = new XpGroupBox(QStringLiteral("Frame"), window, frameDesign);

    DesignProperties boxDesign = DialogParts::designAt(240, 240, 3855, 255);
    boxDesign.insert(QStringLiteral("Caption"), QStringLiteral("Speed Control (Frames/Second)"));
    auto *speedOrNot = new XpCheckBox(QStringLiteral("SpeedOrNot"), frame, boxDesign);

    auto *slider = new StepSlider(QStringLiteral("Slider1"), frame);
    slider->setRange(slowestRate, fastestRate);
    slider->setValue(12);
    place(slider, 120, 480, 3615, 375);

    auto *text = new KeyLineEdit(QStringLiteral("TextSpeed"), frame);
    place(text, 3720, 480, 375, 285);
    text->setEnabled(false);

    auto *keys =
        new CaptionLabel(QStringLiteral("Label1"),
                         QStringLiteral("Keys: 'Left' - Back  ;  'Right' - Forward"), window);
    DialogParts::setBackColor(keys, OleColors::toQColor(0x80000003)); // inactive caption
    DialogParts::setForeColor(keys, OleColors::toQColor(0x8000000E)); // highlight text
    keys->setAutoFillBackground(true);
    place(keys, 120, 1080, 4215, 255);

    const auto addTimer = [this, window](const QString &name, int interval,
                                         void (FormManualControl::*handler)()) {
        auto *t = new VbTimer(window, interval, false);
        t->setObjectName(name);
        connect(t, &VbTimer::Timer, this, handler);
    };
    addTimer(QStringLiteral("TimerHotkey"), 1, &FormManualControl::TimerHotkey_Timer);
    addTimer(QStringLiteral("TimerBack"), designStepInterval, &FormManualControl::TimerBack_Timer);
    addTimer(QStringLiteral("TimerForwards"), designStepInterval,
             &FormManualControl::TimerForwards_Timer);

    connect(speedOrNot, &XpCheckBox::Click, this, &FormManualControl::SpeedOrNot_Click);
    connect(slider, &StepSlider::Scroll, this, &FormManualControl::Slider1_Scroll);
    connect(slider, &StepSlider::Change, this, &FormManualControl::Slider1_Change);
    connect(slider, &StepSlider::MouseUp, this, &FormManualControl::Slider1_MouseUp);
    connect(text, &KeyLineEdit::KeyDown, this, &FormManualControl::TextSpeed_KeyDown);
    return window;
}

void FormManualControl::Form_Load()
{
    LoadWindowPosition(*this, positionNumber);
    LanguageFormManualControl();
    TextSpeed()->setText(QString::number(Slider1()->value()));
    Slider1()->setEnabled(false);
}

void FormManualControl::Form_Unload()
{
    SaveWindowPosition(*this, positionNumber);
}

// Key polling and stepping

void FormManualControl::TimerHotkey_Timer()
{
    PlatformServices &desktop = services();
    if (desktop.isKeyDown(Qt::Key_Left))
        StartStepBack();
    else if (desktop.isKeyDown(Qt::Key_Right))
        StartStepForward();
    else
        StopStepping();
}

void FormManualControl::StartStepBack()
{
    startStepping(QStringLiteral("TimerBack"), QStringLiteral("TimerForwards"));
}

void FormManualControl::StartStepForward()
{
    startStepping(QStringLiteral("TimerForwards"), QStringLiteral("TimerBack"));
}

void FormManualControl::startStepping(const QString &stepTimer, const QString &otherTimer)
{
    setTimerOn(stepTimer, true);
    setTimerOn(otherTimer, false);
    // Only the main window's stepping gives way; the full-screen window's keeps running.
    if (VbTimer *mainStepping = MovieWindows::mainWindow().Tspeed)
        mainStepping->setEnabled(false);
}

void FormManualControl::StopStepping()
{
    setTimerOn(QStringLiteral("TimerForwards"), false);
    setTimerOn(QStringLiteral("TimerBack"), false);
}

void FormManualControl::TimerBack_Timer()
{
    if (MoviePlayer *player = MovieWindows::showingMovie().player)
        player->Back();
}

void FormManualControl::TimerForwards_Timer()
{
    if (MoviePlayer *player = MovieWindows::showingMovie().player)
        player->Forward();
}

// The rate

void FormManualControl::SpeedOrNot_Click()
{
    XpCheckBox *box = SpeedOrNot();
    if (!box)
        return;
    // Raised before the box changes its own value.
    switch (box->Value()) {
    case 1:
        Slider1()->setEnabled(false);
        TextSpeed()->setEnabled(false);
        ResetStepRate();
        break;
    case 0:
        Slider1()->setEnabled(true);
        TextSpeed()->setEnabled(true);
        ApplyStepRate();
        break;
    default:
        break;
    }
}

void FormManualControl::ApplyStepRate()
{
    KeyLineEdit *text = TextSpeed();
    // A text that gives no interval a timer can take (not a number, 0, a negative rate, or one
    // so slow that the interval passes the longest) keeps the interval in use.
    const std::optional<int> interval = text ? intervalForRate(text->text()) : std::nullopt;
    if (!interval)
        return;
    if (VbTimer *back = timer(QStringLiteral("TimerBack")))
        back->setInterval(*interval);
    if (VbTimer *forwards = timer(QStringLiteral("TimerForwards")))
        forwards->setInterval(*interval);
}

void FormManualControl::ResetStepRate()
{
    for (const char *name : {"TimerBack", "TimerForwards"}) {
        if (VbTimer *t = timer(QLatin1String(name)))
            t->setInterval(designStepInterval);
    }
}

void FormManualControl::Slider1_Scroll()
{
    if (StepSlider *slider = Slider1())
        TextSpeed()->setText(QString::number(slider->scrollValue()));
}

void FormManualControl::Slider1_Change()
{
    ApplyStepRate();
}

void FormManualControl::Slider1_MouseUp()
{
    // Away from the slider, so that the arrow keys step the movie without moving the thumb.
    if (XpCheckBox *box = SpeedOrNot())
        box->setFocus();
}

void FormManualControl::TextSpeed_KeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    if (KeyCode != enterKey)
        return;
    KeyLineEdit *text = TextSpeed();
    StepSlider *slider = Slider1();
    if (!text || !slider)
        return;
    const MessageTexts &texts = messageTexts();
    const std::optional<double> rate = TypedNumber::read(text->text());
    if (!rate) {
        DialogParts::showErrorNotice(texts.Msg11);
    } else if (const int rounded = TypedNumber::toWhole<int>(*rate);
               *rate <= 0 || *rate > fastestRate || rounded < slowestRate) {
        // Up to 0.5 would round below the slowest rate the slider has.
        DialogParts::showErrorNotice(texts.Msg12);
    } else {
        // A change of the slider's value applies the rate, with the text as typed.
        slider->setValue(rounded);
        return;
    }
    DialogParts::selectForRetyping(text);
}

// Controls

QWidget *FormManualControl::control(const QString &name)
{
    return findControl<QWidget>(name);
}

XpCheckBox *FormManualControl::SpeedOrNot()
{
    return qobject_cast<XpCheckBox *>(control(QStringLiteral("SpeedOrNot")));
}

StepSlider *FormManualControl::Slider1()
{
    return qobject_cast<StepSlider *>(control(QStringLiteral("Slider1")));
}

KeyLineEdit *FormManualControl::TextSpeed()
{
    return qobject_cast<KeyLineEdit *>(control(QStringLiteral("TextSpeed")));
}

VbTimer *FormManualControl::timer(const QString &name)
{
    return findControl<VbTimer>(name);
}

void FormManualControl::setTimerOn(const QString &name, bool on)
{
    if (VbTimer *t = timer(name))
        t->setEnabled(on);
}
