/*
 * Damages movies at random and runs each result through the code that reads, plays and draws it.
 * Seeds come from the builder functions here, from shared fixtures and from a corpus folder.
 * uncompressed() and tagHeaders() prepare a seed, Mutator::mutate() damages a copy, and exercise()
 * or exerciseMedia() plays it. Each test keeps one Mutator with a fixed start value for both
 * damage and seeking, so the damage can be repeated, but a change in the number or order of draws
 * alters the movies that follow. Before the damage begins, three script seeds are played intact
 * and their trace output is compared.
 */
#include "ActionAssembler.h"
#include "FakePlatformServices.h"
#include "MediaEncoding.h"
#include "SwfBuilder.h"
#include "SwfEffectFixtures.h"
#include "SwfRenderFixtures.h"
#include "TestPaths.h"

#include "movie/SwfReader.h"
#include "movie/media/MovieSound.h"
#include "movie/render/ButtonInput.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

// Thousands of damaged movies through reader, timeline and renderer. Passing means nothing
// crashed, hung or (under the sanitizers of ./test.sh) touched memory it should not.

namespace {

// The uncompressed form of a movie, so that damage lands in tags rather than in zlib data.
QByteArray uncompressed(const QByteArray &swf)
{
    // Bytes that cannot be read are handed back unchanged. The corpus test depends on this, since
    // it damages whatever it finds, readable or not.
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        return swf;
    QByteArray out("FWS", 3);
    out.append(static_cast<char>(movie->header.version));
    // The length field counts the whole file: three signature bytes, one version byte, the field's
    // own four and the body. It is little-endian, so 0x1234 is written as 34 12 00 00.
    const quint32 length = static_cast<quint32>(movie->body.size() + 8);
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((length >> (8 * i)) & 0xff));
    return out + movie->body;
}

// Where the tag headers of the top-level tags lie in an uncompressed file.
QVector<qsizetype> tagHeaders(const QByteArray &fws)
{
    QVector<qsizetype> headers;
    // An unreadable movie gives an empty list, which mutate() accepts by leaving out the damage to
    // tag lengths.
    std::optional<SwfMovie> movie = SwfReader::read(fws);
    if (!movie)
        return headers;
    for (const SwfTag &tag : movie->tags) {
        const qsizetype payload = 8 + tag.offset;
        headers.append(payload - (tag.length >= 63 || payload - 6 >= 8 ? 6 : 2));
    }
    return headers;
}

class Mutator
{
public:
    explicit Mutator(quint32 seed)
        : m_random(seed)
    { }

    QByteArray mutate(const QByteArray &seed, const QVector<qsizetype> &headers)
    {
        QByteArray bytes = seed;
        // Also guarantees that anywhere() has a range to draw from: it starts at 8 and ends before
        // the size.
        if (bytes.size() < 16)
            return bytes;
        const int kind = m_random.bounded(6);
        // Starting at 8 keeps this damage behind the signature, the version and the declared
        // length.
        const auto anywhere = [&] { return m_random.bounded(8, int(bytes.size())); };
        switch (kind) {
        case 0: { // a few bit flips
            // One to eight flips. Two may hit the same bit and cancel out, so a movie can come
            // through unchanged.
            const int flips = 1 + m_random.bounded(8);
            for (int i = 0; i < flips; ++i)
                bytes[anywhere()] ^= static_cast<char>(1 << m_random.bounded(8));
            break;
        }
        case 1: { // bytes set to values that stress sizes and counts
            // The edges of signed and unsigned bytes, and 0x3f, which sets all six length bits
            // when it lands in the low byte of a tag header. The bound of 6 below must match the
            // number of entries.
            static const char extremes[] = {'\x00', '\xff', '\x7f', '\x80', '\x3f', '\x01'};
            const int count = 1 + m_random.bounded(4);
            for (int i = 0; i < count; ++i)
                bytes[anywhere()] = extremes[m_random.bounded(6)];
            break;
        }
        case 2: // cut short
            // At least 8 bytes remain, so the length field that may be rewritten below still
            // exists.
            bytes.truncate(anywhere());
            break;
        case 3: { // a tag claims another length
            if (headers.isEmpty())
                break;
            const qsizetype at = headers[m_random.bounded(int(headers.size()))];
            // Leaves room for two header bytes and a 32-bit length, the most that is touched
            // below.
            if (at + 6 > bytes.size())
                break;
            const quint16 header = quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
            // The low six bits of a tag header hold the length, and 63 there means that the real
            // length follows in 32 bits. That long length becomes 0, 1, the largest unsigned or
            // signed value, or a number below 4096.
            if ((header & 0x3f) == 0x3f) {
                const quint32 lengths[] = {0, 1, 0xffffffffu, 0x7fffffffu,
                                           quint32(m_random.bounded(4096))};
                const quint32 length = lengths[m_random.bounded(5)];
                for (int i = 0; i < 4; ++i)
                    bytes[at + 2 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
            } else {
                // Keeps the tag code in the upper ten bits and draws a new length from 0 to 63.
                // From 0x0243, code 9 with length 3, a draw of 63 makes 0x027f, and a reader then
                // takes the next four bytes as a long length.
                const quint16 changed = quint16((header & ~0x3f) | m_random.bounded(64));
                bytes[at] = static_cast<char>(changed & 0xff);
                bytes[at + 1] = static_cast<char>(changed >> 8);
            }
            break;
        }
        case 4: // bytes taken out of the middle
            // A count that reaches past the end is allowed: remove() then just cuts the array at
            // the position.
            bytes.remove(anywhere(), 1 + m_random.bounded(16));
            break;
        default: { // random bytes put in
            const qsizetype at = anywhere();
            QByteArray noise;
            for (int i = 0, n = 1 + m_random.bounded(16); i < n; ++i)
                noise.append(static_cast<char>(m_random.bounded(256)));
            bytes.insert(at, noise);
            break;
        }
        }
        // The declared length follows the bytes now and then, so damage is not always caught
        // by the size alone.
        if (m_random.bounded(2) && bytes.startsWith("FWS")) {
            // Applies to about half of the movies that begin with FWS. In a compressed movie this
            // field gives the unpacked length, which the size of the bytes does not tell.
            const quint32 length = static_cast<quint32>(bytes.size());
            for (int i = 0; i < 4; ++i)
                bytes[4 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
        }
        return bytes;
    }

    // The limit is exclusive despite the parameter's name: bounded(4) gives 0 to 3. Draws made
    // here come from the same sequence as the damage, so how one movie plays affects how the next
    // is damaged.
    int bounded(int highest) { return m_random.bounded(highest); }

private:
    QRandomGenerator m_random;
};

// Plays a few frames, seeks about and draws each state small; returns frames drawn.
int exercise(const QByteArray &bytes, Mutator &random)
{
    // A refused movie returns 0 at once. Any other gives 6 for the rounds below, plus 2 if it has
    // frames to seek to; the draw after the pointer pass is not counted.
    RenderHarness h(bytes, QSize(48, 36), RenderQuality::High);
    if (!h.ok())
        return 0;
    int drawn = 0;
    const int frames = h.timeline().frameCount();
    for (int i = 0; i < 6; ++i) {
        // Rounds 2 and 5 pass false, the others true, so both kinds of tick follow each other in
        // one run.
        h.timeline().tick(i % 3 != 2);
        h.render();
        ++drawn;
        // Movies the scripts load are the damaged one again, into clips and levels.
        for (const LoadRequest &load : h.timeline().takeLoadRequests()) {
            // Loads are granted only in rounds 0 to 2. The loaded movie is this same one, whose
            // scripts ask for more loads, so without the limit movies could nest deeper with each
            // round. Clips are still unloaded in later rounds. Damaged bytecode may name a huge
            // level; the remainder keeps it from 0 to 3, so level 6 becomes 2.
            auto loaded = std::make_shared<LoadedMovie>();
            loaded->library = h.timeline().libraryPtr();
            if (load.kind == LoadRequest::Kind::Movie && load.clip && i < 3)
                h.timeline().loadIntoClip(*load.clip, loaded);
            else if (load.kind == LoadRequest::Kind::Movie && load.level > 0 && i < 3)
                h.timeline().loadLevel(load.level % 4, loaded);
            else if (load.kind == LoadRequest::Kind::Unload && load.clip)
                h.timeline().unloadClip(*load.clip);
        }
    }
    // The pointer across the stage, pressing and releasing: buttons change state and run
    // their actions.
    ButtonInput buttons;
    const QRect stage = h.library().movie().header.frameSize;
    for (int i = 0; i < 8; ++i) {
        // Two rows of four points, since i / 4 is an integer division. For a stage 2000 wide and
        // high at the origin, x runs through 0, 500, 1000 and 1500, with y at 200 in the first row
        // and 1200 in the second.
        const QPointF at(stage.x() + stage.width() * (i % 4) / 4.0,
                         stage.y() + stage.height() * (i / 4) / 2.0 + 200);
        h.timeline().setPointer(at);
        // Pressed on odd steps and released on even ones, so a press ends at another point than it
        // began: down at the second point, up at the third. The last step is odd and leaves the
        // press unfinished when refresh() runs.
        buttons.pointer(h.timeline(), at, true, i % 2 == 1);
        bool handled = false;
        buttons.key(h.timeline(), 'a', &handled);
        h.timeline().sendKey(i % 2 == 0, 37 + i % 4, 0);
        // Tab, and Enter on what it reached.
        FrameActions moved;
        h.timeline().moveFocus(i % 3 != 0, &moved);
        // Nothing in a damaged movie need be able to take the focus, hence the check. What lands
        // in moved and what focusRectangle() returns are not looked at; the calls only have to
        // survive.
        if (const std::optional<ClipPath> focus = h.timeline().keyFocus())
            buttons.pressByKey(h.timeline(), *focus, i % 2 == 0, &moved);
        h.timeline().focusRectangle();
    }
    buttons.refresh(h.timeline());
    h.render();
    if (frames > 0) {
        // Drawing a frame number needs a range that is not empty, hence the check for frames. The
        // cap of 200 limits how far a damaged frame count can send the seek.
        h.timeline().seek(random.bounded(std::min(frames, 200)));
        h.render();
        h.timeline().seek(0, true);
        h.render();
        drawn += 2;
    }
    return drawn;
}

// Loads into a clip and into levels, addressed by scripts: the seed for damage in loaded movies
// (the harness loads the movie into itself).
QByteArray loadingMovie()
{
    SwfBuilder b(6, QSize(100, 100), 12);
    b.defineShapeRect(1, QRect(0, 0, 600, 600), Qt::red);
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 1);
    sprite.showFrame();
    b.defineSprite(2, sprite);
    b.placeObject2(1, 2, QTransform::fromTranslate(400, 400), {}, {}, QStringLiteral("holder"));
    // Arguments are pushed last one first, then their count, the object and the method name: 1 "b"
    // "box" 3 on holder means holder.attachMovie("box", "b", 1). Nothing in this movie is exported
    // as "box", so the call has to cope with a miss. exercise() serves the two loads only after a
    // tick, so on its first run the script reaches for _level1 before that level exists.
    b.doAction(ActionAssembler::assemble(QStringLiteral(
        "push \"a.swf\" \"holder\"; geturl2 64; push \"b.swf\" \"_level1\"; geturl2 0;"
        "push \"_root\"; getvar; push \"_lockroot\" true; setmember;"
        "push \"_level1.holder._x\" 5; setvar; push \"_level1/holder:v\"; getvar; trace;"
        "push 1 \"b\" \"box\" 3 \"holder\"; getvar; push \"attachMovie\"; callmethod; pop;"
        "push \"_url\"; getvar; trace")));
    b.showFrame();
    b.doAction(ActionAssembler::assemble(QStringLiteral(
        "settarget \"_level1\"; push \"\" \"holder\"; geturl2 64; settarget \"\";")));
    b.showFrame();
    return b.bytes();
}

// Scripts of every kind the interpreter runs, in frames, a sprite and a button: the seed for
// damage in bytecode.
QByteArray scriptMovie()
{
    SwfBuilder b(7, QSize(100, 100), 12);
    b.defineShapeRect(1, QRect(0, 0, 2000, 2000), Qt::red);
    SwfSpriteBuilder sprite;
    sprite.placeObject2(1, 1);
    // The name is pushed twice: getvar turns the upper copy into its value, increment adds one and
    // setvar stores the result under the lower copy. The loops in the other scripts count in the
    // same way.
    sprite.doAction(ActionAssembler::assemble(QStringLiteral(
        "push \"n\" \"n\"; getvar; increment; setvar; push \"_parent.count\" \"n\"; getvar; "
        "setvar; push \"_x\" 5; setvar")));
    sprite.showFrame();
    sprite.doAction(ActionAssembler::assemble(QStringLiteral("gotoframe2 1 0; play")));
    sprite.showFrame();
    b.defineSprite(2, sprite);
    b.placeObject2(1, 2, {}, {}, {}, QStringLiteral("clip"));
    b.doInitAction(2,
                   ActionAssembler::assemble(
                       QStringLiteral("push \"_global\"; getvar; push \"ready\" true; setmember")));
    // damagedGeneratedMovies() compares what this script traces, so the two must change together.
    // The loop prints f(i), twice i, for 0 to 4. The with block prints member a of o, which is 1.
    // join prints 1-2-3, because initarray takes the topmost value first. n in the clip is
    // undefined, as the clip's own script has yet to run. g(4) throws 4, catches it and returns
    // it, and its finally block prints fin before the caller prints 4.
    b.doAction(ActionAssembler::assemble(QStringLiteral(
        "pool \"a\" \"b\" \"o\"; push c:2 c:0 1 c:1 2 2; initobject; setvar; "
        "function2 \"f\" 3 0x0501 \"1:x\" { push r:1 2; multiply; return }; "
        "function \"g\" \"y\" { try \"e\" { push \"y\"; getvar; throw } catch { push \"e\"; "
        "getvar; return } finally { push \"fin\"; trace } }; "
        "push \"i\" 0; setvar; loop: push \"i\"; getvar; push 5; less2; not; if done; "
        "push \"i\"; getvar; push 1 \"f\"; callfunction; trace; push \"i\" \"i\"; getvar; "
        "increment; setvar; jump loop; done: push c:2; getvar; with { push c:0; getvar; trace }; "
        "push 3 2 1 3; initarray; push \"-\"; swap; push 1; swap; push \"join\"; callmethod; "
        "trace; "
        "push \"o\"; getvar; enumerate2; next: store 0; push null; equals2; if out; jump next; "
        "out: push \"/clip:n\"; getvar; trace; push \"clip\" 0 30; setprop; settarget \"clip\"; "
        "stop; settarget \"\"; push 4 1 \"g\"; callfunction; trace; push \"x\"; typeof; trace")));
    b.showFrame();
    // The label it jumps to stands on this same frame. The script then returns to frame 0 and
    // plays on, so the first script runs again and meets the variables and functions of the
    // earlier pass.
    b.doAction(ActionAssembler::assemble(
        QStringLiteral("push \"s\" \"ab\"; setvar; push \"s\"; getvar; push 1 1; "
                       "stringextract; trace; gotolabel \"start\"; gotoframe 0; play")));
    b.frameLabel(QStringLiteral("start"));
    b.showFrame();
    return b.bytes();
}

// Scripts that change the display list and draw: clips attached, duplicated, swapped, dragged
// and removed (also the one running and its parent), drawings with fills, gradients and lines.
QByteArray clipScriptMovie()
{
    SwfBuilder b(7, QSize(100, 100), 12);
    b.defineShapeRect(1, QRect(0, 0, 400, 400), Qt::red);
    SwfSpriteBuilder part;
    part.placeObject2(1, 1);
    part.doAction(ActionAssembler::assemble(QStringLiteral(
        "push 0 \"this\"; getvar; push \"clear\"; callmethod; pop; push 255 3 2 \"this\"; "
        "getvar; push \"lineStyle\"; callmethod; pop; push 0 1 \"this\"; getvar; "
        "push \"beginFill\"; callmethod; pop; push 10 20 30 40 4 \"this\"; getvar; "
        "push \"curveTo\"; callmethod; pop; push 5 9 2 \"this\"; getvar; push \"lineTo\"; "
        "callmethod; pop; push 0 \"this\"; getvar; push \"endFill\"; callmethod; pop")));
    part.showFrame();
    // Calls duplicateMovieClip("copy", 3) on itself, then asks for the removal of its parent and
    // last of itself, so the script is still running while the clips around it go away.
    part.doAction(ActionAssembler::assemble(QStringLiteral(
        "push 3 \"copy\" 2 \"this\"; getvar; push \"duplicateMovieClip\"; callmethod; pop; "
        "push 0 \"_parent\"; getvar; push \"removeMovieClip\"; callmethod; pop; "
        "push 0 \"this\"; getvar; push \"removeMovieClip\"; callmethod; pop")));
    part.showFrame();
    b.defineSprite(2, part);
    // An ExportAssets tag written by hand: one entry, giving sprite 2 the name "part". attachMovie
    // looks symbols up by exported name, so without this tag the loop below would attach nothing.
    SwfBitWriter exports;
    exports.writeU16(1);
    exports.writeU16(2);
    exports.writeString(QStringLiteral("part"));
    b.addTag(56, exports.data());
    // Four rounds attach part as p at depth i with _x at 20 times i, so 0, 20, 40 and 60, and each
    // round also creates h at depth 2. In the round with i = 2 both want the same depth, so one
    // clip has to replace the other. The only trace is the result of hitTest(25, 5, true), the
    // "true" that the test expects.
    b.doAction(ActionAssembler::assemble(QStringLiteral(
        "push \"i\" 0; setvar; loop: push \"i\"; getvar; push 4; less2; not; if done; "
        "push \"i\"; getvar; push \"p\" \"part\" 3 \"this\"; getvar; push \"attachMovie\"; "
        "callmethod; push \"_x\" \"i\"; getvar; push 20; multiply; setmember; "
        "push 2 \"h\" 2 \"this\"; getvar; push \"createEmptyMovieClip\"; callmethod; pop; "
        "push \"i\" \"i\"; getvar; increment; setvar; jump loop; done: "
        "push \"p\"; getvar; push 1 \"h\"; getvar; push \"swapDepths\"; callmethod; pop; "
        "push 0 1 \"p\"; getvar; push \"startDrag\"; callmethod; pop; "
        "push true 5 25 3 \"p\"; getvar; push \"hitTest\"; callmethod; trace; "
        "push \"_root\"; getvar; push 1 \"h\"; getvar; push \"getBounds\"; callmethod; pop; "
        "push \"p\" \"q\" 7; clonesprite; push \"q\"; removesprite; "
        "push \"p\" 0 0; startdrag; enddrag")));
    b.showFrame();
    // Each pass creates an empty clip e at the next free depth above the others and goes back to
    // frame 0.
    b.doAction(ActionAssembler::assemble(QStringLiteral(
        "push 0 \"_root\"; getvar; push \"getNextHighestDepth\"; callmethod; push \"e\" 2 "
        "\"_root\"; getvar; push \"createEmptyMovieClip\"; callmethod; pop; gotoframe 0; play")));
    b.showFrame();
    return b.bytes();
}

// Clip actions of every event on sprites, nested and removed, with handler properties and
// listeners: the seed for damage in clip events. `version` sets the width of the event flags.
QByteArray clipEventMovie(int version)
{
    SwfBuilder b(version, QSize(100, 100), 12);
    b.defineShapeRect(1, QRect(0, 0, 1000, 1000), Qt::red);
    auto handlers = [version](const QStringList &scripts) {
        SwfTimelineWriter::Place place;
        place.swfVersion = version;
        // The position of a script in the list decides its events: script i, counted from 0, gets
        // bits i and i + 9, so the first has 0x201 and the eleventh 0x80400. Bits 9 and 10 are
        // each shared by two of the eleven scripts further down, so some events have two handlers.
        // Within the 16 flag bits of version 5, the second bit fits only for the first seven
        // scripts.
        quint32 event = 1;
        for (const QString &script : scripts) {
            SwfTimelineWriter::Place::ClipAction action;
            action.events = event | (event << 9);
            action.keyCode = 'a';
            action.actions = ActionAssembler::assemble(script);
            place.clipActions.append(action);
            event <<= 1;
        }
        return place;
    };
    SwfSpriteBuilder inner;
    inner.placeObject2(1, 1);
    // The init action of sprite 3 lies inside sprite 3's own timeline, whereas that of sprite 2
    // stands in a frame of the movie.
    inner.doInitAction(3, ActionAssembler::assemble(QStringLiteral("push \"inner init\"; trace")));
    inner.showFrame();
    inner.removeObject2(1);
    inner.showFrame();
    b.defineSprite(3, inner);
    SwfSpriteBuilder outer;
    // The first of these handlers reaches out of its clip and moves the outer one; the second
    // jumps within its own timeline.
    SwfTimelineWriter::Place nested = handlers(
        {QStringLiteral("push \"_parent._x\" 3; setvar"), QStringLiteral("gotoframe 1; play")});
    nested.characterId = 3;
    nested.name = QStringLiteral("inner");
    outer.placeObject2(1, nested);
    outer.showFrame();
    outer.showFrame();
    b.defineSprite(2, outer);
    // The last script installs an onSetFocus that sets the focus to null and then removes its own
    // clip, all while the focus change is being handled. Its tabIndex gives the clip a place in
    // the tab order that exercise() steps through.
    SwfTimelineWriter::Place place = handlers(
        {QStringLiteral("push \"n\" \"n\"; getvar; increment; setvar"),
         QStringLiteral("push \"this\"; getvar; push \"onPress\"; function \"\" { push \"_x\" "
                        "10; setvar }; setmember"),
         QStringLiteral("push \"/:gone\" 1; setvar; gotoframe 0"),
         QStringLiteral("push 0 \"Key\"; getvar; push \"getCode\"; callmethod; trace"),
         QStringLiteral("push \"this\"; getvar; push 1 \"Mouse\"; getvar; push \"addListener\"; "
                        "callmethod; pop"),
         QStringLiteral("push \"this\"; getvar; push \"onMouseDown\"; function \"\" { push "
                        "\"this\"; getvar; push 1 \"Key\"; getvar; push \"addListener\"; "
                        "callmethod }; setmember"),
         QStringLiteral("push 0 \"Mouse\"; getvar; push \"hide\"; callmethod; pop"),
         QStringLiteral("push 37 1 \"Key\"; getvar; push \"isDown\"; callmethod; trace"),
         QStringLiteral("push \"data\"; trace"),
         // Focus that keeps coming back: the changes' handlers end with the queue's cap.
         QStringLiteral("push \"this\"; getvar; push \"focusEnabled\" true; setmember; push "
                        "\"this\"; getvar; push \"onKillFocus\"; function \"\" { push \"this\"; "
                        "getvar; push 1 \"Selection\"; getvar; push \"setFocus\"; callmethod }; "
                        "setmember; push \"this\"; getvar; push 1 \"Selection\"; getvar; push "
                        "\"setFocus\"; callmethod; pop"),
         QStringLiteral("push \"this\"; getvar; push \"onSetFocus\"; function \"\" { push null 1 "
                        "\"Selection\"; getvar; push \"setFocus\"; callmethod; push \"this\"; "
                        "getvar; push 0 \"this\"; getvar; push \"removeMovieClip\"; callmethod }; "
                        "setmember; push \"this\"; getvar; push \"tabIndex\" 2; setmember")});
    place.characterId = 2;
    place.name = QStringLiteral("clip");
    b.placeObject2(1, place);
    b.doInitAction(2, ActionAssembler::assemble(QStringLiteral("push \"init\"; trace")));
    b.showFrame();
    // Removed in the second frame and placed anew in the third with the same name and handlers, so
    // unloading and a second loading are both met.
    b.removeObject2(1);
    b.showFrame();
    place.characterId = 2;
    b.placeObject2(1, place);
    b.showFrame();
    return b.bytes();
}

// The built-in objects' ways to go wrong: a sort whose compare function throws or never
// returns, a getter that reads itself, intervals of 0 ms, dates out of range, super outside a
// class: the seed for damage around the built-ins.
QByteArray builtinsMovie()
{
    SwfBuilder b(8, QSize(100, 100), 12);
    // a becomes [2, 1, 3]. The compare function throws "bad", which the catch prints. splice from
    // index 1 for two elements prints 1,3. A time of 1e300 is beyond the range of dates and prints
    // Invalid Date. Date(2000, 1, 2, 3, 4, 5) is 2 February 2000, since months count from 0; that
    // was a Wednesday, so getDay prints 3. The test compares these and the closing "end". For
    // setInterval, swap puts the function above the 0, because the first argument must be on top.
    b.doAction(ActionAssembler::assemble(QStringLiteral(
        "push \"a\" 3 1 2 3; initarray; setvar; "
        "try \"e\" { function \"\" \"x\" \"y\" { push \"bad\"; throw }; push 1 \"a\"; getvar; "
        "push \"sort\"; callmethod; pop } catch { push \"e\"; getvar; trace }; "
        "push 2 1 3 \"a\"; getvar; push \"splice\"; callmethod; trace; "
        "push \"age\" 1 \"a\"; getvar; push \"sortOn\"; callmethod; pop; "
        "push \"o\" 0; initobject; setvar; push 0 \"o\"; getvar; push \"v\" 3 \"_global\"; getvar; "
        "push \"watch\"; callmethod; "
        "pop; push \"o.v\" 1; setvar; "
        "function \"\" { push \"n\" \"n\"; getvar; increment; setvar }; push 0; swap; push 2 "
        "\"setInterval\"; callfunction; pop; "
        "push 0 \"Math\"; getvar; push 1 \"setTimeout\"; callfunction; pop; "
        "push 1e300 1 \"Date\"; new; trace; push 5 4 3 2 1 2000 6 \"Date\"; new; push 0; "
        "swap; push \"getDay\"; callmethod; trace; "
        "push 0 \"super\"; callfunction; pop; push 7 0 null \"_global\"; getvar; push 4 "
        "\"ASSetPropFlags\"; callfunction; pop; "
        "push \"snd\" 0 \"Sound\"; new; setvar; push \"beep\" 1 \"snd\"; getvar; "
        "push \"attachSound\"; callmethod; pop; push 1e9 -5 2 \"snd\"; getvar; push \"start\"; "
        "callmethod; pop; push 1e9 1 \"snd\"; getvar; push \"setVolume\"; callmethod; pop; "
        "push 16711680 1 \"clip\" 1 \"Color\"; new; push \"setRGB\"; callmethod; pop; "
        "push \"end\"; trace")));
    // The getter of x reads x of the same object and so calls itself. The expected output has
    // nothing after "end", so the trace that closes this script is not reached. As a separate
    // action, it leaves the output of the script above intact.
    b.doAction(ActionAssembler::assemble(QStringLiteral(
        "push \"o\" 0; initobject; setvar; push null; function \"\" { push \"this\"; getvar; "
        "push \"x\"; getmember; return }; push \"x\" 3 \"o\"; getvar; push \"addProperty\"; "
        "callmethod; pop; push \"o\"; getvar; push \"x\"; getmember; trace")));
    b.showFrame();
    // The compare function never returns, so only the interpreter's budget can end the sort.
    // "after" is missing from the expected output: the whole script is ended, not just the call to
    // sort.
    b.doAction(ActionAssembler::assemble(QStringLiteral(
        "push \"a\" 3 1 2 3; initarray; setvar; function \"\" \"x\" \"y\" { loop: jump loop }; "
        "push 1 \"a\"; getvar; push \"sort\"; callmethod; pop; push \"after\"; trace")));
    b.showFrame();
    return b.bytes();
}

// Sounds of every kind the mixer meets, an MP3 stream and a video stream: the seed for damage
// in media records.
QByteArray mediaMovie()
{
    SwfBuilder b(8, QSize(80, 60), 12);
    SoundFormat pcm;
    pcm.rateCode = 1;
    const QVector<qint16> tone = MediaEncoding::tone(4096, 1, 11025, 300, 9000);
    QByteArray raw;
    // Samples are written as 16 bits, low byte first, so 4096 of them make 8192 bytes.
    for (qint16 v : tone)
        raw.append(char(v & 0xff)).append(char(v >> 8));
    b.defineSound(1, pcm, 4096, raw);
    SoundFormat adpcm = pcm;
    adpcm.codec = SoundFormat::Adpcm;
    const auto adpcmPackets = MediaEncoding::encodeAudio("adpcm_swf", tone, 11025, 1);
    // When the encoder gives no packets, sound 2 stays undefined, while the button and
    // startSound() below still refer to it.
    if (!adpcmPackets.isEmpty())
        b.defineSound(2, adpcm, 4096, adpcmPackets.first());
    SoundFormat mp3 = pcm;
    mp3.codec = SoundFormat::Mp3;
    mp3.rateCode = 2;
    const auto mp3Packets = MediaEncoding::encodeAudio(
        "libmp3lame", MediaEncoding::tone(22050, 1, 22050, 300, 9000), 22050, 1);
    // MP3 sound data begins with a 16-bit count of samples to skip, here 0, ahead of the first MP3
    // frame.
    QByteArray mp3Data(2, '\0');
    for (const QByteArray &p : mp3Packets)
        mp3Data += p;
    b.defineSound(3, mp3, 22050, mp3Data);
    QVector<QImage> pictures;
    for (int k = 0; k < 4; ++k) {
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(k * 80, 200, 200));
        pictures.append(image);
    }
    const auto video = MediaEncoding::encodeVideo("flv", pictures, 2);
    b.defineVideoStream(4, quint16(video.size()), QSize(32, 32), 2);
    // A button with a sound on each of its four transitions.
    b.defineShapeRect(5, QRectF(0, 0, 400, 400), Qt::green);
    EffectFixtures::ButtonRecord2 face;
    face.characterId = 5;
    // All four state flags together, so the one shape is drawn in each state and is the hit area
    // too.
    face.states = 0x0f;
    EffectFixtures::defineButton2(b, 6, {face}, {});
    QByteArray buttonSounds;
    const auto u16 = [&buttonSounds](quint16 v) {
        buttonSounds.append(char(v & 0xff)).append(char(v >> 8));
    };
    u16(6);
    // PCM, ADPCM, MP3 and PCM again. The flag byte 0x0c announces a loop count and an envelope, so
    // exactly these must follow: two bytes of loops, here 2, a count of envelope points, here 1,
    // and 8 bytes for that point. Filled with 0x40, it has a position far beyond the end of these
    // sounds and both levels at 0x4040, about half of 32768.
    for (quint16 sound : {1, 2, 3, 1}) {
        u16(sound);
        buttonSounds.append(char(0x0c)).append(char(2)).append(char(0)); // loops, envelope
        buttonSounds.append(char(1));
        buttonSounds.append(QByteArray(8, '\x40'));
    }
    b.addTag(17, buttonSounds);
    b.placeObject2(2, 6);
    // 1837 is one frame's share of samples: 22050 a second over 12 frames a second gives 1837.5.
    // Each stream block below repeats the number, low byte first: 0x2d 0x07 is 0x072d.
    b.soundStreamHead(mp3, 1837);
    SoundInfo info;
    info.inPoint = 10;
    info.outPoint = 3000;
    info.loops = 2;
    // From position 0 to 2000 one channel rises from silence to the full level of 32768 while the
    // other falls to silence.
    info.envelope = {{0, 0, 32768}, {2000, 32768, 0}};
    for (int k = 0; k < 4; ++k) {
        b.startSound(quint16(1 + k % 3), info);
        // The encoders may give fewer than four packets or none, so both streams are checked
        // before each access.
        if (k < video.size())
            b.videoFrame(4, quint16(k), video[k]);
        if (k < mp3Packets.size()) {
            QByteArray block;
            block.append(char(0x2d)).append(char(0x07)).append(char(0)).append(char(0));
            b.soundStreamBlock(block + mp3Packets[k]);
        }
        // The ratio of a placed video chooses the picture it shows, so the video advances only
        // because each later frame moves the object with ratio k.
        if (k == 0)
            b.placeObject2(1, 4, {}, {}, quint16(0));
        else
            b.moveObject2(1, {}, {}, quint16(k));
        b.showFrame();
    }
    return b.bytes();
}

// Plays the movie's sounds as the player would and pulls what the mixer gives.
int exerciseMedia(const QByteArray &bytes, Mutator &random)
{
    RenderHarness h(bytes, QSize(40, 30), RenderQuality::Low);
    if (!h.ok())
        return 0;
    // Declared after h, so it is destroyed before h. That order matters, because the pointer
    // passed below has an empty owner: it refers to the harness's movie without keeping it alive.
    MovieSound sound;
    // The harness owns the movie; the sound only borrows it.
    sound.setMovie(std::shared_ptr<const SwfMovie>(std::shared_ptr<void>(), &h.library().movie()));
    // Room for 512 stereo frames of two samples each, the amount asked of readFrames().
    QVector<qint16> out(2 * 512);
    int drawn = 0;
    // Plays the events of the starting frame, before the first tick moves on.
    sound.play(h.timeline().soundEvents());
    ButtonInput buttons;
    for (int i = 0; i < 6; ++i) {
        h.timeline().tick(true);
        sound.play(h.timeline().soundEvents());
        // In the intact seed, (100, 100) lies on the button of 400 by 400 units. The pointer first
        // enters it, then presses on odd rounds and releases on even ones, which runs through
        // transitions that carry sounds.
        buttons.pointer(h.timeline(), QPointF(100, 100), true, i % 2 == 1);
        sound.play(buttons.takeSounds());
        sound.mixer().readFrames(out.data(), 512);
        h.render();
        ++drawn;
    }
    // The intact seed has four frames, so the draw covers 0 to 3. Streams are restarted after the
    // jump and before the new frame's events are played and mixed.
    h.timeline().seek(random.bounded(4), true);
    sound.restartStreams();
    sound.play(h.timeline().soundEvents());
    sound.mixer().readFrames(out.data(), 512);
    h.render();
    return drawn + 1;
}

} // namespace

class TestFuzzMovies : public QObject
{
    Q_OBJECT

private slots:
    void damagedGeneratedMovies();
    void damagedCorpusMovies();
    void damagedMediaMovies();
};

void TestFuzzMovies::damagedGeneratedMovies()
{
    {
        // The script seed itself runs to its end (the clip's first frame runs after this one).
        RenderHarness h(scriptMovie());
        QVERIFY(h.ok());
        QStringList lines;
        // A second timeline over the harness's library, because this one is given the function
        // that collects traces. lines must be declared before it, as the function refers to it. No
        // tick is needed: the first frame's script runs while the timeline is being constructed.
        MovieTimeline timeline(h.timeline().libraryPtr(),
                               [&lines](const QString &line) { lines.append(line); });
        QCOMPARE(lines.join(QLatin1Char(' ')),
                 QStringLiteral("0 2 4 6 8 1 1-2-3 undefined fin 4 string"));
    }
    {
        // So does the seed of display-list scripts.
        QStringList lines;
        RenderHarness h(clipScriptMovie());
        QVERIFY(h.ok());
        MovieTimeline timeline(h.timeline().libraryPtr(),
                               [&lines](const QString &line) { lines.append(line); });
        QCOMPARE(lines.join(QLatin1Char(' ')), QStringLiteral("true"));
    }
    {
        // So does the built-ins' seed, up to the sort that never ends.
        RenderHarness h(builtinsMovie());
        QVERIFY(h.ok());
        QStringList lines;
        MovieTimeline timeline(h.timeline().libraryPtr(),
                               [&lines](const QString &line) { lines.append(line); });
        // One tick leads to the second frame with the endless sort. If the budget failed to end
        // it, the test would hang here.
        timeline.tick(true);
        QCOMPARE(lines.join(QLatin1Char(' ')), QStringLiteral("bad 1,3 Invalid Date 3 end"));
    }
    // Damaged scripts often loop until their budget ends them: fewer rounds of those.
    const QVector<std::pair<QByteArray, int>> seeds {
        {uncompressed(RenderFixtures::featureMovie()), 1500},
        {uncompressed(RenderFixtures::animatedMovie()), 1500},
        {uncompressed(EffectFixtures::effectMovie()), 1500},
        {scriptMovie(), 300},
        {clipScriptMovie(), 100},
        {clipEventMovie(5), 300},
        {clipEventMovie(6), 300},
        {builtinsMovie(), 100},
        {loadingMovie(), 100}};
    // 5700 movies in all. One mutator serves the seeds in list order, so adding a seed or changing
    // a number of rounds alters the damage of the seeds after it.
    Mutator mutator(20261231);
    int drawn = 0;
    for (const auto &[seed, rounds] : seeds) {
        const QVector<qsizetype> headers = tagHeaders(seed);
        // Without headers, mutate() would quietly leave out the damage to tag lengths.
        QVERIFY(!headers.isEmpty());
        for (int i = 0; i < rounds; ++i)
            drawn += exercise(mutator.mutate(seed, headers), mutator);
    }
    // exercise() gives 0 for a refused movie, so a total of 0 would mean that nothing got as far
    // as being drawn.
    QVERIFY(drawn > 0);
}

void TestFuzzMovies::damagedCorpusMovies()
{
    const QString dir = TestPaths::corpusDir();
    if (dir.isEmpty())
        QSKIP("no corpus folder beside the project");
    QVector<QByteArray> seeds;
    // Looks exactly one folder deep: files directly in the corpus folder are not used, and files
    // that cannot be opened are passed over.
    for (const QString &sub : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &name : QDir(dir + "/" + sub).entryList({"*.swf"}, QDir::Files)) {
            QFile file(dir + "/" + sub + "/" + name);
            if (file.open(QIODevice::ReadOnly))
                seeds.append(file.readAll());
        }
    }
    QVERIFY(!seeds.isEmpty());
    Mutator mutator(7001);
    int drawn = 0;
    for (const QByteArray &original : seeds) {
        const QByteArray seed = uncompressed(original);
        // Not checked for being empty, unlike in the other tests, because a corpus file may be
        // unreadable from the start.
        const QVector<qsizetype> headers = tagHeaders(seed);
        for (int i = 0; i < 60; ++i)
            drawn += exercise(mutator.mutate(seed, headers), mutator);
        // The compressed form too: broken zlib or LZMA data.
        for (int i = 0; i < 10; ++i)
            drawn += exercise(mutator.mutate(original, {}), mutator);
    }
    QVERIFY(drawn > 0);
}

void TestFuzzMovies::damagedMediaMovies()
{
    FakePlatformServices desktop; // a device to play to, so that every sound is decoded
    const QByteArray seed = uncompressed(mediaMovie());
    const QVector<qsizetype> headers = tagHeaders(seed);
    QVERIFY(!headers.isEmpty());
    Mutator mutator(424242);
    int drawn = 0;
    for (int i = 0; i < 600; ++i)
        drawn += exerciseMedia(mutator.mutate(seed, headers), mutator);
    // Each movie that opens adds 7, six rounds and one seek, so 0 would mean that all 600 were
    // refused.
    QVERIFY(drawn > 0);
}

QTEST_MAIN(TestFuzzMovies)
#include "tst_fuzz_movies.moc"
