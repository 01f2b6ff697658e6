/*
 * Checks a typed or picked movie address, then loads it into the main window's player or offers it
 * for download. OK runs CheckURL first, which may rewrite the address box, and then reads the box
 * again, so the completed text is what travels on. Opening resets the load monitor's counters,
 * adds the address to the list, rebuilds the player and starts the monitor's timers. The box's
 * list is the working copy of the history: new entries go there first and are stored when the
 * window unloads or a Clear is confirmed.
 */
#include "windows/FormOpen_URL.h"

#include "controls/ImageButton.h"
#include "controls/OleColor.h"
#include "controls/XpCmdButton.h"
#include "controls/XpRadioButton.h"
#include "language/MessageTexts.h"
#include "language/ModuleLanguage.h"
#include "movie/MoviePlayer.h"
#include "platform/PlatformServices.h"
#include "platform/Twips.h"
#include "platform/VbTimer.h"
#include "player/Main.h"
#include "player/MainWidgets.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"
#include "player/ProgramWindows.h"
#include "windows/AddressHistory.h"
#include "windows/DialogParts.h"
#include "windows/FormPercentLoaded.h"
#include "windows/MovieWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The number the window's place is kept under; loading and saving must use the same one.
constexpr int positionNumber = 5;
constexpr OleColor dialogBack = OleColors::rgb(237, 233, 235);

const QString illegalAddress =
    QStringLiteral("The URL format is illegal.(The end of the URL must be '.swf')");

// The dialog's picture: a globe with a film frame before it, drawn here.
QPixmap addressPicture()
{
    // 32 pixels match the 480 units given to Image1 at 15 twips a pixel. The film frame is painted
    // after the globe so that it covers the globe's lower right part.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient sea(QPointF(12, 10), 18);
    sea.setColorAt(0, QColor(120, 190, 255));
    sea.setColorAt(1, QColor(20, 80, 170));
    p.setPen(QPen(QColor(15, 50, 120), 1));
    p.setBrush(sea);
    p.drawEllipse(QRectF(2, 2, 26, 26));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 240, 255, 170), 1));
    p.drawEllipse(QRectF(9, 2, 12, 26));
    p.drawLine(QPointF(2, 15), QPointF(28, 15));
    p.drawLine(QPointF(5, 8.5), QPointF(25, 8.5));
    p.drawLine(QPointF(5, 21.5), QPointF(25, 21.5));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(250, 250, 250));
    p.drawRoundedRect(QRectF(16.5, 18.5, 14, 12), 1.5, 1.5);
    p.setBrush(QColor(220, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(21.5, 21.5), QPointF(21.5, 27.5), QPointF(27, 24.5)}));
    return picture;
}

// Adds to the bare placement the two properties the push buttons and radio buttons share, so that
// their background matches the dialog's.
DesignProperties at(int left, int top, int width, int height, const QString &caption)
{
    DesignProperties design = DialogParts::designAt(left, top, width, height);
    design.insert(QStringLiteral("Caption"), caption);
    design.insert(QStringLiteral("BackColor"), qint64(dialogBack));
    return design;
}

// A text no address holds: a line break would add keys to URL.ini, blanks and other control
// characters would make the server see another address than the one shown.
bool hasBlankOrControl(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

// "ftp://", "https://" and the like: a scheme other than http before the address.
bool hasOtherScheme(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(text).hasMatch() &&
        !text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

bool isWebAddressWithHost(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
        !url.host().isEmpty();
}

} // namespace

FormOpen_URL::FormOpen_URL()
    : Form(QStringLiteral("FormOpen_URL"))
{ }

QWidget *FormOpen_URL::createWindow()
{
    using DialogParts::place;
    QWidget *window =
        DialogParts::createToolWindow(this, 4860, 1830, OleColors::toQColor(dialogBack));
    window->setWindowTitle(QStringLiteral("Open URL"));

    auto *image = new QLabel(window);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(addressPicture());
    place(image, 120, 120, 480, 480);

    auto *prompt =
        new CaptionLabel(QStringLiteral("Open_URL_Text"),
                         QStringLiteral("Please input the URL of the SWF Movie."), window);
    place(prompt, 840, 120, 4215, 375);
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *sample =
        new CaptionLabel(QStringLiteral("Sample"),
                         QStringLiteral("(http://www.example.com/movies/sample.swf)"), window);
    place(sample, 840, 360, 3855, 255);
    sample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *lopen = new CaptionLabel(QStringLiteral("Lopen"), QStringLiteral("Address:"), window);
    place(lopen, 120, 650, 735, 300);
    lopen->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *address = new QComboBox(window);
    address->setObjectName(QStringLiteral("Address"));
    address->setEditable(true);
    // Pressing Enter must not add the text to the list by itself: entries come only from
    // LoadURLList and AddURLToHistory, which keep unchecked text out of the stored history.
    address->setInsertPolicy(QComboBox::NoInsert);
    address->setDuplicatesEnabled(true);
    address->lineEdit()->setText(QString());
    place(address, 840, 600, 3880, 315);
    // 13 is the carriage return code that Address_KeyPress waits for, so Enter in the box does the
    // same as OK.
    connect(address->lineEdit(), &QLineEdit::returnPressed, this, [this] { Address_KeyPress(13); });

    auto *ok = new XpCmdButton(QStringLiteral("ok"), window, at(840, 960, 1215, 375, "OK"));
    auto *cancel =
        new XpCmdButton(QStringLiteral("cancel"), window, at(2160, 960, 1215, 375, "Cancel"));
    auto *clear =
        new XpCmdButton(QStringLiteral("Clear"), window, at(3480, 960, 1215, 375, "Clear"));
    auto *open =
        new XpRadioButton(QStringLiteral("COpen"), window, at(840, 1440, 1935, 255, "Open"));
    auto *save =
        new XpRadioButton(QStringLiteral("CSave"), window, at(2760, 1440, 1215, 255, "Save"));
    // One of the two must be on from the start, because ok_Click does nothing but close when
    // neither is.
    open->setValue(true);

    // The tab order of the design: OK, Cancel, the address box, Clear, Open, Save.
    QWidget::setTabOrder(ok, cancel);
    QWidget::setTabOrder(cancel, address);
    QWidget::setTabOrder(address, clear);
    QWidget::setTabOrder(clear, open);
    QWidget::setTabOrder(open, save);

    connect(ok, &XpCmdButton::Click, this, &FormOpen_URL::ok_Click);
    connect(cancel, &XpCmdButton::Click, this, &FormOpen_URL::cancel_Click);
    connect(clear, &XpCmdButton::Click, this, &FormOpen_URL::Clear_Click);
    connect(open, &XpRadioButton::Click, this, &FormOpen_URL::COpen_Click);
    connect(save, &XpRadioButton::Click, this, &FormOpen_URL::CSave_Click);
    return window;
}

void FormOpen_URL::Form_Load()
{
    LoadWindowPosition(*this, positionNumber);
    LanguageFormOpen_URL();
    LoadURLList();
    mainForm().ApplyTopToLoadingWindow(loadedWindow());
    if (QComboBox *box = Address())
        box->setFocus(); // where the user types first
}

void FormOpen_URL::Form_Unload()
{
    storePositionAndHistory();
}

// Takes the list's entries in their shown order. The text line is not among them, so an address
// that was typed but never accepted is not stored.
void FormOpen_URL::storePositionAndHistory()
{
    SaveWindowPosition(*this, positionNumber);
    QStringList entries;
    if (QComboBox *box = Address()) {
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
    }
    AddressHistory::write(entries);
}

void FormOpen_URL::showUnreadableHistory()
{
    services().messageBox(AddressHistory::unreadableMessage(), MsgBox::OkOnly, QString());
}

// An empty result and a failed read differ: the first is a history without entries, the second has
// no value and brings the message. Entries are appended without clearing the list, so this belongs
// to the window's load and a second call would double them.
void FormOpen_URL::LoadURLList()
{
    const std::optional<QStringList> entries = AddressHistory::read();
    if (!entries) {
        showUnreadableHistory();
        return;
    }
    if (QComboBox *box = Address()) {
        // An editable combo box that was empty makes its first new item current and copies it into
        // the text line, so the text is saved before the items go in and put back afterwards.
        const QString typed = box->currentText();
        box->addItems(*entries);
        box->setEditText(typed); // the list fills, the text line stays as it was
    }
}

void FormOpen_URL::CheckURL()
{
    QComboBox *box = Address();
    if (!box)
        return;
    const QString text = box->currentText();
    // Each refusal goes through here, so that a message never appears without the verdict being
    // withdrawn; an earlier accepted address would otherwise still count.
    const auto refuse = [this](const QString &message, int style, const QString &title) {
        services().messageBox(message, style, title);
        m_URLAccepted = false;
    };
    if (text.isEmpty()) {
        const MessageTexts &texts = messageTexts();
        return refuse(texts.Msg8, MsgBox::Exclamation, texts.errorTitle());
    }
    if (!text.right(4).toLower().endsWith(QLatin1String(".swf")))
        return refuse(illegalAddress, MsgBox::OkOnly, QString());
    const QString completed = text.left(7).toLower() == QLatin1String("http://")
        ? text
        : QStringLiteral("http://") + text;
    if (hasBlankOrControl(text) || hasOtherScheme(text) || !isWebAddressWithHost(completed))
        return refuse(illegalAddress, MsgBox::OkOnly, QString());
    if (completed != text)
        box->setEditText(completed);
    m_URLAccepted = true;
}

// Looks for duplicates both in the stored history and in the box's list, because an address added
// since the last store is only in the list. The comparison respects case, so "A.swf" and "a.swf"
// are two entries. The new entry reaches storage with the next storePositionAndHistory.
void FormOpen_URL::AddURLToHistory(const QString &address)
{
    if (address.isEmpty() || address.contains(QLatin1Char('\n')) ||
        address.contains(QLatin1Char('\r')))
        return;
    const std::optional<QStringList> stored = AddressHistory::read();
    if (!stored) {
        showUnreadableHistory();
        return;
    }
    QComboBox *box = Address();
    if (!box || stored->contains(address) ||
        box->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    // Adding to an empty list would replace the text line, as in LoadURLList.
    const QString typed = box->currentText();
    box->addItem(address);
    box->setEditText(typed);
}

// Relies on ok_Click having checked the box's text. Answering No skips the history as well as the
// download, and the dialog still closes, because ok_Click goes on to cancel_Click.
void FormOpen_URL::DownloadURL()
{
    QComboBox *box = Address();
    if (!box)
        return;
    const QString address = box->currentText();
    if (services().messageBox(messageTexts().Msg7, MsgBox::YesNo, QStringLiteral("Download")) !=
        MsgBox::Yes)
        return;
    AddURLToHistory(address);
    // Saved where the user says; nothing downloaded is ever opened or run.
    services().downloadWithDialog(address);
}

// A refused address returns early and leaves the dialog open. Otherwise the address is handled
// before cancel_Click, and that order matters: the unload writes the list, so the new entry has to
// be in it by then.
void FormOpen_URL::ok_Click()
{
    CheckURL();
    if (!m_URLAccepted)
        return;
    const QString address = Address() ? Address()->currentText() : QString();
    const XpRadioButton *open = radio(QStringLiteral("COpen"));
    const XpRadioButton *save = radio(QStringLiteral("CSave"));
    if (open && open->Value()) {
        // The movie open now is not loaded again, unless its load timed out.
        const FormPercentLoaded *watcher = LoadWindows::monitor();
        if (address != playerState().MoviePath || (watcher && watcher->timedOut()))
            URL_Open(address);
    } else if (save && save->Value()) {
        DownloadURL();
    }
    cancel_Click();
}

void FormOpen_URL::cancel_Click()
{
    Unload();
}

// Empties the list and stores the empty history at once, without waiting for the unload. clear()
// wipes the text line too, so an address being typed is saved and put back.
void FormOpen_URL::Clear_Click()
{
    if (services().messageBox(messageTexts().Msg6, MsgBox::YesNo, QStringLiteral("Clear")) !=
        MsgBox::Yes)
        return;
    if (QComboBox *box = Address()) {
        const QString typed = box->currentText();
        box->clear();
        box->setEditText(typed);
    }
    storePositionAndHistory();
}

// Sets both buttons explicitly, so that the pair stays exclusive; CSave_Click is its mirror image.
void FormOpen_URL::COpen_Click()
{
    if (XpRadioButton *open = radio(QStringLiteral("COpen")))
        open->setValue(true);
    if (XpRadioButton *save = radio(QStringLiteral("CSave")))
        save->setValue(false);
}

void FormOpen_URL::CSave_Click()
{
    if (XpRadioButton *open = radio(QStringLiteral("COpen")))
        open->setValue(false);
    if (XpRadioButton *save = radio(QStringLiteral("CSave")))
        save->setValue(true);
}

void FormOpen_URL::Address_KeyPress(int KeyAscii)
{
    if (KeyAscii == 13)
        ok_Click();
}

// The counters must be reset before OpenURLInPlayer starts the timers. They belong to the monitor
// object and not to its window, so the seconds and the time-out mark of the previous load would
// otherwise carry over.
void FormOpen_URL::URL_Open(const QString &address)
{
    FormPercentLoaded *watcher = LoadWindows::monitor();
    if (watcher)
        watcher->restartCounters();
    AddURLToHistory(address);
    OpenURLInPlayer(address);
}

// MoviePath is set before the timers start because the monitor copies it into its caption and
// address box on each progress tick. The player is fetched only after the element has been
// unloaded and loaded again, as an earlier pointer would belong to the old element. Without a
// player nothing is watched.
void FormOpen_URL::OpenURLInPlayer(const QString &address)
{
    Main &main = mainForm();
    // The movie comes into the main window: full screen hands its movie back first.
    MovieWindows::leaveFullScreen();
    playerState().MoviePath = address;
    main.UnloadPlayerElement();
    main.LoadPlayerElement();
    MoviePlayer *player = main.Player1();
    if (!player)
        return;
    // The visible toolbar button tells the toolbar's state: Hidetb means it is open and the movie
    // starts lower, Showtb means it is folded and the movie starts higher. isHidden() asks about
    // the button's own setting, so the answer holds even while the main window itself is not
    // visible.
    const QWidget *hide = main.imageButton(QStringLiteral("Hidetb"));
    const QWidget *show = main.imageButton(QStringLiteral("Showtb"));
    if (hide && !hide->isHidden())
        player->move(0, Twips::toPixels(550));
    else if (show && !show->isHidden())
        player->move(0, Twips::toPixels(180));
    else
        player->move(0, player->y());
    main.Form_Resize();
    player->show();
    player->setMovie(address);

    FormPercentLoaded *watcher = LoadWindows::monitor();
    if (!watcher)
        return;
    // These names must match the timer table in FormPercentLoaded::createWindow; an unknown name
    // is skipped silently.
    for (const char *name : {"TimerPercentLoaded", "TimerTimeOut", "TimerElapsed", "TimerLeft",
                             "TimerLoadedFrames", "TimerSpeed"}) {
        if (VbTimer *t = watcher->timer(QLatin1String(name)))
            t->setEnabled(true);
    }
    watcher->Show();
    watcher->Hide();
    ProgramWindows::show(QStringLiteral("FormPercentLoaded2"));
    if (VbTimer *menuTimer = watcher->timer(QStringLiteral("TimerMenu")))
        menuTimer->setEnabled(true);
}

QWidget *FormOpen_URL::control(const QString &name)
{
    return findControl<QWidget>(name);
}

// The cast yields nullptr when the name belongs to another kind of control, as well as when no
// control was found, so callers test the pointer. The typed lookups below work the same way.
QComboBox *FormOpen_URL::Address()
{
    return qobject_cast<QComboBox *>(control(QStringLiteral("Address")));
}

QLabel *FormOpen_URL::label(const QString &name)
{
    return qobject_cast<QLabel *>(control(name));
}

XpCmdButton *FormOpen_URL::button(const QString &name)
{
    return qobject_cast<XpCmdButton *>(control(name));
}

XpRadioButton *FormOpen_URL::radio(const QString &name)
{
    return qobject_cast<XpRadioButton *>(control(name));
}
