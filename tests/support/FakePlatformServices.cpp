/*
 * Stands in for the desktop in tests. Message boxes and file dialogs are logged before they are
 * answered, so a test sees even those it gave no answer for; these get a fixed reply. Sound
 * outputs belong to whoever opened them and are only listed here.
 */
#include "FakePlatformServices.h"

#include <QWidget>

FakePlatformServices::FakePlatformServices()
    : folder(m_dir.path())
{
    installServices(this);
}

FakePlatformServices::~FakePlatformServices()
{
    // An output may outlive this object; without this its destructor would edit a list that is
    // gone.
    for (FakeAudioOutput *output : std::as_const(audioOutputs))
        output->detach();
    installServices(nullptr);
}

int FakePlatformServices::messageBox(const QString &text, int style, const QString &title)
{
    const Message message {text, style, title};
    messages << message;
    if (messageAnswer)
        return messageAnswer(message);
    // Bits outside the mask, such as an icon, have no say in the default answer.
    switch (style & MsgBox::buttonsMask) {
    case MsgBox::YesNo:
    case MsgBox::YesNoCancel:
        return MsgBox::Yes;
    case MsgBox::RetryCancel:
        return MsgBox::Retry;
    case MsgBox::AbortRetryIgnore:
        return MsgBox::Abort;
    default:
        return MsgBox::Ok;
    }
}

std::optional<QString> FakePlatformServices::openFileName(QWidget *, const QString &filter,
                                                          const QString &initialPath)
{
    fileDialogs << FileDialog {filter, initialPath};
    if (fileAnswers.isEmpty())
        return std::nullopt;
    return fileAnswers.takeFirst();
}

QWidget *FakePlatformServices::widgetAt(const QPoint &globalPos)
{
    return widgetAtAnswer ? widgetAtAnswer(globalPos) : nullptr;
}

void FakePlatformServices::setAlwaysOnTop(QWidget *window, bool onTop)
{
    topRequests << qMakePair(window, onTop);
    if (window)
        window->setProperty("zevraAlwaysOnTop", onTop);
}

std::unique_ptr<AudioOutput> FakePlatformServices::openAudioOutput(AudioSource *source)
{
    if (!hasAudioDevice)
        return nullptr;
    return std::make_unique<FakeAudioOutput>(source, &audioOutputs);
}
