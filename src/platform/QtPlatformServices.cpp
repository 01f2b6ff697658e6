/*
 * Answers the program's platform calls through Qt: message and file boxes, cursor, screens, held
 * keys, a single-copy check and process exit. Callers go through services(), which hands out an
 * installed replacement or else one shared Qt object. Some calls just pass on to Qt, while the
 * single-copy check, the key tracker and the cursor keep state between calls. The first two set
 * themselves up on first use, and the cursor is a running count.
 */
#include "platform/QtPlatformServices.h"

#include "platform/QtAudioOutput.h"

#include "platform/DownloadDialog.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLockFile>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {
// Not owned; null means that the shared Qt object answers.
PlatformServices *installed = nullptr;
}

// The Qt object is built on the first call that finds nothing installed, so a replacement
// installed before that keeps it from being created.
PlatformServices &services()
{
    if (installed)
        return *installed;
    static QtPlatformServices qt;
    return qt;
}

// The caller keeps ownership and must keep the object alive while it is installed; null brings the
// Qt object back.
void installServices(PlatformServices *s)
{
    installed = s;
}

// Only watches: the base class's answer lets the event travel on to its receiver. One key press
// can pass here several times on its way through window and widgets, which a set absorbs.
bool KeyStateTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        m_down.insert(key->key());
        break;
    }
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        // A held key may repeat as release and press pairs; taking those releases at their word
        // would make the key look up for a moment.
        if (!key->isAutoRepeat())
            m_down.remove(key->key());
        break;
    }
    case QEvent::ApplicationDeactivate:
        m_down.clear(); // keys released elsewhere never reach us
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QtPlatformServices::QtPlatformServices() = default;
// Defined where QLockFile is a complete type, which the unique_ptr member needs to delete it.
QtPlatformServices::~QtPlatformServices() = default;

// Splits the style into an icon part and a button part by mask, shows the box and blocks until it
// is answered, then maps Qt's button back to the MsgBox answer. An unknown button part gives a
// lone OK.
int QtPlatformServices::messageBox(const QString &text, int style, const QString &title)
{
    // Owned by the active window, so a box never opens behind a window kept on top.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    QMessageBox box(owner);
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("Zevra") : title);
    // Without this Qt guesses the format, and text that looks like markup would be rendered as
    // such.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (style & MsgBox::iconMask) {
    case MsgBox::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgBox::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgBox::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgBox::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice
    {
        QMessageBox::StandardButton button;
        int answer;
    };
    QList<Choice> choices;
    switch (style & MsgBox::buttonsMask) {
    case MsgBox::OkCancel:
        choices = {{QMessageBox::Ok, MsgBox::Ok}, {QMessageBox::Cancel, MsgBox::Cancel}};
        break;
    case MsgBox::AbortRetryIgnore:
        choices = {{QMessageBox::Abort, MsgBox::Abort},
                   {QMessageBox::Retry, MsgBox::Retry},
                   {QMessageBox::Ignore, MsgBox::Ignore}};
        break;
    case MsgBox::YesNoCancel:
        choices = {{QMessageBox::Yes, MsgBox::Yes},
                   {QMessageBox::No, MsgBox::No},
                   {QMessageBox::Cancel, MsgBox::Cancel}};
        break;
    case MsgBox::YesNo:
        choices = {{QMessageBox::Yes, MsgBox::Yes}, {QMessageBox::No, MsgBox::No}};
        break;
    case MsgBox::RetryCancel:
        choices = {{QMessageBox::Retry, MsgBox::Retry}, {QMessageBox::Cancel, MsgBox::Cancel}};
        break;
    default:
        choices = {{QMessageBox::Ok, MsgBox::Ok}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice &c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Choice &c : choices) {
        if (c.button == clicked)
            return c.answer;
    }
    // Closing the box counts as its cancel (or only) button.
    for (const Choice &c : choices) {
        if (c.answer == MsgBox::Cancel || c.answer == MsgBox::No)
            return c.answer;
    }
    return choices.first().answer;
}

// Takes the parts in pairs of name and patterns; an unpaired last part, such as the empty one
// after a closing bar, is dropped. "Sound|*.wav;*.mp3|" becomes "Sound (*.wav *.mp3)", since Qt
// separates patterns by blanks. A name that already has a parenthesis stays as it is.
QString QtPlatformServices::qtFilter(const QString &classicFilter)
{
    const QStringList parts = classicFilter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (name.isEmpty() && patterns.isEmpty())
            continue;
        // Qt reads the patterns from the parentheses of the entry.
        entries << (name.contains(QLatin1Char('('))
                        ? name
                        : name + QLatin1String(" (") + patterns + QLatin1Char(')'));
    }
    return entries.join(QLatin1String(";;"));
}

std::optional<QString> QtPlatformServices::openFileName(QWidget *parent, const QString &filter,
                                                        const QString &initialPath)
{
    const QString chosen =
        QFileDialog::getOpenFileName(parent, QString(), initialPath, qtFilter(filter));
    // Qt reports a cancelled dialog as an empty path.
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(chosen);
}

void QtPlatformServices::openInBrowser(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

void QtPlatformServices::downloadWithDialog(const QString &url)
{
    auto *dialog = new DownloadDialog(QUrl(url));
    // No pointer to the dialog is kept here, so closing it has to free it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->start();
}

// Decided once and remembered. The winner holds the lock for as long as this object lives, which
// is how later copies find it taken.
bool QtPlatformServices::anotherCopyRunning()
{
    if (!m_otherCopy) {
        // QLockFile notices a lock whose owner died, so a crashed copy leaves nothing stale.
        m_runningFlag = std::make_unique<QLockFile>(programFile(QStringLiteral("zevra.lock")));
        // Zero turns off expiry by age; otherwise a copy that has been running for a while could
        // have its lock taken as stale.
        m_runningFlag->setStaleLockTime(0);
        const bool locked = m_runningFlag->tryLock(0);
        // Only a lock held by someone else counts. Failing for another reason, such as a folder
        // that cannot be written, reads as no other copy.
        m_otherCopy = !locked && m_runningFlag->error() == QLockFile::LockFailedError;
    }
    return *m_otherCopy;
}

// Gives only the first argument after the program name, in double quotes, or an empty string when
// there is none. Started in /music, "a.mp3" becomes "/music/a.mp3" with its quotes; text with
// "://" in it is left alone.
QString QtPlatformServices::commandLine()
{
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return {};
    QString first = args.at(1);
    // A path relative to where the program was started means nothing to a copy running
    // elsewhere, so it travels as an absolute path.
    if (!first.isEmpty() && !first.contains(QLatin1String("://")) && QDir::isRelativePath(first))
        first = QDir::current().absoluteFilePath(first);
    return QLatin1Char('"') + first + QLatin1Char('"');
}

// _Exit runs no destructors or exit handlers and does not flush C streams, hence the flush before
// it. The lock file therefore stays on disk, and the next copy has to recognise its owner as dead.
void QtPlatformServices::endNow()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

QString QtPlatformServices::programFolder()
{
    return QCoreApplication::applicationDirPath();
}

// The tracker starts with the first query, so a key already held at that moment reads as up until
// it is pressed again. The application object must exist by then, as it owns the tracker and feeds
// it events.
bool QtPlatformServices::isKeyDown(int qtKey)
{
    if (!m_keys) {
        m_keys = new KeyStateTracker;
        m_keys->setParent(qApp);
        qApp->installEventFilter(m_keys);
    }
    return m_keys->isDown(qtKey);
}

QPoint QtPlatformServices::cursorPos()
{
    return QCursor::pos();
}

QWidget *QtPlatformServices::widgetAt(const QPoint &globalPos)
{
    return QApplication::widgetAt(globalPos);
}

// Hides and shows nest: the cursor is visible while the count is zero or more. From 0, two hides
// give -1 and -2, and it takes two shows to bring it back. Qt stacks override cursors, so one is
// pushed or popped only when the count crosses zero.
int QtPlatformServices::showCursor(bool show)
{
    const int before = m_cursorCount;
    m_cursorCount += show ? 1 : -1;
    if (before >= 0 && m_cursorCount < 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else if (before < 0 && m_cursorCount >= 0)
        QGuiApplication::restoreOverrideCursor();
    return m_cursorCount;
}

QRect QtPlatformServices::screenGeometry()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry();
    // Gives callers a usable size when no screen is attached.
    return QRect(0, 0, 1024, 768);
}

// The primary screen comes first, so it is skipped in the loop; the list is empty when there are
// no screens.
QList<QRect> QtPlatformServices::availableScreenAreas()
{
    QList<QRect> areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    }
    return areas;
}

void QtPlatformServices::setAlwaysOnTop(QWidget *window, bool onTop)
{
    if (!window)
        return;
    // The hint works on top-level windows only, so a child widget stands for the window it sits
    // in.
    window = window->window();
    // A window that the system already knows takes the hint in place: changing the widget's own
    // flags would re-create it, hiding and moving it.
    if (QWindow *handle = window->windowHandle()) {
        if (handle->flags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
            handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
        return;
    }
    // No native window exists yet, so the widget's own flag is set and takes effect when one is
    // created.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

std::unique_ptr<AudioOutput> QtPlatformServices::openAudioOutput(AudioSource *source)
{
    return openQtAudioOutput(source);
}
