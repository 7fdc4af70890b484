// Pixel moves between QImage and the raw rows that callers pass.
#pragma once

#include "KelCore.h"

#include <QImage>
#include <QPoint>

// Largest side of a layer or picture this platform makes.
constexpr int kelMaxSide = 32768;

// Copies the block's rows into image at the block's rectangle (clipped).
bool kelCopyPixelsIn(const KelPixelBlock& block, QImage* image);

// Writes image, scaled to the block's size, as 24-bit BGR rows.
bool kelCopyPixelsOut(const QImage& image, const KelDrawBlock& block);

// Paints source over target at position (alpha blended).
void kelDrawOver(QImage* target, const QImage& source, const QPoint& position);
