#pragma once

#include "controls/DesignProperties.h"
#include "controls/ImageButtonArt.h"

#include <QWidget>

class VbTimer;

// The family of image buttons: a button without a caption, drawn from a normal, a hover and a
// pressed picture shown at their own size on the button face (never stretched; what does not
// fit is clipped). Moving over the normal picture starts hover and a 1 ms watch; a press on the
// hover picture (any mouse button), or on the normal picture of a button that appeared under a
// pointer that has not moved since, shows the pressed picture and raises the member's press
// events; its release, wherever it happens, raises the member's release events; the watch ends
// hover once the window under the pointer is another one. Every event is raised after the look
// has changed. Each member is a class of its own in ImageButtons, with its own events.
// Design values: only the geometry of DesignProperties::applyExtender.
class ImageButton : public QWidget
{
    Q_OBJECT
public:
    enum class Look {
        Normal, // the normal picture, no watch
        Hover, // the hover picture, watched
        Pressed, // the pressed picture, watched
        LeftWhileHeld, // the normal picture while the press goes on elsewhere
    };

    Look look() const { return m_look; }
    bool isHoverTracking() const;
    const ImageButtonArt::Pictures &pictures() const { return m_pictures; }
    QRect normalPictureRect() const;
    QRect hoverPictureRect() const;

    QSize sizeHint() const override { return m_pictures.hover.size(); }

Q_SIGNALS:
    void Click();

protected:
    ImageButton(const QString &name, QWidget *parent, const DesignProperties &design,
                ImageButtonArt::Glyph glyph);

    virtual void raisePressEvents() { }
    // The member's release events in its own order; the default raises Click.
    virtual void raiseReleaseEvents() { Q_EMIT Click(); }

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void startHover();
    void watchTick();
    void dropLostPress(Qt::MouseButtons held);
    bool pointerOverMe() const;
    void setLook(Look look);

    ImageButtonArt::Pictures m_pictures;
    VbTimer *m_watch;
    Look m_look = Look::Normal;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
};

// The members. Each raises Click on release unless its class says otherwise.
namespace ImageButtons {

// Pause.
class Cpause : public ImageButton
{
    Q_OBJECT
public:
    explicit Cpause(const QString &name, QWidget *parent = nullptr,
                    const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::Pause)
    { }
};

// Play.
class Cplay : public ImageButton
{
    Q_OBJECT
public:
    explicit Cplay(const QString &name, QWidget *parent = nullptr,
                   const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::Play)
    { }
};

// One frame back.
class Cback : public ImageButton
{
    Q_OBJECT
public:
    explicit Cback(const QString &name, QWidget *parent = nullptr,
                   const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::Back)
    { }
};

// One frame forward.
class Cforward : public ImageButton
{
    Q_OBJECT
public:
    explicit Cforward(const QString &name, QWidget *parent = nullptr,
                      const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::Forward)
    { }
};

// Replay.
class Creplay : public ImageButton
{
    Q_OBJECT
public:
    explicit Creplay(const QString &name, QWidget *parent = nullptr,
                     const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::Replay)
    { }
};

// Stop.
class Cstop : public ImageButton
{
    Q_OBJECT
public:
    explicit Cstop(const QString &name, QWidget *parent = nullptr,
                   const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::Stop)
    { }
};

// Show all.
class Cshowall : public ImageButton
{
    Q_OBJECT
public:
    explicit Cshowall(const QString &name, QWidget *parent = nullptr,
                      const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::ShowAll)
    { }
};

// Full screen.
class Fullscreen : public ImageButton
{
    Q_OBJECT
public:
    explicit Fullscreen(const QString &name, QWidget *parent = nullptr,
                        const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::Fullscreen)
    { }
};

// The speed dialog.
class Speed : public ImageButton
{
    Q_OBJECT
public:
    explicit Speed(const QString &name, QWidget *parent = nullptr,
                   const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::Speed)
    { }
};

// Hide the toolbar (upright strip).
class Hidetb : public ImageButton
{
    Q_OBJECT
public:
    explicit Hidetb(const QString &name, QWidget *parent = nullptr,
                    const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::HideToolbar)
    { }
};

// Show the toolbar again (flat strip).
class Showtb : public ImageButton
{
    Q_OBJECT
public:
    explicit Showtb(const QString &name, QWidget *parent = nullptr,
                    const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::ShowToolbar)
    { }
};

// Members that report the press as well: MouseDown on press; Click, then MouseUp on release.
class HoldButton : public ImageButton
{
    Q_OBJECT
Q_SIGNALS:
    void MouseDown();
    void MouseUp();

protected:
    using ImageButton::ImageButton;
    void raisePressEvents() override { Q_EMIT MouseDown(); }
    void raiseReleaseEvents() override;
};

class Czoomin : public HoldButton
{
    Q_OBJECT
public:
    explicit Czoomin(const QString &name, QWidget *parent = nullptr,
                     const DesignProperties &design = {})
        : HoldButton(name, parent, design, ImageButtonArt::Glyph::ZoomIn)
    { }
};

class Czoomout : public HoldButton
{
    Q_OBJECT
public:
    explicit Czoomout(const QString &name, QWidget *parent = nullptr,
                      const DesignProperties &design = {})
        : HoldButton(name, parent, design, ImageButtonArt::Glyph::ZoomOut)
    { }
};

class Cmenu : public HoldButton
{
    Q_OBJECT
public:
    explicit Cmenu(const QString &name, QWidget *parent = nullptr,
                   const DesignProperties &design = {})
        : HoldButton(name, parent, design, ImageButtonArt::Glyph::Menu)
    { }
};

// Open a movie file: Click, then MouseUp on release.
class Open1 : public ImageButton
{
    Q_OBJECT
public:
    explicit Open1(const QString &name, QWidget *parent = nullptr,
                   const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::Open)
    { }

Q_SIGNALS:
    void MouseUp();

protected:
    void raiseReleaseEvents() override;
};

// The narrow strip beside Open1 that opens the open menu: MouseUp, then Click, then AfterClick
// on release.
class Open2 : public ImageButton
{
    Q_OBJECT
public:
    explicit Open2(const QString &name, QWidget *parent = nullptr,
                   const DesignProperties &design = {})
        : ImageButton(name, parent, design, ImageButtonArt::Glyph::OpenMenu)
    { }

Q_SIGNALS:
    void MouseUp();
    void AfterClick();

protected:
    void raiseReleaseEvents() override;
};

} // namespace ImageButtons
