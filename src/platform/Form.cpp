#include "platform/Form.h"

#include "platform/Twips.h"
#include "platform/VbTimer.h"

#include <QCloseEvent>
#include <QEventLoop>

#include <functional>

namespace {
bool shutdownBegun = false;
}

QList<Form *> &forms()
{
    static QList<Form *> all;
    return all;
}

FormWindow::FormWindow(Form *form)
    : m_form(form)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

bool FormWindow::event(QEvent *event)
{
    if (m_form && m_form->m_window == this && m_form->windowEvent(event))
        return true;
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        // The window manager may add the frame some time after the window shows.
        if (m_form && m_form->m_window == this)
            m_form->applyPendingOuterSize();
        break;
    default:
        break;
    }
    return result;
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    if (m_form && m_form->m_window == this) {
        event->ignore(); // the form decides; Unload hides and deletes the window
        m_form->closeRequested();
        return;
    }
    QWidget::closeEvent(event);
}

Form::Form(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
    setObjectName(name);
    forms().append(this);
}

Form::~Form()
{
    forms().removeAll(this);
    delete m_window.data();
}

bool Form::shuttingDown()
{
    return shutdownBegun;
}

void Form::setShuttingDown(bool on)
{
    shutdownBegun = on;
}

bool Form::Load()
{
    if (m_window)
        return true;
    if (shutdownBegun || m_loading)
        return m_loading;
    m_loading = true;
    QWidget *window = createWindow();
    window->setObjectName(m_name);
    window->hide();
    m_window = window;
    Form_Load();
    m_loading = false;
    if (m_window)
        Q_EMIT loaded();
    return m_window != nullptr;
}

void Form::Unload()
{
    if (!m_window || m_unloading)
        return;
    m_unloading = true;
    Form_Unload();
    QWidget *window = m_window;
    m_window = nullptr;
    // Timers and controls may still be inside their own handlers: silence, hide, delete later.
    for (VbTimer *timer : window->findChildren<VbTimer *>())
        timer->setEnabled(false);
    window->hide();
    window->deleteLater();
    m_unloading = false;
    Q_EMIT unloaded();
}

QWidget *Form::window()
{
    return Load() ? m_window.data() : nullptr;
}

bool Form::windowEvent(QEvent *)
{
    return false;
}

void Form::closeRequested()
{
    Unload();
}

QSize Form::frameExtra() const
{
    // Unknown (none) until the window has been shown; Qt keeps the last frame while it is
    // hidden, so a hidden window's outer size stays what it was when it showed.
    if (!m_window)
        return QSize(0, 0);
    const QRect frame = m_window->frameGeometry();
    return frame.size() - m_window->size();
}

bool Form::Visible()
{
    QWidget *w = window();
    return w && w->isVisible();
}

void Form::setVisible(bool visible)
{
    if (QWidget *w = window())
        w->setVisible(visible);
}

void Form::Show()
{
    if (QWidget *w = window()) {
        w->show();
        w->raise();
    }
}

void Form::ShowModal()
{
    QWidget *w = window();
    if (!w)
        return;
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QEventLoop loop;
    QPointer<QWidget> guard(w);
    const auto quitWhenGone = [&] {
        if (!guard || !guard->isVisible() || guard != m_window)
            loop.quit();
    };
    QMetaObject::Connection unloadConnection =
        connect(this, &Form::unloaded, &loop, &QEventLoop::quit);
    // A hidden window ends the modal loop as well.
    struct HideWatcher : QObject
    {
        std::function<void()> check;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Hide)
                check();
            return QObject::eventFilter(o, e);
        }
    } watcher;
    watcher.check = quitWhenGone;
    w->installEventFilter(&watcher);
    loop.exec();
    disconnect(unloadConnection);
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(Qt::NonModal);
    }
}

void Form::Hide()
{
    if (QWidget *w = window())
        w->hide();
}

void Form::SetFocus()
{
    if (QWidget *w = window()) {
        w->activateWindow();
        w->setFocus();
    }
}

WId Form::hWnd()
{
    QWidget *w = window();
    return w ? w->winId() : 0;
}

int Form::Left()
{
    QWidget *w = window();
    return w ? Twips::fromPixels(w->pos().x()) : 0;
}

int Form::Top()
{
    QWidget *w = window();
    return w ? Twips::fromPixels(w->pos().y()) : 0;
}

int Form::Width()
{
    QWidget *w = window();
    return w ? Twips::fromPixels(w->width() + frameExtra().width()) : 0;
}

int Form::Height()
{
    QWidget *w = window();
    return w ? Twips::fromPixels(w->height() + frameExtra().height()) : 0;
}

void Form::setLeft(int twips)
{
    if (QWidget *w = window())
        w->move(Twips::toPixels(twips), w->pos().y());
}

void Form::setTop(int twips)
{
    if (QWidget *w = window())
        w->move(w->pos().x(), Twips::toPixels(twips));
}

void Form::setWidth(int twips)
{
    if (QWidget *w = window()) {
        w->resize(std::max(0, Twips::toPixels(twips) - frameExtra().width()), w->height());
        m_pendingOuter.setWidth(w->isVisible() ? -1 : Twips::toPixels(twips));
    }
}

void Form::setHeight(int twips)
{
    if (QWidget *w = window()) {
        w->resize(w->width(), std::max(0, Twips::toPixels(twips) - frameExtra().height()));
        m_pendingOuter.setHeight(w->isVisible() ? -1 : Twips::toPixels(twips));
    }
}

void Form::applyPendingOuterSize()
{
    // An outer size set while hidden did not know the frame; take the frame off once it is
    // known and the window is in its normal state.
    if (!m_window || (m_pendingOuter.width() < 0 && m_pendingOuter.height() < 0))
        return;
    const QSize extra = frameExtra();
    if (extra.isNull() || !m_window->isVisible() || m_window->windowState() != Qt::WindowNoState)
        return;
    const QSize pending = m_pendingOuter;
    m_pendingOuter = QSize();
    QSize size = m_window->size();
    if (pending.width() >= 0)
        size.setWidth(std::max(0, pending.width() - extra.width()));
    if (pending.height() >= 0)
        size.setHeight(std::max(0, pending.height() - extra.height()));
    m_window->resize(size);
}

void Form::Move(int left, int top)
{
    if (QWidget *w = window())
        w->move(Twips::toPixels(left), Twips::toPixels(top));
}

int Form::ScaleWidth()
{
    QWidget *w = window();
    return w ? Twips::fromPixels(w->width()) : 0;
}

int Form::ScaleHeight()
{
    QWidget *w = window();
    return w ? Twips::fromPixels(w->height()) : 0;
}

QString Form::Caption()
{
    QWidget *w = window();
    return w ? w->windowTitle() : QString();
}

void Form::setCaption(const QString &caption)
{
    if (QWidget *w = window())
        w->setWindowTitle(caption);
}

int Form::WindowState()
{
    QWidget *w = window();
    if (!w)
        return 0;
    const Qt::WindowStates states = w->windowState();
    if (states & Qt::WindowMinimized)
        return 1;
    if (states & Qt::WindowMaximized)
        return 2;
    return 0;
}

void Form::setWindowState(int state)
{
    QWidget *w = window();
    if (!w)
        return;
    switch (state) {
    case 1:
        w->setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        w->setWindowState(Qt::WindowMaximized);
        break;
    default:
        w->setWindowState(Qt::WindowNoState);
        break;
    }
}
