// Summing up, covering and laying the chart's series over its picture.
#include "SeriesRenderer.h"

#include <QColor>
#include <algorithm>
#include <atomic>
#include <limits>

#include "DevicePixels.h"
#include "VectorState.h"

namespace {

// How far a pen of this width keeps its trace's ends inside the plot: half
// its width, rounded up for even widths, at least one pixel.
int EndInset(int penWidth) { return penWidth - (penWidth - 2) / 2; }

std::atomic<SeriesRenderer::FaultHook> gFaultHook{nullptr};

void EnterSeries() {
  if (const SeriesRenderer::FaultHook hook = gFaultHook.load(std::memory_order_acquire)) hook();
}

// One channel of `color` laid at `alpha` / 255 over `under`, rounded.
std::uint32_t BlendChannel(std::uint32_t color, std::uint32_t under, std::uint32_t alpha) {
  const std::uint32_t t = color * alpha + under * (255 - alpha) + 128;
  return (t + (t >> 8)) >> 8;
}

std::uint32_t Blend(std::uint32_t color, std::uint32_t under, std::uint32_t alpha) {
  const auto channel = [&](int shift) {
    return BlendChannel((color >> shift) & 0xFF, (under >> shift) & 0xFF, alpha) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

}  // namespace

void SeriesRenderer::SetFaultHook(FaultHook hook) { gFaultHook.store(hook, std::memory_order_release); }

int SeriesRenderer::DevicePen(int width, double ratio) {
  return ratio == 1.0 ? width : std::max(1, RoundToInt(width * ratio));
}

SeriesRenderer::Frame SeriesRenderer::FrameOf(const QImage& picture, const QRect& logicalPlot, double first,
                                              double last, int widestPen, double verticalMinimum,
                                              double verticalMaximum) {
  const double ratio = picture.devicePixelRatio();
  const QRect plot = ToDevice(logicalPlot, ratio);
  if (plot.isEmpty()) return Frame{};
  const int inset = EndInset(widestPen);
  // A plot too narrow for both insets has no room between them: every
  // point goes to the left inset column, and the plot shows what of the
  // pens reaches into it.
  const int span = std::max(plot.width() - 2 * inset, 0);
  const QRect logicalClip(logicalPlot.left(), logicalPlot.top() - 1, logicalPlot.width(), logicalPlot.height() + 3);
  return Frame{PixelScale(first, last, plot.left() + inset, span, +1),
               PixelScale(verticalMinimum, verticalMaximum, plot.top() + plot.height(), plot.height(), -1),
               ToDevice(logicalClip, ratio).intersected(picture.rect())};
}

void SeriesRenderer::Draw(QImage& picture, const QRect& logicalPlot, SeriesList series, double verticalMinimum,
                          double verticalMaximum) noexcept {
  if (picture.format() != QImage::Format_RGB32) return;
  ClearUpperVectorState();  // the toolkit's painting may have left it dirty
  FRatio = picture.devicePixelRatio();
  double first = std::numeric_limits<double>::infinity();
  double last = -first;
  int widestPen = 1;
  for (const auto& line : series) {
    widestPen = std::max(widestPen, PenPixels(*line));
    if (line->Points().empty()) continue;
    first = std::min(first, line->Points().front().X);
    last = std::max(last, line->Points().back().X);
  }
  if (first > last) return;  // no points at all
  const Frame frame = FrameOf(picture, logicalPlot, first, last, widestPen, verticalMinimum, verticalMaximum);
  if (frame.clip.isEmpty()) return;
  try {
    Prepare(series, frame.columns, frame.rows, frame.clip);
  } catch (...) {
    return;  // no memory: no series
  }
  Composite(picture, frame.clip);
}

void SeriesRenderer::Prepare(SeriesList series, const PixelScale& columns, const PixelScale& rows,
                             const QRect& clip) {
  FCoverages.clear();
  FRuns.resize(series.size());
  FColors.resize(series.size());
  FCoverages.reserve(series.size());
  FLow.resize(static_cast<std::size_t>(kBlockColumns) * TraceCoverage::kSubColumns);
  FHigh.resize(FLow.size());
  FBlock.resize(static_cast<std::size_t>(kBlockColumns) * static_cast<std::size_t>(clip.height()));
  FAlpha.resize(static_cast<std::size_t>(clip.height()));
  FScratch.resize(TraceCoverage::ScratchFloats(clip.height()));
  for (std::size_t s = 0; s < series.size(); ++s) {
    EnterSeries();
    if (series[s]->Count() >= 2) {
      SummariseColumns(series[s]->Points(), columns, rows, FRuns[s]);
    } else {
      FRuns[s].clear();  // one point is no polyline
    }
    FCoverages.emplace_back(FRuns[s], PenPixels(*series[s]));
    FColors[s] = ToQColor(series[s]->SeriesColor()).rgb();
  }
}

void SeriesRenderer::Composite(QImage& picture, const QRect& clip) noexcept {
  const int height = clip.height();
  const int end = clip.left() + clip.width();
  for (int firstColumn = clip.left(); firstColumn < end; firstColumn += kBlockColumns) {
    const int count = std::min(kBlockColumns, end - firstColumn);
    // The block's pixels into the buffer, column after column.
    for (int row = 0; row < height; ++row) {
      const auto* line = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(clip.top() + row)) + firstColumn;
      for (int c = 0; c < count; ++c) FBlock[static_cast<std::size_t>(c * height + row)] = line[c];
    }
    for (std::size_t s = 0; s < FCoverages.size(); ++s) LayTrace(FCoverages[s], FColors[s], firstColumn, count, clip);
    for (int row = 0; row < height; ++row) {
      auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(clip.top() + row)) + firstColumn;
      for (int c = 0; c < count; ++c) line[c] = FBlock[static_cast<std::size_t>(c * height + row)];
    }
  }
}

void SeriesRenderer::LayTrace(TraceCoverage& trace, std::uint32_t color, int firstColumn, int columnCount,
                              const QRect& clip) noexcept {
  const int height = clip.height();
  trace.Envelope(firstColumn, columnCount, clip.top(), FLow.data(), FHigh.data());
  for (int c = 0; c < columnCount; ++c) {
    const std::size_t lines = static_cast<std::size_t>(c) * TraceCoverage::kSubColumns;
    const TraceCoverage::ColumnCover cover =
        TraceCoverage::Cover(FLow.data() + lines, FHigh.data() + lines, height, FAlpha.data(), FScratch.data());
    // The column's pixels, from the clip's top row.
    std::uint32_t* column = FBlock.data() + static_cast<std::ptrdiff_t>(c) * height;
    const auto blendRows = [&](int from, int to) {
      for (int row = from; row <= to; ++row) {
        // No branch on alpha: 0 gives the pixel back, and the loop stays vectorised.
        column[row] = Blend(color, column[row], FAlpha[static_cast<std::size_t>(row)]);
      }
    };
    blendRows(cover.first, cover.wholeFirst - 1);
    std::fill(column + cover.wholeFirst, column + cover.wholeLast + 1, color);
    blendRows(cover.wholeLast + 1, cover.last);
  }
}
