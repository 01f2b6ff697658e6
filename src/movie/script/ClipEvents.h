#pragma once

#include "movie/script/ActionBlock.h"

#include <QLatin1StringView>
#include <QVector>

#include <memory>

// The events a placed sprite can answer, as its clip actions flag them.
namespace ClipEvent {
enum : quint32 {
    Load = 0x1,
    EnterFrame = 0x2,
    Unload = 0x4,
    MouseMove = 0x8,
    MouseDown = 0x10,
    MouseUp = 0x20,
    KeyDown = 0x40,
    KeyUp = 0x80,
    Data = 0x100,
    Initialize = 0x200,
    Press = 0x400,
    Release = 0x800,
    ReleaseOutside = 0x1000,
    RollOver = 0x2000,
    RollOut = 0x4000,
    DragOver = 0x8000,
    DragOut = 0x10000,
    KeyPress = 0x20000,
    Construct = 0x40000,
    // Events that make a sprite act as a button for the pointer.
    ButtonLike = Press | Release | ReleaseOutside | RollOver | RollOut | DragOver | DragOut,
};

// The handler property a script sets for the event (onPress, ...); empty when there is none.
inline QLatin1StringView handlerName(quint32 event)
{
    switch (event) {
    case Load:
        return QLatin1StringView("onLoad");
    case EnterFrame:
        return QLatin1StringView("onEnterFrame");
    case Unload:
        return QLatin1StringView("onUnload");
    case MouseMove:
        return QLatin1StringView("onMouseMove");
    case MouseDown:
        return QLatin1StringView("onMouseDown");
    case MouseUp:
        return QLatin1StringView("onMouseUp");
    case KeyDown:
        return QLatin1StringView("onKeyDown");
    case KeyUp:
        return QLatin1StringView("onKeyUp");
    case Data:
        return QLatin1StringView("onData");
    case Press:
        return QLatin1StringView("onPress");
    case Release:
        return QLatin1StringView("onRelease");
    case ReleaseOutside:
        return QLatin1StringView("onReleaseOutside");
    case RollOver:
        return QLatin1StringView("onRollOver");
    case RollOut:
        return QLatin1StringView("onRollOut");
    case DragOver:
        return QLatin1StringView("onDragOver");
    case DragOut:
        return QLatin1StringView("onDragOut");
    default:
        return {};
    }
}
} // namespace ClipEvent

// One handler of a placed sprite: the events it answers and its code.
struct ClipAction
{
    quint32 events = 0;
    int keyCode = 0; // KeyPress: the key, coded as button conditions code keys
    ActionBlock actions;
};

using ClipActions = QVector<ClipAction>;
using ClipActionsPtr = std::shared_ptr<const ClipActions>;
