// The chart widget as the window sets it up: its pixels, the legend and its
// hover, the load bracket with its single render, the point storage, and
// settings and input it must survive or ignore.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QWheelEvent>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

#include "ChartTestSupport.h"

namespace {

using namespace chart_test;

// Coverage, CoveredPixels and every background check below measure against this colour, so the
// chart must be painted in it. The legend shadow expected further down, (0, 32, 32), is half of
// its green and blue.
const QColor kBackgroundColor(0, 64, 64);
constexpr int kGenerous = 5000;  // ms to wait for a paint that must come

// How far a pixel has gone from the background towards `color`: 0 for the
// background, 1 for the colour itself, judged on the channel they differ
// most in.
double Coverage(QColor pixel, QColor color) {
  // One row per channel: how far the pixel has moved from the background, then how far the full
  // colour lies from it.
  const int channels[3][2] = {{pixel.red() - kBackgroundColor.red(), color.red() - kBackgroundColor.red()},
                              {pixel.green() - kBackgroundColor.green(), color.green() - kBackgroundColor.green()},
                              {pixel.blue() - kBackgroundColor.blue(), color.blue() - kBackgroundColor.blue()}};
  int best = 0;
  // Starts from red and keeps the channel where the colour lies farthest from the background, so
  // the ratio rests on the biggest divisor. The colour must differ from the background in some
  // channel, or that divisor is zero. Example: yellow (255, 255, 0) on (0, 64, 64) gives 255, 191
  // and -64, so red is used, and a red of 128 reads as 128 / 255, about 0.5.
  for (int c = 1; c < 3; ++c) {
    if (std::abs(channels[c][1]) > std::abs(channels[best][1])) best = c;
  }
  // Not clamped: a pixel past the colour, or on the far side of the background, reads above 1 or
  // below 0.
  return static_cast<double>(channels[best][0]) / channels[best][1];
}

// Counts the pixels in `area` that differ from the background in any way, however faint.
int CoveredPixels(const QImage& image, const QRect& area) {
  int covered = 0;
  // Both bounds are inclusive, because QRect's bottom() and right() name the last row and column.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) covered += QColor(image.pixel(x, y)) != kBackgroundColor;
  }
  return covered;
}

// Indexes the window's series table directly, with no range check.
QColor SeriesColor(int series) { return ToQColor(kWindowSeries[static_cast<std::size_t>(series)].color); }

// Each test gets a new chart from MakeWindowChart, held by `chart`, so no state carries over from
// one test to the next.
class ChartTest : public testing::Test {
 protected:
  void SetUp() override { chart = MakeWindowChart(); }

  // Waits for the window to be exposed and for the first render. PaintCount baselines taken after
  // Show() then count only renders caused by the test.
  void Show() {
    chart->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
    ASSERT_TRUE(WaitForRenders(1));
  }
  // Polls PaintCount until it reaches `count` or kGenerous ms pass. It returns false on timeout,
  // and callers assert on that.
  bool WaitForRenders(int count) {
    return QTest::qWaitFor([&] { return chart->PaintCount() >= count; }, kGenerous);
  }
  // Lets every posted event run, repaint requests included, without waiting.
  static void Settle() {
    // Several rounds, so that events posted while earlier ones run, such as update requests, also
    // get handled.
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  QRect Plot() const { return chart->PlotRect(); }
  // One row past QRect::bottom(): 4 + 201 = 205, and the tests expect trace pixels on this row.
  int Bottom() const { return Plot().top() + Plot().height(); }  // R.Bottom
  // Likewise one column past QRect::right().
  int Right() const { return Plot().left() + Plot().width(); }   // R.Right
  // std::nearbyint rounds half to even in the default rounding mode: 201 / 2.0 = 100.5 becomes
  // 100, giving 205 - 100 = 105.
  int MiddleRow() const { return Bottom() - static_cast<int>(std::nearbyint(Plot().height() / 2.0)); }

  // Owned here. The focus test lends it to a parent widget and must take it back before that
  // widget is destroyed.
  std::unique_ptr<TChart> chart;
};

TEST_F(ChartTest, PlotRunsFromRowFourToRow205BesideTheLegend) {
  EXPECT_EQ(Plot().left(), 4);
  EXPECT_EQ(Plot().top(), 4);
  EXPECT_EQ(Bottom(), 205);
  EXPECT_EQ(Plot().height(), 201);
  EXPECT_EQ(MiddleRow(), 105);  // 205 - round(100.5), half to even
  // 801 * 3 / 100 is integer division, 2403 / 100 = 24. So the plot ends 24 columns left of the
  // legend box, whose right edge plus one is 801.
  EXPECT_EQ(Right(), chart->Legend().Box().left() - 801 * 3 / 100);
}

TEST_F(ChartTest, BackgroundEverywhereOutsideTracesAndLegend) {
  Load(*chart, StartupTones(1024));
  const QImage image = Pixels(*chart);
  // These corners put the picture's last column at 808 and its last row at 208.
  for (const QPoint corner : {QPoint(0, 0), QPoint(808, 0), QPoint(0, 208), QPoint(808, 208)}) {
    EXPECT_EQ(QColor(image.pixel(corner)), kBackgroundColor) << corner.x() << "," << corner.y();
  }
  // Nothing is drawn in the margins or between the plot and the legend.
  for (int y = 0; y < image.height(); ++y) {
    // Columns 0 and 3 lie in the left margin, since the plot starts at column 4. Right() and
    // Right() + 10 fall in the 24-column gap before the legend.
    for (const int x : {0, 3, Right(), Right() + 10}) EXPECT_EQ(QColor(image.pixel(x, y)), kBackgroundColor);
  }
}

// The parameter is a series index, so each series' first point is checked on its own.
class FirstPoint : public ChartTest, public testing::WithParamInterface<int> {};

// How much of the pixel holding a trace's end its round cap covers: for a
// one-pixel pen half the pixel and a half disc of radius 1/2; for two pixels
// all of it.
double EndCoverage(int penWidth) { return penWidth == 1 ? 0.5 + std::numbers::pi / 8 : 1.0; }
constexpr double kCoverageTolerance = 0.04;  // the chart's anti-aliasing against exact areas

// A trace of zeros lies on the plot's middle row and starts two pixels right
// of its left edge: there, and only there for a one-pixel pen; the two-pixel
// mix half covers the rows beside it.
TEST_P(FirstPoint, OfEveryTraceOnTheMiddleRow) {
  const int series = GetParam();
  Traces traces;
  // Only the series under test gets points; every other series stays empty, so any colour near the
  // start is its own.
  traces[static_cast<std::size_t>(series)].assign(1024, 0.0);
  Load(*chart, traces);
  const QImage image = Pixels(*chart);
  // The trace's first point is drawn two columns right of the plot's left edge.
  const int column = Plot().left() + 2;
  const QColor color = SeriesColor(series);
  EXPECT_NEAR(Coverage(image.pixel(column, MiddleRow()), color),
              EndCoverage(kWindowSeries[static_cast<std::size_t>(series)].penWidth), kCoverageTolerance);
  // One column further in, the line covers the pixel fully, so it must be exactly the series
  // colour.
  EXPECT_EQ(QColor(image.pixel(column + 1, MiddleRow())), color);
  for (const int beside : {MiddleRow() - 1, MiddleRow() + 1}) {
    const double coverage = Coverage(image.pixel(column, beside), color);
    if (series == kMixSeries) {
      EXPECT_NEAR(coverage, 0.5, 0.1) << beside;
    } else {
      // An exact 0.0, so even the faintest tint on the rows beside a one-pixel trace fails.
      EXPECT_EQ(coverage, 0.0) << beside;
    }
  }
  // The plot's own left edge column stays background.
  EXPECT_EQ(QColor(image.pixel(column - 2, MiddleRow())), kBackgroundColor);
}

// The series titles become test names, so gtest needs each one to be a valid name.
INSTANTIATE_TEST_SUITE_P(Series, FirstPoint, testing::Range(0, kSeriesCount),
                         [](const testing::TestParamInfo<int>& p) { return kWindowSeries[p.param].title; });

class TraceEnds : public ChartTest, public testing::WithParamInterface<int> {};

// A flat trace at 0 runs from two pixels right of the plot's left edge to
// two left of its right edge, whatever the number of points.
TEST_P(TraceEnds, TwoPixelsInsideThePlot) {
  Traces traces;
  // Only series 0 gets points, and the point count is the parameter. The ends must land on the
  // same columns for any count.
  traces[0].assign(static_cast<std::size_t>(GetParam()), 0.0);
  Load(*chart, traces);
  const QImage image = Pixels(*chart);
  const int row = MiddleRow();
  // Checked in this order, the trace spans exactly Plot().left() + 2 to Right() - 2: the outer
  // pixel at each end is untouched and the end pixel shows the round cap.
  EXPECT_EQ(QColor(image.pixel(Plot().left() + 1, row)), kBackgroundColor);
  EXPECT_NEAR(Coverage(image.pixel(Plot().left() + 2, row), SeriesColor(0)), EndCoverage(1), kCoverageTolerance);
  EXPECT_NEAR(Coverage(image.pixel(Right() - 2, row), SeriesColor(0)), EndCoverage(1), kCoverageTolerance);
  EXPECT_EQ(QColor(image.pixel(Right() - 1, row)), kBackgroundColor);
}

INSTANTIATE_TEST_SUITE_P(Points, TraceEnds, testing::Values(64, 1024, 32768),
                         [](const testing::TestParamInfo<int>& p) { return "n" + std::to_string(p.param); });

// A full-level 12 kHz tone reaches 32767 and -32767: drawn on the plot's top
// and bottom rows, not cut off by the clip, and nothing beyond them.
TEST_F(ChartTest, ExtremeValuesOnTheTopAndBottomRows) {
  Load(*chart, FullLevelTone(1024));
  const QImage image = Pixels(*chart);
  // Counts changed pixels across the plot's columns, from Plot().left() up to Right() - 1, on row
  // y.
  auto coveredInRow = [&](int y) {
    int covered = 0;
    for (int x = Plot().left(); x < Right(); ++x) covered += QColor(image.pixel(x, y)) != kBackgroundColor;
    return covered;
  };
  // More than 100 pixels on each extreme row shows the peaks are drawn there rather than clipped
  // off.
  EXPECT_GT(coveredInRow(Plot().top()), 100);
  EXPECT_GT(coveredInRow(Bottom()), 100);
  // The rows just outside stay empty, so a full-level tone stays within the plot rows.
  EXPECT_EQ(coveredInRow(Plot().top() - 1), 0);
  EXPECT_EQ(coveredInRow(Bottom() + 1), 0);
}

// Series drawn over a trace that runs far outside the scale stop one row
// beyond the plot, and leave the margins alone.
TEST_F(ChartTest, SeriesClippedOneRowBeyondThePlot) {
  Traces traces;
  // Alternating plus and minus a million, far beyond the vertical range, so every segment crosses
  // the whole plot and runs past it.
  for (int x = 0; x < 64; ++x) traces[0].push_back(x % 2 ? 1e6 : -1e6);
  Load(*chart, traces);
  const QImage image = Pixels(*chart);
  for (int x = Plot().left(); x < Right(); ++x) {
    // Two rows out, nothing may be drawn.
    EXPECT_EQ(QColor(image.pixel(x, Plot().top() - 2)), kBackgroundColor) << x;
    EXPECT_EQ(QColor(image.pixel(x, Bottom() + 2)), kBackgroundColor) << x;
  }
  // One row out, something must be drawn, which shows the clip reaches exactly one row beyond the
  // plot.
  int coveredBeside = 0;
  for (int x = Plot().left(); x < Right(); ++x) {
    coveredBeside += QColor(image.pixel(x, Plot().top() - 1)) != kBackgroundColor;
    coveredBeside += QColor(image.pixel(x, Bottom() + 1)) != kBackgroundColor;
  }
  EXPECT_GT(coveredBeside, 0);
}

// --- Legend -------------------------------------------------------------

int RowsOfColor(const QImage& image, int x, int top, int bottom, QColor color) {
  // Counts the rows from top to bottom, both inclusive, where column x matches `color` exactly.
  // Anti-aliased pixels don't count.
  int rows = 0;
  for (int y = top; y <= bottom; ++y) rows += QColor(image.pixel(x, y)) == color;
  return rows;
}

// Pixels of an entry's title area with the given look.
template <class Predicate>
int TitlePixels(const QImage& image, const LegendLayout& legend, int entry, Predicate predicate) {
  // The title area runs from the title's origin to one column inside the box's right edge, down to
  // the entry's bottom, which keeps the frame out of the count.
  const QRect title(legend.TitleOrigin(entry), QPoint(legend.Box().right() - 1, legend.EntryRect(entry).bottom()));
  int count = 0;
  for (int y = title.top(); y <= title.bottom(); ++y) {
    for (int x = title.left(); x <= title.right(); ++x) count += predicate(QColor(image.pixel(x, y)));
  }
  return count;
}

// Rough thresholds: an anti-aliased text pixel can be neither dark nor red, so tests count only
// clear cases.
bool IsDark(QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }
bool IsRed(QColor c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; }

TEST_F(ChartTest, LegendListsTheSeriesTopToBottomInTheirColoursAndWidths) {
  const QImage image = Pixels(*chart);
  const LegendLayout legend = chart->Legend();
  ASSERT_EQ(legend.ShownEntries(), kSeriesCount);
  for (int s = 0; s < kSeriesCount; ++s) {
    const QRect line = legend.SymbolLine(s, kWindowSeries[static_cast<std::size_t>(s)].penWidth);
    const QRect entry = legend.EntryRect(s);
    if (s > 0) {
      // Entries must be stacked top to bottom with no overlap.
      ASSERT_GT(entry.top(), legend.EntryRect(s - 1).bottom());
    }
    EXPECT_EQ(QColor(image.pixel(line.center())), SeriesColor(s)) << s;
    const int middle = line.left() + line.width() / 2;
    // Down the symbol's middle column, a pen of one row gives one exact match, and the mix series
    // gives two.
    EXPECT_EQ(RowsOfColor(image, middle, entry.top(), entry.bottom(), SeriesColor(s)), s == kMixSeries ? 2 : 1) << s;
    EXPECT_GT(TitlePixels(image, legend, s, IsDark), 10) << s;
    // With no hover, every title must be free of red.
    EXPECT_EQ(TitlePixels(image, legend, s, IsRed), 0) << s;
  }
}

TEST_F(ChartTest, LegendIsAWhiteFramedBoxWithAHalfDarkShadow) {
  const QImage image = Pixels(*chart);
  const QRect box = chart->Legend().Box();
  EXPECT_EQ(box.top(), 24);
  EXPECT_EQ(box.left() + box.width(), 801);
  for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
    // Each corner of the box is black, part of its frame.
    EXPECT_EQ(QColor(image.pixel(corner)), QColor(0, 0, 0));
  }
  EXPECT_EQ(QColor(image.pixel(box.left() + 2, box.top() + 1)), QColor(255, 255, 255));
  // Beside the box's right edge at top + 2, the background still shows, so the shadow starts lower
  // than that.
  EXPECT_EQ(QColor(image.pixel(box.right() + 1, box.top() + 2)), kBackgroundColor);
  EXPECT_EQ(QColor(image.pixel(box.left() + 2, box.bottom() + 1)), kBackgroundColor);
  const QColor shadow(0, 32, 32);
  // Points inside the shadow past the bottom right, down the right side and along the bottom.
  // Green and blue may be off by one from rounding; red must be exactly 0.
  for (const QPoint p : {QPoint(box.right() + 3, box.bottom() + 3), QPoint(box.right() + 1, box.top() + 3),
                         QPoint(box.left() + 3, box.bottom() + 1)}) {
    const QColor got(image.pixel(p));
    EXPECT_NEAR(got.green(), shadow.green(), 1) << p.x() << "," << p.y();
    EXPECT_NEAR(got.blue(), shadow.blue(), 1) << p.x() << "," << p.y();
    EXPECT_EQ(got.red(), 0);
  }
}

TEST_F(ChartTest, HoveredTitleTurnsRedAndBackWithOneRenderEach) {
  Show();
  const LegendLayout legend = chart->Legend();
  // An entry index, not the last one, because the entry after it is checked too.
  constexpr int kGen5 = 4;
  int renders = chart->PaintCount();

  // Moving onto an entry must give exactly one render.
  QTest::mouseMove(chart.get(), legend.EntryRect(kGen5).center());
  ASSERT_TRUE(WaitForRenders(++renders));
  EXPECT_EQ(chart->HoveredEntry(), kGen5);
  QImage image = Pixels(*chart);
  EXPECT_GT(TitlePixels(image, legend, kGen5, IsRed), 10);
  // No dark pixels at all means the whole title turned red, not just part of it.
  EXPECT_EQ(TitlePixels(image, legend, kGen5, IsDark), 0);
  EXPECT_EQ(TitlePixels(image, legend, kGen5 + 1, IsRed), 0);

  // Within the same entry nothing changes.
  QTest::mouseMove(chart.get(), legend.EntryRect(kGen5).topLeft() + QPoint(1, 1));
  Settle();
  EXPECT_EQ(chart->PaintCount(), renders);

  QTest::mouseMove(chart.get(), Plot().center());
  ASSERT_TRUE(WaitForRenders(++renders));
  // Settling after the render confirms that leaving the entry gave one render and no second.
  Settle();
  EXPECT_EQ(chart->PaintCount(), renders);
  EXPECT_EQ(chart->HoveredEntry(), -1);
  image = Pixels(*chart);
  EXPECT_EQ(TitlePixels(image, legend, kGen5, IsRed), 0);
  EXPECT_GT(TitlePixels(image, legend, kGen5, IsDark), 10);

  // Leaving the chart from an entry also turns it black.
  QTest::mouseMove(chart.get(), legend.EntryRect(kMixSeries).center());
  ASSERT_TRUE(WaitForRenders(++renders));
  EXPECT_EQ(chart->HoveredEntry(), kMixSeries);
  // Sent synchronously with sendEvent, so the chart sees the pointer leave without it really
  // moving.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(chart.get(), &leave);
  ASSERT_TRUE(WaitForRenders(++renders));
  EXPECT_EQ(chart->HoveredEntry(), -1);
  EXPECT_EQ(TitlePixels(Pixels(*chart), legend, kMixSeries, IsRed), 0);
}

// --- Loading ------------------------------------------------------------

class Refresh : public ChartTest, public testing::WithParamInterface<int> {};

// The window's refresh (open, clear, add, close on all nine series) renders
// nothing while it runs and exactly once afterwards, whatever the number of
// points.
TEST_P(Refresh, RendersOnceAfterTheLoad) {
  Show();
  const Traces traces = StartupTones(GetParam());
  // The baseline is taken after Show(), so the first render is already counted.
  const int before = chart->PaintCount();
  Load(*chart, traces);
  // Load returns before any paint, so the repaint it asks for is posted rather than done at once.
  EXPECT_EQ(chart->PaintCount(), before);
  ASSERT_TRUE(WaitForRenders(before + 1));
  Settle();
  EXPECT_EQ(chart->PaintCount(), before + 1);
  // Every series holds all of the points after the single render.
  for (int s = 0; s < kSeriesCount; ++s) EXPECT_EQ(chart->Series(s).Count(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Points, Refresh, testing::Values(64, 1024, 32768),
                         [](const testing::TestParamInfo<int>& p) { return "n" + std::to_string(p.param); });

TEST_F(ChartTest, PaintsWithoutChangesCopyThePictureOnly) {
  // Loading before Show() means the first paint already includes the traces.
  Load(*chart, StartupTones(1024));
  Show();
  Settle();
  const int renders = chart->PaintCount();
  const QImage first = Pixels(*chart);
  // repaint() paints at once and update() posts a paint. An unchanged PaintCount then shows that
  // both only copy the kept picture.
  chart->repaint();
  chart->update();
  Settle();
  EXPECT_EQ(Pixels(*chart), first);
  EXPECT_EQ(chart->PaintCount(), renders);
}

TEST_F(ChartTest, LoadingAfterReserveNeverMovesTheStorage) {
  std::vector<const TChartPoint*> storage;
  // Records each series' buffer before any load. The test name implies the storage was reserved up
  // front.
  for (int s = 0; s < kSeriesCount; ++s) storage.push_back(chart->Series(s).Points().data());
  const Traces traces = StartupTones(32768);
  Load(*chart, traces);
  // A second load, which clears and refills, must reuse the same buffer too.
  Load(*chart, traces);
  for (int s = 0; s < kSeriesCount; ++s) {
    EXPECT_EQ(chart->Series(s).Points().data(), storage[static_cast<std::size_t>(s)]) << s;
    EXPECT_EQ(chart->Series(s).Count(), 32768);
  }
}

// `index` is the value AddXY must return, and `xs` the X values the series must then hold, in
// order.
struct AddCase {
  const char* name;
  double x, y;
  int index;  // -1: refused
  std::vector<double> xs;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class AddXY : public ChartTest, public testing::WithParamInterface<AddCase> {};

// Points 0, 1, 2, 3 are there; one more is added.
TEST_P(AddXY, KeepsXAscendingAndRefusesNonNumbers) {
  TFastLineSeries& series = chart->Series(0);
  // The existing points have x = 0, 1, 2, 3 and y = 10x.
  for (int x = 0; x < 4; ++x) series.AddXY(x, 10.0 * x);
  const AddCase& c = GetParam();
  // AddXY returns the index where the point was placed, or -1 when it was refused.
  EXPECT_EQ(series.AddXY(c.x, c.y), c.index);
  std::vector<double> xs;
  for (const TChartPoint& p : series.Points()) xs.push_back(p.X);
  EXPECT_EQ(xs, c.xs);
}


// A point equal to an existing x goes after it. Refused points leave the series as it was.
INSTANTIATE_TEST_SUITE_P(Points, AddXY,
                         testing::Values(AddCase{"next_appended", 4, 0, 4, {0, 1, 2, 3, 4}},
                                         AddCase{"equal_x_after_the_last", 3, 0, 4, {0, 1, 2, 3, 3}},
                                         AddCase{"lower_x_in_order", 1.5, 0, 2, {0, 1, 1.5, 2, 3}},
                                         AddCase{"equal_to_an_inner_x_after_it", 1, 0, 2, {0, 1, 1, 2, 3}},
                                         AddCase{"below_all", -1, 0, 0, {-1, 0, 1, 2, 3}},
                                         AddCase{"x_not_a_number", std::numeric_limits<double>::quiet_NaN(), 0, -1, {0, 1, 2, 3}},
                                         AddCase{"y_not_a_number", 4, std::numeric_limits<double>::quiet_NaN(), -1, {0, 1, 2, 3}},
                                         AddCase{"x_infinite", std::numeric_limits<double>::infinity(), 0, -1, {0, 1, 2, 3}},
                                         AddCase{"y_infinite", 4, -std::numeric_limits<double>::infinity(), -1, {0, 1, 2, 3}}),
                         [](const testing::TestParamInfo<AddCase>& p) { return p.param.name; });

TEST_F(ChartTest, PointsOutsideTheBracketAskForARepaint) {
  Show();
  int renders = chart->PaintCount();
  // Outside a bracket, each AddXY and each Clear asks for its own repaint.
  chart->Series(0).AddXY(0, 0);
  ASSERT_TRUE(WaitForRenders(++renders));
  chart->Series(0).Clear();
  ASSERT_TRUE(WaitForRenders(++renders));
  Settle();
  EXPECT_EQ(chart->PaintCount(), renders);
}

// Points added inside BeginUpdate .. EndUpdate wait for the last EndUpdate;
// that one asks for the repaint even when no Clear came before.
TEST_F(ChartTest, BracketHoldsTheRepaintUntilItsLastEnd) {
  Show();
  const int renders = chart->PaintCount();
  TFastLineSeries& series = chart->Series(0);
  // Nested twice, so only the second EndUpdate may release the repaint.
  series.BeginUpdate();
  series.BeginUpdate();
  for (int x = 0; x < 100; ++x) series.AddXY(x, 300.0 * x);
  series.EndUpdate();
  Settle();
  EXPECT_EQ(chart->PaintCount(), renders);
  // UpdateCount counts the open brackets: 2 after both begins, 1 after the first end.
  EXPECT_EQ(series.UpdateCount(), 1);
  series.EndUpdate();
  ASSERT_TRUE(WaitForRenders(renders + 1));
  // The held points are really drawn once the bracket closes.
  EXPECT_GT(CoveredPixels(Pixels(*chart), Plot()), 100);

  // An unmatched EndUpdate does nothing.
  series.EndUpdate();
  // An unmatched EndUpdate leaves the count at 0, not below it.
  EXPECT_EQ(series.UpdateCount(), 0);
  Settle();
  EXPECT_EQ(chart->PaintCount(), renders + 1);
}

// The chart's own bracket gathers the requests of its settings and of every
// series (a Clear asks whatever the series' counter) into one, at its last
// end; a bracket in which nothing changed asks for nothing.
TEST_F(ChartTest, ChartBracketTurnsEveryRequestInsideIntoOne) {
  // Repaint requests are counted at once, so this test needs no shown window and no waiting.
  const int requests = chart->RepaintRequestCount();
  chart->EndUpdate();  // unmatched: nothing
  chart->BeginUpdate();
  chart->BeginUpdate();
  chart->SetColor(0x102030);
  for (int s = 0; s < kSeriesCount; ++s) chart->Series(s).Clear();
  chart->EndUpdate();
  // The inner end passes on nothing, neither the colour change nor any of the clears.
  EXPECT_EQ(chart->RepaintRequestCount(), requests);
  chart->EndUpdate();
  // Only the outermost end asks, and only once for all of the changes inside.
  EXPECT_EQ(chart->RepaintRequestCount(), requests + 1);
  chart->BeginUpdate();
  chart->EndUpdate();
  // An empty bracket asks for nothing.
  EXPECT_EQ(chart->RepaintRequestCount(), requests + 1);
  chart->Series(0).Clear();  // outside the bracket: asks at once
  EXPECT_EQ(chart->RepaintRequestCount(), requests + 2);
}

// --- Settings -----------------------------------------------------------

TEST_F(ChartTest, SettersStoreCompareAndRepaint) {
  Show();
  int renders = chart->PaintCount();
  // Each value here must already be the chart's own, since the test expects no render from these
  // calls.
  chart->SetColor(kBackground);
  chart->SetMargins(4, 4, 4, 4);
  chart->SetVerticalRange(-kRange, kRange);
  Settle();
  EXPECT_EQ(chart->PaintCount(), renders);

  chart->SetColor(clYellow);
  ASSERT_TRUE(WaitForRenders(++renders));
  // The margin at (0, 0) shows the chart colour, so the new colour appears there.
  EXPECT_EQ(QColor(Pixels(*chart).pixel(0, 0)), QColor(255, 255, 0));

  // Margins are clamped to 0 .. kMaxMargin: -5 and INT_MIN become 0, INT_MAX becomes kMaxMargin,
  // and 3 stays. Since they changed, one render follows.
  chart->SetMargins(-5, INT_MIN, INT_MAX, 3);
  EXPECT_EQ(chart->Margins(), QMargins(0, 0, TChart::kMaxMargin, 3));
  ASSERT_TRUE(WaitForRenders(++renders));
}

struct RangeCase {
  const char* name;
  double minimum, maximum;
  bool accepted;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class VerticalRange : public ChartTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(VerticalRange, TakesOnlyAFiniteIncreasingRange) {
  const RangeCase& c = GetParam();
  chart->SetVerticalRange(c.minimum, c.maximum);
  // A refused range leaves the default of -kRange .. kRange in place.
  EXPECT_EQ(chart->VerticalMinimum(), c.accepted ? c.minimum : -kRange);
  EXPECT_EQ(chart->VerticalMaximum(), c.accepted ? c.maximum : kRange);
}

// The widest case fails because 1e308 - (-1e308) overflows a double to infinity, while the very
// narrow 0 .. 1e-300 is still accepted.
INSTANTIATE_TEST_SUITE_P(Ranges, VerticalRange,
                         testing::Values(RangeCase{"unsigned_samples", 0, 65536, true},
                                         RangeCase{"tiny", 0, 1e-300, true}, RangeCase{"empty", 1, 1, false},
                                         RangeCase{"reversed", 2, 1, false},
                                         RangeCase{"minimum_not_a_number", std::numeric_limits<double>::quiet_NaN(), 1, false},
                                         RangeCase{"maximum_infinite", 0, std::numeric_limits<double>::infinity(), false},
                                         RangeCase{"width_overflows", -1e308, 1e308, false}),
                         [](const testing::TestParamInfo<RangeCase>& p) { return p.param.name; });

TEST_F(ChartTest, VerticalRangeMovesTheTraces) {
  // With 0 as the range's minimum, a zero trace lands on Bottom(), the lowest row.
  chart->SetVerticalRange(0, 65536);
  Traces traces;
  traces[0].assign(64, 0.0);
  Load(*chart, traces);
  EXPECT_EQ(QColor(Pixels(*chart).pixel(Plot().center().x(), Bottom())), SeriesColor(0));
}

TEST_F(ChartTest, PenWidthsAreClamped) {
  // Pen widths are clamped to 1 .. kMaxPenWidth, and AddSeries returns the new series.
  EXPECT_EQ(chart->AddSeries("thin", clRed, 0).PenWidth(), 1);
  EXPECT_EQ(chart->AddSeries("negative", clRed, -7).PenWidth(), 1);
  EXPECT_EQ(chart->AddSeries("huge", clRed, 1000).PenWidth(), TChart::kMaxPenWidth);
}

struct HostileCase {
  const char* name;
  QSize size;
  QMargins margins;
  double value;
  int points;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileInput : public ChartTest, public testing::WithParamInterface<HostileCase> {};

// Whatever the size, margins and values, rendering finishes, draws nothing
// outside the control, and (under the sanitizers) touches no memory it
// should not.
TEST_P(HostileInput, RendersSafely) {
  const HostileCase& c = GetParam();
  // The size may be zero or far smaller than the legend, and the margins may exceed the whole
  // control.
  chart->resize(c.size);
  chart->SetMargins(c.margins.left(), c.margins.top(), c.margins.right(), c.margins.bottom());
  // An extra series with the widest pen and a single point, which is no polyline.
  chart->AddSeries("wide", clRed, TChart::kMaxPenWidth).AddXY(0, c.value);
  Traces traces;
  for (int x = 0; x < c.points; ++x) {
    // Series 0 and the mix series repeat -value, value, value, one step per point.
    for (const int s : {0, kMixSeries}) traces[static_cast<std::size_t>(s)].push_back(x % 3 ? c.value : -c.value);
  }
  Load(*chart, traces);
  const QImage image = Pixels(*chart);
  // The grabbed picture matches the widget's size, with negative sizes taken as zero.
  EXPECT_EQ(image.size(), c.size.expandedTo(QSize(0, 0)));
  // However the margins compare to the size, the plot rectangle never gets a negative extent.
  EXPECT_GE(chart->PlotRect().width(), 0);
  EXPECT_GE(chart->PlotRect().height(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInput,
    testing::Values(HostileCase{"no_size", QSize(0, 0), QMargins(4, 4, 4, 4), 0, 64},
                    HostileCase{"one_pixel", QSize(1, 1), QMargins(4, 4, 4, 4), 0, 64},
                    HostileCase{"smaller_than_the_legend", QSize(40, 30), QMargins(4, 4, 4, 4), 1000, 64},
                    HostileCase{"margins_larger_than_the_chart", QSize(809, 209), QMargins(500, 150, 500, 150), 0, 64},
                    HostileCase{"huge_margins", QSize(809, 209), QMargins(INT_MAX, INT_MAX, INT_MAX, INT_MAX), 0, 64},
                    HostileCase{"values_far_outside", QSize(809, 209), QMargins(4, 4, 4, 4), 1e300, 32768},
                    HostileCase{"largest_double", QSize(809, 209), QMargins(4, 4, 4, 4),
                                std::numeric_limits<double>::max(), 1000},
                    HostileCase{"single_point", QSize(809, 209), QMargins(4, 4, 4, 4), 5, 1}),
    [](const testing::TestParamInfo<HostileCase>& p) { return p.param.name; });

// --- Input --------------------------------------------------------------

// Clicks, double clicks, the wheel and keys change nothing; the chart takes
// the focus through Tab only.
TEST_F(ChartTest, TakesTheFocusByTabAndIgnoresEverythingElse) {
  QWidget window;
  // Created before the chart in the same window, so a Tab from it moves the focus to the chart.
  auto* before = new QLineEdit(&window);
  chart->setParent(&window);
  // QWidget deletes its children when destroyed. This guard runs first, being declared after
  // `window`, so the chart is taken back and deleted only by the unique_ptr.
  const auto giveBack = qScopeGuard([&] { chart->setParent(nullptr); });  // the fixture owns the chart
  chart->move(0, 30);
  window.resize(820, 260);
  Load(*chart, StartupTones(1024));
  window.show();
  // The window must be active, or setting the focus and tabbing would have no effect.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  before->setFocus();
  Settle();
  // TabFocus means that clicks do not give the chart the focus.
  EXPECT_EQ(chart->focusPolicy(), Qt::TabFocus);
  const QImage picture = Pixels(*chart);
  const int renders = chart->PaintCount();

  for (const QPoint at : {Plot().center(), chart->Legend().Box().center()}) {
    QTest::mouseClick(chart.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseClick(chart.get(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseDClick(chart.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(chart.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(chart.get(), at + QPoint(-60, 20));  // a drag: no zoom, no panning
    QTest::mouseRelease(chart.get(), Qt::LeftButton, Qt::NoModifier, at + QPoint(-60, 20));
    // An angle delta of 120 is one wheel step upward.
    QWheelEvent wheel(at, chart->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart.get(), &wheel);
  }
  // Ends with the pointer over the plot, away from the legend entries.
  QTest::mouseMove(chart.get(), Plot().center());
  Settle();
  EXPECT_FALSE(chart->hasFocus());

  // The Tab is sent to the line edit, and the focus must pass to the chart.
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(chart->hasFocus());
  for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Plus, Qt::Key_Minus,
                            Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Space, Qt::Key_Return}) {
    QTest::keyClick(chart.get(), key);
  }
  Settle();
  // Neither a render nor a changed pixel may follow from any of the input.
  EXPECT_EQ(chart->PaintCount(), renders);
  EXPECT_EQ(Pixels(*chart), picture);
}

TEST(ChartDeathTest, SeriesOutsideTheListEndsTheProgram) {
  // The threadsafe style runs the dying statement in a freshly started copy of the test program,
  // rather than in a fork of this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto chart = MakeWindowChart();
  // Both one past the last index and -1 must end the program, with a message naming the valid
  // range.
  EXPECT_DEATH(chart->Series(kSeriesCount), "outside 0 .. 8");
  EXPECT_DEATH(chart->Series(-1), "outside 0 .. 8");
}

}  // namespace
