// How much of each pixel a trace covers: the share of the pixel inside the
// union of its capsules, every segment of its polyline widened by half the
// pen on each side and rounded at both ends, so that its ends and joins are
// round by construction.
//
// The polyline's x never decreases, so the part of it within half a pen of
// any vertical line is one connected stretch, and the union meets the line
// in one interval: from the lowest to the highest point that any capsule
// reaches on it. Each pixel column is sampled on kSubColumns vertical lines
// spread evenly across it; on each line that interval is exact, and a
// pixel's coverage is the mean, over the lines, of the part of the interval
// inside the pixel's row. A column that the trace crosses many times thus
// becomes one vertical run from its highest to its lowest point, a single
// spike keeps its tip, and the trace never darkens where it overlaps
// itself. Only where an edge of the union crosses the column between two
// lines is the coverage an approximation, by at most 1 / (2 x kSubColumns).
//
// Pixel (c, r) is the square from c - 1/2 to c + 1/2 and r - 1/2 to r + 1/2:
// points on integer pixels sit at pixel centres.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ChartPoints.h"

class TraceCoverage {
 public:
  // A power of two: the reductions over the lines halve it, and even, so no
  // line falls on a column's centre.
  static constexpr int kSubColumns = 16;
  static_assert(kSubColumns >= 2 && (kSubColumns & (kSubColumns - 1)) == 0);

  // The trace given by `runs` (columns increasing, as SummariseColumns
  // writes them) drawn with a pen `penWidth` pixels wide. `runs` must
  // outlive the object's use.
  TraceCoverage(std::span<const ColumnRun> runs, int penWidth);

  // The interval the trace covers on each sampling line of the columns
  // firstColumn .. firstColumn + columnCount - 1, line by line, into
  // low[0 .. columnCount x kSubColumns - 1] and high[...], in rows counted
  // from `originRow`; low > high where it covers none. Called for blocks of
  // columns from left to right, the runs are read once over all blocks; a
  // block left of the last one starts the reading again.
  void Envelope(int firstColumn, int columnCount, int originRow, float* low, float* high);

  // One column's rows from its kSubColumns intervals, within rows
  // 0 .. rowCount - 1 counted as the intervals are: the rows it touches at
  // all, and among them those it covers whole. Empty spans have
  // first > last.
  struct ColumnCover {
    int first;
    int last;
    int wholeFirst;
    int wholeLast;
  };
  // Writes the coverage, 0 .. 255, of each touched row r that is not
  // covered whole to alpha[r]: the lines' shares of the row, added up. The
  // intervals' ends may be infinite, never not a number; rows count from 0
  // so that floats hold them and the ends finely, 1 .. kMaxRows of them.
  // `scratch` holds ScratchFloats(rowCount) floats, all 0 before the first
  // call; Cover leaves them 0, so one scratch serves every column of up to
  // rowCount rows.
  static ColumnCover Cover(const float* low, const float* high, int rowCount, std::uint8_t* alpha,
                           float* scratch) noexcept;
  static constexpr int kMaxRows = 1 << 22;
  static std::size_t ScratchFloats(int rowCount);

 private:
  void AddRun(const ColumnRun& run);
  void AddSegment(int x0, int y0, int x1, int y1);
  // The first and last sampling line of the block from `reach` lines left of
  // column `from`'s centre to `reach` lines right of column `to`'s; false
  // when none is in the block.
  bool LinesWithin(int from, int to, int reach, int& firstLine, int& lastLine) const;

  std::span<const ColumnRun> FRuns;
  double FRadius;
  int FReachColumns;          // columns beside a run that its pen reaches
  int FReachLines;            // half the pen, in sampling lines
  std::vector<float> FReach;  // a run's reach beyond its ends, per line of those columns
  std::size_t FNext = 0;  // the first run that can reach the next block

  // The block being computed.
  int FFirstColumn = 0;
  int FLineCount = 0;
  int FOrigin = 0;  // the row stored as 0
  float* FLow = nullptr;
  float* FHigh = nullptr;
};
