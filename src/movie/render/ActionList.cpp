/*
 * Walks the records of a DoAction body in order and collects the few that steer a timeline. Codes
 * from 0x80 up carry a 16-bit length, and their body is taken as a whole before the code is looked
 * at, so a skipped action still leaves the stream at the next record. A zero code, the end of the
 * data or a body cut short ends the walk, and the actions read until then are returned.
 */
#include "movie/render/ActionList.h"

#include "movie/SwfStream.h"

ActionList parseDoAction(QByteArrayView payload, int swfVersion)
{
    ActionList actions;
    SwfStream in(payload);
    while (in.ok() && !in.atEnd()) {
        const quint8 code = in.readU8();
        if (code == 0x00)
            break;
        QByteArrayView body;
        if (code >= 0x80) {
            const quint16 length = in.readU16();
            body = in.readView(length);
            if (!in.ok())
                break;
        }
        // A stream of its own keeps an argument read from running on into the next record.
        SwfStream args(body);
        switch (code) {
        case 0x04:
            actions.append({FrameAction::Kind::NextFrame, 0, {}});
            break;
        case 0x05:
            actions.append({FrameAction::Kind::PreviousFrame, 0, {}});
            break;
        case 0x06:
            actions.append({FrameAction::Kind::Play, 0, {}});
            break;
        case 0x07:
            actions.append({FrameAction::Kind::Stop, 0, {}});
            break;
        case 0x08: // toggle quality
        case 0x09: // stop sounds
        case 0x83: // get URL
        case 0x8A: // wait for frame: the whole movie is loaded, so it never skips
            break;
        case 0x81: {
            // A body shorter than two bytes adds no jump, rather than one to frame 0.
            const int frame = args.readU16();
            if (args.ok())
                actions.append({FrameAction::Kind::GotoFrame, frame, {}});
            break;
        }
        case 0x8B:
            actions.append({FrameAction::Kind::SetTarget, 0, args.readString(swfVersion)});
            break;
        case 0x8C: {
            const QString label = args.readString(swfVersion);
            if (args.ok())
                actions.append({FrameAction::Kind::GotoLabel, 0, label});
            break;
        }
        default:
            return actions; // a stack-based operation: the rest depends on what we do not run
        }
    }
    return actions;
}
