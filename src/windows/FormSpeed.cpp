#include "windows/FormSpeed.h"

#include "controls/OleColor.h"
#include "controls/XpCmdButton.h"
#include "controls/XpGroupBox.h"
#include "controls/XpRadioButton.h"
#include "language/MessageTexts.h"
#include "language/ModuleLanguage.h"
#include "movie/MoviePlayer.h"
#include "platform/TypedNumber.h"
#include "platform/VbTimer.h"
#include "player/Main.h"
#include "player/MainWidgets.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"
#include "windows/DialogParts.h"
#include "windows/MovieWindow.h"

#include <array>
#include <optional>

namespace {

constexpr OleColor dialogBack = OleColors::rgb(237, 233, 235);
constexpr int positionNumber = 9;
constexpr int quickInterval = 21;
constexpr int slowInterval = 167;
constexpr double longestInterval = 65535;

// The presets by their numbers 1 to 4.
const std::array<QString, 4> presetNames = {QStringLiteral("quick"), QStringLiteral("normal"),
                                            QStringLiteral("slow"), QStringLiteral("custom")};

DesignProperties groupDesign(int left, int top, int width, int height)
{
    DesignProperties design = DialogParts::designAt(left, top, width, height);
    design.insert(QStringLiteral("BackColor"), qint64(dialogBack));
    return design;
}

DesignProperties radioDesign(int top)
{
    DesignProperties design = DialogParts::designAt(120, top, 1815, 255);
    design.insert(QStringLiteral("BackColor"), qint64(dialogBack));
    return design;
}

KeyLineEdit *addBox(const QString &name, QWidget *parent, int left)
{
    auto *box = new KeyLineEdit(name, parent);
    box->setFrame(false);
    box->setTextMargins(1, 0, 1, 0);
    DialogParts::place(box, left, 240, 615, 270);
    box->setEnabled(false);
    return box;
}

void startIfPlaying(const MovieWindow &target)
{
    if (target.player && target.player->Playing() && target.Tspeed)
        target.Tspeed->setEnabled(true);
}

} // namespace

FormSpeed::FormSpeed()
    : Form(QStringLiteral("FormSpeed"))
{ }

QWidget *FormSpeed::createWindow()
{
    using DialogParts::place;
    QWidget *window =
        DialogParts::createToolWindow(this, 2340, 3090, OleColors::toQColor(dialogBack));

    auto *settings =
        new XpGroupBox(QStringLiteral("Fsettings"), window, groupDesign(120, 120, 2130, 1245));
    for (int i = 0; i < int(presetNames.size()); ++i) {
        auto *preset = new XpRadioButton(presetNames[i], settings, radioDesign(240 + 240 * i));
        if (i == 1)
            preset->setValue(true);
    }

    auto *custom =
        new XpGroupBox(QStringLiteral("Fcustom"), window, groupDesign(120, 1430, 2130, 975));
    KeyLineEdit *secondsBox = addBox(QStringLiteral("seconds"), custom, 240);
    secondsBox->setText(QStringLiteral("1"));
    KeyLineEdit *framesBox = addBox(QStringLiteral("frames"), custom, 1200);
    new SlantedLine(custom, QPoint(1080, 240), QPoint(960, 600));
    auto *sf = new CaptionLabel(QStringLiteral("sf"), QStringLiteral("Seconds  /  Frames"), custom);
    place(sf, 200, 600, 1695, 255);
    sf->setEnabled(false);

    const auto addButton = [window](const QString &name, const QString &caption, int left) {
        DesignProperties design = DialogParts::designAt(left, 2520, 690, 375);
        design.insert(QStringLiteral("Caption"), caption);
        return new XpCmdButton(name, window, design);
    };
    auto *ok = addButton(QStringLiteral("ok"), QStringLiteral("OK"), 120);
    auto *apply = addButton(QStringLiteral("apply"), QStringLiteral("Apply"), 840);
    auto *cancel = addButton(QStringLiteral("cancel"), QStringLiteral("Cancel"), 1560);

    using Handler = void (FormSpeed::*)();
    const std::array<Handler, 4> presetHandlers = {&FormSpeed::quick_Click,
                                                   &FormSpeed::normal_Click, &FormSpeed::slow_Click,
                                                   &FormSpeed::custom_Click};
    for (int i = 0; i < int(presetNames.size()); ++i) {
        connect(settings->findChild<XpRadioButton *>(presetNames[i]), &XpRadioButton::Click, this,
                presetHandlers[i]);
    }
    connect(secondsBox, &KeyLineEdit::KeyDown, this, &FormSpeed::seconds_KeyDown);
    connect(framesBox, &KeyLineEdit::KeyDown, this, &FormSpeed::frames_KeyDown);
    connect(ok, &XpCmdButton::Click, this, &FormSpeed::ok_Click);
    connect(apply, &XpCmdButton::Click, this, &FormSpeed::apply_Click);
    connect(cancel, &XpCmdButton::Click, this, &FormSpeed::cancel_Click);
    return window;
}

void FormSpeed::Form_Load()
{
    const PlayerState &state = playerState();
    LoadWindowPosition(*this, positionNumber);
    LanguageFormSpeed();
    mainForm().ApplyTopToLoadingWindow(loadedWindow());

    if (state.SpeedPreset >= 1 && state.SpeedPreset <= int(presetNames.size())) {
        for (int i = 0; i < int(presetNames.size()); ++i)
            radio(presetNames[i])->setValue(i + 1 == state.SpeedPreset);
        if (state.SpeedPreset == 4) {
            // The box around them keeps its design state.
            for (const char *name : {"sf", "seconds", "frames"})
                control(QLatin1String(name))->setEnabled(true);
        }
    }
    button(QStringLiteral("apply"))->setEnabled(state.SpeedApplyPending);
    seconds()->setText(state.SpeedSeconds);
    frames()->setText(state.SpeedFrames);
}

void FormSpeed::Form_Unload()
{
    SaveWindowPosition(*this, positionNumber);
}

// Choosing a preset applies nothing yet.

void FormSpeed::presetChosen(int preset)
{
    setCustomGroupEnabled(preset == 4);
    if (XpCmdButton *apply = button(QStringLiteral("apply")))
        apply->setEnabled(true);
    PlayerState &state = playerState();
    state.SpeedApplyPending = true;
    state.SpeedPreset = qint16(preset);
}

void FormSpeed::quick_Click()
{
    presetChosen(1);
}

void FormSpeed::normal_Click()
{
    presetChosen(2);
}

void FormSpeed::slow_Click()
{
    presetChosen(3);
}

void FormSpeed::custom_Click()
{
    presetChosen(4);
}

void FormSpeed::setCustomGroupEnabled(bool enabled)
{
    for (const char *name : {"seconds", "frames", "sf", "Fcustom"}) {
        if (QWidget *part = control(QLatin1String(name)))
            part->setEnabled(enabled);
    }
}

void FormSpeed::keyInBox(KeyLineEdit *box, QString &kept)
{
    if (XpCmdButton *apply = button(QStringLiteral("apply")))
        apply->setEnabled(true);
    playerState().SpeedApplyPending = true;
    if (box)
        kept = box->text();
}

void FormSpeed::seconds_KeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(KeyCode);
    Q_UNUSED(Shift);
    keyInBox(seconds(), playerState().SpeedSeconds);
}

void FormSpeed::frames_KeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(KeyCode);
    Q_UNUSED(Shift);
    keyInBox(frames(), playerState().SpeedFrames);
}

// Apply, OK and Cancel

void FormSpeed::apply_Click()
{
    if (MovieWindows::showingMovie().fullScreen)
        ApplySpeedToFullscreen();
    else
        ApplySpeedToMain();
}

void FormSpeed::ApplySpeedToMain()
{
    ApplySpeedTo(MovieWindows::mainWindow());
}

void FormSpeed::ApplySpeedToFullscreen()
{
    ApplySpeedTo(MovieWindows::fullScreenWindow());
}

void FormSpeed::ok_Click()
{
    apply_Click();
    Hide();
}

void FormSpeed::cancel_Click()
{
    Hide();
}

void FormSpeed::ApplySpeedTo(const MovieWindow &target)
{
    PlayerState &state = playerState();
    const auto selected = [this](const QString &name) {
        const XpRadioButton *preset = radio(name);
        return preset && preset->Value();
    };
    // Faster and more slowly differ only in the interval of the steps.
    const auto stepAt = [&](int interval) {
        state.SpeedMode = true;
        if (target.Tspeed)
            target.Tspeed->setInterval(interval);
        startIfPlaying(target);
        done();
    };
    if (selected(QStringLiteral("normal"))) {
        state.SpeedMode = false;
        if (target.Tspeed && target.Tspeed->Enabled()) {
            target.Tspeed->setEnabled(false);
            if (target.player)
                target.player->Play();
        }
        done();
    } else if (selected(QStringLiteral("quick"))) {
        stepAt(quickInterval);
    } else if (selected(QStringLiteral("slow"))) {
        stepAt(slowInterval);
    } else if (selected(QStringLiteral("custom"))) {
        applyCustom(target);
    }
}

void FormSpeed::applyCustom(const MovieWindow &target)
{
    PlayerState &state = playerState();
    const MessageTexts &texts = messageTexts();
    KeyLineEdit *secondsBox = seconds();
    KeyLineEdit *framesBox = frames();
    if (!secondsBox || !framesBox)
        return;
    const std::optional<double> secondsValue = TypedNumber::read(secondsBox->text());
    const std::optional<double> framesValue = TypedNumber::read(framesBox->text());
    if (!secondsValue) {
        DialogParts::showErrorNotice(texts.Msg3);
        DialogParts::selectForRetyping(secondsBox);
    } else if (!framesValue) {
        DialogParts::showErrorNotice(texts.Msg3);
        DialogParts::selectForRetyping(framesBox);
    } else if (*secondsValue <= 0) {
        DialogParts::showErrorNotice(texts.Msg4);
        DialogParts::selectForRetyping(secondsBox);
    } else if (*framesValue <= 0) {
        DialogParts::showErrorNotice(texts.Msg5);
        DialogParts::selectForRetyping(framesBox);
    } else {
        if (XpCmdButton *apply = button(QStringLiteral("apply")))
            apply->setEnabled(false);
        state.SpeedApplyPending = false;
        state.SpeedMode = true;
        const double ms = *secondsValue * 1000 / *framesValue;
        if (ms > longestInterval)
            DialogParts::showErrorNotice(texts.Msg10); // the interval stays as it was
        else if (target.Tspeed)
            target.Tspeed->setInterval(TypedNumber::toWhole<int>(ms));
        startIfPlaying(target);
    }
    // Kept also after a message, so the dialog shows the same next time.
    state.SpeedPreset = 4;
    state.SpeedSeconds = secondsBox->text();
    state.SpeedFrames = framesBox->text();
}

void FormSpeed::done()
{
    if (XpCmdButton *apply = button(QStringLiteral("apply")))
        apply->setEnabled(false);
    playerState().SpeedApplyPending = false;
}

// Controls

QWidget *FormSpeed::control(const QString &name)
{
    return findControl<QWidget>(name);
}

XpRadioButton *FormSpeed::radio(const QString &name)
{
    return qobject_cast<XpRadioButton *>(control(name));
}

XpCmdButton *FormSpeed::button(const QString &name)
{
    return qobject_cast<XpCmdButton *>(control(name));
}

KeyLineEdit *FormSpeed::seconds()
{
    return qobject_cast<KeyLineEdit *>(control(QStringLiteral("seconds")));
}

KeyLineEdit *FormSpeed::frames()
{
    return qobject_cast<KeyLineEdit *>(control(QStringLiteral("frames")));
}
