#pragma once
// The core's preview bitmaps as Qt images, for the pictures the window makes off its own
// thread (the gallery's thumbnails, the compare view, a pack's preview).

#include <QImage>

struct TDibSection;

// A deep copy of the bitmap (24-bit, or 8-bit with its colour table, entries it lacks black) as
// an RGB32 image, top row first; null for another depth or pixels that run short.
QImage DibImage(const TDibSection& dib);
