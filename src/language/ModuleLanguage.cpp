/*
 * Puts the chosen language's texts into the menus, the main window, the dialogs and the shared
 * message texts. ApplyLanguage runs the steps in a fixed order, because many texts go from the
 * file to a menu item and from there, through menuCaption, to titles, tooltips and buttons. A
 * dialog step such as LanguageFormSpeed reads its texts first, then asks ProgramWindows for the
 * window and returns if there is none. Controls are found by name, and a name that finds nothing
 * is skipped, so a misspelt one shows only as a text that does not change.
 */
#include "language/ModuleLanguage.h"

#include "controls/XpCheckBox.h"
#include "controls/XpCmdButton.h"
#include "controls/XpGroupBox.h"
#include "controls/XpRadioButton.h"
#include "language/LanguageFile.h"
#include "language/MessageTexts.h"
#include "language/TextDisplay.h"
#include "movie/MoviePlayer.h"
#include "player/Main.h"
#include "player/PlayerState.h"
#include "player/ProgramWindows.h"
#include "windows/FormManualControl.h"
#include "windows/FormOpen_URL.h"
#include "windows/FormPercentLoaded2.h"
#include "windows/FormSpeed.h"

#include <QAction>
#include <QLabel>

#include <array>
#include <iterator>
#include <utility>

namespace {

using LanguageFile::readText;
using LanguageFile::shortText;
using LanguageFile::windowsText;

const QString menuSection = QStringLiteral("Menu");
const QString windowsSection = QStringLiteral("Windows");
const QString messagesSection = QStringLiteral("Messages");
const QString tooltipsSection = QStringLiteral("Tooltips");

// One text of the section "Menu" and the menu items that show it: the menu bar's, the toolbar's
// Open pop-up's and the full-screen pop-up's. The default text is the key itself.
struct MenuText
{
    // Looked up in the language file exactly as spelt here, "&" included, so a changed spelling
    // loses the translation and shows the new key instead. In a menu caption the "&" marks the
    // shortcut letter.
    const char *key;
    // Unused places are null, as {"Stop", {"muStop"}} leaves two of them, and LanguageMainMenu
    // steps over those. A text for a fourth item needs a longer array.
    std::array<const char *, 3> items;
};

// In reading order. Keys whose items are never shown are read all the same.
constexpr MenuText menuTexts[] = {
    {"&File", {"muFile"}},
    {"Open", {"muOpen", "muOpen3", "muFFCRight_Open"}},
    {"Open URL", {"muOpen_URL", "muOpen_URL3"}},
    {"Options", {"muOptions"}},
    {"Exit", {"muExit", "muFFCRight_Exit"}},
    {"&Control", {"muControl"}},
    {"Play/Pause", {"muPlay_Pause"}},
    {"Stop", {"muStop"}},
    {"Replay", {"muReplay"}},
    {"Loop", {"muLoop"}},
    {"Zoom In", {"muZoomIn"}},
    {"Zoom Out", {"muZoomOut"}},
    {"Show All", {"muShowAll"}},
    {"Quality", {"muQuality"}},
    {"Low", {"muLow"}},
    {"Medium", {"muMedium"}},
    {"High", {"muHigh"}},
    {"Speed Control", {"muControl_Speed", "muFFCRight_Control_Speed"}},
    {"Top", {"muTop"}},
    {"&View", {"muView"}},
    {"Full Screen", {"muFull_screen"}},
    {"Show/Hide the toolbar", {"muShoworhidetb"}},
    {"The Style of Buttons", {"muSkinofButtons"}},
    {"Style 1", {"muStyle1"}},
    {"Style 2", {"muStyle2"}},
    {"Style 3", {"muStyle3"}},
    {"&Help", {"muHelp"}},
    {"Restore", {"muFFCRight_Restore"}},
    {"Buttons Position", {"muFFCRight_Buttons_Position"}},
    {"Top Left", {"muTop_Left"}},
    {"Top Right", {"muTop_Right"}},
    {"Bottom Left", {"muBottom_Left"}},
    {"Bottom Right", {"muBottom_Right"}},
    {"Forward", {"muForward"}},
    {"Back", {"muBack"}},
    {"Contact Us", {"muContact"}},
    {"About Zevra", {"muAbout"}},
    {"Manual Control", {"muManual_Control", "muFFCRight_Manual_Control"}},
    {"Zevra On The Website", {"muZevra_On_The_Website"}},
    {"Close", {"muClose", "muFFCRight_Close"}},
    {"&Scale", {"muScale", "muFFCRight_Scale"}},
    {"Scale1", {"muScale1", "muFFCRight_Scale1"}},
    {"Scale2", {"muScale2", "muFFCRight_Scale2"}},
    {"Scale3", {"muScale3", "muFFCRight_Scale3"}},
    {"Scale4", {"muScale4", "muFFCRight_Scale4"}},
};

// Reads the caption back from the menu item and not from the file, so LanguageMainMenu must have
// run for the new language before this is used. An unknown item gives an empty text, which callers
// then set as it is.
QString menuCaption(const QString &item)
{
    const QAction *action = mainForm().menuItem(item);
    return action ? action->text() : QString();
}

// Does nothing when the control is missing or is not a QLabel.
void setLabel(const QString &name, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(mainForm().control(name)))
        label->setText(text);
}

// Goes through TextDisplay so that a translation containing something like "<b>" is shown
// literally.
void setToolTip(const QString &name, const QString &text)
{
    if (QWidget *control = mainForm().control(name))
        TextDisplay::setPlainToolTip(control, text);
}

// Copying the caption keeps a button and its menu item in the same words without a second key in
// the language file.
void setToolTipFromMenu(const QString &name, const QString &item)
{
    setToolTip(name, menuCaption(item));
}

// The caption of one of a dialog's own controls, whichever kind it is.
void setDialogCaption(QWidget *control, const QString &caption)
{
    // A null control fails each of these casts, so callers can pass the result of control()
    // unchecked. A control of another class is left alone too; a new kind of control needs its own
    // branch here.
    if (auto *button = qobject_cast<XpCmdButton *>(control))
        button->setCaption(caption);
    else if (auto *toggle = qobject_cast<XpRadioButton *>(control))
        toggle->setCaption(caption);
    else if (auto *box = qobject_cast<XpCheckBox *>(control))
        box->setCaption(caption);
    else if (auto *group = qobject_cast<XpGroupBox *>(control))
        group->setCaption(caption);
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(caption);
}

} // namespace

// To switch languages, set LanguageName first and then call this: each read looks the name up
// again. A dialog step that finds no window returns from that step alone, and the following ones
// still run.
void ApplyLanguage()
{
    LanguageMainMenu();
    LanguageMainWindow();
    LanguageDialogTitles();
    LanguageMessages();
    LanguageStartMovie();
    // The dialogs copy texts set above (menu captions, the main window's tooltips); the
    // open-address dialog copies the speed dialog's OK and Cancel, so it comes last.
    LanguageFormSpeed();
    LanguageFormFullscreen();
    LanguageFormManualControl();
    LanguageFormLastPlayed();
    LanguageFormPercentLoaded2();
    LanguageFormOpen_URL();
}

void LanguageMainMenu()
{
    Main &main = mainForm();
    for (const MenuText &text : menuTexts) {
        // The key serves as its own default: if the file has no "Zoom In", the item shows "Zoom
        // In". One read serves all the items of an entry, so "Close" goes to both muClose and
        // muFFCRight_Close.
        const QString key = QString::fromLatin1(text.key);
        const QString caption = readText(menuSection, key, key, shortText);
        for (const char *item : text.items) {
            if (!item)
                continue;
            // An item that the menu does not have is skipped, and the others of the same entry
            // still get their caption.
            if (QAction *action = main.menuItem(QString::fromLatin1(item)))
                action->setText(caption);
        }
    }
}

void LanguageMainWindow()
{
    Main &main = mainForm();
    // Each of these keys is also the English text shown when the file lacks it.
    const QString gotoText = windowsText("Goto");
    const QString frames = windowsText("Frames");
    const QString play = windowsText("Play");
    // Read all the same; the buttons they were meant for are never shown.
    readText(windowsSection, QStringLiteral("Repeat_Partially"), QStringLiteral("Repeat Partially"),
             shortText);
    readText(windowsSection, QStringLiteral("Stop_Repeating"), QStringLiteral("Stop Repeating"),
             shortText);
    const QString pause = windowsText("Pause");
    const QString openOrOpenUrl = windowsText("Open Or Open Url");
    const QString showToolbar = windowsText("Show the toolbar");
    const QString hideToolbar = windowsText("Hide the toolbar");

    setLabel(QStringLiteral("Lgoto1"), gotoText);
    // The two check boxes take the words of their menu items, which LanguageMainMenu has already
    // set.
    if (auto *top = main.Ctop())
        top->setCaption(menuCaption(QStringLiteral("muTop")));
    if (auto *loop = main.Cloop())
        loop->setCaption(menuCaption(QStringLiteral("muLoop")));
    setLabel(QStringLiteral("LFrames"), frames);
    // Play and Pause have texts of their own, because the menu has just one item, "Play/Pause",
    // for both. LanguageFormFullscreen later reads these tooltips back, along with those of Cstop,
    // Creplay and the zoom buttons.
    setToolTip(QStringLiteral("Cplay"), play);
    setToolTip(QStringLiteral("Cpause"), pause);
    setToolTipFromMenu(QStringLiteral("Cstop"), QStringLiteral("muStop"));
    setToolTipFromMenu(QStringLiteral("Creplay"), QStringLiteral("muReplay"));
    setToolTipFromMenu(QStringLiteral("Czoomin"), QStringLiteral("muZoomIn"));
    setToolTipFromMenu(QStringLiteral("Czoomout"), QStringLiteral("muZoomOut"));
    setToolTipFromMenu(QStringLiteral("Cshowall"), QStringLiteral("muShowAll"));
    setToolTipFromMenu(QStringLiteral("Cforward"), QStringLiteral("muForward"));
    setToolTipFromMenu(QStringLiteral("Cback"), QStringLiteral("muBack"));
    setToolTipFromMenu(QStringLiteral("Open1"), QStringLiteral("muOpen"));
    // This tooltip names both ways of opening, which no single menu caption does, so it has a key
    // of its own.
    setToolTip(QStringLiteral("Open2"), openOrOpenUrl);
    setToolTipFromMenu(QStringLiteral("Fullscreen"), QStringLiteral("muFull_screen"));
    setToolTipFromMenu(QStringLiteral("Speed"), QStringLiteral("muControl_Speed"));
    setToolTip(QStringLiteral("Showtb"), showToolbar);
    setToolTip(QStringLiteral("Hidetb"), hideToolbar);
}

// Sets the titles of the speed and open-address dialogs and the Lopen caption from the menu.
// LanguageFormSpeed and LanguageFormOpen_URL set the same texts again, so a change to one of these
// sources has to be made in both places.
void LanguageDialogTitles()
{
    if (auto *speed = ProgramWindows::get<FormSpeed>(QStringLiteral("FormSpeed")))
        speed->setCaption(menuCaption(QStringLiteral("muControl_Speed")));
    if (auto *openUrl = ProgramWindows::get<FormOpen_URL>(QStringLiteral("FormOpen_URL"))) {
        openUrl->setCaption(menuCaption(QStringLiteral("muOpen_URL")));
        setDialogCaption(openUrl->control(QStringLiteral("Lopen")),
                         menuCaption(QStringLiteral("muOpen")));
    }
}

void LanguageMessages()
{
    // Message 1 to 12, in key order.
    static constexpr QString MessageTexts::*messages[] = {
        &MessageTexts::Msg1, &MessageTexts::Msg2,  &MessageTexts::Msg3,  &MessageTexts::Msg4,
        &MessageTexts::Msg5, &MessageTexts::Msg6,  &MessageTexts::Msg7,  &MessageTexts::Msg8,
        &MessageTexts::Msg9, &MessageTexts::Msg10, &MessageTexts::Msg11, &MessageTexts::Msg12};
    // A fresh object holds the English texts. Taking the defaults from it, and not from
    // messageTexts(), means that a message missing from the new file turns English instead of
    // staying in the language shown before.
    const MessageTexts defaults;

    // All thirteen are read first, then set: MsgError, then Msg1 to Msg12.
    const QString error =
        readText(messagesSection, QStringLiteral("error"), defaults.MsgError, shortText);
    QString texts[std::size(messages)];
    // The keys count from 1 and the array from 0: i = 0 reads key "1" into Msg1, and i = 11 reads
    // key "12" into Msg12. The order of the member pointers above therefore decides which message
    // gets which text.
    for (std::size_t i = 0; i < std::size(messages); ++i) {
        // With longText, which is 1000, a message is cut to 999 bytes.
        texts[i] = readText(messagesSection, QString::number(i + 1), defaults.*messages[i],
                            LanguageFile::longText);
    }
    // The reference changes the shared object in place, so later callers of messageTexts() see the
    // new texts. The three unit words are not touched here; LanguageFormPercentLoaded2 sets them.
    MessageTexts &current = messageTexts();
    current.MsgError = error;
    for (std::size_t i = 0; i < std::size(messages); ++i)
        current.*messages[i] = texts[i];
}

void LanguageStartMovie()
{
    // An open movie is left alone, so changing the language during playback does not replace it
    // with the welcome movie.
    if (!playerState().MoviePath.isEmpty())
        return;
    // No test that the file exists: the player shows nothing for a missing one.
    if (MoviePlayer *player = mainForm().Player1())
        player->setMovie(LanguageFile::welcomeMoviePath());
}

void LanguageFormSpeed()
{
    const QString ok = windowsText("OK");
    const QString cancel = windowsText("Cancel");
    const QString apply = windowsText("Apply");
    windowsText("More"); // read all the same; shown nowhere
    const QString settings = windowsText("Settings");
    const QString faster = windowsText("Faster");
    const QString normally = windowsText("Normally(Default)");
    const QString slower = windowsText("More slowly");
    const QString custom = windowsText("Custom");
    const QString secondsPerFrames = windowsText("Seconds  /  Frames");
    // The tooltips are whole sentences, so they are read with mediumText, up to 499 bytes, where
    // shortText would cut them at 49.
    const QString secondsTip =
        readText(tooltipsSection, QStringLiteral("Seconds"),
                 QStringLiteral("The time it takes to play certain number of 'Frames'."),
                 LanguageFile::mediumText);
    const QString framesTip =
        readText(tooltipsSection, QStringLiteral("Frames"),
                 QStringLiteral("The number of frames it plays in the time 'Seconds'."),
                 LanguageFile::mediumText);

    auto *dialog = ProgramWindows::get<FormSpeed>(QStringLiteral("FormSpeed"));
    if (!dialog)
        return;
    // Using the dialog loads it first, and its load step sets these texts once already.
    dialog->setCaption(menuCaption(QStringLiteral("muControl_Speed")));
    // The pairs hold references to the strings read above, not copies. A new entry must name a
    // local variable that lives until the loop ends; a call written directly in the table would
    // leave a dangling reference. The text "Custom" is used twice, for custom and for Fcustom.
    const std::pair<const char *, const QString &> captions[] = {
        {"Fsettings", settings}, {"quick", faster},   {"normal", normally},     {"slow", slower},
        {"custom", custom},      {"Fcustom", custom}, {"sf", secondsPerFrames}, {"ok", ok},
        {"apply", apply},        {"cancel", cancel},
    };
    // The table says nothing about the kind of control; setDialogCaption finds the right setter
    // for each.
    for (const auto &[name, caption] : captions)
        setDialogCaption(dialog->control(QLatin1String(name)), caption);
    if (QWidget *seconds = dialog->control(QStringLiteral("seconds")))
        TextDisplay::setPlainToolTip(seconds, secondsTip);
    if (QWidget *frames = dialog->control(QStringLiteral("frames")))
        TextDisplay::setPlainToolTip(frames, framesTip);
}

void LanguageFormManualControl()
{
    // The whole phrase is the key, so it has to stand in the language file exactly like this,
    // spaces and quotes included. The larger buffer leaves room for translations beyond 49 bytes.
    const QString speedControl =
        windowsText("Speed Control (Frames/Second)", LanguageFile::longText);
    const QString keys =
        windowsText("Keys: 'Left' - Back  ;  'Right' - Forward", LanguageFile::longText);

    auto *dialog = ProgramWindows::get<FormManualControl>(QStringLiteral("FormManualControl"));
    if (!dialog)
        return;
    setDialogCaption(dialog->control(QStringLiteral("SpeedOrNot")), speedControl);
    // The title is a copy of the menu caption, so it needs LanguageMainMenu to have run.
    dialog->setCaption(menuCaption(QStringLiteral("muManual_Control")));
    setDialogCaption(dialog->control(QStringLiteral("Label1")), keys);
}

void LanguageFormPercentLoaded2()
{
    const QString address = windowsText("Address");
    const QString percentage = windowsText("Percentage");
    const QString elapsed = windowsText("Time Elapsed");
    const QString loadedFrames = windowsText("Loaded Frames");
    const QString left = windowsText("Time Left");
    const QString speed = windowsText("Speed");
    const QString perSecond = windowsText("frame(s)/second");
    const QString seconds = windowsText("second(s)");
    const QString minutes = windowsText("minute(s)");

    // The unit words are stored before the window is asked for, so they change with the language
    // even when there is no window to label.
    MessageTexts &texts = messageTexts();
    texts.UnitFramesPerSecond = perSecond;
    texts.UnitSeconds = seconds;
    texts.UnitMinutes = minutes;
    auto *window = ProgramWindows::get<FormPercentLoaded2>(QStringLiteral("FormPercentLoaded2"));
    if (!window)
        return;
    // These pairs refer to the local strings above, as in LanguageFormSpeed, so they too must not
    // be given temporaries.
    const std::pair<const char *, const QString &> captions[] = {
        {"LabelAddress", address},
        {"LabelPercentage", percentage},
        {"LabelLoadedFrames", loadedFrames},
        {"LabelElapsed", elapsed},
        {"LabelSpeed", speed},
        {"LabelLeft", left},
    };
    for (const auto &[name, caption] : captions)
        setDialogCaption(window->control(QLatin1String(name)), caption);
    // The button shares the word of the menu's Stop item, so it has no key in the table above.
    setDialogCaption(window->control(QStringLiteral("Stop")),
                     menuCaption(QStringLiteral("muStop")));
}

void LanguageFormOpen_URL()
{
    auto *dialog = ProgramWindows::get<FormOpen_URL>(QStringLiteral("FormOpen_URL"));
    if (!dialog)
        return;
    // A file without the key leaves the prompt as it stands, also in an earlier language.
    const QLabel *prompt = dialog->label(QStringLiteral("Open_URL_Text"));
    // The default is the prompt now on the dialog, read before anything is changed. This differs
    // from LanguageMessages, which falls back to English. Without a prompt label the default is
    // empty.
    const QString promptText =
        readText(windowsSection, QStringLiteral("Text of Open URL"),
                 prompt ? prompt->text() : QString(), LanguageFile::mediumText);
    const QString clear = windowsText("Clear");

    // OK and Cancel say what the speed dialog's say.
    auto *speed = ProgramWindows::get<FormSpeed>(QStringLiteral("FormSpeed"));
    // Takes the caption from the speed dialog's button, which LanguageFormSpeed has set by now.
    // The language file is read only when the dialog or the button is not there, with the key as
    // the default, so "ok" then gets the text of "OK".
    const auto speedCaption = [speed](const char *name, const char *key) {
        if (speed) {
            if (auto *button = qobject_cast<XpCmdButton *>(speed->control(QLatin1String(name))))
                return button->Caption();
        }
        return windowsText(key);
    };
    // Title and Lopen were already set by LanguageDialogTitles; setting them again here lets this
    // step stand on its own once the menu has its captions.
    dialog->setCaption(menuCaption(QStringLiteral("muOpen_URL")));
    setDialogCaption(dialog->control(QStringLiteral("Open_URL_Text")), promptText);
    setDialogCaption(dialog->control(QStringLiteral("ok")), speedCaption("ok", "OK"));
    setDialogCaption(dialog->control(QStringLiteral("cancel")), speedCaption("cancel", "Cancel"));
    setDialogCaption(dialog->control(QStringLiteral("Clear")), clear);
    setDialogCaption(dialog->control(QStringLiteral("Lopen")),
                     menuCaption(QStringLiteral("muOpen")));
}
