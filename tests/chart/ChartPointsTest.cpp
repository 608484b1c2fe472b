// Mapping points to pixels and reducing each pixel column's run, without a
// widget or a painter.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "ChartPoints.h"
#include "NonFinite.h"

namespace {

constexpr int kFar = PixelScale::kFarPixels;

struct ScaleCase {
  const char* name;
  double minimum, maximum;
  int origin, span, direction;
  double value;
  int expected;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class Scale : public testing::TestWithParam<ScaleCase> {};

TEST_P(Scale, PutsTheValueOnItsPixel) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(PixelScale(c.minimum, c.maximum, c.origin, c.span, c.direction)(c.value), c.expected);
}

// The window's rows: the plot from row 4 to row 205, 201 rows high, over
// -32768 .. 32768; and its columns for N points, 2 pixels inside both ends.
INSTANTIATE_TEST_SUITE_P(
    Values, Scale,
    testing::Values(ScaleCase{"top_value_on_top_row", -32768, 32768, 205, 201, -1, 32767, 4},
                    ScaleCase{"bottom_value_on_bottom_row", -32768, 32768, 205, 201, -1, -32767, 205},
                    ScaleCase{"zero_on_middle_row_half_to_even", -32768, 32768, 205, 201, -1, 0, 105},
                    ScaleCase{"first_step_two_inside", 0, 32767, 6, 720, 1, 0, 6},
                    ScaleCase{"last_step_two_inside", 0, 32767, 6, 720, 1, 32767, 726},
                    ScaleCase{"half_rounds_down_to_even_power_of_two_range", 0, 4, 0, 2, 1, 1, 0},
                    ScaleCase{"half_rounds_up_to_even_power_of_two_range", 0, 4, 0, 2, 1, 3, 2},
                    ScaleCase{"half_rounds_down_to_even_divided_range", 0, 6, 0, 3, 1, 1, 0},
                    ScaleCase{"half_rounds_up_to_even_divided_range", 0, 6, 0, 3, 1, 3, 2},
                    ScaleCase{"half_rounds_to_even_two", 0, 6, 0, 3, 1, 5, 2},
                    ScaleCase{"empty_range_at_origin", 5, 5, 10, 100, 1, 7, 10},
                    ScaleCase{"reversed_range_at_origin", 5, 1, 10, 100, 1, 3, 10},
                    ScaleCase{"range_not_a_number_at_origin", kNaN, 1, 10, 100, 1, 3, 10},
                    ScaleCase{"infinite_range_at_origin", -kInf, kInf, 10, 100, 1, 3, 10},
                    ScaleCase{"range_too_wide_for_doubles", -1e308, 1e308, 0, 800, 1, 0, 400},
                    ScaleCase{"range_times_span_too_wide", 0, 1e308, 0, 800, 1, 5e307, 400},
                    ScaleCase{"far_above_held_far_up", -32768, 32768, 205, 201, -1, 1e300, 205 - kFar},
                    ScaleCase{"far_below_held_far_down", -32768, 32768, 205, 201, -1, -1e300, 205 + kFar},
                    ScaleCase{"infinite_value_held_far", -32768, 32768, 205, 201, -1, kInf, 205 - kFar},
                    ScaleCase{"not_a_number_held_far", -32768, 32768, 205, 201, -1, kNaN, 205 - kFar}),
    [](const testing::TestParamInfo<ScaleCase>& p) { return p.param.name; });

// The interval that lets the reduction skip the division must never claim a
// value for the wrong pixel, also right at the rounding boundaries and on a
// scale far from zero, where the doubles themselves are coarse.
TEST(Scale, CertainIntervalHoldsOnlyValuesOfItsPixel) {
  struct Axis {
    double minimum, maximum;
    int origin, span, direction;
  };
  const Axis axes[] = {
      {0, 32767, 6, 720, 1},         {0, 63, 6, 720, 1},     {-32768, 32768, 205, 201, -1}, {0, 6, 0, 3, 1},
      {1e15, 1e15 + 100, 6, 720, 1}, {-1e9, 1e9, 6, 720, 1}, {0.5, 0.5 + 1e-9, 6, 720, 1}};
  std::mt19937_64 random(7);
  for (const Axis& a : axes) {
    const PixelScale scale(a.minimum, a.maximum, a.origin, a.span, a.direction);
    const double range = a.maximum - a.minimum;
    std::uniform_real_distribution<double> values(a.minimum - range / 2, a.maximum + range / 2);
    for (int trial = 0; trial < 20000; ++trial) {
      const double value = values(random);
      const int pixel = scale(value);
      const PixelScale::Interval sure = scale.SurelyOn(pixel);
      if (sure.low > sure.high) continue;  // the scale does not say
      for (const double probe :
           {value, sure.low, sure.high, std::nextafter(sure.low, -kInf), std::nextafter(sure.high, kInf)}) {
        if (probe >= sure.low && probe <= sure.high) {
          ASSERT_EQ(scale(probe), pixel) << a.minimum << ".." << a.maximum << " at " << probe;
        }
      }
    }
  }
  // The window's axes do say, or the reduction would divide for every point.
  const PixelScale columns(0, 32767, 6, 720, 1);
  EXPECT_LE(columns.SurelyOn(300).low, columns.SurelyOn(300).high);
  EXPECT_GT(PixelScale(5, 5, 10, 100, 1).SurelyOn(10).low, PixelScale(5, 5, 10, 100, 1).SurelyOn(10).high);
}

// --- The summary of one column ------------------------------------------

// Every point in column 0, rows equal to the values.
std::vector<ColumnRun> SummariseOneColumn(const std::vector<int>& rows) {
  std::vector<TChartPoint> points;
  for (int row : rows) points.push_back({0.0, static_cast<double>(row)});
  std::vector<ColumnRun> out;
  SummariseColumns(points, PixelScale(0, 0, 0, 0, 1), PixelScale(0, 100, 0, 100, 1), out);
  return out;
}

struct RunCase {
  const char* name;
  std::vector<int> rows;
  ColumnRun expected;  // column, first, last, top, bottom
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class OneColumn : public testing::TestWithParam<RunCase> {};

TEST_P(OneColumn, KeepsFirstLastAndExtremes) {
  EXPECT_EQ(SummariseOneColumn(GetParam().rows), std::vector<ColumnRun>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(Runs, OneColumn,
                         testing::Values(RunCase{"highest_before_lowest", {5, 3, 1, 7, 9, 4}, {0, 5, 4, 1, 9}},
                                         RunCase{"first_is_an_extreme", {1, 3, 9, 5, 6}, {0, 1, 6, 1, 9}},
                                         RunCase{"last_is_an_extreme", {5, 2, 9, 3, 9}, {0, 5, 9, 2, 9}},
                                         RunCase{"flat", {4, 4, 4, 4, 4}, {0, 4, 4, 4, 4}},
                                         RunCase{"odd_count", {4, 8, 2}, {0, 4, 2, 2, 8}},
                                         RunCase{"single", {3}, {0, 3, 3, 3, 3}}),
                         [](const testing::TestParamInfo<RunCase>& p) { return p.param.name; });

TEST(Summary, EmptyInputGivesNoRuns) {
  std::vector<ColumnRun> out{ColumnRun{1, 1, 1, 1, 1}};
  SummariseColumns({}, PixelScale(0, 1, 0, 10, 1), PixelScale(0, 1, 0, 10, 1), out);
  EXPECT_TRUE(out.empty());
}

TEST(Summary, ReusesTheOutputStorage) {
  std::vector<TChartPoint> points;
  for (int x = 0; x < 4096; ++x) points.push_back({static_cast<double>(x), std::sin(x * 0.01) * 30000});
  const PixelScale columns(0, 4095, 6, 720, 1), rows(-32768, 32768, 205, 201, -1);
  std::vector<ColumnRun> out;
  SummariseColumns(points, columns, rows, out);
  const ColumnRun* storage = out.data();
  SummariseColumns(points, columns, rows, out);
  EXPECT_EQ(out.data(), storage);
}

// --- The whole series -------------------------------------------------------

using Trace = double (*)(int x, int n);

struct TraceCase {
  const char* name;
  Trace trace;
  int n;
  double lastX;  // the horizontal scale's end: n - 1, or another to move the column edges
};

void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

double FullLevel12k(int x, int) { return 32767.0 * std::sin(std::numbers::pi * 0.25 * x); }
double StartupMix(int x, int) {
  double sum = 0;
  for (int k = 1; k <= 8; ++k) sum += 16384.0 * std::sin(std::numbers::pi * x * 110.0 * k / 48000.0);
  return sum / 8;
}
double Tone880(int x, int) { return 16384.0 * std::sin(std::numbers::pi * x * 880.0 / 48000.0); }
double Ramp(int x, int n) { return -32767.0 + 65534.0 * x / std::max(n - 1, 1); }
double Constant(int, int) { return 1234.5; }
double RandomWalk(int x, int) {
  static std::vector<double> walk = [] {
    std::mt19937 random(3);
    std::vector<double> w{0.0};
    for (int i = 1; i < 40000; ++i) {
      w.push_back(std::clamp(w.back() + std::normal_distribution<double>(0, 900)(random), -32767.0, 32767.0));
    }
    return w;
  }();
  return walk[static_cast<std::size_t>(x)];
}
double FarOffTheScale(int x, int) { return (x % 3 - 1) * 1e300; }

// Every point mapped on its own and grouped by column, written out here.
std::vector<ColumnRun> RunsPointByPoint(const std::vector<TChartPoint>& points, const PixelScale& columns,
                                        const PixelScale& rows) {
  std::vector<ColumnRun> runs;
  for (const TChartPoint& p : points) {
    const int column = columns(p.X), row = rows(p.Y);
    if (runs.empty() || runs.back().column != column) {
      runs.push_back({column, row, row, row, row});
      continue;
    }
    ColumnRun& run = runs.back();
    run.last = row;
    run.top = std::min(run.top, row);
    run.bottom = std::max(run.bottom, row);
  }
  return runs;
}

class WholeSeries : public testing::TestWithParam<TraceCase> {};

// The summary is what mapping every point on its own gives: the same
// columns in the same order, each with the same first, last, highest and
// lowest row.
TEST_P(WholeSeries, IsWhatEveryPointGives) {
  const TraceCase& c = GetParam();
  std::vector<TChartPoint> points;
  for (int x = 0; x < c.n; ++x) points.push_back({static_cast<double>(x), c.trace(x, c.n)});
  const PixelScale columns(0, c.lastX, 6, 720, 1), rows(-32768, 32768, 205, 201, -1);
  std::vector<ColumnRun> summary;
  SummariseColumns(points, columns, rows, summary);
  EXPECT_EQ(summary, RunsPointByPoint(points, columns, rows));
}

INSTANTIATE_TEST_SUITE_P(
    Traces, WholeSeries,
    testing::Values(TraceCase{"full_level_12k_dense", FullLevel12k, 32768, 32767},
                    TraceCase{"full_level_12k_sparse", FullLevel12k, 64, 63},
                    TraceCase{"startup_mix_dense", StartupMix, 32768, 32767},
                    TraceCase{"startup_mix_one_to_two_per_column", StartupMix, 1024, 1023},
                    TraceCase{"tone_880_five_per_column", Tone880, 3600, 3599},
                    TraceCase{"random_walk", RandomWalk, 40000, 39999}, TraceCase{"ramp", Ramp, 32768, 32767},
                    TraceCase{"constant", Constant, 32768, 32767}, TraceCase{"single_point", Constant, 1, 0},
                    TraceCase{"far_off_the_scale", FarOffTheScale, 4096, 4095},
                    // No certain interval on a degenerate scale: every point mapped on its own.
                    TraceCase{"one_column", Tone880, 500, 0},
                    // Column edges that fall between the points at odd places.
                    TraceCase{"odd_scale", RandomWalk, 30000, 31234.567}),
    [](const testing::TestParamInfo<TraceCase>& p) { return p.param.name; });

}  // namespace
