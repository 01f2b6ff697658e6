#include "movie/script/ScriptNatives.h"

#include <cmath>

// Sound: a library sound (attachSound by its export name) started, stopped and made louder or
// softer by a script. The sound itself plays through the movie's mixer.

using namespace ScriptNatives;

namespace {

struct Loudness
{
    double volume = 100; // percent
    double pan = 0; // -100 left ... 100 right
    // setTransform: how much of each side goes to each side, in percent.
    double ll = 100, lr = 0, rr = 100, rl = 0;

    std::pair<double, double> gains() const
    {
        const double left = pan > 0 ? (100 - pan) / 100 : 1;
        const double right = pan < 0 ? (100 + pan) / 100 : 1;
        return {std::clamp(volume / 100 * left * ll / 100, 0.0, 1.0),
                std::clamp(volume / 100 * right * rr / 100, 0.0, 1.0)};
    }
};

// The loudness every Sound made without a clip shares: the whole movie's.
struct MovieLoudness : ScriptInternal
{
    std::shared_ptr<Loudness> loudness = std::make_shared<Loudness>();
};

struct SoundState : ScriptInternal
{
    std::optional<quint16> soundId;
    bool wholeMovie = true; // made without a clip
    std::shared_ptr<Loudness> loudness;
    // The last start, on the movie's clock, and the time-out that reports its end.
    qint64 startedAt = -1;
    double offsetMs = 0;
    int loops = 1;
    int completion = 0;
};

std::shared_ptr<SoundState> soundOf(const ScriptValue &self)
{
    return internalOf<SoundState>(self);
}

double bounded(double value, double low, double high, double fallback)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

// A sound of a clip's Sound plays at its own loudness; the movie's loudness is the mixer's.
ScriptSoundRequest request(const SoundState &state, ScriptSoundRequest::Action action)
{
    ScriptSoundRequest r;
    r.action = action;
    r.soundId = state.soundId.value_or(0);
    if (!state.wholeMovie)
        std::tie(r.leftGain, r.rightGain) = state.loudness->gains();
    return r;
}

void changeGain(ActionInterpreter &vm, const SoundState &state)
{
    if (state.wholeMovie) {
        ScriptSoundRequest r;
        r.action = ScriptSoundRequest::Action::MovieGain;
        std::tie(r.leftGain, r.rightGain) = state.loudness->gains();
        vm.host().requestSound(r);
    } else if (state.soundId) {
        vm.host().requestSound(request(state, ScriptSoundRequest::Action::Gain));
    }
}

double durationOf(ActionInterpreter &vm, const SoundState &state)
{
    return state.soundId ? vm.host().soundDuration(*state.soundId) : 0;
}

void endCompletion(ActionInterpreter &vm, SoundState &state)
{
    if (state.completion)
        vm.runtime().timers.remove(state.completion);
    state.completion = 0;
}

// onSoundComplete is called on the movie's clock once the sound has played its loops: a
// time-out of the Sound object itself.
void scheduleCompletion(ActionInterpreter &vm, const ScriptValue &self, SoundState &state)
{
    endCompletion(vm, state);
    const double playing = durationOf(vm, state) * state.loops - state.offsetMs;
    if (!(playing > 0))
        return;
    ScriptTimers::Timer timer;
    timer.object = self;
    timer.method = QStringLiteral("onSoundComplete");
    timer.repeat = false;
    timer.interval = qint64(std::ceil(playing));
    timer.clip = vm.currentClip();
    timer.swfVersion = vm.version();
    state.completion = vm.runtime().timers.add(std::move(timer), vm.host().elapsedMs());
}

} // namespace

void installSound(ScriptRuntime &runtime)
{
    Installer in(runtime);
    const ObjectPtr proto = in.object();
    const ObjectPtr constructor = in.constructor(
        "Sound", proto, [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            if (!self.isObject() || self.object()->internal)
                return ScriptValue();
            auto state = std::make_shared<SoundState>();
            const ScriptValue target = arg(args, 0);
            state->wholeMovie = target.isUndefined() || target.isNull();
            const ScriptValue *sound =
                vm.runtime().global->own(QStringLiteral("Sound"), Qt::CaseSensitive);
            const auto movie =
                sound ? internalOf<MovieLoudness>(*sound) : std::shared_ptr<MovieLoudness>();
            state->loudness =
                state->wholeMovie && movie ? movie->loudness : std::make_shared<Loudness>();
            self.object()->internal = state;
            return ScriptValue();
        });
    constructor->internal = std::make_shared<MovieLoudness>();
    in.method(
        proto, "attachSound", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
            const auto state = soundOf(self);
            if (!state)
                return ScriptValue();
            state->soundId = vm.host().exportedCharacter(vm.toString(arg(args, 0)), vm.caseRule());
            return ScriptValue();
        });
    // start(seconds into the sound, loops)
    in.method(proto, "start", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        const auto state = soundOf(self);
        if (!state || !state->soundId)
            return ScriptValue();
        ScriptSoundRequest r = request(*state, ScriptSoundRequest::Action::Start);
        r.startSeconds = bounded(vm.toNumber(arg(args, 0)), 0, 86400, 0);
        r.loops = int(bounded(vm.toNumber(arg(args, 1)), 1, 65535, 1));
        vm.host().requestSound(r);
        state->startedAt = vm.host().elapsedMs();
        state->offsetMs = r.startSeconds * 1000;
        state->loops = r.loops;
        scheduleCompletion(vm, self, *state);
        return ScriptValue();
    });
    // stop() stops this object's sound (every sound when it has none); stop(name) the sound
    // exported as name.
    in.method(proto, "stop", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        const auto state = soundOf(self);
        if (!state)
            return ScriptValue();
        std::optional<quint16> id = state->soundId;
        if (!args.isEmpty())
            id = vm.host().exportedCharacter(vm.toString(args[0]), vm.caseRule());
        if (args.isEmpty() || id == state->soundId)
            endCompletion(vm, *state);
        SoundState stopped = *state;
        stopped.soundId = id;
        if (id)
            vm.host().requestSound(request(stopped, ScriptSoundRequest::Action::Stop));
        else if (args.isEmpty())
            vm.host().requestSound(request(stopped, ScriptSoundRequest::Action::StopAll));
        return ScriptValue();
    });
    // Milliseconds: how long the sound plays once, and how far the last start has got.
    proto->setAccessor(
        QStringLiteral("duration"),
        in.function([](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
            const auto state = soundOf(self);
            return state && state->soundId ? ScriptValue(durationOf(vm, *state)) : ScriptValue();
        }),
        nullptr, Qt::CaseSensitive);
    proto->setAccessor(
        QStringLiteral("position"),
        in.function([](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
            const auto state = soundOf(self);
            if (!state || !state->soundId)
                return ScriptValue();
            const double duration = durationOf(vm, *state);
            if (state->startedAt < 0 || duration <= 0)
                return ScriptValue(0);
            const double played =
                double(vm.host().elapsedMs() - state->startedAt) + state->offsetMs;
            if (played >= duration * state->loops)
                return ScriptValue(duration);
            return ScriptValue(std::fmod(played, duration));
        }),
        nullptr, Qt::CaseSensitive);
    in.method(proto, "setVolume",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  if (const auto state = soundOf(self)) {
                      state->loudness->volume =
                          bounded(vm.toNumber(arg(args, 0)), 0, 100, state->loudness->volume);
                      changeGain(vm, *state);
                  }
                  return ScriptValue();
              });
    in.method(proto, "getVolume", [](ActionInterpreter &, const ScriptValue &self, const Args &) {
        const auto state = soundOf(self);
        return state ? ScriptValue(state->loudness->volume) : ScriptValue();
    });
    in.method(proto, "setPan",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  if (const auto state = soundOf(self)) {
                      state->loudness->pan =
                          bounded(vm.toNumber(arg(args, 0)), -100, 100, state->loudness->pan);
                      changeGain(vm, *state);
                  }
                  return ScriptValue();
              });
    in.method(proto, "getPan", [](ActionInterpreter &, const ScriptValue &self, const Args &) {
        const auto state = soundOf(self);
        return state ? ScriptValue(state->loudness->pan) : ScriptValue();
    });
    // The cross parts (lr, rl) are kept for getTransform; the mixer plays each side on its own.
    in.method(proto, "setTransform",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  const auto state = soundOf(self);
                  const ScriptValue given = arg(args, 0);
                  if (!state || !given.isObject())
                      return ScriptValue();
                  auto take = [&](const char *name, double &field) {
                      const ScriptValue value = vm.member(given, QLatin1String(name));
                      if (!value.isUndefined())
                          field = bounded(vm.toNumber(value), -100, 100, field);
                  };
                  take("ll", state->loudness->ll);
                  take("lr", state->loudness->lr);
                  take("rr", state->loudness->rr);
                  take("rl", state->loudness->rl);
                  changeGain(vm, *state);
                  return ScriptValue();
              });
    in.method(proto, "getTransform",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
                  const auto state = soundOf(self);
                  if (!state)
                      return ScriptValue();
                  ObjectPtr result = vm.newObject();
                  result->set(QStringLiteral("ll"), state->loudness->ll, Qt::CaseSensitive);
                  result->set(QStringLiteral("lr"), state->loudness->lr, Qt::CaseSensitive);
                  result->set(QStringLiteral("rr"), state->loudness->rr, Qt::CaseSensitive);
                  result->set(QStringLiteral("rl"), state->loudness->rl, Qt::CaseSensitive);
                  return ScriptValue(result);
              });
    proto->changeAllFlags(ScriptObject::DontEnum, 0);
}
