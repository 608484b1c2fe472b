// The coverage a trace's pixels must get, summed the plain way: every
// sampling line's interval against every row, in double. TraceCoverage::Cover
// is held to it on made-up intervals (TraceCoverageTest.cpp), and a chart's
// whole picture on the intervals TraceCoverage::Envelope gives for its
// series (the window's tests).
#pragma once

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "DevicePixels.h"
#include "SeriesRenderer.h"
#include "TChart.h"
#include "TraceCoverage.h"

namespace chart_test {

inline constexpr int kLines = TraceCoverage::kSubColumns;

// The lines' worth each of the rows 0 .. rowCount - 1 gets: the part of each
// line's interval inside the row, summed over the lines. Row r spans
// r - 1/2 .. r + 1/2, so nothing outside the rows counts.
inline std::vector<double> SummedRows(const float* low, const float* high, int rowCount) {
  std::vector<double> rows(static_cast<std::size_t>(std::max(rowCount, 0)), 0.0);
  for (int r = 0; r < rowCount; ++r) {
    for (int k = 0; k < kLines; ++k) {
      const double inside = std::min<double>(high[k], r + 0.5) - std::max<double>(low[k], r - 0.5);
      rows[static_cast<std::size_t>(r)] += std::max(0.0, inside);
    }
  }
  return rows;
}

// A coverage in lines as an 8-bit alpha, rounded.
inline int AlphaOf(double lines) { return static_cast<int>(std::lround(lines * 255.0 / kLines)); }

// One channel of `color` over `under` at alpha / 255, rounded to nearest.
inline int Over(int color, int under, int alpha) {
  return static_cast<int>(std::lround((color * alpha + under * (255.0 - alpha)) / 255.0));
}

inline QRgb Over(QRgb color, QRgb under, int alpha) {
  return qRgb(Over(qRed(color), qRed(under), alpha), Over(qGreen(color), qGreen(under), alpha),
              Over(qBlue(color), qBlue(under), alpha));
}

// Where a chart's picture differs from its series laid over its colour at
// their summed coverage: how many pixels of the traces' clip, and by how
// much at most in one colour channel.
struct PictureGap {
  int pixels = 0;
  int largest = 0;
};

inline PictureGap GapToSummedCoverage(TChart& chart) {
  QImage picture = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const double ratio = PaintRatio(chart);
  picture.setDevicePixelRatio(ratio);
  double first = std::numeric_limits<double>::infinity(), last = -first;
  int widestPen = 1;
  for (int s = 0; s < chart.SeriesCount(); ++s) {
    const TFastLineSeries& series = chart.Series(s);
    widestPen = std::max(widestPen, SeriesRenderer::DevicePen(series.PenWidth(), ratio));
    if (series.Count() == 0) continue;
    first = std::min(first, series.Points().front().X);
    last = std::max(last, series.Points().back().X);
  }
  const SeriesRenderer::Frame frame = SeriesRenderer::FrameOf(picture, chart.PlotRect(), first, last, widestPen,
                                                              chart.VerticalMinimum(), chart.VerticalMaximum());
  const QRect clip = frame.clip;
  // The clip's pixels as they must be, column after column.
  std::vector<QRgb> expected(static_cast<std::size_t>(clip.width()) * static_cast<std::size_t>(clip.height()),
                             ToQColor(chart.Color()).rgb());
  std::vector<float> low(kLines), high(kLines);
  std::vector<ColumnRun> runs;
  for (int s = 0; s < chart.SeriesCount(); ++s) {
    const TFastLineSeries& series = chart.Series(s);
    if (series.Count() < 2) continue;  // one point is no polyline
    SummariseColumns(series.Points(), frame.columns, frame.rows, runs);
    TraceCoverage trace(runs, SeriesRenderer::DevicePen(series.PenWidth(), ratio));
    const QRgb color = ToQColor(series.SeriesColor()).rgb();
    for (int c = 0; c < clip.width(); ++c) {
      trace.Envelope(clip.left() + c, 1, clip.top(), low.data(), high.data());
      const std::vector<double> rows = SummedRows(low.data(), high.data(), clip.height());
      for (int r = 0; r < clip.height(); ++r) {
        QRgb& pixel = expected[static_cast<std::size_t>(c * clip.height() + r)];
        pixel = Over(color, pixel, AlphaOf(rows[static_cast<std::size_t>(r)]));
      }
    }
  }
  PictureGap gap;
  for (int c = 0; c < clip.width(); ++c) {
    for (int r = 0; r < clip.height(); ++r) {
      const QRgb want = expected[static_cast<std::size_t>(c * clip.height() + r)];
      const QRgb got = picture.pixel(clip.left() + c, clip.top() + r);
      const int largest = std::max(
          {std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)), std::abs(qBlue(got) - qBlue(want))});
      if (largest == 0) continue;
      ++gap.pixels;
      gap.largest = std::max(gap.largest, largest);
    }
  }
  return gap;
}

}  // namespace chart_test
