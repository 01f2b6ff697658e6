#include "movie/script/ScriptNatives.h"

#include <cmath>

// Sound: a library sound (attachSound by its export name) started, stopped and made louder or
// softer by a script. The sound itself plays through the movie's mixer.

using namespace ScriptNatives;

namespace {

struct SoundState : ScriptInternal
{
    std::optional<quint16> soundId;
    double volume = 100; // percent
    double pan = 0; // -100 left ... 100 right
    // setTransform: how much of each side goes to each side, in percent.
    double ll = 100, lr = 0, rr = 100, rl = 0;
};

std::shared_ptr<SoundState> soundOf(const ScriptValue &self)
{
    return internalOf<SoundState>(self);
}

double bounded(double value, double low, double high, double fallback)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

ScriptSoundRequest request(const SoundState &state, ScriptSoundRequest::Action action)
{
    ScriptSoundRequest r;
    r.action = action;
    r.soundId = state.soundId.value_or(0);
    const double volume = state.volume / 100;
    const double left = state.pan > 0 ? (100 - state.pan) / 100 : 1;
    const double right = state.pan < 0 ? (100 + state.pan) / 100 : 1;
    r.leftGain = std::clamp(volume * left * state.ll / 100, 0.0, 1.0);
    r.rightGain = std::clamp(volume * right * state.rr / 100, 0.0, 1.0);
    return r;
}

void changeGain(ActionInterpreter &vm, const SoundState &state)
{
    if (state.soundId)
        vm.host().requestSound(request(state, ScriptSoundRequest::Action::Gain));
}

} // namespace

void installSound(ScriptRuntime &runtime)
{
    Installer in(runtime);
    const ObjectPtr proto = in.object();
    in.constructor("Sound", proto, [](ActionInterpreter &, const ScriptValue &self, const Args &) {
        if (self.isObject() && !self.object()->internal)
            self.object()->internal = std::make_shared<SoundState>();
        return ScriptValue();
    });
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
        return ScriptValue();
    });
    // stop() stops this object's sound; stop(name) the sound exported as name.
    in.method(proto, "stop", [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
        const auto state = soundOf(self);
        if (!state)
            return ScriptValue();
        SoundState stopped = *state;
        if (!args.isEmpty())
            stopped.soundId = vm.host().exportedCharacter(vm.toString(args[0]), vm.caseRule());
        if (stopped.soundId)
            vm.host().requestSound(request(stopped, ScriptSoundRequest::Action::Stop));
        return ScriptValue();
    });
    in.method(proto, "setVolume",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  if (const auto state = soundOf(self)) {
                      state->volume = bounded(vm.toNumber(arg(args, 0)), 0, 100, state->volume);
                      changeGain(vm, *state);
                  }
                  return ScriptValue();
              });
    in.method(proto, "getVolume", [](ActionInterpreter &, const ScriptValue &self, const Args &) {
        const auto state = soundOf(self);
        return state ? ScriptValue(state->volume) : ScriptValue();
    });
    in.method(proto, "setPan",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &args) {
                  if (const auto state = soundOf(self)) {
                      state->pan = bounded(vm.toNumber(arg(args, 0)), -100, 100, state->pan);
                      changeGain(vm, *state);
                  }
                  return ScriptValue();
              });
    in.method(proto, "getPan", [](ActionInterpreter &, const ScriptValue &self, const Args &) {
        const auto state = soundOf(self);
        return state ? ScriptValue(state->pan) : ScriptValue();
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
                  take("ll", state->ll);
                  take("lr", state->lr);
                  take("rr", state->rr);
                  take("rl", state->rl);
                  changeGain(vm, *state);
                  return ScriptValue();
              });
    in.method(proto, "getTransform",
              [](ActionInterpreter &vm, const ScriptValue &self, const Args &) {
                  const auto state = soundOf(self);
                  if (!state)
                      return ScriptValue();
                  ObjectPtr result = vm.newObject();
                  result->set(QStringLiteral("ll"), state->ll, Qt::CaseSensitive);
                  result->set(QStringLiteral("lr"), state->lr, Qt::CaseSensitive);
                  result->set(QStringLiteral("rr"), state->rr, Qt::CaseSensitive);
                  result->set(QStringLiteral("rl"), state->rl, Qt::CaseSensitive);
                  return ScriptValue(result);
              });
}
