// The waveform chart: summing up the points per column, the coverage sums
// of the columns, one complete render of the picture and its split by pen
// width, and loading the points the way the window does, at the window's
// size on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include "ChartPoints.h"
#include "ChartTestSupport.h"
#include "TraceCoverage.h"

namespace {

using namespace chart_test;

constexpr int kLargest = 32768;

std::unique_ptr<TChart> ShownChart(benchmark::State& state) {
  auto chart = MakeWindowChart();
  chart->show();
  if (!QTest::qWaitForWindowExposed(chart.get())) state.SkipWithError("window not exposed");
  return chart;
}

// All eight generators and so the mix at 12 kHz and full level, every
// column spanning the whole plot height.
Traces DensestTraces() {
  Traces traces = FullLevelTone(kLargest);
  for (auto& trace : traces) trace = traces[0];
  return traces;
}

// One complete render and copy of the picture per iteration: a colour
// change makes the cached picture stale, and repaint() paints at once.
void RenderRepeatedly(benchmark::State& state, TChart& chart) {
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    chart.SetColor(odd ? kBackground + 1 : kBackground);
    chart.repaint();
  }
}

// The summary of all nine series per pixel column, with the scales the
// chart uses at the window's size.
void BM_SummariseColumns(benchmark::State& state) {
  auto chart = MakeWindowChart();
  Load(*chart, StartupTones(kLargest));
  const QRect plot = chart->PlotRect();
  constexpr int inset = 2;
  const PixelScale columns(0.0, kLargest - 1.0, plot.left() + inset, plot.width() - 2 * inset, +1);
  const PixelScale rows(-kRange, kRange, plot.top() + plot.height(), plot.height(), -1);
  std::vector<ColumnRun> runs;
  std::size_t kept = 0;
  for (auto _ : state) {
    kept = 0;
    for (int s = 0; s < kSeriesCount; ++s) {
      SummariseColumns(chart->Series(s).Points(), columns, rows, runs);
      kept += runs.size();
    }
    benchmark::DoNotOptimize(runs.data());
  }
  state.counters["runs"] = static_cast<double>(kept);
  state.SetItemsProcessed(state.iterations() * kSeriesCount * kLargest);
}
BENCHMARK(BM_SummariseColumns)->Unit(benchmark::kMillisecond);

// Every column's coverage of the nine traces from its sampling lines
// (TraceCoverage::Cover, the render's hot path), the lines worked out once
// beforehand, with the window's scales and clip. Argument: picture (0
// start-up tones, 1 the densest).
void BM_CoverColumns(benchmark::State& state) {
  auto chart = MakeWindowChart();
  Load(*chart, state.range(0) == 0 ? StartupTones(kLargest) : DensestTraces());
  const QRect plot = chart->PlotRect();
  constexpr int inset = 2;
  const PixelScale columns(0.0, kLargest - 1.0, plot.left() + inset, plot.width() - 2 * inset, +1);
  const PixelScale rows(-kRange, kRange, plot.top() + plot.height(), plot.height(), -1);
  const int clipTop = plot.top() - 1, clipRows = plot.height() + 3;
  const auto traceLines = static_cast<std::size_t>(plot.width()) * TraceCoverage::kSubColumns;
  std::vector<float> low(kSeriesCount * traceLines), high(low.size());
  std::vector<ColumnRun> runs;
  for (int s = 0; s < kSeriesCount; ++s) {
    SummariseColumns(chart->Series(s).Points(), columns, rows, runs);
    TraceCoverage trace(runs, chart->Series(s).PenWidth());
    const std::size_t first = static_cast<std::size_t>(s) * traceLines;
    trace.Envelope(plot.left(), plot.width(), clipTop, low.data() + first, high.data() + first);
  }
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(clipRows));
  std::vector<float> scratch(TraceCoverage::ScratchFloats(clipRows));
  for (auto _ : state) {
    for (std::size_t line = 0; line < low.size(); line += TraceCoverage::kSubColumns) {
      benchmark::DoNotOptimize(
          TraceCoverage::Cover(low.data() + line, high.data() + line, clipRows, alpha.data(), scratch.data()));
    }
    benchmark::DoNotOptimize(alpha.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(low.size() / TraceCoverage::kSubColumns));
}
BENCHMARK(BM_CoverColumns)->ArgName("densest")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A complete render and copy of the picture, start-up tones.
void BM_RenderPicture(benchmark::State& state) {
  auto chart = ShownChart(state);
  Load(*chart, StartupTones(static_cast<int>(state.range(0))));
  const int before = chart->PaintCount();
  RenderRepeatedly(state, *chart);
  if (chart->PaintCount() - before != state.iterations()) state.SkipWithError("not one render per repaint");
}
// Wall time, and the CPU time of the whole process.
BENCHMARK(BM_RenderPicture)
    ->Arg(1024)
    ->Arg(kLargest)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The densest picture.
void BM_RenderDensest(benchmark::State& state) {
  auto chart = ShownChart(state);
  Load(*chart, DensestTraces());
  RenderRepeatedly(state, *chart);
}
BENCHMARK(BM_RenderDensest)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Where a render's time goes by pen: the same render with only the eight
// one-pixel generator traces, or only the two-pixel mix (the other series
// left empty). Arguments: picture (0 start-up tones, 1 the densest), pens
// (0 the generators, 1 the mix).
void BM_RenderOnePenKind(benchmark::State& state) {
  auto chart = ShownChart(state);
  Traces traces = state.range(0) == 0 ? StartupTones(kLargest) : DensestTraces();
  const bool mixOnly = state.range(1) == 1;
  for (int s = 0; s < kSeriesCount; ++s) {
    if ((s == kMixSeries) != mixOnly) traces[static_cast<std::size_t>(s)].clear();
  }
  Load(*chart, traces);
  RenderRepeatedly(state, *chart);
}
BENCHMARK(BM_RenderOnePenKind)
    ->ArgNames({"densest", "mix"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Loading 9 x 32768 points as the window does: open, clear, add, close.
void BM_LoadPoints(benchmark::State& state) {
  auto chart = MakeWindowChart();
  const Traces traces = StartupTones(kLargest);
  for (auto _ : state) Load(*chart, traces);
  state.SetItemsProcessed(state.iterations() * kSeriesCount * kLargest);
}
BENCHMARK(BM_LoadPoints)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
