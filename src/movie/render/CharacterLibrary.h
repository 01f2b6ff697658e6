#pragma once

#include "movie/SwfMovie.h"
#include "movie/media/VideoStream.h"
#include "movie/render/FontText.h"
#include "movie/render/MorphShape.h"
#include "movie/render/ShapeGeometry.h"
#include "movie/render/TimelineScript.h"

#include <QHash>
#include <QImage>
#include <QThreadPool>

#include <future>
#include <memory>
#include <optional>

// One character of a button, in the states whose bits it carries.
struct ButtonRecord
{
    quint16 characterId = 0;
    int depth = 0;
    QTransform matrix;
    SwfColorTransform colorTransform;
    quint8 states = 0; // 0x01 up, 0x02 over, 0x04 down, 0x08 hit test
    quint8 blendMode = 0;
    FilterListPtr filters;
};

// Actions run on the transitions (and the key) a condition names.
struct ButtonCondition
{
    enum : quint16 {
        IdleToOverUp = 0x0001,
        OverUpToIdle = 0x0002,
        OverUpToOverDown = 0x0004,
        OverDownToOverUp = 0x0008,
        OverDownToOutDown = 0x0010,
        OutDownToOverDown = 0x0020,
        OutDownToIdle = 0x0040,
        IdleToOverDown = 0x0080,
        OverDownToIdle = 0x0100,
    };
    quint16 conditions = 0;
    int key = 0; // 0 none, else the key's code
    ActionBlock actions;
};

struct ButtonDefinition
{
    enum State : quint8 { Idle, OverUp, OverDown, OutDown };

    QVector<ButtonRecord> records; // ascending depth
    QVector<ButtonCondition> conditions;
    bool trackAsMenu = false;
    // DefineButtonSound: the sounds of OverUpToIdle, IdleToOverUp, OverUpToOverDown and
    // OverDownToOverUp, in that order (sound id 0: none); empty without that tag.
    QVector<SoundCommand> sounds;
    const SoundCommand *soundOf(quint16 condition) const;

    // The record bit a state shows.
    static quint8 shownRecords(quint8 state);
    static bool parse(QByteArrayView payload, quint16 tagCode, int swfVersion, quint16 *id,
                      ButtonDefinition *button);
};

// The movie's dictionary: character id -> definition, decoded the first time it is asked for
// and kept. A definition that does not decode gives an empty result, never an error.
class CharacterLibrary
{
public:
    enum class Kind {
        Missing,
        Shape,
        Morph,
        Bitmap,
        Sprite,
        Text,
        EditText,
        Button,
        Font,
        Video,
        Other
    };

    explicit CharacterLibrary(std::shared_ptr<const SwfMovie> movie);
    // More of the same movie arrived (its tags and frames so far, then more): the new tags'
    // characters join, and the movie's timeline is read again on its next use.
    void grow(std::shared_ptr<const SwfMovie> movie);

    const SwfMovie &movie() const { return *m_movie; }
    const std::shared_ptr<const SwfMovie> &moviePtr() const { return m_movie; }
    Kind kind(quint16 id) const;
    // Index of the id's definition among the movie's tags; -1 when it has none.
    int definitionIndex(quint16 id) const { return m_definitions.value(id, -1); }

    // Shapes, static and edit texts and bitmaps as paths with styles; null when the id is none
    // of these or does not decode. A shape of more edges than this is made into paths on the
    // thread pool: null until that is done, so that no caller waits for it.
    static constexpr int largeShapeEdges = 20000;
    ShapeGeometryPtr geometry(quint16 id);
    // Shapes still being made into paths: asking for them again picks up those done.
    bool isBuilding() const { return !m_building.isEmpty() || m_buildingMorphs > 0; }
    // A morph shape at ratio 0..65535. A large one is made into paths on the thread pool: until
    // that ratio is done, the last one made (or null) stands in.
    ShapeGeometryPtr morphGeometry(quint16 id, quint16 ratio);
    QImage bitmap(quint16 id);
    const Font *font(quint16 id);
    // A DefineEditText as it stands in the movie; null when the id is none.
    const EditText *editText(quint16 id);
    // The drawing of an edit text whose text or look scripts or typing changed.
    ShapeGeometryPtr editTextGeometry(const EditText &edit, TextLayout *layout = nullptr,
                                      const EditTextView &view = {});
    // An embedded font with outlines of that name (any case) and style; null when none.
    const Font *fontNamed(const QString &name, bool bold, bool italic);
    const ButtonDefinition *button(quint16 id);
    // The 9-slice grid DefineScalingGrid gives a sprite or button; none when it has none.
    std::optional<QRectF> scalingGrid(quint16 id) const;

    // The picture a placed video stream shows at `ratio` (its frame number); null when none.
    QImage videoPicture(quint16 id, quint16 ratio);
    // Starts decoding the stream's next picture on a thread of its own, so that playing on
    // does not wait for it.
    void decodeVideoAhead(quint16 id);
    // The stream's definition; null when the id is no video stream or does not decode.
    const VideoStreamDefinition *videoStream(quint16 id);

    // The character ExportAssets names so (any case); 0 when none.
    quint16 exportedCharacter(const QString &name) const;

    const TimelineScript &rootScript();
    // Null when the id is not a sprite.
    const TimelineScript *spriteScript(quint16 id);

private:
    struct MorphEntry
    {
        bool valid = false;
        std::shared_ptr<const MorphShape> shape;
        QHash<quint16, ShapeGeometryPtr> byRatio;
        // A large morph is made into paths on the pool, one ratio at a time; meanwhile the
        // last one made stands in.
        std::shared_future<ShapeGeometryPtr> building;
        quint16 buildingRatio = 0;
        ShapeGeometryPtr latest;
    };
    void keepMorph(MorphEntry &entry, quint16 ratio, const ShapeGeometryPtr &geometry);

    void indexTagsFrom(int first);
    const SwfTag *definitionTag(quint16 id) const;
    ShapeGeometryPtr decodeGeometry(quint16 id);
    BitmapLookup bitmapLookup();

    std::shared_ptr<const SwfMovie> m_movie;
    QHash<quint16, int> m_definitions; // id -> tag index, first definition wins
    QHash<quint16, int> m_fontInfo; // font id -> DefineFontInfo tag index
    QHash<quint16, int> m_buttonColor; // button id -> DefineButtonCxform tag index
    QHash<quint16, QRectF> m_scalingGrids;
    QHash<quint16, int> m_buttonSound; // button id -> DefineButtonSound tag index
    QHash<QString, quint16> m_exports; // case-folded name -> id, first export wins
    int m_jpegTables = -1;

    QHash<quint16, ShapeGeometryPtr> m_geometry;
    QHash<quint16, std::shared_future<ShapeGeometryPtr>> m_building;
    QHash<quint16, MorphEntry> m_morphs;
    int m_buildingMorphs = 0;
    QHash<quint16, QImage> m_bitmaps;
    QHash<quint16, std::shared_ptr<Font>> m_fonts;
    QHash<quint16, std::shared_ptr<EditText>> m_editTexts;
    QHash<quint16, std::shared_ptr<ButtonDefinition>> m_buttons;
    QHash<quint16, std::shared_ptr<TimelineScript>> m_sprites;
    VideoDecoder *videoDecoder(quint16 id);
    QHash<quint16, std::shared_ptr<VideoDecoder>> m_videos;
    // Every VideoFrame of the movie and its sprites, by stream and frame number; built once.
    std::optional<QHash<quint16, QMap<int, QByteArrayView>>> m_videoFrames;
    // Last: it waits for the decodes ahead before the decoders and the movie go.
    QThreadPool m_videoPool;
    std::unique_ptr<TimelineScript> m_root;
};

using CharacterLibraryPtr = std::shared_ptr<CharacterLibrary>;
