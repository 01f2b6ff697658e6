/*
 * Unpacks the binary headers of sound records into plain structs. fromByte() splits the format
 * byte, and the readers take their fields in file order through one SwfStream. The parse() methods
 * test ok() only after the fixed fields, so a false return can leave the output partly filled.
 * SoundInfo::read() returns no verdict; its caller still has the stream to ask.
 */
#include "movie/media/SoundFormat.h"

#include "movie/SwfStream.h"

int SoundFormat::sampleRate() const
{
    switch (codec) {
    case Nellymoser16k:
    case Speex:
        return 16000;
    case Nellymoser8k:
        return 8000;
    default:
        break;
    }
    // The mask keeps the index inside the table whatever rateCode holds.
    static constexpr int rates[] = {5512, 11025, 22050, 44100};
    return rates[rateCode & 3];
}

int SoundFormat::channels() const
{
    switch (codec) {
    case Nellymoser16k:
    case Nellymoser8k:
    case Speex:
        return 1;
    default:
        return stereo ? 2 : 1;
    }
}

bool SoundFormat::isKnownCodec() const
{
    return (codec >= PcmNativeEndian && codec <= Nellymoser) || codec == Speex;
}

// For example 0x2E gives codec 2 (Mp3), rate code 3 (44100), sixteen bits, mono.
SoundFormat SoundFormat::fromByte(quint8 bits)
{
    SoundFormat format;
    format.codec = bits >> 4;
    format.rateCode = (bits >> 2) & 3;
    format.sixteenBit = (bits & 2) != 0;
    format.stereo = (bits & 1) != 0;
    return format;
}

bool SoundDefinition::parse(QByteArrayView payload, SoundDefinition *sound)
{
    SwfStream in(payload);
    sound->id = in.readU16();
    sound->format = SoundFormat::fromByte(in.readU8());
    sound->sampleCount = in.readU32();
    if (!in.ok())
        return false;
    // The data is a view into the payload, not a copy, so the payload's bytes must outlive the
    // definition.
    sound->data = payload.sliced(in.pos());
    return true;
}

SoundInfo SoundInfo::read(SwfStream &in)
{
    SoundInfo info;
    const quint8 flags = in.readU8();
    info.syncStop = flags & 0x20;
    info.syncNoMultiple = flags & 0x10;
    if (flags & 0x01)
        info.inPoint = in.readU32();
    if (flags & 0x02)
        info.outPoint = in.readU32();
    // A stored count of 0 still plays the sound once.
    if (flags & 0x04)
        info.loops = std::max<int>(1, in.readU16());
    if (flags & 0x08) {
        const int points = in.readU8();
        for (int i = 0; i < points && in.ok(); ++i) {
            EnvelopePoint point;
            point.position44 = in.readU32();
            point.left = in.readU16();
            point.right = in.readU16();
            info.envelope.append(point);
        }
    }
    return info;
}

bool SoundStreamHead::parse(QByteArrayView payload, SoundStreamHead *head)
{
    SwfStream in(payload);
    in.readU8(); // the advised playback format
    head->format = SoundFormat::fromByte(in.readU8());
    head->samplesPerFrame = in.readU16();
    if (!in.ok())
        return false;
    // Some writers end the tag before the latency.
    head->latencySeek =
        head->format.codec == SoundFormat::Mp3 && in.remaining() >= 2 ? in.readS16() : 0;
    return true;
}
