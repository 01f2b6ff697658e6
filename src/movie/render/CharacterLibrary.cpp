/*
 * Serves the characters of a movie by id, decoding each from its tag on the first request and
 * keeping the result. One pass over the tags notes where the definitions and their companion tags
 * lie; the lookups go from id to tag index to payload, then fill a cache of their own, failures
 * included. Shapes draw on bitmaps, texts and edit fields on fonts, so one request may fill
 * several caches. Shapes and morphs with many edges are built on the global thread pool, and their
 * callers get null or an older result until a later call collects the finished one. grow() swaps
 * in a longer movie and keeps the tag indexes and most caches, so earlier tags must keep their
 * places.
 */
#include "movie/render/CharacterLibrary.h"

#include "movie/SwfReader.h"
#include "movie/render/BitmapDecoder.h"
#include "movie/render/ShapeParser.h"

#include <algorithm>
#include <chrono>

namespace {

// Morph ratios kept per morph shape (a tween seldom uses more), fewer for big shapes so that
// no morph keeps more than about a million edges' worth of paths.
constexpr int morphCacheSize = 256;
constexpr qsizetype morphCacheEdges = 1 << 20;

// Missing doubles as the test for "defines no character": indexTagsFrom() leaves such tags out of
// the definitions. Other still claims its id, so a later tag cannot take it, but decodeGeometry()
// draws nothing for it.
CharacterLibrary::Kind kindOfTag(quint16 code)
{
    using Kind = CharacterLibrary::Kind;
    switch (code) {
    case 2:
    case 22:
    case 32:
    case 83:
        return Kind::Shape;
    case 46:
    case 84:
        return Kind::Morph;
    case 6:
    case 20:
    case 21:
    case 35:
    case 36:
    case 90:
        return Kind::Bitmap;
    case 39:
        return Kind::Sprite;
    case 11:
    case 33:
        return Kind::Text;
    case 37:
        return Kind::EditText;
    case 7:
    case 34:
        return Kind::Button;
    case 10:
    case 48:
    case 75:
        return Kind::Font;
    case 60:
        return Kind::Video;
    case 14: // sound
    case 87: // binary data
    case 91: // DefineFont4
        return Kind::Other;
    default:
        return Kind::Missing;
    }
}

} // namespace

// Gives the bit to test against ButtonRecord::states, whose low bits are up 0x01, over 0x02 and
// down 0x04. A button pressed and then left with the pointer (OutDown) shows its over records, and
// any other state falls back to the up records. The hit-area bit 0x08 is not returned, since those
// records are not drawn.
quint8 ButtonDefinition::shownRecords(quint8 state)
{
    switch (state) {
    case OverUp:
    case OutDown:
        return 0x02;
    case OverDown:
        return 0x04;
    default:
        return 0x01;
    }
}

// Appends to the button's records and conditions, so it expects a fresh definition. Data that
// breaks off keeps the records and conditions read before the break.
bool ButtonDefinition::parse(QByteArrayView payload, quint16 tagCode, int swfVersion, quint16 *id,
                             ButtonDefinition *button)
{
    SwfStream in(payload);
    *id = in.readU16();
    const bool version2 = tagCode == 34;
    qsizetype actionsAt = 0;
    if (version2) {
        button->trackAsMenu = in.readU8() & 0x01;
        // The offset counts from its own field, not from the payload's start. That field follows a
        // two-byte id and one flag byte, so it lies at 3, and an offset of 10 puts the actions at
        // 13. Offset 0 means no actions: actionsAt stays 0 and the condition loop below is not
        // entered.
        const qsizetype offsetField = in.pos();
        const quint16 offset = in.readU16();
        if (offset)
            actionsAt = offsetField + offset;
    }
    while (in.ok()) {
        // A zero flag byte ends the record list. The low four bits are the states the record
        // belongs to; 0x10 and 0x20 announce a filter list and a blend mode, which must be read in
        // that order for the next record to start at the right byte.
        const quint8 flags = in.readU8();
        if (flags == 0 || !in.ok())
            break;
        ButtonRecord record;
        record.states = flags & 0x0f;
        record.characterId = in.readU16();
        record.depth = in.readU16();
        record.matrix = in.readMatrix();
        if (version2) {
            record.colorTransform = SwfColorTransform::read(in, true);
            if (flags & 0x10) {
                record.filters = TimelineTags::readFilterList(in);
                // A list that cannot be read leaves the position of the next record unknown, so
                // reading stops and this record is dropped. An empty list is stored as null, so a
                // kept record has either no list or one with filters in it.
                if (!record.filters)
                    break;
                if (record.filters->isEmpty())
                    record.filters = nullptr;
            }
            if (flags & 0x20)
                record.blendMode = in.readU8();
        }
        if (in.ok())
            button->records.append(record);
    }
    // Records come in file order but are wanted from the lowest depth up. The stable sort leaves
    // records of equal depth in the order of the file.
    std::stable_sort(
        button->records.begin(), button->records.end(),
        [](const ButtonRecord &a, const ButtonRecord &b) { return a.depth < b.depth; });
    // The stream now stands just past the zero byte that ended the records, which is where the
    // actions of the older tag begin. A stream that failed before that byte gives no position to
    // trust, so the button gets no actions.
    if (!version2) {
        // The actions of a first-version button run on release inside it.
        if (in.ok())
            button->conditions.append(
                {ButtonCondition::OverDownToOverUp, 0,
                 ActionBlock {payload.sliced(in.pos()).toByteArray(), swfVersion}});
        return true;
    }
    // Each condition record gives its size; 0 marks the last, which runs to the end.
    qsizetype at = actionsAt;
    // Each round needs four bytes for the size and condition words. A size of 1 to 3 is refused
    // below, so `at` moves on by at least 4 each time.
    for (int guard = 0; at > 0 && at + 4 <= payload.size() && guard < 65536; ++guard) {
        SwfStream record(payload.sliced(at));
        const quint16 size = record.readU16();
        const quint16 conditions = record.readU16();
        // The size includes the four header bytes and is cut to the payload. With `at` 13, size 20
        // and a payload of 30 bytes, the end is 30 rather than 33 and the actions are 30 - 13 - 4
        // = 13 bytes.
        const qsizetype end = size ? std::min(payload.size(), at + size) : payload.size();
        // Without this check a size below 4 would give the slice below a negative length.
        if (end < at + 4)
            break;
        ButtonCondition condition;
        // The low nine bits are the pointer transitions and the upper seven the key code: 0x1A01
        // gives condition 0x001 and key 13.
        condition.conditions = conditions & 0x01ff;
        condition.key = conditions >> 9;
        condition.actions =
            ActionBlock {payload.sliced(at + 4, end - at - 4).toByteArray(), swfVersion};
        button->conditions.append(std::move(condition));
        if (!size)
            break;
        at += size;
    }
    return true;
}

CharacterLibrary::CharacterLibrary(std::shared_ptr<const SwfMovie> movie)
    : m_movie(std::move(movie))
{
    // With a single thread the decode-ahead tasks of all video streams run one after another.
    m_videoPool.setMaxThreadCount(1);
    indexTagsFrom(0);
}

// The new movie must begin with the same tags as the old one, because the index maps and the
// decoded characters are kept.
void CharacterLibrary::grow(std::shared_ptr<const SwfMovie> movie)
{
    // Taken before the movie is replaced, as indexing resumes at this tag. The min below covers a
    // new movie with fewer tags, for which there is nothing to add.
    const int known = int(m_movie->tags.size());
    // Video decoders read their pictures from the old movie's bytes: they start again from the
    // new one (and its new pictures).
    m_videoPool.waitForDone();
    m_videos.clear();
    m_videoFrames.reset();
    m_movie = std::move(movie);
    indexTagsFrom(std::min(known, int(m_movie->tags.size())));
    // The movie's own timeline gains frames; what is decoded of its characters stays true.
    m_root.reset();
}

// For each id or export name the first tag wins, also across calls from grow(). The maps hold tag
// indexes rather than pointers, so they stay valid when the movie object is replaced.
void CharacterLibrary::indexTagsFrom(int first)
{
    const SwfMovie &m = *m_movie;
    for (int i = first; i < m.tags.size(); ++i) {
        const SwfTag &tag = m.tags[i];
        // A tag needs two bytes for an id and must lie within the body, or the reads below would
        // leave it. JPEG tables (code 8) carry no id, so an empty one still counts as the first
        // and keeps later ones out.
        if (tag.offset < 0 || tag.length < 2 || tag.offset + tag.length > m.body.size()) {
            if (tag.code == 8 && m_jpegTables < 0 && tag.length >= 0)
                m_jpegTables = i;
            continue;
        }
        const QByteArrayView payload = m.payload(tag);
        // Little-endian: bytes 05 01 give 0x0105 = 261. For the tables and for the export list
        // (code 56) these bytes are not an id, and those branches do not use the value.
        const quint16 id = quint16(quint8(payload[0]) | (quint8(payload[1]) << 8));
        if (tag.code == 8) {
            if (m_jpegTables < 0)
                m_jpegTables = i;
        } else if (tag.code == 78) {
            SwfStream in(payload);
            in.readU16();
            const QRect grid = in.readRect();
            if (in.ok() && !m_scalingGrids.contains(id))
                m_scalingGrids.insert(id, QRectF(grid));
        } else if (tag.code == 56) {
            SwfStream in(payload);
            const int count = in.readU16();
            for (int n = 0; n < count && in.ok(); ++n) {
                const quint16 exported = in.readU16();
                // Names are folded here and again in exportedCharacter(), which makes the lookup
                // ignore case. Both places must fold alike.
                const QString name = in.readString(m.header.version).toCaseFolded();
                if (in.ok() && !name.isEmpty() && !m_exports.contains(name))
                    m_exports.insert(name, exported);
            }
        } else if (tag.code == 23) {
            // Colour, sound and font-info tags carry the id of the character they add to, so each
            // kind has a map of its own beside the definitions.
            if (!m_buttonColor.contains(id))
                m_buttonColor.insert(id, i);
        } else if (tag.code == 17) {
            if (!m_buttonSound.contains(id))
                m_buttonSound.insert(id, i);
        } else if (tag.code == 13 || tag.code == 62) {
            if (!m_fontInfo.contains(id))
                m_fontInfo.insert(id, i);
        } else if (kindOfTag(tag.code) != Kind::Missing && !m_definitions.contains(id)) {
            m_definitions.insert(id, i);
        }
    }
}

// The pointer leads into the current movie's tags; do not keep it past a grow().
const SwfTag *CharacterLibrary::definitionTag(quint16 id) const
{
    const auto it = m_definitions.constFind(id);
    return it == m_definitions.constEnd() ? nullptr : &m_movie->tags[it.value()];
}

// Returns 0 for a name that is not exported.
quint16 CharacterLibrary::exportedCharacter(const QString &name) const
{
    return m_exports.value(name.toCaseFolded(), 0);
}

CharacterLibrary::Kind CharacterLibrary::kind(quint16 id) const
{
    const SwfTag *tag = definitionTag(id);
    return tag ? kindOfTag(tag->code) : Kind::Missing;
}

// The function holds a plain pointer to the library and must not be called once the library is
// gone.
BitmapLookup CharacterLibrary::bitmapLookup()
{
    return [this](quint16 id) { return bitmap(id); };
}

QImage CharacterLibrary::bitmap(quint16 id)
{
    const auto cached = m_bitmaps.constFind(id);
    if (cached != m_bitmaps.constEnd())
        return cached.value();
    QImage image;
    const SwfTag *tag = definitionTag(id);
    if (tag && kindOfTag(tag->code) == Kind::Bitmap) {
        QByteArrayView tables;
        if (m_jpegTables >= 0)
            tables = m_movie->payload(m_movie->tags[m_jpegTables]);
        quint16 decodedId = 0;
        image = BitmapDecoder::decodeTag(tag->code, m_movie->payload(*tag), tables, &decodedId);
    }
    // A null image is stored too, so a bitmap that fails to decode, or an id that is no bitmap, is
    // not tried again on every draw.
    m_bitmaps.insert(id, image);
    return image;
}

// The font belongs to the cache, and null means the id is not a font. The id the parser reports is
// ignored, since the index already matched it.
const Font *CharacterLibrary::font(quint16 id)
{
    const auto cached = m_fonts.constFind(id);
    if (cached != m_fonts.constEnd())
        return cached.value().get();
    std::shared_ptr<Font> font;
    const SwfTag *tag = definitionTag(id);
    if (tag && kindOfTag(tag->code) == Kind::Font) {
        font = std::make_shared<Font>();
        quint16 decodedId = 0;
        // A font that does not parse stays as an object without glyphs: fontNamed() passes over
        // it, while an edit field can still take its name and style.
        if (!Font::parse(m_movie->payload(*tag), tag->code, &decodedId, font.get()))
            font->glyphs.clear();
        const auto info = m_fontInfo.constFind(id);
        // The oldest font tag has no character codes, so they come from its separate info tag.
        // Later font tags skip this step.
        if (tag->code == 10 && info != m_fontInfo.constEnd()) {
            const SwfTag &infoTag = m_movie->tags[info.value()];
            quint16 fontId = 0;
            Font::parseInfo(m_movie->payload(infoTag), infoTag.code, m_movie->header.version,
                            &fontId, &font->codes);
        }
    }
    m_fonts.insert(id, font);
    return font.get();
}

// Decodes fonts one by one until a match, so a name that nothing matches costs decoding all of
// them once. Bold and italic must match exactly, with no fallback to another style. Calling font()
// in the loop is fine because it fills m_fonts, not the map being walked.
const Font *CharacterLibrary::fontNamed(const QString &name, bool bold, bool italic)
{
    for (auto it = m_definitions.constBegin(); it != m_definitions.constEnd(); ++it) {
        if (kindOfTag(m_movie->tags[it.value()].code) != Kind::Font)
            continue;
        const Font *candidate = font(it.key());
        if (candidate && !candidate->glyphs.isEmpty() && candidate->bold == bold &&
            candidate->italic == italic && candidate->name.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return nullptr;
}

// The four sounds stand in the order of the button sound tag: leaving, entering, pressing,
// releasing. Other transitions have no sound. The size check also covers a button without a sound
// tag, whose list is empty, and a sound id of 0 means silence.
const SoundCommand *ButtonDefinition::soundOf(quint16 condition) const
{
    int index = -1;
    switch (condition) {
    case ButtonCondition::OverUpToIdle:
        index = 0;
        break;
    case ButtonCondition::IdleToOverUp:
        index = 1;
        break;
    case ButtonCondition::OverUpToOverDown:
        index = 2;
        break;
    case ButtonCondition::OverDownToOverUp:
        index = 3;
        break;
    default:
        break;
    }
    if (index < 0 || index >= sounds.size() || sounds[index].soundId == 0)
        return nullptr;
    return &sounds[index];
}

const ButtonDefinition *CharacterLibrary::button(quint16 id)
{
    const auto cached = m_buttons.constFind(id);
    if (cached != m_buttons.constEnd())
        return cached.value().get();
    std::shared_ptr<ButtonDefinition> button;
    const SwfTag *tag = definitionTag(id);
    if (tag && kindOfTag(tag->code) == Kind::Button) {
        button = std::make_shared<ButtonDefinition>();
        quint16 decodedId = 0;
        ButtonDefinition::parse(m_movie->payload(*tag), tag->code, m_movie->header.version,
                                &decodedId, button.get());
        // A first-version button takes its characters' colour from DefineButtonCxform.
        const auto color = m_buttonColor.constFind(id);
        // The tag holds one transform for the whole button, so it goes to every record. Records of
        // the newer tag were read with transforms of their own and are left alone.
        if (tag->code == 7 && color != m_buttonColor.constEnd()) {
            SwfStream in(m_movie->payload(m_movie->tags[color.value()]));
            in.readU16();
            const SwfColorTransform transform = SwfColorTransform::read(in, false);
            if (in.ok()) {
                for (ButtonRecord &record : button->records)
                    record.colorTransform = transform;
            }
        }
    }
    const auto sound = m_buttonSound.constFind(id);
    if (button && sound != m_buttonSound.constEnd()) {
        SwfStream in(m_movie->payload(m_movie->tags[sound.value()]));
        in.readU16();
        QVector<SoundCommand> sounds(4);
        for (SoundCommand &entry : sounds) {
            entry.soundId = in.readU16();
            // An entry with id 0 has no sound info after it; reading one would shift all entries
            // that follow.
            if (entry.soundId != 0)
                entry.info = SoundInfo::read(in);
        }
        // The sounds are taken as a full set of four or not at all.
        if (in.ok())
            button->sounds = sounds;
    }
    m_buttons.insert(id, button);
    return button.get();
}

VideoDecoder *CharacterLibrary::videoDecoder(quint16 id)
{
    const auto cached = m_videos.constFind(id);
    if (cached != m_videos.constEnd())
        return cached.value().get();
    std::shared_ptr<VideoDecoder> decoder;
    const SwfTag *tag = definitionTag(id);
    VideoStreamDefinition stream;
    if (tag && tag->code == 60 && VideoStreamDefinition::parse(m_movie->payload(*tag), &stream)) {
        // The pictures of all streams are gathered in one pass when the first valid stream is
        // requested, and grow() drops them so that the pass runs again over the new movie.
        if (!m_videoFrames) {
            m_videoFrames.emplace();
            const auto index = [this](const QVector<SwfTag> &tags) {
                for (const SwfTag &frame : tags) {
                    // Four bytes hold the stream id and the picture number; what follows them is
                    // the picture data.
                    if (frame.code != 61 || frame.length < 4)
                        continue;
                    SwfStream in(m_movie->payload(frame));
                    const quint16 streamId = in.readU16();
                    const int number = in.readU16();
                    auto &frames = (*m_videoFrames)[streamId];
                    if (!frames.contains(number)) // a repeated number keeps its first picture
                        frames.insert(number, m_movie->payload(frame).sliced(4));
                }
            };
            // The movie's own tags go first, so for the same stream and number their picture wins
            // over one inside a sprite. Sprites keep their tags within their payload and must be
            // parsed to reach them.
            index(m_movie->tags);
            for (const SwfTag &sprite : m_movie->tags) {
                if (sprite.code != 39)
                    continue;
                if (const auto timeline = SwfReader::parseSprite(*m_movie, sprite))
                    index(timeline->tags);
            }
        }
        decoder = std::make_shared<VideoDecoder>(stream, m_videoFrames->value(id));
    }
    m_videos.insert(id, decoder);
    return decoder.get();
}

QImage CharacterLibrary::videoPicture(quint16 id, quint16 ratio)
{
    VideoDecoder *decoder = videoDecoder(id);
    return decoder ? decoder->picture(ratio) : QImage();
}

// The task runs on the library's own pool, which grow() waits for before it replaces the bytes the
// decoder reads.
void CharacterLibrary::decodeVideoAhead(quint16 id)
{
    if (VideoDecoder *decoder = videoDecoder(id))
        decoder->decodeAhead(m_videoPool);
}

// The definition lives in its decoder, which grow() discards, so do not keep the pointer past
// that.
const VideoStreamDefinition *CharacterLibrary::videoStream(quint16 id)
{
    VideoDecoder *decoder = videoDecoder(id);
    return decoder ? &decoder->stream() : nullptr;
}

std::optional<QRectF> CharacterLibrary::scalingGrid(quint16 id) const
{
    const auto it = m_scalingGrids.constFind(id);
    if (it == m_scalingGrids.constEnd())
        return std::nullopt;
    return it.value();
}

// The reference holds until grow(), which drops the script so that the next call decodes it with
// the added frames.
const TimelineScript &CharacterLibrary::rootScript()
{
    if (!m_root)
        m_root = std::make_unique<TimelineScript>(TimelineScript::decode(*m_movie, m_movie->tags));
    return *m_root;
}

// Null means the id is not a sprite. A sprite whose tags cannot be parsed still gets a script,
// decoded from an empty tag list.
const TimelineScript *CharacterLibrary::spriteScript(quint16 id)
{
    const auto cached = m_sprites.constFind(id);
    if (cached != m_sprites.constEnd())
        return cached.value().get();
    std::shared_ptr<TimelineScript> script;
    const SwfTag *tag = definitionTag(id);
    if (tag && tag->code == 39) {
        const std::optional<SwfTimelineData> sprite = SwfReader::parseSprite(*m_movie, *tag);
        script = std::make_shared<TimelineScript>(TimelineScript::decode(
            *m_movie, sprite ? sprite->tags : QVector<SwfTag> {}, m_definitions.value(id)));
    }
    m_sprites.insert(id, script);
    return script.get();
}

// Null can mean that there is nothing to draw or that a large shape is still being built. In the
// second case the caller has to ask again, because the finished shape is moved into the cache by a
// later call here.
ShapeGeometryPtr CharacterLibrary::geometry(quint16 id)
{
    const auto cached = m_geometry.constFind(id);
    if (cached != m_geometry.constEnd())
        return cached.value();
    const auto building = m_building.find(id);
    if (building != m_building.end()) {
        // A wait of zero seconds only polls, so drawing is not held up by a build in progress.
        if (building->wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return nullptr;
        ShapeGeometryPtr geometry = building->get();
        m_building.erase(building);
        m_geometry.insert(id, geometry);
        return geometry;
    }
    // Insert first: a text whose font lookup comes back here cannot recurse.
    m_geometry.insert(id, nullptr);
    ShapeGeometryPtr geometry = decodeGeometry(id);
    // decodeGeometry() has handed the shape to a background task. The null placeholder must go, or
    // the cache lookup at the top would keep answering null and the finished shape would not be
    // collected.
    if (m_building.contains(id)) {
        m_geometry.remove(id);
        return nullptr;
    }
    m_geometry.insert(id, geometry);
    return geometry;
}

ShapeGeometryPtr CharacterLibrary::decodeGeometry(quint16 id)
{
    const SwfTag *tag = definitionTag(id);
    if (!tag)
        return nullptr;
    const QByteArrayView payload = m_movie->payload(*tag);
    quint16 decodedId = 0;
    switch (kindOfTag(tag->code)) {
    case Kind::Shape: {
        ShapeOutline outline;
        // A shape that breaks off midway keeps the edges read before the break.
        ShapeParser::parseDefineShape(payload, tag->code, bitmapLookup(), &decodedId, &outline);
        if (outline.edges.size() > largeShapeEdges) {
            // Chaining a million edges into contours takes more than a second. The task owns
            // the outline, so it may outlive the library.
            auto build = std::make_shared<std::packaged_task<ShapeGeometryPtr()>>(
                [outline = std::move(outline)] {
                    return std::make_shared<const ShapeGeometry>(buildShapeGeometry(outline));
                });
            // Dropping a future made by a packaged task does not wait for the task, so destroying
            // the library does not block on it.
            m_building.insert(id, build->get_future().share());
            // The task is held by a shared pointer because std::packaged_task cannot be copied,
            // while the pool may need a callable that can.
            QThreadPool::globalInstance()->start([build] { (*build)(); });
            return nullptr;
        }
        return std::make_shared<ShapeGeometry>(buildShapeGeometry(outline));
    }
    case Kind::Text: {
        StaticText text;
        StaticText::parse(payload, tag->code, &decodedId, &text);
        return std::make_shared<ShapeGeometry>(
            buildTextGeometry(text, [this](quint16 fontId) { return font(fontId); }));
    }
    case Kind::EditText: {
        const EditText *edit = editText(id);
        return edit ? editTextGeometry(*edit) : nullptr;
    }
    case Kind::Bitmap: {
        const QImage image = bitmap(id);
        if (image.isNull())
            return nullptr;
        ShapeGeometry geometry;
        ShapePart part;
        // Shapes measure in twips, 20 to the pixel: a 100 x 50 image becomes a rectangle of 2000 x
        // 1000, and the fill matrix scales the picture by the same factor. The brush is made after
        // the fill is complete, as it is derived from it.
        part.path.addRect(QRectF(0, 0, image.width() * 20.0, image.height() * 20.0));
        part.fill.type = FillStyle::Type::Bitmap;
        part.fill.bitmapId = id;
        part.fill.bitmap = image;
        part.fill.repeat = false;
        part.fill.matrix = QTransform::fromScale(20, 20);
        part.brush = part.fill.makeBrush();
        geometry.bounds = part.path.boundingRect();
        geometry.parts.append(part);
        return std::make_shared<ShapeGeometry>(geometry);
    }
    default:
        return nullptr;
    }
}

const EditText *CharacterLibrary::editText(quint16 id)
{
    const auto cached = m_editTexts.constFind(id);
    if (cached != m_editTexts.constEnd())
        return cached.value().get();
    std::shared_ptr<EditText> edit;
    const SwfTag *tag = definitionTag(id);
    if (tag && kindOfTag(tag->code) == Kind::EditText) {
        quint16 decodedId = 0;
        edit = std::make_shared<EditText>();
        // A field that does not parse is dropped and cached as null, unlike fonts and buttons,
        // which keep what was read.
        if (!EditText::parse(m_movie->payload(*tag), m_movie->header.version, &decodedId,
                             edit.get()))
            edit.reset();
    }
    m_editTexts.insert(id, edit);
    return edit.get();
}

// Nothing is cached here: each call lays the text out anew for the given view. geometry() keeps
// the result for the default view.
ShapeGeometryPtr CharacterLibrary::editTextGeometry(const EditText &edit, TextLayout *layout,
                                                    const EditTextView &view)
{
    // Without the outlines flag the field is drawn with the system's fonts, even when it
    // names a font the movie defines: that font gives only the face's name and style.
    const Font *named = edit.hasFont ? font(edit.fontId) : nullptr;
    const Font *embedded = edit.useOutlines ? named : nullptr;
    const DeviceFace device =
        named ? DeviceFace {named->name, named->bold, named->italic} : DeviceFace {};
    return std::make_shared<ShapeGeometry>(buildEditTextGeometry(
        edit, embedded,
        [this](const QString &name, bool bold, bool italic) {
            return fontNamed(name, bold, italic);
        },
        device, layout, view));
}

// Maps the ratio 0..65535 to 0..1, so 32768 is just over one half. A small morph is built at once.
// A large one returns its latest finished picture, which lags behind the tween and is null until
// the first build is collected.
ShapeGeometryPtr CharacterLibrary::morphGeometry(quint16 id, quint16 ratio)
{
    auto it = m_morphs.find(id);
    if (it == m_morphs.end()) {
        MorphEntry entry;
        const SwfTag *tag = definitionTag(id);
        MorphShape shape;
        if (tag && kindOfTag(tag->code) == Kind::Morph) {
            quint16 decodedId = 0;
            entry.valid = MorphShape::parse(m_movie->payload(*tag), tag->code, bitmapLookup(),
                                            &decodedId, &shape);
        }
        // Stored even when parsing failed; `valid` then makes each call return null without
        // parsing again.
        entry.shape = std::make_shared<const MorphShape>(std::move(shape));
        it = m_morphs.insert(id, std::move(entry));
    }
    MorphEntry &entry = it.value();
    if (!entry.valid)
        return nullptr;
    // Collecting comes before the cache lookup, so a build that has just finished can answer this
    // very call. The result is filed under buildingRatio, since the ratio asked for now may differ
    // from the one the task was started with.
    if (entry.building.valid() &&
        entry.building.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        keepMorph(entry, entry.buildingRatio, entry.building.get());
        entry.building = {};
        --m_buildingMorphs;
    }
    const auto cached = entry.byRatio.constFind(ratio);
    if (cached != entry.byRatio.constEnd())
        return cached.value();
    if (entry.shape->startEdges.size() > largeShapeEdges) {
        // One build runs per morph at a time. Ratios requested meanwhile are not queued, so a fast
        // tween skips pictures instead of piling up tasks.
        if (!entry.building.valid()) {
            // The task shares the parsed morph, so it may outlive the library.
            auto build = std::make_shared<std::packaged_task<ShapeGeometryPtr()>>(
                [shape = entry.shape, ratio] {
                    return std::make_shared<const ShapeGeometry>(
                        buildShapeGeometry(shape->outlineAt(ratio / 65535.0)));
                });
            entry.building = build->get_future().share();
            entry.buildingRatio = ratio;
            ++m_buildingMorphs;
            QThreadPool::globalInstance()->start([build] { (*build)(); });
        }
        return entry.latest;
    }
    auto geometry = std::make_shared<ShapeGeometry>(
        buildShapeGeometry(entry.shape->outlineAt(ratio / 65535.0)));
    keepMorph(entry, ratio, geometry);
    return geometry;
}

// The geometry must not be a reference into byRatio, which may be cleared before the insertion.
void CharacterLibrary::keepMorph(MorphEntry &entry, quint16 ratio, const ShapeGeometryPtr &geometry)
{
    // Counting at least one edge avoids a division by zero. With 2^20 edges to share, a morph of
    // 1,000 edges would get 1048 entries and is held to 256, one of 10,000 gets 104, and one of
    // 500,000 would get 2 and is raised to 4.
    const qsizetype edges = std::max<qsizetype>(1, entry.shape->startEdges.size());
    const qsizetype limit = std::clamp<qsizetype>(morphCacheEdges / edges, 4, morphCacheSize);
    // A full cache is emptied as a whole instead of dropping its oldest entry. `latest` shares
    // ownership of its picture, so large morphs still have one to show.
    if (entry.byRatio.size() >= limit)
        entry.byRatio.clear();
    entry.byRatio.insert(ratio, geometry);
    entry.latest = geometry;
}
