// Draws the chart's series into its off-screen picture: sums up every
// series' points per pixel column (ChartPoints.h), takes each trace's
// coverage of the pixels from them (TraceCoverage.h), and lays the traces
// over the picture in list order, each in its colour at its coverage. A
// picture with a device pixel ratio is drawn in its device pixels: the
// plot's edges go to the nearest device pixels, the points are mapped per
// device column and each pen is as many device pixels wide as it covers,
// rounded (DevicePixels.h).
//
// The plot is drawn in blocks of kBlockColumns columns held in a small
// buffer, column by column, so that a trace's vertical runs are contiguous
// and every trace of a block meets the same few kilobytes. A column's
// pixels depend only on the traces near it, so the blocks do not show.
//
// Draw never throws. Everything that can fail (memory for the summaries and
// the buffers) happens before the first pixel is written; when it fails the
// picture is left as it was (without series) and the next render starts
// afresh.
//
// Window thread only.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "ChartPoints.h"
#include "TFastLineSeries.h"
#include "TraceCoverage.h"

class SeriesRenderer {
 public:
  using SeriesList = std::span<const std::unique_ptr<TFastLineSeries>>;

  // Draws `series` over the plot rectangle `plot` (Qt rectangle in logical
  // pixels; the bottom edge top + height is where `verticalMinimum` lands)
  // into a picture of Format_RGB32; any other format is left alone. The
  // horizontal scale spans the smallest to the largest x of all series,
  // inset at both ends by the widest pen's margin. Traces are clipped to the
  // plot's columns and to its rows widened by one above and below.
  void Draw(QImage& picture, const QRect& plot, SeriesList series, double verticalMinimum,
            double verticalMaximum) noexcept;

  static constexpr int kBlockColumns = 32;

  // Where Draw lays the series over `plot` (logical pixels) in `picture`:
  // the scales from a point's x and y to the picture's device pixels, and
  // the device pixels the traces may touch, empty when nothing is drawn.
  // `first` .. `last` are the smallest and largest x of all series,
  // `widestPen` their widest pen in device pixels.
  struct Frame {
    PixelScale columns;
    PixelScale rows;
    QRect clip;
  };
  static Frame FrameOf(const QImage& picture, const QRect& plot, double first, double last, int widestPen,
                       double verticalMinimum, double verticalMaximum);
  // A pen `width` pixels wide, in the device pixels of a picture at `ratio`.
  static int DevicePen(int width, double ratio);

  // Test seam, process-wide: when set, it is called before each series is
  // summed up, and an exception it throws fails the render there as running
  // out of memory would. Set it only while no chart renders; null (the
  // default) in the program.
  using FaultHook = void (*)();
  static void SetFaultHook(FaultHook hook);

 private:
  // A series' pen width in the picture's pixels.
  int PenPixels(const TFastLineSeries& series) const { return DevicePen(series.PenWidth(), FRatio); }
  // Sums up the series, takes their pens and colours and sizes the buffers;
  // throws when memory runs out.
  void Prepare(SeriesList series, const PixelScale& columns, const PixelScale& rows, const QRect& clip);
  // Lays every trace over the picture within `clip`.
  void Composite(QImage& picture, const QRect& clip) noexcept;
  // One trace over the block of `columnCount` columns from `firstColumn`.
  void LayTrace(TraceCoverage& trace, std::uint32_t color, int firstColumn, int columnCount,
                const QRect& clip) noexcept;

  double FRatio = 1.0;                        // of the picture being drawn
  std::vector<std::vector<ColumnRun>> FRuns;  // one per series, kept between renders
  std::vector<TraceCoverage> FCoverages;      // one per series, for this render
  std::vector<std::uint32_t> FColors;         // and its colour as a pixel
  std::vector<float> FLow;                    // a block's sampling lines, for one trace at a time
  std::vector<float> FHigh;
  std::vector<std::uint32_t> FBlock;  // the block's pixels, column after column
  std::vector<std::uint8_t> FAlpha;   // one column's coverage of one trace
  std::vector<float> FScratch;        // for working it out
};
