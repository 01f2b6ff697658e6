/*
 * Checks which texts two dialogs show after a language file is applied, by driving the real main
 * window through a test rig. A test writes an ini file, applies it and then gathers the captions,
 * titles and tooltips into one map, which is compared whole or by entry. The expected maps start
 * from the built-in default texts, and a test changes just the entries its file should affect. The
 * rig is rebuilt for each test, so neither a language nor a dialog's state carries over to the
 * next.
 */
#include "MainWindowRig.h"
#include "controls/XpCmdButton.h"
#include "controls/XpGroupBox.h"
#include "controls/XpRadioButton.h"
#include "language/ModuleLanguage.h"
#include "language/TextDisplay.h"
#include "player/ProgramWindows.h"
#include "windows/FormManualControl.h"
#include "windows/FormSpeed.h"

namespace {

// Serves both as the default text and as the key in the language file. The two blanks on each side
// of the semicolon are part of the key.
const QString keysText = "Keys: 'Left' - Back  ;  'Right' - Forward";
const QString secondsTip = "The time it takes to play certain number of 'Frames'.";
const QString framesTip = "The number of frames it plays in the time 'Seconds'.";

// Tries the control types in turn, since each class has its own accessor for its text. A null
// pointer or another type fails every cast and gives "<no caption>", which no expected map
// contains, so the comparison fails with a readable value.
QString captionOf(QWidget *control)
{
    if (auto *button = qobject_cast<XpCmdButton *>(control))
        return button->Caption();
    if (auto *radio = qobject_cast<XpRadioButton *>(control))
        return radio->Caption();
    if (auto *box = qobject_cast<XpCheckBox *>(control))
        return box->Caption();
    if (auto *group = qobject_cast<XpGroupBox *>(control))
        return group->Caption();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    return "<no caption>";
}

} // namespace

// The texts of the speed and manual-control dialogs: from the sections "Windows" and "Tooltips"
// of the language file, their titles copied from the menu captions.
class TestSteppingDialogTexts : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindowRig> rig;

    // Looked up anew on each call rather than kept, because tests unload the dialogs in between.
    FormSpeed &speed() { return *ProgramWindows::get<FormSpeed>("FormSpeed"); }
    FormManualControl &manual()
    {
        return *ProgramWindows::get<FormManualControl>("FormManualControl");
    }
    // The file must be written and its name set before ApplyLanguage() runs. Each call overwrites
    // the same Test.ini, so a test can switch languages by calling this again.
    void useLanguage(const QByteArray &bytes)
    {
        rig->writeFile("Language/Test.ini", bytes);
        playerState().LanguageName = "Test";
        ApplyLanguage();
    }
    // Every caption the two dialogs show, by "dialog.control", and their titles and tooltips.
    QMap<QString, QString> texts()
    {
        QMap<QString, QString> shown;
        for (const char *name : {"Fsettings", "quick", "normal", "slow", "custom", "Fcustom", "sf",
                                 "ok", "apply", "cancel"})
            shown.insert(QString("speed.") + name, captionOf(speed().control(name)));
        shown.insert("speed.title", speed().Caption());
        shown.insert("speed.seconds tip", TextDisplay::shownToolTip(speed().control("seconds")));
        shown.insert("speed.frames tip", TextDisplay::shownToolTip(speed().control("frames")));
        shown.insert("manual.SpeedOrNot", captionOf(manual().control("SpeedOrNot")));
        shown.insert("manual.Label1", captionOf(manual().control("Label1")));
        shown.insert("manual.title", manual().Caption());
        return shown;
    }
    // Must hold the same keys as texts(), as the maps are compared whole. Apart from the titles
    // and tooltips, each value is also its own key in "[Windows]"; "Custom" is one key feeding two
    // controls.
    static QMap<QString, QString> defaults()
    {
        return {{"speed.Fsettings", "Settings"},
                {"speed.quick", "Faster"},
                {"speed.normal", "Normally(Default)"},
                {"speed.slow", "More slowly"},
                {"speed.custom", "Custom"},
                {"speed.Fcustom", "Custom"},
                {"speed.sf", "Seconds  /  Frames"},
                {"speed.ok", "OK"},
                {"speed.apply", "Apply"},
                {"speed.cancel", "Cancel"},
                {"speed.title", "Speed Control"},
                {"speed.seconds tip", secondsTip},
                {"speed.frames tip", framesTip},
                {"manual.SpeedOrNot", "Speed Control (Frames/Second)"},
                {"manual.Label1", keysText},
                {"manual.title", "Manual Control"}};
    }
    // A file that gives every key of the two dialogs the text "<key>!".
    static QByteArray fullFile()
    {
        // The menu captions get values unlike their keys, so a title showing "Speed!" can only
        // have come from this section.
        QByteArray text = "[Menu]\nSpeed Control=Speed!\nManual Control=Manual!\n[Windows]\n";
        for (const char *key :
             {"OK", "Cancel", "Apply", "More", "Settings", "Faster", "Normally(Default)",
              "More slowly", "Custom", "Seconds  /  Frames", "Speed Control (Frames/Second)"})
            text += QByteArray(key) + "=" + key + "!\n";
        text += keysText.toUtf8() + "=" + keysText.toUtf8() + "!\n";
        text += "[Tooltips]\nSeconds=Seconds!\nFrames=Frames!\n";
        return text;
    }

private Q_SLOTS:
    void init()
    {
        rig = std::make_unique<MainWindowRig>();
        rig->start();
    }
    void cleanup() { rig.reset(); }

    void withoutAFileTheDefaultsShow()
    {
        QCOMPARE(texts(), defaults());
        QVERIFY(!speed().Visible());
        QVERIFY(!manual().Visible());
    }

    void everyKeyReachesItsControls()
    {
        useLanguage(fullFile());
        QMap<QString, QString> expected;
        const QMap<QString, QString> base = defaults();
        // Default plus "!" is what the file gives for the "[Windows]" keys: "speed.quick" goes
        // from "Faster" to "Faster!".
        for (auto it = base.cbegin(); it != base.cend(); ++it)
            expected.insert(it.key(), it.value() + "!");
        // Titles and tooltips are found under other keys than their default text, so the rule
        // above doesn't fit these four.
        expected["speed.title"] = "Speed!";
        expected["manual.title"] = "Manual!";
        expected["speed.seconds tip"] = "Seconds!";
        expected["speed.frames tip"] = "Frames!";
        QCOMPARE(texts(), expected);
        // The menu caption feeds the toolbar button's tooltip alike.
        QCOMPARE(TextDisplay::shownToolTip(rig->main->control("Speed")), QString("Speed!"));
    }

    void keyNamesMatchTheirBlanksAndNotTheirCase()
    {
        // Section and key names match in any case, but blanks count: the "Keys:" line has single
        // blanks around the semicolon, so it is not found and "manual.Label1" keeps its default.
        useLanguage("[windows]\n"
                    "Keys: 'Left' - Back ; 'Right' - Forward=single blanks\n"
                    "SECONDS  /  FRAMES=slash\n"
                    "[TOOLTIPS]\nseconds=tip\n");
        QMap<QString, QString> expected = defaults();
        expected["speed.sf"] = "slash";
        expected["speed.seconds tip"] = "tip";
        QCOMPARE(texts(), expected);
    }

    void longTextsAreCutToTheirBuffers()
    {
        // Longer than the largest limit tested, so every text is cut: of 1200 characters, 49
        // remain for "Custom", 499 for the tooltip and 999 for "manual.SpeedOrNot".
        const QByteArray longText(1200, 'x');
        useLanguage("[Windows]\nCustom=" + longText + "\nSpeed Control (Frames/Second)=" +
                    longText + "\n[Tooltips]\nFrames=" + longText + "\n");
        const QMap<QString, QString> shown = texts();
        QCOMPARE(shown["speed.custom"], QString(49, 'x'));
        QCOMPARE(shown["speed.Fcustom"], QString(49, 'x'));
        QCOMPARE(shown["speed.frames tip"], QString(499, 'x'));
        QCOMPARE(shown["manual.SpeedOrNot"], QString(999, 'x'));
    }

    void anEmptyValueGivesAnEmptyText()
    {
        // A key that is present but empty differs from a missing one: it blanks the text instead
        // of falling back to the default. QString() compares equal to any empty string.
        useLanguage("[Windows]\nOK=\n[Tooltips]\nSeconds=\n");
        QCOMPARE(texts()["speed.ok"], QString());
        QCOMPARE(texts()["speed.seconds tip"], QString());
    }

    void aSwitchReachesHiddenAndClosedDialogs()
    {
        // One dialog is open and the other unloaded when the language changes, so a single switch
        // covers both states.
        speed().Show();
        manual().Unload();
        useLanguage(fullFile());
        QVERIFY(manual().isLoaded()); // brought back, hidden
        QVERIFY(!manual().Visible());
        QCOMPARE(texts()["manual.title"], QString("Manual!"));
        QCOMPARE(texts()["speed.ok"], QString("OK!"));

        // Back to a file without the dialogs' keys: the defaults show again.
        useLanguage("[Messages]\nerror=Fehler\n");
        // Texts from the previous file must not linger: "OK!" goes back to "OK" although the new
        // file never mentions that key.
        QCOMPARE(texts(), defaults());
    }

    void aDialogOpenedAgainShowsTheCurrentLanguage()
    {
        useLanguage(fullFile());
        // Unloading comes after the switch and no further one follows, so the dialogs opened from
        // the menu must pick up the current texts themselves.
        speed().Unload();
        manual().Unload();
        rig->main->menuItem("muControl_Speed")->trigger();
        rig->main->menuItem("muManual_Control")->trigger();
        QCOMPARE(texts()["speed.quick"], QString("Faster!"));
        QCOMPARE(texts()["manual.Label1"], keysText + "!");
        QCOMPARE(texts()["speed.title"], QString("Speed!"));
    }
};

// Supplies main() with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestSteppingDialogTexts)
#include "tst_steppingdialogtexts.moc"
