/*
 * Declares a backend that keeps its AGG objects behind a private pointer, so including it needs no
 * AGG headers; begin has to come before any drawing.
 */
#pragma once

#include "ImageBackend.h"

#include <memory>

// AGG's anti-aliased scanline rasteriser drawing straight into the frame.
class AggBackend : public ImageBackend
{
public:
    AggBackend();
    ~AggBackend() override;

    void begin(const QRect &area, RenderQuality quality, double stageScale) override;
    void end() override { }
    void fillPath(const ShapePart &part, const QTransform &toDevice) override;
    void strokePath(const ShapePart &part, const QTransform &toDevice) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
