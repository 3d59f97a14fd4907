#pragma once

#include <QByteArray>
#include <QColor>
#include <QSizeF>

#include "analysis/CircleBook.h"

class QChart;
struct ColorTable;

// The one pie of the statistics: the screen's chart view, the picture in the pie-chart
// workbook and the picture of the print are all built here.
//
// Slices take the colour of their item's position (CIRCLEGRAPH01 to CIRCLEGRAPH10), so an item
// keeps its colour whichever others are drawn; the background is CIRGRAPHBACK. One slice shows
// its percentage only and no legend; more show name and percentage with a legend below. The
// rotation is the angle of the first slice's start, clockwise from twelve o'clock.
void PNX_BuildPie(QChart& chart, const PieDrawing& drawing, const ColorTable& colors, int rotation);

// The colour of an item's position (1-based); positions beyond ten repeat the ten colours.
QColor PNX_PieColor(const ColorTable& colors, int position);

// The pie drawn as a PNG picture of the given size in points, `pixelsPerPoint` pixels to the
// point (two for the print). With `drawnWidth` the chart takes only that much of the width from
// the left, the rest staying blank: for a picture whose right part falls outside the printed area.
QByteArray PNX_RenderPiePng(const PieDrawing& drawing, const ColorTable& colors, int rotation, QSizeF points,
                            double drawnWidth = 0, int pixelsPerPoint = 2);

// A rotation as the pie takes it: whole degrees from 0 to 359.
int PNX_PieRotation(int degrees);
