// Speed of the action interpreter on script-heavy movies: loops of arithmetic and string
// building, function and method calls, clip properties, prototype chains, and a few hundred
// clips that move themselves on every frame.

#include "ActionAssembler.h"
#include "SwfBuilder.h"

#include "movie/SwfReader.h"
#include "movie/render/Timeline.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

std::shared_ptr<CharacterLibrary> libraryOf(const QByteArray &swf)
{
    std::optional<SwfMovie> movie = SwfReader::read(swf);
    if (!movie)
        qFatal("bench_script: the movie does not read");
    return std::make_shared<CharacterLibrary>(std::make_shared<const SwfMovie>(std::move(*movie)));
}

// How many actions a piece of code is: its records, each run once per pass.
int actionCount(const QString &code)
{
    const QByteArray bytes = ActionAssembler::assemble(code);
    int count = 0;
    for (qsizetype pc = 0; pc < bytes.size(); ++count) {
        const quint8 op = quint8(bytes[pc]);
        pc += op < 0x80 ? 1 : 3 + (quint8(bytes[pc + 1]) | (quint8(bytes[pc + 2]) << 8));
    }
    return count;
}

// The loop control around a body: "i" counts from 0 to `passes`.
QString loop(int passes, const QString &body)
{
    return QStringLiteral("push \"i\" 0; definelocal; top: push \"i\"; getvar; push %1; less2; "
                          "not; if out; %2; push \"i\" \"i\"; getvar; increment; definelocal; "
                          "jump top; out: push \"i\"; getvar; trace")
        .arg(passes)
        .arg(body);
}
const int loopActions = 10; // the control's records run per pass

struct Scenario
{
    const char *name;
    int version;
    QString setup; // run once, on frame 1
    QString body; // one pass of the work
    int passes; // per frame
    int clips = 0; // sprites "c0" ... placed on the stage, each with this handler body
    QString clipHandler = {};
    int frameScale = 1; // light scenarios run this many times the frames, for steadier figures
};

// A movie whose first frame runs `setup`, then sets the stage's onEnterFrame to a function
// that runs `body` `passes` times, and stops. With `clips`, that many sprites are placed,
// each with an onEnterFrame of its own.
QByteArray movieOf(const Scenario &s)
{
    SwfBuilder b(s.version, QSize(550, 400), 30);
    b.setBackground(Qt::white);
    b.defineShapeRect(1, QRectF(-100, -100, 200, 200), Qt::red);
    SwfSpriteBuilder dot;
    dot.placeObject2(1, 1);
    dot.showFrame();
    b.defineSprite(2, dot);
    SwfSpriteBuilder holder;
    holder.placeObject2(1, 2, {}, {}, {}, QStringLiteral("inner"));
    holder.showFrame();
    b.defineSprite(3, holder);
    b.placeObject2(1, 3, {}, {}, {}, QStringLiteral("box"));
    for (int i = 0; i < s.clips; ++i)
        b.placeObject2(quint16(10 + i), 2, QTransform::fromTranslate(i * 37 % 11000, i * 53 % 8000),
                       {}, {}, QStringLiteral("c%1").arg(i));
    QString script = s.setup + QStringLiteral("; ");
    if (!s.body.isEmpty())
        script += QStringLiteral("push \"_root\"; getvar; push \"onEnterFrame\"; "
                                 "function2 \"\" 4 0 { %1 }; setmember; ")
                      .arg(loop(s.passes, s.body));
    if (s.clips > 0) {
        script += QStringLiteral("function2 \"move\" 2 0x0100 { %1 }; ").arg(s.clipHandler);
        script += QStringLiteral("push \"i\" 0; setvar; top: push \"i\"; getvar; push %1; less2; "
                                 "not; if out; push \"c\" \"i\"; getvar; add2; getvar; "
                                 "dup; push \"onEnterFrame\" \"move\"; getvar; setmember; "
                                 "push \"dx\" \"i\"; getvar; push 7; modulo; push 1; add2; "
                                 "setmember; push \"i\" \"i\"; getvar; increment; setvar; "
                                 "jump top; out: ")
                      .arg(s.clips);
    }
    script += QStringLiteral("stop");
    b.doAction(ActionAssembler::assemble(script));
    b.showFrame();
    b.showFrame();
    return b.bytes();
}

void measure(const Scenario &s, int frames, int rounds)
{
    const auto library = libraryOf(movieOf(s));
    qint64 best = -1;
    QString lastTrace;
    for (int round = 0; round < rounds; ++round) {
        MovieTimeline timeline(library, [&lastTrace](const QString &line) { lastTrace = line; });
        QElapsedTimer timer;
        timer.start();
        for (int frame = 0; frame < frames; ++frame)
            timeline.tick(false);
        const qint64 ns = timer.nsecsElapsed();
        best = best < 0 ? ns : std::min(best, ns);
    }
    const double seconds = double(best) / 1e9;
    const int perPass = s.body.isEmpty() ? 0 : actionCount(s.body) + loopActions;
    const int perClip = s.clips > 0 ? actionCount(s.clipHandler) : 0;
    const double actions =
        double(frames) * (double(s.passes) * perPass + double(s.clips) * perClip);
    std::printf("%-22s %7.2f ms per frame  %8.1f frames/s  %7.2f M actions/s\n", s.name,
                best / 1e6 / frames, frames / seconds, actions / seconds / 1e6);
    if (!lastTrace.isEmpty())
        std::printf("%-22s last trace: %s\n", "", qPrintable(lastTrace.left(60)));
}

QVector<Scenario> scenarios()
{
    QVector<Scenario> list;
    // sum += i * 3 % 7; s = s + "x" + sum (cut back to "" beyond 200 characters)
    const QString arithmetic = QStringLiteral(
        "push \"sum\" \"sum\"; getvar; push \"i\"; getvar; push 3; multiply; push 7; modulo; "
        "add2; setvar; push \"s\" \"s\"; getvar; push \"x\"; add2; push \"sum\"; getvar; add2; "
        "setvar; push \"s\"; getvar; push \"length\"; getmember; push 200; greater; not; if "
        "short; push \"s\" \"\"; setvar; short: push \"half\" \"i\"; getvar; push 2; divide; "
        "push 1 \"Math\"; getvar; push \"floor\"; callmethod; setvar");
    list.append({"arithmetic+strings", 7, "push \"sum\" 0; setvar; push \"s\" \"\"; setvar",
                 arithmetic, 3000});
    list.append({"arithmetic, SWF 6", 6, "push \"sum\" 0; setvar; push \"s\" \"\"; setvar",
                 arithmetic, 3000});
    // add(i, 1) through a plain function, then o.inc(x) through a method on an object.
    list.append(
        {"function+method calls", 7,
         "function2 \"add\" 3 0 \"1:a\" \"2:b\" { push r:1 r:2; add2; return }; "
         "push \"o\" \"v\" 0 \"inc\"; function2 \"\" 3 0x0100 \"2:n\" { push r:1 \"v\" r:1; "
         "push \"v\"; getmember; push r:2; add2; setmember; push r:1; push \"v\"; getmember; "
         "return }; push 2; initobject; setvar",
         "push 1 \"i\"; getvar; push 2 \"add\"; callfunction; push 1 \"o\"; getvar; "
         "push \"inc\"; callmethod; pop",
         3000});
    // box._x += 1; box.inner._alpha = i % 100; box.v = box.v + 1
    list.append({"clip properties", 7, "push \"box.v\" 0; setvar",
                 "push \"box\"; getvar; push \"_x\" \"box\"; getvar; push \"_x\"; getmember; "
                 "push 1; add2; setmember; push \"box.inner\"; getvar; push \"_alpha\" \"i\"; "
                 "getvar; push 100; modulo; setmember; push \"box\"; getvar; push \"v\" \"box\"; "
                 "getvar; push \"v\"; getmember; push 1; add2; setmember",
                 2000});
    // Five classes deep; the method and the value live on the base's prototype.
    QString chain = QStringLiteral(
        "function \"C0\" {}; push \"C0\"; getvar; push \"prototype\"; getmember; "
        "push \"base\" 1; setmember; push \"C0\"; getvar; push \"prototype\"; getmember; "
        "push \"twice\"; function \"\" \"n\" { push \"n\"; getvar; push 2; multiply; return }; "
        "setmember; ");
    for (int i = 1; i <= 5; ++i)
        chain += QStringLiteral("function \"C%1\" {}; push \"C%1\"; getvar; push \"C%2\"; getvar; "
                                "extends; ")
                     .arg(i)
                     .arg(i - 1);
    chain += QStringLiteral("push \"o\" 0 \"C5\"; new; setvar");
    list.append({"prototype chain", 7, chain,
                 "push \"o\"; getvar; push \"base\"; getmember; push 1 \"o\"; getvar; "
                 "push \"twice\"; callmethod; add2; pop",
                 3000});
    // 300 clips: this._x += this.dx, wrapped at the stage's edge; this._rotation += 3.
    list.append({"300 clips onEnterFrame", 7, "", "", 0, 300,
                 "push r:1 \"_x\" r:1; push \"_x\"; getmember; push r:1; push \"dx\"; "
                 "getmember; add2; setmember; push r:1; push \"_x\"; getmember; push 550; "
                 "greater; not; if in; push r:1 \"_x\" 0; setmember; in: push r:1 \"_rotation\" "
                 "r:1; push \"_rotation\"; getmember; push 3; add2; setmember",
                 20});
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    for (const Scenario &s : scenarios()) {
        if (only.isEmpty() || QByteArray(s.name).contains(only))
            measure(s, frames * s.frameScale, 3);
    }
    return 0;
}
