// A trace's coverage, sampling line by sampling line.
#include "TraceCoverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr float kNone = std::numeric_limits<float>::infinity();
constexpr double kLinesPerColumn = TraceCoverage::kSubColumns;

// Where sampling line `line` of a block starting at `firstColumn` lies.
double LinePosition(int firstColumn, int line) { return firstColumn - 0.5 + (line + 0.5) / kLinesPerColumn; }

}  // namespace

TraceCoverage::TraceCoverage(std::span<const ColumnRun> runs, int penWidth)
    : FRuns(runs),
      FRadius(std::max(penWidth, 1) / 2.0),
      FReachColumns(static_cast<int>(std::ceil(FRadius))),
      FReachLines(std::max(penWidth, 1) * kSubColumns / 2) {
  // A run's reach on the lines of the columns within the pen's half width.
  FReach.resize(static_cast<std::size_t>(2 * FReachColumns + 1) * kSubColumns);
  for (std::size_t line = 0; line < FReach.size(); ++line) {
    const double d = LinePosition(0, static_cast<int>(line)) - FReachColumns;
    FReach[line] = static_cast<float>(std::sqrt(std::max(0.0, FRadius * FRadius - d * d)));
  }
}

bool TraceCoverage::LinesWithin(int from, int to, int reach, int& firstLine, int& lastLine) const {
  // Line j lies at FFirstColumn - 1/2 + (j + 1/2) / kSubColumns, never on a
  // column's centre or edge, as kSubColumns is even.
  const int centre = kSubColumns / 2 - FFirstColumn * kSubColumns;
  const int first = from * kSubColumns + centre - reach;
  const int last = to * kSubColumns + centre + reach - 1;
  firstLine = std::max(first, 0);
  lastLine = std::min(last, FLineCount - 1);
  return firstLine <= lastLine;
}

// The run's vertical segment with its round ends: on a line at distance d
// it reaches sqrt(r^2 - d^2) beyond its highest and lowest point.
void TraceCoverage::AddRun(const ColumnRun& run) {
  int first = 0, last = 0;
  if (!LinesWithin(run.column, run.column, FReachLines, first, last)) return;
  // FReach starts at the first line of column run.column - FReachColumns.
  const int tableStart = (run.column - FReachColumns - FFirstColumn) * kSubColumns;
  const auto top = static_cast<float>(run.top - FOrigin), bottom = static_cast<float>(run.bottom - FOrigin);
  float* __restrict low = FLow;
  float* __restrict high = FHigh;
  const float* __restrict reach = FReach.data();
  for (int line = first; line <= last; ++line) {
    low[line] = std::min(low[line], top - reach[line - tableStart]);
    high[line] = std::max(high[line], bottom + reach[line - tableStart]);
  }
}

// The body of the segment from (x0, y0) to (x1, y1), x1 > x0, without its
// ends (the runs at both ends bring those): the points within the pen's half
// width of the line through it whose foot lies on the segment. On a line at
// s = u - x0 that is the band centre +- halfBand, where the centre moves
// with the segment's slope, cut to the points whose foot parameter
// (dx s + dy (y - y0)) / (dx^2 + dy^2) lies within 0 .. 1.
void TraceCoverage::AddSegment(int x0, int y0, int x1, int y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  int first = 0, last = 0;
  // A level segment's body ends where it does; any other's where its ends'
  // cut lines leave the band.
  const bool level = dy == 0.0;
  if (!LinesWithin(x0, x1, level ? 0 : FReachLines, first, last)) return;
  const double squared = dx * dx + dy * dy;
  const auto halfBand = static_cast<float>(FRadius * std::sqrt(squared) / dx);
  const auto start = static_cast<float>(y0 - FOrigin);
  const auto slope = static_cast<float>(dy / dx);
  // The cut at the start: y = y0 - s dx / dy; at the end, (dx^2 + dy^2) / dy below or above it.
  const auto cutSlope = static_cast<float>(level ? 0.0 : -dx / dy);
  const double cutSpan = level ? 0.0 : squared / dy;
  const auto nearCut = static_cast<float>(level ? -kNone : std::min(0.0, cutSpan));
  const auto farCut = static_cast<float>(level ? kNone : std::max(0.0, cutSpan));
  const auto s0 = static_cast<float>(LinePosition(FFirstColumn, 0) - x0);
  constexpr float step = 1.0f / kSubColumns;
  float* __restrict lows = FLow;
  float* __restrict highs = FHigh;
  for (int line = first; line <= last; ++line) {
    const float s = s0 + static_cast<float>(line) * step;
    const float centre = start + slope * s;
    const float cut = start + cutSlope * s;
    float low = std::max(centre - halfBand, cut + nearCut);
    float high = std::min(centre + halfBand, cut + farCut);
    const bool empty = low > high;
    low = empty ? kNone : low;  // selects, not a branch: the loop stays vectorised
    high = empty ? -kNone : high;
    lows[line] = std::min(lows[line], low);
    highs[line] = std::max(highs[line], high);
  }
}

void TraceCoverage::Envelope(int firstColumn, int columnCount, int originRow, float* low, float* high) {
  if (firstColumn < FFirstColumn) FNext = 0;
  FFirstColumn = firstColumn;
  FLineCount = std::max(columnCount, 0) * TraceCoverage::kSubColumns;
  FOrigin = originRow;
  FLow = low;
  FHigh = high;
  std::fill(low, low + FLineCount, kNone);
  std::fill(high, high + FLineCount, -kNone);
  const double left = firstColumn - 0.5, right = firstColumn + columnCount - 0.5;
  while (FNext + 1 < FRuns.size() && FRuns[FNext + 1].column + FRadius < left) ++FNext;
  for (std::size_t i = FNext; i < FRuns.size() && FRuns[i].column - FRadius <= right; ++i) {
    AddRun(FRuns[i]);
    if (i + 1 < FRuns.size()) AddSegment(FRuns[i].column, FRuns[i].last, FRuns[i + 1].column, FRuns[i + 1].first);
  }
}

namespace {

std::uint8_t ToAlpha(float lines) {
  constexpr float kLines = TraceCoverage::kSubColumns;
  return static_cast<std::uint8_t>(std::min(lines, kLines) * (255.0f / kLines) + 0.5f);
}

// Far beyond any row.
constexpr float kNoRow = 1 << 30;

// Up to this many rows that are not whole, each row sums its lines itself;
// beyond, the lines are written into the rows once (the stretches of a
// steep trace).
constexpr int kRowsSummedAlone = 12;

using Lines = std::array<float, TraceCoverage::kSubColumns>;

// The row whose span r - 1/2 .. r + 1/2 holds `value` (above -1): its lower
// edge belongs to it.
int RowHolding(float value) { return static_cast<int>(value + 2.5f) - 2; }

// The row holding `value` when its upper edge belongs to it:
// ceil(value - 1/2).
int RowEndingAt(float value) {
  const float shifted = value + 1.5f;
  const int truncated = static_cast<int>(shifted);
  return truncated + (static_cast<float>(truncated) < shifted ? 1 : 0) - 2;
}

// The lines' cover of one row, summed over the lines.
[[gnu::always_inline]] inline float SumRow(const Lines& low, const Lines& high, int row) {
  const float top = static_cast<float>(row) - 0.5f, bottom = top + 1.0f;
  Lines inside;
  for (std::size_t k = 0; k < inside.size(); ++k) {
    inside[k] = std::max(0.0f, std::min(high[k], bottom) - std::max(low[k], top));
  }
  for (std::size_t width = inside.size() / 2; width > 0; width /= 2) {
    for (std::size_t k = 0; k < width; ++k) inside[k] += inside[k + width];
  }
  return inside[0];
}

}  // namespace

TraceCoverage::ColumnCover TraceCoverage::Cover(const float* low, const float* high, int rowCount,
                                                std::uint8_t* alpha, float* scratch) noexcept {
  // Each line's interval held to the rows; a line that touches none gets an
  // empty one far away, and for the reductions the largest start and the
  // smallest end of the lines that do touch. Plain loops over the lines,
  // for the vectoriser.
  Lines lows, highs, lowsTouching, highsTouching, touches;
  const float bottomEdge = static_cast<float>(rowCount) - 0.5f;
  for (std::size_t k = 0; k < lows.size(); ++k) {
    const float lo = std::max(low[k], -0.5f), hi = std::min(high[k], bottomEdge);
    const bool touching = lo < hi;
    lows[k] = touching ? lo : kNoRow;
    highs[k] = touching ? hi : -kNoRow;
    lowsTouching[k] = touching ? lo : -kNoRow;
    highsTouching[k] = touching ? hi : kNoRow;
    touches[k] = touching ? 1.0f : 0.0f;
  }
  // Pairwise, so that the reductions run on vectors as well; lows and highs
  // stay for the rows.
  Lines lowest = lows, highest = highs, touching = touches;
  for (std::size_t width = lows.size() / 2; width > 0; width /= 2) {
    for (std::size_t k = 0; k < width; ++k) {
      lowest[k] = std::min(lowest[k], lowest[k + width]);
      highest[k] = std::max(highest[k], highest[k + width]);
      lowsTouching[k] = std::max(lowsTouching[k], lowsTouching[k + width]);
      highsTouching[k] = std::min(highsTouching[k], highsTouching[k + width]);
      touching[k] += touching[k + width];
    }
  }
  const float innerLow = lowsTouching[0], innerHigh = highsTouching[0], touchingLines = touching[0];
  ColumnCover cover{1, 0, 1, 0};
  if (touchingLines == 0.0f) return cover;
  cover.first = RowHolding(lowest[0]);
  cover.last = RowEndingAt(highest[0]);
  // Rows between the largest start and the smallest end of every line are
  // whole; none when a line is missing.
  cover.wholeFirst = RowEndingAt(innerLow) + 1;
  cover.wholeLast = RowHolding(innerHigh) - 1;
  if (touchingLines < kSubColumns || cover.wholeFirst > cover.wholeLast) {
    cover.wholeFirst = cover.last + 1, cover.wholeLast = cover.last;
  }
  const int partRows = (cover.wholeFirst - cover.first) + (cover.last - cover.wholeLast);
  if (partRows <= kRowsSummedAlone) {
    for (int row = cover.first; row < cover.wholeFirst; ++row) alpha[row] = ToAlpha(SumRow(lows, highs, row));
    for (int row = cover.wholeLast + 1; row <= cover.last; ++row) alpha[row] = ToAlpha(SumRow(lows, highs, row));
    return cover;
  }
  // Each line adds its parts at its first and last row and 1 to every row
  // between, written as a step up after its first row and down at its last;
  // one pass down the rows sums them. The whole rows are skipped: the only
  // steps there are the ones up at their first row.
  const int length = cover.last - cover.first + 2;
  // Both indexed by row - cover.first.
  float* const parts = scratch;
  float* const steps = scratch + length;
  const auto at = [&cover](int row) { return static_cast<std::size_t>(row - cover.first); };
  const auto clear = [&](int from, int to) {
    std::fill(parts + at(from), parts + at(to) + 1, 0.0f);
    std::fill(steps + at(from), steps + at(to) + 1, 0.0f);
  };
  clear(cover.first, std::min(cover.wholeFirst, cover.last + 1));
  if (cover.wholeLast < cover.last) clear(cover.wholeLast + 1, cover.last + 1);
  for (std::size_t k = 0; k < lows.size(); ++k) {
    if (touches[k] == 0.0f) continue;
    const float lo = lows[k], hi = highs[k];
    const int firstRow = RowHolding(lo), lastRow = RowEndingAt(hi);
    if (firstRow == lastRow) {
      parts[at(firstRow)] += hi - lo;
      continue;
    }
    parts[at(firstRow)] += static_cast<float>(firstRow) + 0.5f - lo;
    parts[at(lastRow)] += hi - (static_cast<float>(lastRow) - 0.5f);
    steps[at(firstRow + 1)] += 1.0f;
    steps[at(lastRow)] -= 1.0f;
  }
  float inside = 0.0f;  // lines that cover the row whole
  const auto sumRows = [&](int from, int to) {
    for (int row = from; row <= to; ++row) {
      inside += steps[at(row)];
      alpha[row] = ToAlpha(inside + parts[at(row)]);
    }
  };
  sumRows(cover.first, cover.wholeFirst - 1);
  if (cover.wholeFirst <= cover.last) inside += steps[at(cover.wholeFirst)];
  sumRows(cover.wholeLast + 1, cover.last);
  return cover;
}
