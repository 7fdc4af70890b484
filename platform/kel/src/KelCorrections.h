// The automatic corrections: deterministic, one or two passes over the
// pixels.
#pragma once

#include <QImage>

// Levels stretched between the darkest and brightest half percent of the
// luminance, then a mild contrast lift.
QImage kelAutoEnhance(const QImage& image);

// Grey-world white balance, then the levels of kelAutoEnhance.
QImage kelAutoFix(const QImage& image);
