// A trace's coverage, sampling line by sampling line.
#include "TraceCoverage.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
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

using Lines = std::array<float, TraceCoverage::kSubColumns>;
using LineOffsets = std::array<int, TraceCoverage::kSubColumns>;

// Cover works in row edges: row r spans r .. r + 1, so that the row a
// position falls in is its whole part and its place in the row the rest.
constexpr float kEdgeOfRowZero = -0.5f;

// Far beyond any row.
constexpr float kNoRow = 1 << 30;

// What a line's start or end adds to its row: lines begun less lines ended
// there, and the part of the row above the end less the same above the
// start. As a vector of the two, each addition is one 8-byte read and write,
// and the sum down the rows reads the pairs back at that width: a wider read
// of pairs just written waits for them to reach the cache.
using Pair = float __attribute__((vector_size(2 * sizeof(float))));

Pair LoadPair(const float* at) {
  Pair pair;
  std::memcpy(&pair, at, sizeof pair);
  return pair;
}

void StorePair(float* at, Pair pair) { std::memcpy(at, &pair, sizeof pair); }

// Each row of the scratch holds kLanes of those, one lane for every
// kLanes-th line, so that the lines' additions to one row wait on each other
// only within a lane.
constexpr std::size_t kLanes = 4;
constexpr std::size_t kRowFloats = 2 * kLanes;

// `values` folded pairwise with `op` down to the first `Last` of them,
// level by level, so that each level runs on vectors.
template <std::size_t Last, std::size_t Width, class Op, std::size_t Size>
[[gnu::always_inline]] inline void Fold(std::array<float, Size>& values, Op op) {
  for (std::size_t k = 0; k < Width; ++k) values[k] = op(values[k], values[k + Width]);
  if constexpr (Width > Last) Fold<Last, Width / 2>(values, op);
}

[[gnu::always_inline]] inline float Lowest(Lines values) {
  Fold<1, values.size() / 2>(values, [](float a, float b) { return std::min(a, b); });
  return values[0];
}

[[gnu::always_inline]] inline float Highest(Lines values) {
  Fold<1, values.size() / 2>(values, [](float a, float b) { return std::max(a, b); });
  return values[0];
}

// A row's additions summed over its lanes.
[[gnu::always_inline]] inline Pair SumLanes(const float* row) {
  std::array<Pair, kLanes> lanes;
  for (std::size_t l = 0; l < kLanes; ++l) lanes[l] = LoadPair(row + 2 * l);
  for (std::size_t width = kLanes / 2; width > 0; width /= 2) {
    for (std::size_t l = 0; l < width; ++l) lanes[l] += lanes[l + width];
  }
  return lanes[0];
}

// The coverage of `lines` sampling lines as an alpha, 0 .. 255. A sum of
// parts carries rounding, which must not take it out of range before the
// conversion.
std::uint8_t ToAlpha(float lines) {
  constexpr float kLines = TraceCoverage::kSubColumns;
  return static_cast<std::uint8_t>(std::min(std::max(lines, 0.0f), kLines) * (255.0f / kLines) + 0.5f);
}

// floor and ceil of a value within the range of int, without a call.
int Floor(float value) {
  const int truncated = static_cast<int>(value);
  return truncated - (static_cast<float>(truncated) > value ? 1 : 0);
}
int Ceil(float value) {
  const int truncated = static_cast<int>(value);
  return truncated + (static_cast<float>(truncated) < value ? 1 : 0);
}

}  // namespace

std::size_t TraceCoverage::ScratchFloats(int rowCount) {
  return static_cast<std::size_t>(std::max(rowCount, 0) + 1) * kRowFloats;
}

TraceCoverage::ColumnCover TraceCoverage::Cover(const float* low, const float* high, int rowCount,
                                                std::uint8_t* alpha, float* scratch) noexcept {
  assert(rowCount >= 1 && rowCount <= kMaxRows);
  assert(std::none_of(low, low + kSubColumns, [](float v) { return std::isnan(v); }));
  assert(std::none_of(high, high + kSubColumns, [](float v) { return std::isnan(v); }));
  // Each line's interval in edges, held to the rows. A line that touches
  // none adds nothing (at row 0) and stays out of the lowest start and the
  // highest end; it puts the latest start and the earliest end far out, so
  // that no row is whole. Plain loops over the lines, for the vectoriser.
  Lines starts, ends, weights, startsTouching, endsTouching;
  const auto bottomEdge = static_cast<float>(rowCount);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const float start = std::max(low[k] - kEdgeOfRowZero, 0.0f);
    const float end = std::min(high[k] - kEdgeOfRowZero, bottomEdge);
    const bool touches = start < end;
    starts[k] = touches ? start : 0.0f;
    ends[k] = touches ? end : 0.0f;
    weights[k] = touches ? 1.0f : 0.0f;
    startsTouching[k] = touches ? start : kNoRow;
    endsTouching[k] = touches ? end : -kNoRow;
  }
  const float lowest = Lowest(startsTouching);
  if (lowest == kNoRow) return ColumnCover{1, 0, 1, 0};
  ColumnCover cover;
  cover.first = Floor(lowest);
  cover.last = Ceil(Highest(endsTouching)) - 1;
  // Whole: the rows from the latest start to the earliest end.
  cover.wholeFirst = Ceil(Highest(startsTouching));
  cover.wholeLast = Floor(Lowest(endsTouching)) - 1;
  if (cover.wholeFirst > cover.wholeLast) cover.wholeFirst = cover.last + 1, cover.wholeLast = cover.last;

  // Each line adds to the row its start falls in one line begun, less the
  // part of that row above the start, and to the row its end falls in one
  // line ended, plus the part above the end. Summed down the rows, the lines
  // begun and not ended, plus a row's own parts, are the lines' coverage of
  // that row, wherever the ends lie. The sum skips the whole rows: down to
  // the last of them it counts every line begun and none ended, whatever
  // fell among them.
  LineOffsets startAt, endAt;  // into the scratch
  Lines startParts, endParts;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const int startRow = static_cast<int>(starts[k]), endRow = static_cast<int>(ends[k]);  // 0 or more: floor
    const int lane = static_cast<int>(2 * (k % kLanes));
    startAt[k] = startRow * static_cast<int>(kRowFloats) + lane;
    endAt[k] = endRow * static_cast<int>(kRowFloats) + lane;
    startParts[k] = weights[k] * (static_cast<float>(startRow) - starts[k]);
    endParts[k] = weights[k] * (ends[k] - static_cast<float>(endRow));
  }
  const auto add = [scratch](int at, Pair added) { StorePair(scratch + at, LoadPair(scratch + at) + added); };
  for (std::size_t k = 0; k < starts.size(); ++k) {
    add(startAt[k], Pair{weights[k], startParts[k]});
    add(endAt[k], Pair{-weights[k], endParts[k]});
  }
  float begun = 0.0f;
  const auto sumRows = [&](int from, int to) {
    for (int row = from; row <= to; ++row) {
      const Pair added = SumLanes(scratch + static_cast<std::size_t>(row) * kRowFloats);
      begun += added[0];
      alpha[row] = ToAlpha(begun + added[1]);
    }
  };
  sumRows(cover.first, cover.wholeFirst - 1);
  begun = kSubColumns;
  sumRows(cover.wholeLast + 1, cover.last);
  // The scratch back to 0 for the next column, where the lines added:
  // cheaper than clearing the rows to be summed first (no call, no wide
  // write for the additions to wait on).
  for (std::size_t k = 0; k < starts.size(); ++k) {
    StorePair(scratch + startAt[k], Pair{});
    StorePair(scratch + endAt[k], Pair{});
  }
  return cover;
}
