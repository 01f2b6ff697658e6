/*
 * Reduces volume, pan and side mixing to one matrix per channel, multiplies those along a chain,
 * and turns progress counters into milliseconds. Settings are guarded by a mutex, progress by
 * atomics.
 */
#include "movie/media/SoundChannel.h"

#include <QMutexLocker>

#include <cmath>

SoundMatrix SoundMatrix::operator*(const SoundMatrix &inner) const
{
    SoundMatrix m;
    m.ll = ll * inner.ll + lr * inner.rl;
    m.lr = ll * inner.lr + lr * inner.rr;
    m.rl = rl * inner.ll + rr * inner.rl;
    m.rr = rl * inner.lr + rr * inner.rr;
    return m;
}

SoundMatrix SoundTransform::matrix() const
{
    // Pan turns the other side down; volume scales both; the transform mixes the sides.
    const double v = volume / 100;
    // Volume 50 with pan 40 gives left 0.6 and right 1, so unmixed sides end as ll 0.3 and rr 0.5.
    const double left = pan > 0 ? (100 - pan) / 100 : 1;
    const double right = pan < 0 ? (100 + pan) / 100 : 1;
    SoundMatrix m;
    m.ll = v * left * ll / 100;
    m.lr = v * left * lr / 100;
    m.rl = v * right * rl / 100;
    m.rr = v * right * rr / 100;
    return m;
}

SoundTransform SoundChannel::transform() const
{
    QMutexLocker lock(&m_mutex);
    return m_transform;
}

void SoundChannel::setTransform(const SoundTransform &transform)
{
    QMutexLocker lock(&m_mutex);
    m_transform = transform;
}

SoundMatrix SoundChannel::matrix() const
{
    return transform().matrix();
}

// The chain runs from the movie down to the clip, so multiplying on the right applies the clip
// first. Null channels are skipped; an empty chain gives the identity.
SoundMatrix matrixOf(const SoundChain &chain)
{
    SoundMatrix m;
    for (const SoundChannelPtr &channel : chain) {
        if (channel)
            m = m * channel->matrix();
    }
    return m;
}

double SoundProgress::positionMs() const
{
    const int r = rate.load();
    return r > 0 ? std::round(double(position.load()) * 1000 / r) : -1;
}

double SoundProgress::durationMs() const
{
    const int r = rate.load();
    return r > 0 ? std::round(double(frames.load()) * 1000 / r) : -1;
}

void SoundProgress::drop()
{
    // Succeeds from Waiting alone, so a sound already playing or finished keeps its state.
    int waiting = Waiting;
    state.compare_exchange_strong(waiting, Stopped);
}
