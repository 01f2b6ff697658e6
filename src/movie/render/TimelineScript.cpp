/*
 * Turns the tags of one timeline into a TimelineScript: frames holding commands, actions and
 * sounds, plus the labels and the stream head. decode walks the tags and closes a frame at each
 * ShowFrame, handing placement tags to decodePlace, which fills a PlaceCommand field by field. The
 * readers consume bytes strictly in the order the format lays them out, so a wrong length in one
 * field shifts all that follow. Broken tags are dropped singly and the walk goes on.
 */
#include "movie/render/TimelineScript.h"

#include <algorithm>

namespace TimelineTags {

// Steps over a filter list by the size of each entry. An unknown id has no known size, so the rest
// of the list cannot be found and the result is false.
bool skipFilterList(SwfStream &in)
{
    const int count = in.readU8();
    for (int i = 0; i < count && in.ok(); ++i) {
        const int id = in.readU8();
        switch (id) {
        case 0:
            in.skip(23);
            break;
        case 1:
            in.skip(9);
            break;
        case 2:
            in.skip(15);
            break;
        case 3:
            in.skip(27);
            break;
        case 4:
        case 7: {
            const int colours = in.readU8();
            // The size depends on the colour count just read: 3 colours take 5 * 3 + 19 = 34 more
            // bytes.
            in.skip(5 * colours + 19);
            break;
        }
        case 5: {
            const int columns = in.readU8();
            const int rows = in.readU8();
            // Depends on the matrix: 3 by 3 takes 13 + 4 * 9 = 49 bytes after the two dimensions.
            in.skip(13 + 4 * columns * rows);
            break;
        }
        case 6:
            in.skip(80);
            break;
        default:
            return false;
        }
    }
    return in.ok();
}

namespace {

// Reads the body shared by tags 26 and 70; the second flag byte exists only in 70. On false the
// command may be partly filled. classBeforeImage chooses between the two layouts that decodePlace
// tries.
bool decodePlaceFields(SwfStream &in, quint16 code, int swfVersion, bool classBeforeImage,
                       PlaceCommand *command)
{
    const quint8 flags = in.readU8();
    const quint8 flags2 = code == 70 ? in.readU8() : 0;
    command->depth = in.readU16();
    command->move = flags & 0x01;
    const bool hasCharacter = flags & 0x02;
    // Read just to get past it; the name is not kept.
    if (code == 70 && ((flags2 & 0x08) || (classBeforeImage && (flags2 & 0x10) && hasCharacter)))
        in.readString(swfVersion); // class name
    if (hasCharacter)
        command->characterId = in.readU16();
    if (flags & 0x04)
        command->matrix = in.readMatrix();
    if (flags & 0x08)
        command->colorTransform = SwfColorTransform::read(in, true);
    if (flags & 0x10)
        command->ratio = in.readU16();
    if (flags & 0x20)
        command->name = in.readString(swfVersion);
    if (flags & 0x40)
        command->clipDepth = in.readU16();
    // Up to here a short read makes the whole command invalid.
    if (!in.ok())
        return false;
    if (code != 70) {
        if (flags & 0x80)
            command->clipActions = readClipActions(in, swfVersion);
        return true;
    }
    // Later fields are optional extras: a broken one keeps what came before.
    if (flags2 & 0x01) {
        FilterListPtr filters = readFilterList(in);
        // Where a broken filter list ends is unknown, so the fields after it cannot be located
        // either and reading stops with what is there.
        if (!filters)
            return true;
        command->filters = std::move(filters);
    }
    if ((flags2 & 0x02) && in.remaining() > 0)
        command->blendMode = in.readU8();
    if ((flags2 & 0x04) && in.remaining() > 0)
        in.readU8(); // bitmap cache
    if ((flags2 & 0x20) && in.remaining() > 0)
        command->visible = in.readU8() != 0;
    if ((flags2 & 0x40) && in.remaining() >= 4)
        in.skip(4); // opaque background
    if (flags & 0x80)
        command->clipActions = readClipActions(in, swfVersion);
    return true;
}

} // namespace

FilterListPtr readFilterList(SwfStream &in)
{
    auto filters = std::make_shared<FilterList>();
    if (!Filters::parse(in, filters.get()))
        return nullptr;
    return filters;
}

// Reads records until one with no events, a broken one, or the end of the data. Whole records read
// before a broken one are kept, and a list with none comes back as null.
ClipActionsPtr readClipActions(SwfStream &in, int swfVersion)
{
    // From version 6 the event flags take 32 bits, before that 16. Reading the wrong width would
    // misplace every record after it.
    const bool wide = swfVersion >= 6;
    auto readFlags = [&in, wide]() -> quint32 { return wide ? in.readU32() : in.readU16(); };
    in.readU16(); // reserved
    readFlags(); // the union of all records' events
    auto actions = std::make_shared<ClipActions>();
    while (in.ok() && in.remaining() > 0) {
        ClipAction action;
        action.events = readFlags();
        if (!in.ok() || action.events == 0)
            break;
        const quint32 size = in.readU32();
        if (!in.ok() || size > quint32(in.remaining()))
            break; // a record that claims more than the tag holds ends the list
        // The size, not the actions, says where the next record starts.
        SwfStream record(in.readView(size));
        // The key code is counted in the record's size: a size of 10 leaves 9 bytes of actions.
        // With a size of 0 this read fails and the list ends.
        if (action.events & ClipEvent::KeyPress)
            action.keyCode = record.readU8();
        if (!record.ok())
            break;
        action.actions = ActionBlock {record.readBytes(record.remaining()), swfVersion};
        actions->append(std::move(action));
    }
    if (actions->isEmpty())
        return nullptr;
    return actions;
}

bool decodePlace(quint16 code, QByteArrayView payload, int swfVersion, PlaceCommand *command)
{
    SwfStream in(payload);
    switch (code) {
    case 4:
        command->characterId = in.readU16();
        command->depth = in.readU16();
        command->matrix = in.readMatrix();
        if (in.ok() && in.remaining() > 0)
            command->colorTransform = SwfColorTransform::read(in, false);
        return in.ok();
    case 5:
        command->remove = true;
        // The character id is skipped, as removal goes by depth alone.
        in.readU16();
        command->depth = in.readU16();
        return in.ok();
    case 28:
        command->remove = true;
        command->depth = in.readU16();
        return in.ok();
    case 66: // SetTabIndex: a move that only gives the object its tab index
        command->move = true;
        command->depth = in.readU16();
        command->tabIndex = in.readU16();
        return in.ok();
    case 26:
        return decodePlaceFields(in, code, swfVersion, false, command);
    case 70: {
        // The published layout puts a class name before the character whenever the image flag
        // is set with a character; writers give one only with the class-name flag. Take the
        // reading that ends where the tag does, the writers' one when both or neither do.
        const quint8 flags = payload.size() > 0 ? quint8(payload[0]) : 0;
        const quint8 flags2 = payload.size() > 1 ? quint8(payload[1]) : 0;
        // The two readings differ only here: image flag and character present, class-name flag
        // absent.
        const bool ambiguous = (flags2 & 0x10) && (flags & 0x02) && !(flags2 & 0x08);
        // Each attempt fills its own copy, so fields from a failed reading do not leak into the
        // other. Copying from *command keeps the tagIndex the caller has set.
        PlaceCommand plain = *command;
        const bool plainOk = decodePlaceFields(in, code, swfVersion, false, &plain);
        if (ambiguous && !(plainOk && in.remaining() == 0)) {
            SwfStream again(payload);
            PlaceCommand published = *command;
            if (decodePlaceFields(again, code, swfVersion, true, &published) &&
                again.remaining() == 0) {
                *command = std::move(published);
                return true;
            }
        }
        *command = std::move(plain);
        return plainOk;
    }
    default:
        return false;
    }
}

} // namespace TimelineTags

// An exact match wins over one that differs in case. Returns -1 when no label fits, which callers
// must check before using it as a frame.
int TimelineScript::frameOfLabel(const QString &label) const
{
    const auto exact = labels.constFind(label);
    if (exact != labels.constEnd())
        return exact.value();
    for (auto it = labels.constBegin(); it != labels.constEnd(); ++it) {
        if (it.key().compare(label, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return -1;
}

// Decodes the main timeline or a nested one. A tagIndex of 0 or more is given to all commands in
// place of their position in tags, so that characters are checked against a single point in the
// movie's own tag order.
TimelineScript TimelineScript::decode(const SwfMovie &movie, const QVector<SwfTag> &tags,
                                      int tagIndex)
{
    TimelineScript script;
    const int version = movie.header.version;
    bool avm2 = false; // such movies keep their code in DoABC; DoAction is not run
    // Searches the whole movie's tags, not those passed in, and does so first, because the answer
    // decides whether the action tags below are kept.
    for (const SwfTag &tag : movie.tags) {
        if (tag.code == 69 && tag.length >= 1 && tag.offset + tag.length <= movie.body.size())
            avm2 = movie.payload(tag)[0] & 0x08;
    }
    FrameScript current;
    bool pending = false; // control tags seen since the last ShowFrame
    for (int index = 0; index < tags.size(); ++index) {
        const SwfTag &tag = tags[index];
        // A tag reaching past the body is skipped before its payload is viewed.
        if (tag.offset < 0 || tag.length < 0 || tag.offset + tag.length > movie.body.size())
            continue;
        const QByteArrayView payload = movie.payload(tag);
        switch (tag.code) {
        case 1:
            script.frames.append(std::move(current));
            // The frame was moved from, so a fresh one is needed before more is added.
            current = FrameScript {};
            pending = false;
            break;
        case 4:
        case 5:
        case 26:
        case 28:
        case 66:
        case 70: {
            PlaceCommand command;
            command.tagIndex = tagIndex >= 0 ? tagIndex : index;
            if (TimelineTags::decodePlace(tag.code, payload, version, &command))
                current.commands.append(std::move(command));
            // Set even when the command could not be decoded: the tag still counts as content of a
            // frame.
            pending = true;
            break;
        }
        case 59: // DoInitAction: the sprite id, then the code
            if (!avm2 && payload.size() > 2)
                current.initActions.append(ActionBlock {payload.sliced(2).toByteArray(), version});
            pending = true;
            break;
        case 12:
            if (!avm2)
                current.actions.append(ActionBlock {payload.toByteArray(), version});
            pending = true;
            break;
        case 15: { // StartSound
            SwfStream in(payload);
            SoundCommand sound;
            sound.soundId = in.readU16();
            sound.info = SoundInfo::read(in);
            if (in.ok())
                current.sounds.append(sound);
            pending = true;
            break;
        }
        case 18: // SoundStreamHead
        case 45: { // SoundStreamHead2
            SoundStreamHead head;
            // The first head that parses stays; later ones are ignored.
            if (!script.streamHead && SoundStreamHead::parse(payload, &head))
                script.streamHead = head;
            break;
        }
        case 19: { // SoundStreamBlock: at most one a frame
            const bool hasBlock = std::any_of(
                current.sounds.cbegin(), current.sounds.cend(),
                [](const SoundCommand &s) { return s.kind == SoundCommand::Kind::StreamBlock; });
            // Without a stream head the block is dropped. Only its place in the movie body is
            // recorded, not its bytes.
            if (!hasBlock && script.streamHead) {
                SoundCommand block;
                block.kind = SoundCommand::Kind::StreamBlock;
                block.offset = tag.offset;
                block.length = tag.length;
                current.sounds.append(block);
            }
            pending = true;
            break;
        }
        case 43: {
            SwfStream in(payload);
            const QString name = in.readString(version);
            // The first use of a name wins. The number of finished frames is the zero-based index
            // of the one being built: after two ShowFrame tags a label gets 2.
            if (!name.isEmpty() && !script.labels.contains(name))
                script.labels.insert(name, static_cast<int>(script.frames.size()));
            break;
        }
        default:
            break;
        }
    }
    // A timeline that never shows a frame still shows what it placed.
    if (pending && script.frames.isEmpty())
        script.frames.append(std::move(current));
    return script;
}
