// Pixel scales and the per-column summary of a series' points.
#include "ChartPoints.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>


PixelScale::PixelScale(double minimum, double maximum, int origin, int span, int direction)
    : FMinimum(minimum), FMaximum(maximum), FSpan(span), FOrigin(origin), FDirection(direction < 0 ? -1 : 1) {
  assert(span >= 0);
  const double range = maximum - minimum;
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(range > 0.0)) {
    FMode = Mode::kDegenerate;
  } else if (!std::isfinite(range) || !std::isfinite(range * FSpan)) {
    FMode = Mode::kExtended;  // the range or its product with the span would overflow a double
  } else {
    FRange = range;
    FScale = FSpan / range;
    int exponent = 0;
    FMode = std::frexp(range, &exponent) == 0.5 && std::isnormal(FScale) ? Mode::kPowerOfTwo : Mode::kDouble;
  }
}

int PixelScale::MapExtended(double value) const {
  constexpr long double far = kFarPixels;
  long double offset =
      (static_cast<long double>(value) - FMinimum) * FSpan / (static_cast<long double>(FMaximum) - FMinimum);
  if (!(offset <= far)) offset = far;
  if (offset < -far) offset = -far;
  return FOrigin + FDirection * static_cast<int>(std::nearbyintl(offset));
}

PixelScale::Interval PixelScale::SurelyOn(int pixel) const {
  constexpr Interval kUnknown{1.0, 0.0};
  if ((FMode != Mode::kDouble && FMode != Mode::kPowerOfTwo) || !(FSpan > 0.0)) return kUnknown;
  // Offsets within k - 1/2 .. k + 1/2 round to k; a margin far above the
  // error of the arithmetic keeps values near a boundary out.
  const double k = static_cast<double>(pixel - FOrigin) * FDirection;
  if (std::fabs(k) >= kFarPixels) return kUnknown;
  constexpr double kMargin = 1e-6;  // in pixels
  const double perPixel = FRange / FSpan;
  const Interval sure{FMinimum + (k - 0.5 + kMargin) * perPixel, FMinimum + (k + 0.5 - kMargin) * perPixel};
  // Far from zero the bounds themselves are rounded by more than the margin
  // (a scale over 1e15 .. 1e15 + 100): no certain interval then.
  const double boundError = (std::fabs(sure.low) + std::fabs(sure.high)) * 0x1p-50;
  return boundError < kMargin * perPixel ? sure : kUnknown;
}

void SummariseColumns(std::span<const TChartPoint> points, const PixelScale& columns, const PixelScale& rows,
                      std::vector<ColumnRun>& out) {
  out.clear();
  const std::size_t count = points.size();
  std::size_t i = 0;
  while (i < count) {
    const int column = columns(points[i].X);
    // Every x from this point's up to the end of the column's certain
    // interval lands in its column, since the scale never decreases; so do
    // the points past it that the scale puts there (a few at most, near the
    // column's edge). Only the extreme values of the run need mapping: the
    // row scale is monotonic too.
    const PixelScale::Interval sure = columns.SurelyOn(column);
    const double sureEnd = sure.low <= sure.high ? sure.high : -std::numeric_limits<double>::infinity();
    // Two pairs of extremes, taking points two at a time: one pair would
    // wait for each comparison before the next.
    double lowest = points[i].Y, highest = lowest, lowest2 = lowest, highest2 = lowest;
    std::size_t end = i + 1;
    for (; end + 1 < count && points[end + 1].X <= sureEnd; end += 2) {
      lowest = std::min(lowest, points[end].Y);
      highest = std::max(highest, points[end].Y);
      lowest2 = std::min(lowest2, points[end + 1].Y);
      highest2 = std::max(highest2, points[end + 1].Y);
    }
    for (; end < count && (points[end].X <= sureEnd || columns(points[end].X) == column); ++end) {
      lowest = std::min(lowest, points[end].Y);
      highest = std::max(highest, points[end].Y);
    }
    lowest = std::min(lowest, lowest2);
    highest = std::max(highest, highest2);
    const int lowestRow = rows(lowest), highestRow = rows(highest);
    out.push_back(ColumnRun{column, rows(points[i].Y), rows(points[end - 1].Y), std::min(lowestRow, highestRow),
                            std::max(lowestRow, highestRow)});
    i = end;
  }
}
