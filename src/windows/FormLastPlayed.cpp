#include "windows/FormLastPlayed.h"

#include "controls/XpCmdButton.h"
#include "language/ModuleLanguage.h"
#include "movie/MoviePlayer.h"
#include "platform/TimeSource.h"
#include "platform/Twips.h"
#include "player/Main.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"
#include "player/ProgramWindows.h"
#include "windows/DialogParts.h"
#include "windows/FormOpen_URL.h"
#include "windows/MovieWindow.h"
#include "windows/RecoveryRecord.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

using DialogParts::place;

const QColor dialogBack(237, 233, 235);

constexpr int positionNumber = 3;
constexpr int clientWidth = 3330;
constexpr int clientHeight = 2580;
constexpr int widenedOuterWidth = 6700;

QString captionOf(const QLabel *label)
{
    return label ? label->text() : QString();
}

} // namespace

FormLastPlayed::FormLastPlayed()
    : Form(QStringLiteral("FormLastPlayed"))
{ }

void FormLastPlayed::LastplayedWriteini()
{
    const MovieWindow source = MovieWindows::showingMovie();
    RecordedPlay play;
    play.currentFrame = captionOf(source.currentFrame);
    play.totalFrames = captionOf(source.lastFrame);
    play.path = playerState().MoviePath;
    play.at = TimeSource::current().now();
    play.percentLoaded = source.player ? source.player->PercentLoaded() : 0;
    RecoveryRecord::write(play);
}

QWidget *FormLastPlayed::createWindow()
{
    m_widened = false;
    QWidget *window = DialogParts::createToolWindow(this, clientWidth, clientHeight, dialogBack);
    window->setWindowTitle(QStringLiteral("Abnormally Closed File"));

    auto *info = new QPlainTextEdit(window);
    info->setObjectName(QStringLiteral("TextInfo"));
    info->setReadOnly(true);
    info->setLineWrapMode(QPlainTextEdit::NoWrap);
    info->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(true);
    info->setFont(font);
    place(info, 50, 50, 3255, 1455);

    addButton(window, "CContinue", "Continue", 50, 1560, &FormLastPlayed::CContinue_Click);
    addButton(window, "Creplay", "Replay", 1700, 1560, &FormLastPlayed::Creplay_Click);
    addButton(window, "Cskip", "Skip", 50, 2040, &FormLastPlayed::Cskip_Click);
    addButton(window, "CPreview", "Preview", 1700, 2040, &FormLastPlayed::CPreview_Click);

    // Right of the inside: seen once Preview widens the window.
    auto *preview = new MoviePlayer(window);
    preview->setObjectName(QStringLiteral("SwfPreview"));
    place(preview, 3480, 45, 3015, 2350);
    return window;
}

XpCmdButton *FormLastPlayed::addButton(QWidget *window, const char *name, const char *caption,
                                       int left, int top, void (FormLastPlayed::*handler)())
{
    auto *button = new XpCmdButton(
        QString::fromLatin1(name), window,
        DesignProperties {{QStringLiteral("Left"), left},
                          {QStringLiteral("Top"), top},
                          {QStringLiteral("Width"), 1575},
                          {QStringLiteral("Height"), 375},
                          {QStringLiteral("Caption"), QString::fromLatin1(caption)}});
    connect(button, &XpCmdButton::Click, this, handler);
    return button;
}

template<class Control> Control *FormLastPlayed::control(const char *name)
{
    QWidget *w = window();
    return w ? w->findChild<Control *>(QString::fromLatin1(name)) : nullptr;
}

QPlainTextEdit *FormLastPlayed::TextInfo()
{
    return control<QPlainTextEdit>("TextInfo");
}

XpCmdButton *FormLastPlayed::CContinue()
{
    return control<XpCmdButton>("CContinue");
}

XpCmdButton *FormLastPlayed::Creplay()
{
    return control<XpCmdButton>("Creplay");
}

XpCmdButton *FormLastPlayed::Cskip()
{
    return control<XpCmdButton>("Cskip");
}

XpCmdButton *FormLastPlayed::CPreview()
{
    return control<XpCmdButton>("CPreview");
}

MoviePlayer *FormLastPlayed::SwfPreview()
{
    return control<MoviePlayer>("SwfPreview");
}

void FormLastPlayed::Form_Load()
{
    LoadWindowPosition(*this, positionNumber);
    ReadLastPlayed();
    ShowLastPlayedInfo();
    LanguageFormLastPlayed();
}

void FormLastPlayed::Form_Unload()
{
    // While full screen shows the movie, the main window stays behind it; at exit it is going.
    if (!Form::shuttingDown() && !MovieWindows::showingMovie().fullScreen)
        mainForm().Show();
    SaveWindowPosition(*this, positionNumber);
}

void FormLastPlayed::ReadLastPlayed()
{
    const RecoveredPlay play = RecoveryRecord::read();
    m_Path = play.path;
    m_Currentframe = play.currentFrame;
    m_Totalframes = play.totalFrames;
    m_Time = play.time;
    m_Date = play.date;
    m_Percentage = play.percentage;
    m_PercentageText = play.percentageText;
}

void FormLastPlayed::ShowLastPlayedInfo()
{
    // A percentage that is no number shows as it was read.
    const QString loaded =
        m_Percentage ? QString::number(*m_Percentage) + QLatin1Char('%') : m_PercentageText;
    const QStringList lines {
        QStringLiteral("Address:  ") + m_Path,
        QStringLiteral("Frames: %1/%2").arg(m_Currentframe).arg(m_Totalframes),
        QStringLiteral("Time: ") + m_Time,
        QStringLiteral("Date: ") + m_Date,
        QStringLiteral("Loaded: ") + loaded,
    };
    if (QPlainTextEdit *info = TextInfo())
        info->setPlainText(lines.join(QLatin1Char('\n')));
}

void FormLastPlayed::OpenLastPlayedFile()
{
    mainForm().openMoviePathUnrecorded();
}

void FormLastPlayed::reopenRecordedMovie()
{
    // The movie goes to the main window, so full screen gives it back first.
    MovieWindows::leaveFullScreen();
    mainForm().Show();
    playerState().MoviePath = m_Path;
    if (m_Path.startsWith(QLatin1String("http")))
        openRecordedAddress();
    else
        OpenLastPlayedFile();
}

void FormLastPlayed::openRecordedAddress()
{
    if (auto *dialog = ProgramWindows::get<FormOpen_URL>(QStringLiteral("FormOpen_URL")))
        dialog->URL_Open(playerState().MoviePath);
    else
        OpenLastPlayedFile();
}

void FormLastPlayed::CContinue_Click()
{
    reopenRecordedMovie();
    if (MoviePlayer *player = mainForm().Player1()) {
        player->GotoFrame(m_Currentframe);
        player->Play();
    }
    Unload();
}

void FormLastPlayed::Creplay_Click()
{
    reopenRecordedMovie();
    Unload();
}

void FormLastPlayed::Cskip_Click()
{
    Unload();
}

void FormLastPlayed::CPreview_Click()
{
    m_widened = true;
    fitWidth();
    if (MoviePlayer *preview = SwfPreview()) {
        preview->setMovie(m_Path);
        preview->GotoFrame(m_Currentframe);
    }
}

void FormLastPlayed::fitWidth()
{
    QWidget *w = loadedWindow();
    if (!w || !m_widened)
        return;
    // The frame is known once the window has been shown; until then it counts as none.
    const int frame = w->frameGeometry().width() - w->width();
    const int inside = std::max(1, Twips::toPixels(widenedOuterWidth) - frame);
    if (w->width() != inside)
        w->setFixedSize(inside, w->height());
}

bool FormLastPlayed::windowEvent(QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Move)
        fitWidth();
    return false;
}
