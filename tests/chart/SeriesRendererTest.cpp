// The chart's series laid over its picture: each trace's coverage in its
// colour, in list order, within the clip; a plot too narrow for the traces'
// insets; and renders that fail part way (as when memory runs out) leaving
// the plot empty, with the next render whole again.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "ChartPoints.h"
#include "ChartTestSupport.h"
#include "SeriesRenderer.h"
#include "SummedCoverage.h"
#include "TraceCoverage.h"

namespace {

using namespace chart_test;

// The window chart's picture as it must be: the picture without points, and
// over it each series' coverage (as TraceCoverage gives it for the chart's
// scales) in list order.
QImage Expected(TChart& chart, const Traces& traces) {
  Load(chart, Traces{});
  QImage picture = Pixels(chart);
  Load(chart, traces);
  const QRect plot = chart.PlotRect();
  constexpr int kInset = 2;  // the mix's pen
  const int clipTop = plot.top() - 1, rows = plot.height() + 3;
  const PixelScale columns(0.0, chart.Series(0).Points().back().X, plot.left() + kInset,
                           plot.width() - 2 * kInset, +1);
  const PixelScale scale(-kRange, kRange, plot.top() + plot.height(), plot.height(), -1);
  std::vector<float> low(TraceCoverage::kSubColumns), high(low.size());
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(rows));
  std::vector<float> scratch(TraceCoverage::ScratchFloats(rows));
  for (int s = 0; s < chart.SeriesCount(); ++s) {
    const TFastLineSeries& series = chart.Series(s);
    std::vector<ColumnRun> runs;
    SummariseColumns(series.Points(), columns, scale, runs);
    TraceCoverage trace(runs, series.PenWidth());
    const QColor color = ToQColor(series.SeriesColor());
    for (int x = plot.left(); x < plot.left() + plot.width(); ++x) {
      trace.Envelope(x, 1, clipTop, low.data(), high.data());
      const TraceCoverage::ColumnCover cover =
          TraceCoverage::Cover(low.data(), high.data(), rows, alpha.data(), scratch.data());
      for (int row = cover.first; row <= cover.last; ++row) {
        const bool whole = row >= cover.wholeFirst && row <= cover.wholeLast;
        const int a = whole ? 255 : alpha[static_cast<std::size_t>(row)];
        picture.setPixel(x, clipTop + row, Over(color.rgb(), picture.pixel(x, clipTop + row), a));
      }
    }
  }
  return picture;
}

// Pixels that differ, and by how much at most in one channel.
std::pair<int, int> Differences(const QImage& a, const QImage& b) {
  int differing = 0, largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (p == q) continue;
      ++differing;
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return {differing, largest};
}

class Laying : public testing::TestWithParam<int> {};

// Blocks of columns, the order of the traces, their colours and the blend:
// the picture is the traces' coverage laid one over the other, bit for bit.
TEST_P(Laying, GivesEachTraceOverTheOnesBeforeIt) {
  auto chart = MakeWindowChart();
  const Traces traces = StartupTones(GetParam());
  const QImage expected = Expected(*chart, traces);
  const auto [differing, largest] = Differences(Pixels(*chart), expected);
  EXPECT_EQ(differing, 0) << "largest difference " << largest;
}

INSTANTIATE_TEST_SUITE_P(Points, Laying, testing::Values(64, 1024, 32768));

// --- A plot narrower than its insets -----------------------------------------

// The window's traces with every point at x = 0.
void LoadAtOneX(TChart& chart, const Traces& traces) {
  for (int s = 0; s < kSeriesCount; ++s) {
    TFastLineSeries& series = chart.Series(s);
    series.Clear();
    for (const double y : traces[static_cast<std::size_t>(s)]) series.AddXY(0.0, y);
  }
}

class NarrowPlot : public testing::TestWithParam<int> {};

// With the mix's pen the traces' ends keep 2 pixels inside the plot at
// each end, which a plot 1 to 3 pixels wide has no room for: every point
// lands on the left inset column, as when every x is equal, and the plot
// shows what of the pens reaches into it.
TEST_P(NarrowPlot, DrawsEveryPointOnTheLeftInsetColumn) {
  auto chart = MakeWindowChart();
  for (int width = 1; width < kWindowChartSize.width() && chart->PlotRect().width() != GetParam(); ++width) {
    chart->resize(width, kWindowChartSize.height());
  }
  ASSERT_EQ(chart->PlotRect().width(), GetParam());
  const Traces traces = StartupTones(64);
  LoadAtOneX(*chart, traces);
  const QImage atOneX = Pixels(*chart);
  Load(*chart, traces);
  const auto [differing, largest] = Differences(Pixels(*chart), atOneX);
  EXPECT_EQ(differing, 0) << "largest difference " << largest;
}

INSTANTIATE_TEST_SUITE_P(Widths, NarrowPlot, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& p) { return "width_" + std::to_string(p.param); });

// --- Failures ---------------------------------------------------------------

int gFailAt = 0;  // the call of the hook that throws; 0 for none
int gCalls = 0;

void FailAsPlanned() {
  if (++gCalls == gFailAt) throw std::bad_alloc();
}

class RenderFailure : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { SeriesRenderer::SetFaultHook(FailAsPlanned); }
  void TearDown() override { SeriesRenderer::SetFaultHook(nullptr); }

  QImage RenderFailingAt(TChart& chart, const Traces& traces, int call) {
    gFailAt = call;
    gCalls = 0;
    Load(chart, traces);
    const int before = chart.PaintCount();
    QImage picture = Pixels(chart);
    EXPECT_EQ(chart.PaintCount(), before + 1);
    return picture;
  }
};

// Whichever series fails, the picture gets none of them (not the ones
// summed up before it), and the next render is whole.
TEST_P(RenderFailure, LeavesThePlotEmptyAndTheNextRenderWhole) {
  auto chart = MakeWindowChart();
  const Traces traces = StartupTones(4096);
  const QImage whole = RenderFailingAt(*chart, traces, 0);
  const QImage empty = RenderFailingAt(*chart, Traces{}, 0);
  ASSERT_NE(whole, empty);
  EXPECT_EQ(RenderFailingAt(*chart, traces, GetParam()), empty);
  EXPECT_EQ(RenderFailingAt(*chart, traces, 0), whole);
}

INSTANTIATE_TEST_SUITE_P(Series, RenderFailure, testing::Values(1, 5, kSeriesCount),
                         [](const testing::TestParamInfo<int>& p) { return "series_" + std::to_string(p.param); });

}  // namespace
