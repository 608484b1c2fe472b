// A trace's coverage against a reference that knows nothing of runs,
// envelopes or holes in them: the union of the capsules of every segment
// through every point (each point mapped by the rules written out here),
// measured on 32 vertical lines per pixel column, where each capsule's
// interval is found on its own and the intervals are sorted and merged, and
// the merged intervals' overlap with each row is exact. And one column's
// rows, summed from its sampling lines, against a plain sum of every line
// over every row, on made-up lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ChartPoints.h"
#include "SummedCoverage.h"
#include "TraceCoverage.h"

namespace {

constexpr double kRange = 32768.0;

// The plot in device pixels and the clip the chart draws into: its columns,
// and its rows widened by one above and below.
struct Plot {
  int left, top, width, height;
  int ClipTop() const { return top - 1; }
  int ClipRows() const { return height + 3; }  // top - 1 .. top + height + 1
};

// The window's plot at a device pixel ratio, its edges on the nearest
// device pixels.
Plot WindowPlot(double scale) {
  const auto device = [scale](int logical) { return static_cast<int>(std::lround(logical * scale)); };
  const int left = device(4), top = device(4);
  return Plot{left, top, device(4 + 726) - left, device(4 + 201) - top};
}

// Coverage per pixel of the clip, 0 .. 1, column after column.
struct Mask {
  int columns = 0, rows = 0;
  std::vector<double> cover;
  double& At(int column, int row) { return cover[static_cast<std::size_t>(column * rows + row)]; }
  double At(int column, int row) const { return cover[static_cast<std::size_t>(column * rows + row)]; }
};

Mask EmptyMask(const Plot& plot) {
  Mask mask{plot.width, plot.ClipRows(), {}};
  mask.cover.assign(static_cast<std::size_t>(mask.columns * mask.rows), 0.0);
  return mask;
}

// --- What the chart draws -------------------------------------------------

// The chart's coverage of the trace through `runs`.
Mask CoverageOfRuns(const std::vector<ColumnRun>& runs, int pen, const Plot& plot) {
  TraceCoverage trace(runs, pen);
  Mask mask = EmptyMask(plot);
  constexpr int kBlock = 32;
  std::vector<float> low(kBlock * TraceCoverage::kSubColumns), high(low.size());
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(mask.rows));
  std::vector<float> scratch(TraceCoverage::ScratchFloats(mask.rows));
  for (int first = 0; first < plot.width; first += kBlock) {
    const int count = std::min(kBlock, plot.width - first);
    trace.Envelope(plot.left + first, count, plot.ClipTop(), low.data(), high.data());
    for (int c = 0; c < count; ++c) {
      const std::size_t lines = static_cast<std::size_t>(c) * TraceCoverage::kSubColumns;
      const TraceCoverage::ColumnCover cover =
          TraceCoverage::Cover(low.data() + lines, high.data() + lines, mask.rows, alpha.data(), scratch.data());
      for (int row = cover.first; row <= cover.last; ++row) {
        const bool whole = row >= cover.wholeFirst && row <= cover.wholeLast;
        mask.At(first + c, row) = whole ? 1.0 : alpha[static_cast<std::size_t>(row)] / 255.0;
      }
    }
  }
  return mask;
}

Mask OurCoverage(const std::vector<TChartPoint>& points, int pen, const Plot& plot, int inset) {
  const double last = points.back().X;
  const PixelScale columns(0.0, last, plot.left + inset, plot.width - 2 * inset, +1);
  const PixelScale rows(-kRange, kRange, plot.top + plot.height, plot.height, -1);
  std::vector<ColumnRun> runs;
  SummariseColumns(points, columns, rows, runs);
  return CoverageOfRuns(runs, pen, plot);
}

// --- The reference ------------------------------------------------------------

struct Point {
  double x, y;
};

// Halves to even: the default rounding mode.
double RoundHalfEven(double v) { return std::nearbyint(v); }

// Every point on its pixel: columns `inset` inside both ends of the plot,
// rows from the bottom edge, halves to even.
std::vector<Point> EveryPoint(const std::vector<TChartPoint>& points, const Plot& plot, int inset) {
  const double last = points.back().X;
  std::vector<Point> pixels;
  for (const TChartPoint& p : points) {
    const double column = last > 0 ? RoundHalfEven(p.X * (plot.width - 2 * inset) / last) : 0.0;
    const double row = RoundHalfEven((p.Y + kRange) * plot.height / (2 * kRange));
    pixels.push_back({plot.left + inset + column, plot.top + plot.height - row});
  }
  return pixels;
}

struct Interval {
  double low, high;
};

// The points of the vertical line at u within r of the segment from a to b:
// the discs at both ends, and the band along the segment, found in the
// segment's own frame (distance along it within 0 .. length, across it
// within -r .. r). The capsule is convex, so its share of the line is one
// interval: the hull of the three.
std::optional<Interval> CapsuleOnLine(Point a, Point b, double u, double r) {
  std::optional<Interval> found;
  const auto include = [&](double low, double high) {
    if (low > high) return;
    found = found ? Interval{std::min(found->low, low), std::max(found->high, high)} : Interval{low, high};
  };
  for (const Point& end : {a, b}) {
    const double d = std::fabs(u - end.x);
    if (d <= r) include(end.y - std::sqrt(r * r - d * d), end.y + std::sqrt(r * r - d * d));
  }
  const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  if (length == 0.0) return found;
  const double nx = dx / length, ny = dy / length;
  // along(y) = (u - a.x) nx + (y - a.y) ny, across(y) = (u - a.x) ny - (y - a.y) nx.
  double low = -INFINITY, high = INFINITY;
  const auto keep = [&](double offset, double perY, double from, double to) {  // from <= offset + perY y' <= to
    if (perY == 0.0) {
      if (offset < from || offset > to) low = INFINITY;
      return;
    }
    double y1 = (from - offset) / perY, y2 = (to - offset) / perY;
    if (y1 > y2) std::swap(y1, y2);
    low = std::max(low, a.y + y1);
    high = std::min(high, a.y + y2);
  };
  keep((u - a.x) * nx, ny, 0.0, length);
  keep((u - a.x) * ny, -nx, -r, r);
  include(low, high);
  return found;
}

Mask ReferenceCoverage(const std::vector<Point>& pixels, int pen, const Plot& plot) {
  constexpr int kLines = 32;
  const double r = pen / 2.0;
  Mask mask = EmptyMask(plot);
  const double topEdge = plot.ClipTop() - 0.5, bottomEdge = plot.ClipTop() + mask.rows - 0.5;
  std::vector<Interval> found, merged;
  for (int c = 0; c < plot.width; ++c) {
    for (int j = 0; j < kLines; ++j) {
      const double u = plot.left + c - 0.5 + (j + 0.5) / kLines;
      // The points' x never decreases: the segments within reach are one stretch.
      const auto reaches = [&](std::size_t i) { return pixels[i + 1].x + r >= u; };
      const std::size_t end = pixels.size() - 1;
      std::size_t lo = 0, hi = end;
      while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (reaches(mid)) {
          hi = mid;
        } else {
          lo = mid + 1;
        }
      }
      found.clear();
      for (std::size_t i = lo; i < end && pixels[i].x - r <= u; ++i) {
        if (const auto on = CapsuleOnLine(pixels[i], pixels[i + 1], u, r)) found.push_back(*on);
      }
      std::sort(found.begin(), found.end(), [](const Interval& x, const Interval& y) { return x.low < y.low; });
      merged.clear();
      for (const Interval& f : found) {
        if (!merged.empty() && f.low <= merged.back().high) {
          merged.back().high = std::max(merged.back().high, f.high);
        } else {
          merged.push_back(f);
        }
      }
      for (const Interval& m : merged) {
        const double low = std::max(m.low, topEdge), high = std::min(m.high, bottomEdge);
        for (int row = static_cast<int>(std::floor(low - topEdge)); row < mask.rows && topEdge + row < high; ++row) {
          const double rowTop = topEdge + row;
          const double inside = std::min(high, rowTop + 1.0) - std::max(low, rowTop);
          if (inside > 0.0) mask.At(c, row) += inside / kLines;
        }
      }
    }
  }
  return mask;
}

// --- The measure --------------------------------------------------------------

struct Errors {
  double largest = 0.0;     // per pixel
  double mean = 0.0;        // over the pixels either touches
  double ink = 0.0;         // largest share a column's ink is off by, where the reference lays half a pixel or more
  int extent = 0;           // rows the highest (lowest) visibly touched row of a column is off by
  int dropouts = 0;         // pixels the reference covers half or more and ours under a quarter
};

// Touched at all: a pixel that shows some of the trace's colour.
constexpr double kTouched = 0.5 / 255.0;
// Visibly touched, for the extent of a column: 10 % of the pixel. Along the
// thin edge of a steep stroke the coverage can stay near any such level for
// rows on end, so the reference's extent is read at that level give or take
// kLevelMargin (a little above the largest per-pixel error measured), and
// ours must lie between the two readings, give or take a row.
constexpr double kVisible = 0.1;
constexpr double kLevelMargin = 0.06;

// The highest and lowest row of a column covered at least `level`; -1 when
// none is.
std::pair<int, int> Extent(const Mask& mask, int column, double level) {
  int top = -1, bottom = -1;
  for (int row = 0; row < mask.rows; ++row) {
    if (mask.At(column, row) < level) continue;
    if (top < 0) top = row;
    bottom = row;
  }
  return {top, bottom};
}

// How many rows an extent lies outside the range of rows from the looser
// reading to the stricter one.
int Outside(int row, int loose, int strict) {
  const int low = std::min(loose, strict), high = std::max(loose, strict);
  return row < low ? low - row : row > high ? row - high : 0;
}

Errors Compare(const Mask& ours, const Mask& reference) {
  Errors e;
  double sum = 0.0;
  int touched = 0;
  for (int c = 0; c < ours.columns; ++c) {
    double inkOurs = 0.0, inkReference = 0.0;
    for (int row = 0; row < ours.rows; ++row) {
      const double a = ours.At(c, row), b = reference.At(c, row);
      inkOurs += a;
      inkReference += b;
      if (a > kTouched || b > kTouched) {
        ++touched;
        sum += std::fabs(a - b);
      }
      e.largest = std::max(e.largest, std::fabs(a - b));
      if (b >= 0.5 && a < 0.25) ++e.dropouts;
    }
    if (inkReference >= 0.5) e.ink = std::max(e.ink, std::fabs(inkOurs - inkReference) / inkReference);
    const auto [ourTop, ourBottom] = Extent(ours, c, kVisible);
    const auto [looseTop, looseBottom] = Extent(reference, c, kVisible - kLevelMargin);
    const auto [strictTop, strictBottom] = Extent(reference, c, kVisible + kLevelMargin);
    if (ourTop < 0) {
      if (strictTop >= 0) e.extent = std::max(e.extent, ours.rows);  // the reference shows, ours not
    } else if (looseTop < 0) {
      e.extent = std::max(e.extent, ours.rows);  // ours shows, the reference not
    } else {
      // A stricter reading may find nothing: then ours may end anywhere the looser one reaches.
      const int topLimit = strictTop < 0 ? looseBottom : strictTop, bottomLimit = strictTop < 0 ? looseTop : strictBottom;
      e.extent = std::max({e.extent, Outside(ourTop, looseTop, topLimit), Outside(ourBottom, looseBottom, bottomLimit)});
    }
  }
  e.mean = touched > 0 ? sum / touched : 0.0;
  return e;
}

// Where the trace's upper or lower edge crosses a pixel's row between two
// sampling lines, 16 lines err by at most half a line's share (1/32 of the
// pixel) and the reference's 32 by 1/64; a pixel can hold both edges, and
// its 8-bit alpha is rounded (1/510): 2 x (1/32 + 1/64) + 1/510 < 0.1.
constexpr double kLargestError = 0.1;

// --- The cases ------------------------------------------------------------------

struct Trace {
  std::vector<double> values;
  int pen;
};

using Traces = std::vector<Trace>;

// The eight start-up tones (110 Hz * k at level 16384, the phase in
// half-cycles) with one-pixel pens and their average with the mix's pen.
Traces StartupTones(int n, int thinPen, int mixPen) {
  Traces traces(9);
  for (int k = 0; k < 9; ++k) traces[static_cast<std::size_t>(k)].pen = k < 8 ? thinPen : mixPen;
  for (int x = 0; x < n; ++x) {
    double sum = 0.0;
    for (std::size_t k = 0; k < 8; ++k) {
      const double y = 16384.0 * std::sin(std::numbers::pi * x * 110.0 * static_cast<double>(k + 1) / 48000.0);
      traces[k].values.push_back(y);
      sum += y;
    }
    traces[8].values.push_back(sum / 8.0);
  }
  return traces;
}

std::vector<double> Sampled(int n, double (*f)(int)) {
  std::vector<double> values;
  for (int x = 0; x < n; ++x) values.push_back(f(x));
  return values;
}

Traces BothPens(const std::vector<double>& values) { return {{values, 1}, {values, 2}}; }

double FullLevel12k(int x) { return 32767.0 * std::sin(std::numbers::pi * 0.25 * x); }
double Spike(int x) { return x == 37 ? 30000.0 : -2000.0; }
double BeyondTheScale(int x) { return 40000.0 * std::sin(x * 0.02); }
double Noise(int x) {
  static const std::vector<double> noise = [] {
    std::mt19937 random(11);
    std::vector<double> v;
    for (int i = 0; i < 32768; ++i) v.push_back(std::uniform_real_distribution<double>(-32767.0, 32767.0)(random));
    return v;
  }();
  return noise[static_cast<std::size_t>(x)];
}

// Flat traces at four levels, one per pen width the chart can get.
Traces Flat(int n) {
  Traces traces;
  const double levels[] = {-20000.0, -300.0, 7777.0, 25000.0};
  for (int pen = 1; pen <= 4; ++pen) traces.push_back({std::vector<double>(static_cast<std::size_t>(n), levels[pen - 1]), pen});
  return traces;
}

// Straight traces rising at `degrees` on the screen from the middle row,
// with both pens.
Traces Slope(double degrees, const Plot& plot, int n) {
  const double perColumn = std::tan(degrees * std::numbers::pi / 180.0);  // rows per column
  std::vector<double> values;
  for (int x = 0; x < n; ++x) {
    const double columns = x * (plot.width - 4.0) / (n - 1);
    values.push_back(std::clamp(columns * perColumn * 2 * kRange / plot.height, -kRange, 1.5 * kRange));
  }
  return BothPens(values);
}

struct Case {
  std::string name;
  Traces traces;
  double scale = 1.0;
  // At 90 degrees every point has the same x: one column.
  bool oneColumn = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> Cases() {
  std::vector<Case> cases{
      {"startup_64", StartupTones(64, 1, 2)},
      {"startup_1024", StartupTones(1024, 1, 2)},
      {"startup_32768", StartupTones(32768, 1, 2)},
      {"densest_32768", BothPens(Sampled(32768, FullLevel12k))},
      {"spike_dense", BothPens(Sampled(4096, Spike))},
      {"spike_sparse", BothPens(Sampled(64, Spike))},
      {"beyond_the_scale", BothPens(Sampled(1024, BeyondTheScale))},
      {"noise_dense", BothPens(Sampled(32768, Noise))},
      {"noise_sparse", BothPens(Sampled(300, Noise))},
      {"flat", Flat(1024)},
      {"startup_1024_at_1_5", StartupTones(1024, 2, 3), 1.5},
      {"startup_4096_at_2", StartupTones(4096, 2, 4), 2.0},
  };
  for (const double degrees : {0.0, 10.0, 30.0, 45.0, 60.0, 80.0, 84.0, 86.0, 87.0, 88.0, 89.0, 89.5}) {
    const auto whole = static_cast<int>(degrees);
    const std::string name = "slope_" + std::to_string(whole) + (degrees > whole ? "_5" : "");
    cases.push_back({name, Slope(degrees, WindowPlot(1.0), 400)});
  }
  Case vertical{"slope_90", BothPens(Sampled(50, Spike)), 1.0, true};
  cases.push_back(vertical);
  return cases;
}

class AgainstTheUnionOfCapsules : public testing::TestWithParam<Case> {};

TEST_P(AgainstTheUnionOfCapsules, StaysWithinTheStatedBounds) {
  const Case& c = GetParam();
  const Plot plot = WindowPlot(c.scale);
  int widest = 1;
  for (const Trace& t : c.traces) widest = std::max(widest, t.pen);
  const int inset = widest - (widest - 2) / 2;
  Errors worst;
  for (std::size_t t = 0; t < c.traces.size(); ++t) {
    const Trace& trace = c.traces[t];
    std::vector<TChartPoint> points;
    for (std::size_t x = 0; x < trace.values.size(); ++x) {
      points.push_back({c.oneColumn ? 0.0 : static_cast<double>(x), trace.values[x]});
    }
    const Errors e =
        Compare(OurCoverage(points, trace.pen, plot, inset), ReferenceCoverage(EveryPoint(points, plot, inset), trace.pen, plot));
    SCOPED_TRACE("trace " + std::to_string(t) + ", pen " + std::to_string(trace.pen));
    EXPECT_LE(e.largest, kLargestError);
    EXPECT_LE(e.mean, 0.03);
    EXPECT_LE(e.ink, 0.05);
    EXPECT_LE(e.extent, 1);
    EXPECT_EQ(e.dropouts, 0);
    worst.largest = std::max(worst.largest, e.largest);
    worst.mean = std::max(worst.mean, e.mean);
    worst.ink = std::max(worst.ink, e.ink);
    worst.extent = std::max(worst.extent, e.extent);
  }
  std::printf("%-22s largest %.3f  mean %.4f  ink %.2f %%  extent %d\n", c.name.c_str(), worst.largest, worst.mean,
              100 * worst.ink, worst.extent);
}

INSTANTIATE_TEST_SUITE_P(Cases, AgainstTheUnionOfCapsules, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& p) { return p.param.name; });

// A trace that leaves the clip at the top through a steep segment clamps
// every line's low end to the clip's top edge: (0, 20) to (2, -4), pen 2,
// over a clip of 15 rows.
TEST(SteepExitAtTheTop, StaysWithinTheStatedBounds) {
  const Plot plot{0, 1, 3, 12};
  const std::vector<Point> pixels{{0, 20}, {2, -4}};
  std::vector<ColumnRun> runs;
  for (const Point& p : pixels) {
    const int column = static_cast<int>(p.x), row = static_cast<int>(p.y);
    runs.push_back({column, row, row, row, row});
  }
  const Errors e = Compare(CoverageOfRuns(runs, 2, plot), ReferenceCoverage(pixels, 2, plot));
  EXPECT_LE(e.largest, kLargestError);
  EXPECT_EQ(e.dropouts, 0);
}

// --- One column's rows from its lines -------------------------------------------

using Lines = std::array<float, TraceCoverage::kSubColumns>;

Lines Same(float value) {
  Lines lines;
  lines.fill(value);
  return lines;
}

// from, from + step, from + 2 step, ...
Lines Spread(float from, float step) {
  Lines lines;
  for (std::size_t k = 0; k < lines.size(); ++k) lines[k] = from + static_cast<float>(k) * step;
  return lines;
}

Lines With(Lines lines, std::size_t line, float value) {
  lines[line] = value;
  return lines;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kEmptyLow = kInfinity, kEmptyHigh = -kInfinity;  // a line the trace misses, as Envelope writes it

struct ColumnCase {
  std::string name;
  int rows;
  Lines low, high;
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

// Row edges lie on halves: row r spans r - 1/2 .. r + 1/2.
std::vector<ColumnCase> ColumnCases() {
  const float onEdge = 13.5f;
  return {
      // Rows 14 .. 29 whole, the rows above partly covered; one line starts
      // exactly on the whole rows' top edge, or a float either side of it.
      {"low_on_the_whole_rows_top_edge", 40, With(Spread(0.2f, 0.9f), 15, onEdge), Same(30.0f)},
      {"low_just_above_the_top_edge", 40, With(Spread(0.2f, 0.9f), 15, std::nextafter(onEdge, 0.0f)), Same(30.0f)},
      {"low_just_below_the_top_edge", 40, With(Spread(0.2f, 0.9f), 15, std::nextafter(onEdge, 99.0f)), Same(30.0f)},
      // Rows 3 .. 20 whole, the rows below partly covered; one line ends
      // exactly on their bottom edge.
      {"high_on_the_whole_rows_bottom_edge", 40, Same(2.0f), With(Spread(21.3f, 0.9f), 15, 20.5f)},
      {"high_just_above_the_bottom_edge", 40, Same(2.0f), With(Spread(21.3f, 0.9f), 15, std::nextafter(20.5f, 0.0f))},
      {"high_just_below_the_bottom_edge", 40, Same(2.0f), With(Spread(21.3f, 0.9f), 15, std::nextafter(20.5f, 99.0f))},
      // Every line starts above the rows (a trace leaving them at the top):
      // rows 0 .. 2 whole, the rest partly covered; and the same upside
      // down, every line ending below them.
      {"every_low_at_the_clip", 20, Same(-3.0f), Spread(2.9f, 1.05f)},
      {"every_high_at_the_clip", 20, Spread(-4.0f, 1.05f), Same(25.0f)},
      // Row 20, below the whole rows 12 .. 19, is covered 99.5 %: 15 lines
      // whole and one 0.92 of it.
      {"first_row_below_the_whole_rows_nearly_whole", 40, Spread(0.1f, 0.75f), With(Same(20.5f), 15, 20.42f)},
      // Few rows.
      {"level_on_one_row", 20, Same(9.5f), Same(10.5f)},
      {"level_across_two_rows", 20, Same(9.8f), Same(10.8f)},
      {"within_one_row", 20, Spread(5.1f, 0.01f), Spread(5.3f, 0.01f)},
      {"rising_across_rows", 20, Spread(3.0f, 0.3f), Spread(4.2f, 0.3f)},
      {"two_lines_missed", 20, With(With(Spread(6.0f, 0.1f), 3, kEmptyLow), 9, kEmptyLow),
       With(With(Same(12.0f), 3, kEmptyHigh), 9, kEmptyHigh)},
      {"every_line_missed", 20, Same(kEmptyLow), Same(kEmptyHigh)},
      {"above_the_rows", 20, Same(-9.0f), Same(-0.5f)},
      {"below_the_rows", 20, Same(19.5f), Same(30.0f)},
      {"every_row_whole", 20, Same(-kInfinity), Same(kInfinity)},
      {"one_row_clip", 1, Spread(-0.4f, 0.05f), Same(0.3f)},
  };
}

class ColumnRows : public testing::TestWithParam<ColumnCase> {};

// Each row within one alpha level of the lines' plain sum, and the scratch
// left at 0 for the next column.
TEST_P(ColumnRows, MatchTheSummedLinesWithinOneLevel) {
  const ColumnCase& c = GetParam();
  constexpr std::uint8_t kUnwritten = 90;
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(c.rows), kUnwritten);
  std::vector<float> scratch(TraceCoverage::ScratchFloats(c.rows), 0.0f);
  const TraceCoverage::ColumnCover cover =
      TraceCoverage::Cover(c.low.data(), c.high.data(), c.rows, alpha.data(), scratch.data());
  EXPECT_EQ(std::count_if(scratch.begin(), scratch.end(), [](float v) { return v != 0.0f; }), 0)
      << "scratch floats left for the next column";
  const std::vector<double> summed = chart_test::SummedRows(c.low.data(), c.high.data(), c.rows);
  std::string off;  // row: got against exact
  for (int row = 0; row < c.rows; ++row) {
    const bool touched = row >= cover.first && row <= cover.last;
    const bool whole = row >= cover.wholeFirst && row <= cover.wholeLast;
    const int got = !touched ? 0 : whole ? 255 : alpha[static_cast<std::size_t>(row)];
    const double exact = summed[static_cast<std::size_t>(row)] * 255.0 / TraceCoverage::kSubColumns;
    if (std::fabs(got - exact) <= 1.0) continue;
    const char* said = !touched ? " (said untouched)" : whole ? " (said whole)" : "";
    char entry[80];
    std::snprintf(entry, sizeof entry, "%s %d: %d against %.1f%s", off.empty() ? "" : ";", row, got, exact, said);
    off += entry;
  }
  EXPECT_TRUE(off.empty()) << "rows more than a level off:" << off;
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnRows, testing::ValuesIn(ColumnCases()),
                         [](const testing::TestParamInfo<ColumnCase>& p) { return p.param.name; });

}  // namespace
