/*
 * Keeps a hidden SoundState on a Sound object and turns script calls into channel settings, load
 * requests and sound requests to the host. attachSound and loadSound choose the source, and each
 * clears the other's. start() shares a new progress object between the state and the request and
 * enters the Sound object in the runtime's soundsPlaying list; a streamed load does the same
 * without start(). takeCompleted() later sweeps that list by the progress states, handing back the
 * sounds that ended and dropping those that stopped.
 */
#include "movie/script/ScriptSound.h"

#include "movie/media/SoundChannel.h"
#include "movie/script/ScriptLoading.h"
#include "movie/script/ScriptNatives.h"

#include <cmath>

// Sound: the settings of a clip's sounds (or the whole movie's), and a library sound (attached
// by its export name) started and stopped. The sounds play through the movie's mixer, which
// reads the settings as it mixes and tells how far each start has got.

using namespace ScriptNatives;

namespace {

// soundId and loaded are not set together: choosing one source resets the other. startedIn and
// swfVersion record the context of the last start, so that a completion can be reported with it.
struct SoundState : ScriptInternal
{
    std::optional<ClipPath> target; // none: the whole movie
    SoundChannelPtr channel; // the target's, as last found
    std::optional<quint16> soundId;
    ClipPath soundFrom; // where it was attached: whose movie's library holds it
    SoundProgressPtr progress; // of the last start
    LoadedSoundPtr loaded; // loadSound's
    ClipPath startedIn;
    int swfVersion = 0;
};

std::shared_ptr<SoundState> soundOf(const ScriptValue &self)
{
    return internalOf<SoundState>(self);
}

// NaN and the infinities give the fallback and are not clamped, as std::clamp would let NaN
// through. With limits 0 and 100, 150 gives 100 but Infinity gives the fallback.
double bounded(double value, double low, double high, double fallback)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

// A clip made again by its timeline has a new channel; a clip that went keeps its last.
SoundChannelPtr channelOf(ActionInterpreter &vm, SoundState &state)
{
    // The host is asked on each use, and the remembered channel is replaced when it finds one. The
    // result is null if no channel has been found so far.
    if (SoundChannelPtr found = vm.host().soundChannel(state.target))
        state.channel = std::move(found);
    return state.channel;
}

void changeTransform(ActionInterpreter &vm, const ScriptValue &self,
                     const std::function<void(SoundTransform &)> &change)
{
    const auto state = soundOf(self);
    const SoundChannelPtr channel = state ? channelOf(vm, *state) : nullptr;
    if (!channel)
        return;
    // Changes a copy and hands it back whole, so fields the callback leaves alone keep their
    // values and the channel gets the new settings in one call.
    SoundTransform transform = channel->transform();
    change(transform);
    channel->setTransform(transform);
}

// Gives undefined when `self` is no Sound or no channel has been found for it.
ScriptValue readTransform(ActionInterpreter &vm, const ScriptValue &self,
                          const std::function<ScriptValue(const SoundTransform &)> &read)
{
    const auto state = soundOf(self);
    const SoundChannelPtr channel = state ? channelOf(vm, *state) : nullptr;
    return channel ? read(channel->transform()) : ScriptValue();
}

void follow(ScriptRuntime &runtime, const ObjectPtr &sound)
{
    auto &followed = runtime.soundsPlaying;
    // A sound started again while still on the list keeps its one entry; a second would report its
    // end twice.
    if (std::find(followed.begin(), followed.end(), sound) != followed.end())
        return;
    // When the list is full the sound followed longest makes room. It is not stopped by this, but
    // its completion will no longer be reported. The list shares ownership, so a Sound object on
    // it stays alive even if the script drops it.
    if (int(followed.size()) >= ScriptSound::maxFollowed)
        followed.erase(followed.begin());
    followed.push_back(sound);
}

// A clip is taken directly and a string is resolved as a path from the running clip. Other values,
// including a missing argument, give none, which stands for the whole movie.
std::optional<ClipPath> targetOf(ActionInterpreter &vm, const ScriptValue &target)
{
    if (target.isClip())
        return target.clipPath();
    if (target.isString())
        return ScriptLoading::resolveClip(vm, vm.currentClip(), target.string());
    return std::nullopt;
}

} // namespace

LoadedSoundPtr ScriptSound::loadedSoundOf(const ObjectPtr &sound)
{
    const auto state = soundOf(ScriptValue(sound));
    return state ? state->loaded : nullptr;
}

std::vector<ScriptSound::Completed> ScriptSound::takeCompleted(ScriptRuntime &runtime)
{
    std::vector<Completed> done;
    // The predicate does two jobs in one pass: it collects the completed sounds and tells erase_if
    // which entries go. Completed and stopped ones leave the list, so an end is reported once;
    // others stay for the next call.
    std::erase_if(runtime.soundsPlaying, [&done](const ObjectPtr &sound) {
        const auto state = soundOf(ScriptValue(sound));
        // Loaded once, so that both tests below judge the same value even if the playing side
        // changes it in between. An entry without progress counts as stopped and drops out.
        const int progress =
            state && state->progress ? state->progress->state.load() : SoundProgress::Stopped;
        if (progress == SoundProgress::Completed)
            done.push_back({sound, state->startedIn, state->swfVersion});
        return progress == SoundProgress::Completed || progress == SoundProgress::Stopped;
    });
    return done;
}

void installSound(ScriptRuntime &runtime)
{
    Installer in(runtime);
    const ObjectPtr proto = in.object();
    in.constructor("Sound", proto,
                   [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                       // Does nothing when called as a plain function without an object, or on an
                       // object that already has hidden state, which would otherwise be
                       // overwritten.
                       if (!self.isObject() || self.object()->internal)
                           return ScriptValue();
                       auto state = std::make_shared<SoundState>();
                       state->target = targetOf(vm, arg(args, 0));
                       // Called for its side effect: the channel is remembered while the clip is
                       // there, so the settings can still be read and changed if the clip goes
                       // before their first use.
                       channelOf(vm, *state);
                       self.object()->internal = state;
                       return ScriptValue();
                   });
    in.method(
        proto, "attachSound", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            const auto state = soundOf(self);
            if (!state)
                return ScriptValue();
            // The library searched is that of the clip running this code, not that of the Sound's
            // target. An unknown name leaves soundId empty, and start() then does nothing.
            state->soundFrom = vm.currentClip();
            state->soundId =
                vm.host().exportedSound(state->soundFrom, vm.toString(arg(args, 0)), vm.caseRule());
            state->loaded.reset();
            return ScriptValue();
        });
    // loadSound(url, isStreaming): an MP3 file from the movie's own places. A streamed one
    // plays as it arrives; an event one once started after its onLoad(true).
    in.method(proto, "loadSound",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const auto state = soundOf(self);
                  if (!state)
                      return ScriptValue();
                  state->soundId.reset();
                  auto loaded = std::make_shared<LoadedSound>();
                  loaded->streaming = vm.toBoolean(arg(args, 1));
                  // A stream plays without start(), so what start() would set up is done here: the
                  // progress, the context and the entry among the followed sounds. The progress is
                  // shared with the LoadedSound so that both sides see the same state.
                  if (loaded->streaming) {
                      loaded->chain = vm.host().soundChain(state->target);
                      loaded->progress = std::make_shared<SoundProgress>();
                      state->progress = loaded->progress;
                      state->startedIn = vm.currentClip();
                      state->swfVersion = vm.version();
                      follow(vm.runtime(), self.object());
                  }
                  // Set before the load is requested, so loadedSoundOf() already gives this new
                  // object when the load looks for its Sound.
                  state->loaded = loaded;
                  LoadRequest request;
                  request.kind = LoadRequest::Kind::Sound;
                  request.url = vm.toString(arg(args, 0));
                  request.object = self.object();
                  request.streaming = loaded->streaming;
                  vm.host().load(request);
                  return ScriptValue();
              });
    in.method(proto, "getBytesLoaded",
              [](ActionInterpreter &, const ScriptValue &self, const Args &) {
                  const auto state = soundOf(self);
                  return state && state->loaded ? ScriptValue(double(state->loaded->bytesLoaded))
                                                : ScriptValue();
              });
    in.method(proto, "getBytesTotal",
              [](ActionInterpreter &, const ScriptValue &self, const Args &) {
                  const auto state = soundOf(self);
                  // A negative total means the size is not known, and the script then sees
                  // undefined.
                  return state && state->loaded && state->loaded->bytesTotal >= 0
                      ? ScriptValue(double(state->loaded->bytesTotal))
                      : ScriptValue();
              });
    // start(seconds into the sound, loops)
    in.method(proto, "start", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        const auto state = soundOf(self);
        const bool loaded = state && state->loaded && state->loaded->pcm;
        // Needs either a library sound or loaded samples. An event sound whose data has not
        // arrived has no pcm yet, so starting it early has no effect.
        if (!state || (!state->soundId && !loaded))
            return ScriptValue(); // a streamed sound plays by itself
        ScriptSoundRequest r;
        r.action = ScriptSoundRequest::Action::Start;
        // The 0 is a filler for a loaded sound, which has no library id and travels as pcm
        // instead.
        r.soundId = state->soundId.value_or(0);
        r.from = state->soundFrom;
        if (loaded)
            r.pcm = state->loaded->pcm;
        r.clip = state->target;
        // A missing argument gives 0 seconds and one loop, whether it converts to NaN or to 0. A
        // loop count of 0 also plays once, and 2.7 loops become 2.
        r.startSeconds = bounded(vm.toNumber(arg(args, 0)), 0, 86400, 0);
        r.loops = int(bounded(vm.toNumber(arg(args, 1)), 1, 65535, 1));
        // A new object for this start, so the end of an earlier one is not taken for the end of
        // this one. State and request share it, and the sound is on the list before the host is
        // asked to play.
        r.progress = std::make_shared<SoundProgress>();
        state->progress = r.progress;
        state->startedIn = vm.currentClip();
        state->swfVersion = vm.version();
        follow(vm.runtime(), self.object());
        vm.host().requestSound(r);
        return ScriptValue();
    });
    // stop() stops every sound the object governs (its clip's, or all); stop(name) only the
    // sound exported as name.
    in.method(proto, "stop", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        const auto state = soundOf(self);
        if (!state)
            return ScriptValue();
        ScriptSoundRequest r;
        r.clip = state->target;
        r.action = ScriptSoundRequest::Action::StopAll;
        // With a name, an unknown sound must end the call here; going on would send StopAll and
        // silence the others too.
        if (!args.isEmpty()) {
            const std::optional<quint16> id =
                vm.host().exportedSound(vm.currentClip(), vm.toString(args[0]), vm.caseRule());
            if (!id)
                return ScriptValue();
            r.action = ScriptSoundRequest::Action::Stop;
            r.soundId = *id;
        }
        vm.host().requestSound(r);
        return ScriptValue();
    });
    // Milliseconds: how long the sound plays once, and how far its last start has got.
    proto->setAccessor(
        QStringLiteral("duration"),
        in.function([](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
            const auto state = soundOf(self);
            if (!state || (!state->soundId && !state->loaded))
                return ScriptValue();
            // The playing side's duration goes first once it is known; a negative one means it is
            // not, and the source is measured instead.
            if (state->progress && state->progress->durationMs() >= 0)
                return ScriptValue(state->progress->durationMs());
            if (state->loaded) {
                // Frames over rate, in milliseconds: 66150 frames at 44100 a second give 1500.
                // Before samples arrive, or with a rate of 0, the answer is 0. The double factor
                // keeps the division from dropping the fraction before it is rounded.
                const auto &pcm = state->loaded->pcm;
                return ScriptValue(
                    pcm && pcm->rate > 0 ? std::round(pcm->frames() * 1000.0 / pcm->rate) : 0.0);
            }
            // soundId is certain to be set here: the first test required one of the two sources,
            // and loaded has been dealt with.
            return ScriptValue(vm.host().soundDuration(*state->soundId));
        }),
        nullptr, Qt::CaseSensitive);
    proto->setAccessor(QStringLiteral("position"),
                       in.function([](ActionInterpreter &, const ScriptValue &self, const Args &) {
                           const auto state = soundOf(self);
                           if (!state || !state->soundId)
                               return ScriptValue();
                           const double at = state->progress ? state->progress->positionMs() : 0;
                           // Before the first start the position is 0, and a negative one from the
                           // progress is shown as 0 too.
                           return ScriptValue(std::max(0.0, at));
                       }),
                       nullptr, Qt::CaseSensitive);
    in.method(proto, "setVolume",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const double volume = vm.toNumber(arg(args, 0));
                  changeTransform(vm, self, [volume](SoundTransform &t) {
                      // The present volume is the fallback, so setVolume("abc") changes nothing
                      // while 150 sets 100. Pan works the same way between -100 and 100.
                      t.volume = bounded(volume, 0, 100, t.volume);
                  });
                  return ScriptValue();
              });
    in.method(proto, "getVolume", [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
        return readTransform(vm, self, [](const SoundTransform &t) { return t.volume; });
    });
    in.method(
        proto, "setPan", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            const double pan = vm.toNumber(arg(args, 0));
            changeTransform(vm, self,
                            [pan](SoundTransform &t) { t.pan = bounded(pan, -100, 100, t.pan); });
            return ScriptValue();
        });
    in.method(proto, "getPan", [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
        return readTransform(vm, self, [](const SoundTransform &t) { return t.pan; });
    });
    // ll, lr, rr, rl: percent of each input side on each output side; the parts not given stay.
    in.method(proto, "setTransform",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const ScriptValue given = arg(args, 0);
                  if (!given.isObject())
                      return ScriptValue();
                  changeTransform(vm, self, [&](SoundTransform &t) {
                      // A part that is undefined, or no finite number, leaves its field alone:
                      // {ll: 50} changes ll and keeps the other three. Numbers beyond the range
                      // are clamped, so 250 becomes 100.
                      auto take = [&](const char *name, double &field) {
                          const ScriptValue value = vm.member(given, QLatin1String(name));
                          if (!value.isUndefined())
                              field = bounded(vm.toNumber(value), -100, 100, field);
                      };
                      take("ll", t.ll);
                      take("lr", t.lr);
                      take("rr", t.rr);
                      take("rl", t.rl);
                  });
                  return ScriptValue();
              });
    in.method(proto, "getTransform",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
                  return readTransform(vm, self, [&vm](const SoundTransform &t) {
                      // A new object for each call: changing it does not touch the channel until
                      // the script passes it to setTransform.
                      ObjectPtr result = vm.newObject();
                      result->set(QStringLiteral("ll"), t.ll, Qt::CaseSensitive);
                      result->set(QStringLiteral("lr"), t.lr, Qt::CaseSensitive);
                      result->set(QStringLiteral("rr"), t.rr, Qt::CaseSensitive);
                      result->set(QStringLiteral("rl"), t.rl, Qt::CaseSensitive);
                      return ScriptValue(result);
                  });
              });
    // Comes last because it works on the properties already present. The duration and position
    // accessors were added without DontEnum and get it here.
    proto->changeAllFlags(ScriptObject::DontEnum, 0);
}
