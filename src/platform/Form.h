#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class Form;

// The top-level widget of a loaded form; it hands its events to the form first.
class FormWindow : public QWidget
{
public:
    explicit FormWindow(Form *form);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<Form> m_form;
};

// One window of the program. The object lives for the whole run and keeps its fields; the
// window itself (widget, controls, timers) exists only while the form is loaded. Using any
// standard property or method loads the form first: the window is created hidden and Form_Load
// runs. Geometry is in twips.
class Form : public QObject
{
    Q_OBJECT
public:
    explicit Form(const QString &name, QObject *parent = nullptr);
    ~Form() override;

    QString name() const { return m_name; }
    bool isLoaded() const { return m_window != nullptr; }
    bool isLoading() const { return m_loading; }

    // Loads the form when it is not loaded; false only once the program is shutting down.
    bool Load();
    // Runs Form_Unload, then destroys the window and its controls (never inside their own
    // event handlers: the widget is deleted later, after it has been hidden).
    void Unload();
    // The window, loading it first; nullptr only during shutdown.
    QWidget *window();
    // One of the window's controls by its name, loading the window first; nullptr during
    // shutdown or when it has no such control.
    template<typename T = QWidget> T *findControl(const QString &name)
    {
        QWidget *w = window();
        return w ? w->findChild<T *>(name) : nullptr;
    }

    bool Visible();
    void setVisible(bool visible);
    void Show();
    void ShowModal(); // returns when the window is hidden or unloaded
    void Hide();
    void SetFocus();
    WId hWnd();

    int Left();
    int Top();
    int Width(); // outer size
    int Height();
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    void Move(int left, int top);
    int ScaleWidth(); // inner size
    int ScaleHeight();

    QString Caption();
    void setCaption(const QString &caption);
    int WindowState(); // 0 normal, 1 minimised, 2 maximised
    void setWindowState(int state);

    // Once the main window's unload has begun, no window may be created again.
    static bool shuttingDown();
    static void setShuttingDown(bool on);

Q_SIGNALS:
    void loaded();
    void unloaded();

protected:
    // Builds the window with its controls and timers, hidden.
    virtual QWidget *createWindow() = 0;
    virtual void Form_Load() { }
    virtual void Form_Unload() { }
    // Events of the window, before the widget's own handling; true when handled.
    virtual bool windowEvent(QEvent *event);
    // The window's close box: unloads the form.
    virtual void closeRequested();

    QWidget *loadedWindow() const { return m_window; }

private:
    friend class FormWindow;
    QSize frameExtra() const;
    void applyPendingOuterSize();

    QString m_name;
    QPointer<QWidget> m_window;
    bool m_loading = false;
    bool m_unloading = false;
    QSize m_pendingOuter; // outer size in pixels asked for while hidden; -1 where not asked
};

// The program's windows, in the order they came into being.
QList<Form *> &forms();
