/*
 * Takes a timeline to a given frame by working out what the tags from frame 0 on would leave
 * there, then fitting the live objects to that picture. Objects from the same placement stay with
 * their running state, the others are queued for unloading, and what is missing is placed anew.
 * Init actions, sounds and unloads are collected in the Step rather than run here.
 */
#include "movie/render/Timeline.h"

#include "movie/render/TimelineStep.h"
#include "movie/script/ClipDisplay.h"

#include <map>
#include <set>

namespace {

// What the tags of frames 0..target leave at one depth.
struct Placement
{
    DisplayObject look; // no sprite state
    // Frame of the tag that put the character here. Later moves leave it alone, so together with
    // the character id it identifies one placement.
    int frame = -1;
};

// Replays the place and remove commands on plain data, so no sprite starts and no script is
// touched.
std::map<int, Placement> pictureAt(const TimelineScript &script, int target,
                                   const CharacterLibrary &library)
{
    std::map<int, Placement> picture;
    for (int frame = 0; frame <= target && frame < script.frameCount(); ++frame) {
        for (const PlaceCommand &command : script.frames[frame].commands) {
            const auto it = picture.find(command.depth);
            if (command.remove) {
                if (it != picture.end())
                    picture.erase(it);
                continue;
            }
            // Without a character the command alters what already stands at the depth, and does
            // nothing if the depth is empty.
            if (!command.characterId) {
                if (command.move && it != picture.end())
                    it->second.look.applyPlacement(command);
                continue;
            }
            const int definedAt = library.definitionIndex(*command.characterId);
            // A character must be defined before the tag that places it: one defined at index 12
            // is ignored by a command at index 9, and the depth keeps what it had.
            if (definedAt < 0 || definedAt > command.tagIndex)
                continue;
            Placement placed;
            placed.frame = frame;
            DisplayObject &look = placed.look;
            look.characterId = *command.characterId;
            // A replacement inherits the look of the object it replaces. The copy has to precede
            // applyPlacement, which then overrides the fields this command gives.
            if (command.move && it != picture.end()) {
                const DisplayObject &was = it->second.look;
                look.matrix = was.matrix;
                look.colorTransform = was.colorTransform;
                look.ratio = was.ratio;
                look.name = was.name;
                look.clipDepth = was.clipDepth;
                look.blendMode = was.blendMode;
                look.filters = was.filters;
            }
            look.applyPlacement(command);
            if (library.kind(look.characterId) == CharacterLibrary::Kind::Sprite)
                look.clipActions = command.clipActions;
            picture[command.depth] = std::move(placed);
        }
    }
    return picture;
}

} // namespace

// Returns whether a surviving object holds state of its own, a sprite or an edit text. It is also
// false, with nothing changed, when there is no script or the target lies outside it. Sprites
// started here are added to fresh.
bool MovieTimeline::rewindTimeline(TimelineState &state, int target, Step &step, int nesting,
                                   QSet<const TimelineState *> *fresh)
{
    const TimelineScript *script = scriptOf(state);
    if (!script || target < 0 || target >= script->frameCount())
        return false;
    CharacterLibrary &library = libraryOf(state);
    std::map<int, Placement> picture = pictureAt(*script, target, library);
    bool keptState = false;
    std::set<int> kept;
    for (auto it = state.objects.begin(); it != state.objects.end();) {
        DisplayObject &object = it->second;
        const int depth = it->first;
        const auto placed = picture.find(depth);
        // The scripts' depths are theirs; below them the timeline owns every depth.
        // A movie loaded into a clip keeps it too.
        const bool scriptsOwn = object.scripted &&
            (depth >= ClipDisplay::depthOffset || (object.sprite && object.sprite->movieRoot));
        // The same placement, not just the same character. Going back from frame 10 to 4, an
        // object placed in frame 2 stays; if it was removed in 6 and placed again in 8, its
        // placedFrame of 8 does not match 2, and it is replaced.
        const bool stays = !object.scripted && placed != picture.end() &&
            placed->second.frame == object.placedFrame &&
            placed->second.look.characterId == object.characterId;
        // Once a script has transformed the object, its position and colour are kept; the fields
        // below still follow the tags.
        if (stays && !object.scriptTransformed) {
            const DisplayObject &look = placed->second.look;
            object.matrix = look.matrix;
            object.colorTransform = look.colorTransform;
        }
        if (stays) {
            const DisplayObject &look = placed->second.look;
            object.ratio = look.ratio;
            object.clipDepth = look.clipDepth;
            object.blendMode = look.blendMode;
            object.filters = look.filters;
        }
        if (scriptsOwn || stays) {
            keptState = keptState || object.sprite || object.textField;
            // Marks the depth as taken, so an object owned by the scripts also keeps the picture's
            // object from being placed there.
            kept.insert(depth);
            ++it;
            continue;
        }
        // Must come before the move below, which empties the object it reads.
        queueUnload(state, depth, object, step);
        m_removed.push_back(std::move(object)); // a script may be walking it
        it = state.objects.erase(it);
    }
    for (auto &[depth, placed] : picture) {
        // A new object costs one unit of the step's allowance; when that runs out the remaining
        // depths stay empty.
        if (kept.count(depth) || step.allowance <= 0)
            continue;
        --step.allowance;
        // Stored in the map first, because the calls below work on the object in its final place.
        DisplayObject &object = state.objects[depth] = std::move(placed.look);
        object.placedFrame = placed.frame;
        const CharacterLibrary::Kind kind = library.kind(object.characterId);
        if (kind == CharacterLibrary::Kind::Sprite) {
            startSprite(object, state, step, nesting);
            if (object.sprite)
                fresh->insert(object.sprite.get());
        } else if (kind == CharacterLibrary::Kind::EditText) {
            placedTextField(state, object);
        }
    }
    state.names.invalidate();
    for (int frame = 0; frame <= target; ++frame) {
        const ActionBlocks &init = script->frames[frame].initActions;
        // The set lets the init actions of a frame through once per library and sprite id, however
        // often the timeline rewinds. Frames jumped over are included, as later code may need what
        // they define.
        if (!init.isEmpty() && m_initialized.insert({&library, state.spriteId, frame}).second)
            step.inits.emplace_back(&state, init);
    }
    state.frame = target;
    if (step.collectSounds && !state.movie) { // a loaded movie's sounds are not the player's
        // Sounds come from the target frame alone; those of the frames passed over are not
        // started.
        for (const SoundCommand &sound : script->frames[target].sounds) {
            const SoundStreamHead *head = script->streamHead ? &*script->streamHead : nullptr;
            step.sounds.append(SoundEvent(&sound, head, &state, target));
        }
    }
    return keptState;
}
