// The window on a screen with more device pixels than logical ones
// (QT_SCALE_FACTOR, set by CTest before the application starts): the chart
// and the self-drawn controls must be painted at the device resolution, not
// drawn at one pixel per logical pixel and enlarged.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "AlertRecorder.h"
#include "FakeBass.h"
#include "QtPrinting.h"
#include "SummedCoverage.h"
#include "TAdvSpinButton.h"
#include "TAdvSpinEdit.h"
#include "TChart.h"
#include "TForm1.h"
#include "TVrTrackBar.h"

namespace {

// The scale this run was started with; 1 when none was set.
double Scale() {
  bool ok = false;
  const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
  return ok ? scale : 1.0;
}

int Device(double logical) { return static_cast<int>(std::floor(logical * Scale())); }

const QColor kBlack(0, 0, 0);

class HighDpi : public testing::Test {
 protected:
  void SetUp() override {
    if (Scale() == 1.0) GTEST_SKIP() << "runs with QT_SCALE_FACTOR set (CTest entries window_hidpi_*)";
    fakebass::Reset();
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(form->devicePixelRatioF(), Scale());
  }

  // The widget as the screen shows it, at device resolution.
  static QImage Grab(QWidget& widget) {
    const QPixmap pixmap = widget.grab();
    EXPECT_EQ(pixmap.devicePixelRatio(), Scale());
    EXPECT_EQ(pixmap.size(), (QSizeF(widget.size()) * Scale()).toSize());
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
  }

  std::vector<TVrTrackBar*> Sliders() const {
    std::vector<TVrTrackBar*> sliders;
    for (const TGeneratorControls& g : form->Generators) sliders.push_back(g.tbAmp);
    sliders.push_back(form->tbAmpMix);
    return sliders;
  }

  AlertRecorder alerts;
  std::unique_ptr<TForm1> form;
};

// Among the aligned 2 x 2 blocks of `area` that are not all `background`, the
// share whose four pixels have one colour. A picture drawn at one pixel per
// logical pixel and doubled has only such blocks.
struct BlockCount {
  int drawn = 0;
  int uniform = 0;
  double Share() const { return drawn == 0 ? 1.0 : double(uniform) / drawn; }
};

BlockCount CountBlocks(const QImage& image, const QRect& area, QRgb background) {
  BlockCount count;
  const int left = area.left() + area.left() % 2, top = area.top() + area.top() % 2;
  for (int y = top; y + 1 <= area.bottom(); y += 2) {
    for (int x = left; x + 1 <= area.right(); x += 2) {
      const QRgb a = image.pixel(x, y), b = image.pixel(x + 1, y), c = image.pixel(x, y + 1), d = image.pixel(x + 1, y + 1);
      if (a == background && b == background && c == background && d == background) continue;
      ++count.drawn;
      if (a == b && a == c && a == d) ++count.uniform;
    }
  }
  return count;
}

// The runs of `color` down column `x`, as their lengths from the top.
std::vector<int> RunsDown(const QImage& image, int x, const QColor& color) {
  std::vector<int> runs;
  int run = 0;
  for (int y = 0; y <= image.height(); ++y) {
    if (y < image.height() && QColor(image.pixel(x, y)) == color) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  return runs;
}

// Measured on the start-up window: enlarged pictures give 100 % in both
// areas (every block of both). Painted at device resolution the plot gives
// 4 % (996 of 23735 blocks: the traces are anti-aliased lines at device
// pixels) and the nine sliders 74 % (8857 of 12030: their black gutters and
// bevels are whole logical pixels, and so uniform at any resolution; the
// ticks and thumbs off the even rows are not). The limits sit well clear of
// both figures and fail any area that is painted at one pixel per logical
// pixel and enlarged.
constexpr double kMaxUniformShareInPlot = 0.30;
constexpr double kMaxUniformShareOnSliders = 0.90;

TEST_F(HighDpi, ChartAndSlidersArePaintedAtDeviceResolution) {
  if (Scale() != 2.0) GTEST_SKIP() << "2 x 2 blocks are the device pixels of one logical pixel at scale 2 only";
  const QImage chart = Grab(*form->Chart1);
  const QRect plot(form->Chart1->PlotRect().topLeft() * 2, form->Chart1->PlotRect().size() * 2);
  const BlockCount inPlot = CountBlocks(chart, plot, ToQColor(form->Chart1->Color()).rgb());
  EXPECT_GT(inPlot.drawn, 1000);  // the eight traces and the mix
  EXPECT_LT(inPlot.Share(), kMaxUniformShareInPlot) << inPlot.uniform << " of " << inPlot.drawn;

  BlockCount onSliders;
  for (TVrTrackBar* slider : Sliders()) {
    const QImage image = Grab(*slider);
    const BlockCount one = CountBlocks(image, image.rect(), image.pixel(0, 0));
    onSliders.drawn += one.drawn;
    onSliders.uniform += one.uniform;
  }
  EXPECT_LT(onSliders.Share(), kMaxUniformShareOnSliders) << onSliders.uniform << " of " << onSliders.drawn;
}

// Down a column through the left row of short ticks, beside the thumb: every
// generator slider has 41 ticks, and at any scale all of one thickness.
TEST_F(HighDpi, EveryTickHasOneThickness) {
  constexpr int kShortTickColumn = 19;  // logical, within every tick's row
  for (int k = 0; k < 8; ++k) {
    const QImage image = Grab(*form->Generators[static_cast<std::size_t>(k)].tbAmp);
    const std::vector<int> runs = RunsDown(image, Device(kShortTickColumn + 0.5), kBlack);
    ASSERT_EQ(runs.size(), 41u) << "generator " << k + 1;
    const auto thinner = static_cast<std::size_t>(std::count(runs.begin(), runs.end(), runs.front()));
    EXPECT_EQ(thinner, runs.size()) << "generator " << k + 1 << ": " << ::testing::PrintToString(runs);
  }
}

// Runs of one colour along a line of pixels: colour and length.
using Runs = std::vector<std::pair<QRgb, int>>;

Runs RunsAlong(const QImage& image, QPoint from, QPoint step, int count) {
  Runs runs;
  for (QPoint p = from; count-- > 0; p += step) {
    if (!runs.empty() && runs.back().first == image.pixel(p)) {
      ++runs.back().second;
    } else {
      runs.emplace_back(image.pixel(p), 1);
    }
  }
  return runs;
}

std::vector<QColor> Colors(const Runs& runs) {
  std::vector<QColor> colors;
  for (const auto& run : runs) colors.emplace_back(run.first);
  return colors;
}

// The thumb of a generator slider, down its middle and across its face:
// black ring, white, the face, grey, black ring, each line as thick as the
// others and no colour blended in.
TEST_F(HighDpi, ThumbFrameLinesHaveOneThickness) {
  TVrTrackBar& slider = *form->tbAmp3;
  const QImage image = Grab(slider);
  const QColor white(255, 255, 255), silver(192, 192, 192), grey(128, 128, 128);
  const std::vector<QColor> frame{kBlack, white, silver, grey, kBlack};
  // The 17 x 9 thumb's top at x 20, at the start-up level 16384 of 32767 on
  // the 190-pixel slider with 10-pixel borders: the thumb travels 161 pixels
  // upwards from 171.
  constexpr int top = 171 - 81;  // 161 * 16384 / 32767 = 80.5, rounded up
  // Down the middle the gutter's black joins the ring above and below.
  const int top0 = Device(top - 1.0), bottom = Device(top + 10.0);
  const Runs down = RunsAlong(image, QPoint(Device(28.5), top0), QPoint(0, 1), bottom - top0);
  ASSERT_EQ(Colors(down), frame);
  EXPECT_EQ(down[1].second, down[3].second) << "white and grey lines";
  // Across the face, from the slider's background to the background.
  const int y = top0 + down[0].second + down[1].second + down[2].second / 2;
  Runs across = RunsAlong(image, QPoint(Device(19.5), y), QPoint(1, 0), Device(38.5) - Device(19.5));
  ASSERT_GE(across.size(), 7u);
  across = Runs(across.begin() + 1, across.end() - 1);
  ASSERT_EQ(Colors(across), frame);
  for (const int run : {0, 3, 4}) EXPECT_EQ(across[static_cast<std::size_t>(run)].second, across[1].second) << run;
}

// The spin box's arrows: from the tip, each row of the triangle one device
// pixel wider on each side than the one before.
TEST_F(HighDpi, ArrowsStepByDevicePixels) {
  TAdvSpinEdit& spin = *form->seFreq1;
  int arrows = 0;
  for (QWidget* arrow : spin.findChildren<QWidget*>()) {
    if (arrow->parentWidget() == nullptr || dynamic_cast<TAdvSpinButton*>(arrow->parentWidget()) == nullptr) continue;
    ++arrows;
    const QImage image = Grab(*arrow);
    std::vector<int> widths;
    for (int y = 0; y < image.height(); ++y) {
      int black = 0;
      for (int x = 0; x < image.width(); ++x) black += QColor(image.pixel(x, y)) == kBlack ? 1 : 0;
      if (black > 0) widths.push_back(black);
    }
    ASSERT_FALSE(widths.empty());
    if (widths.front() > widths.back()) std::reverse(widths.begin(), widths.end());
    EXPECT_EQ(widths.size(), static_cast<std::size_t>(std::lround(4 * Scale()))) << ::testing::PrintToString(widths);
    for (std::size_t row = 0; row < widths.size(); ++row) {
      EXPECT_EQ(widths[row], static_cast<int>(2 * row + 1)) << "row " << row << ": " << ::testing::PrintToString(widths);
    }
  }
  EXPECT_EQ(arrows, 2);
}

// At 1.5 the mix's pen is 3 device pixels, and with Gen 1 at 39000 Hz its
// level stretches put sampling lines' edges exactly on device rows' edges:
// every trace must show at the coverage its lines sum to.
TEST_F(HighDpi, ChartShowsEveryTraceAtItsSummedCoverage) {
  if (Scale() != 1.5) GTEST_SKIP() << "a case of 1.5 device pixels per pixel";
  form->seFreq1->setText("39000");
  const chart_test::PictureGap gap = chart_test::GapToSummedCoverage(*form->Chart1);
  EXPECT_LE(gap.largest, 1) << gap.pixels << " pixels differ";
}

// The whole picture is inside the widget and at its place: the legend box at
// the chart's right keeps its frame all round, the last tick of every
// slider stands at its bottom.
TEST_F(HighDpi, PicturesAreWholeAndInPlace) {
  const QImage chart = Grab(*form->Chart1);
  const QRect box = form->Chart1->Legend().Box();
  for (const QPointF corner : {QPointF(box.left() + 0.5, box.top() + 0.5), QPointF(box.right() + 0.5, box.top() + 0.5),
                               QPointF(box.left() + 0.5, box.bottom() + 0.5), QPointF(box.right() + 0.5, box.bottom() + 0.5)}) {
    EXPECT_EQ(QColor(chart.pixel(Device(corner.x()), Device(corner.y()))), kBlack) << corner.x() << ", " << corner.y();
  }
  for (TVrTrackBar* slider : Sliders()) {
    const QImage image = Grab(*slider);
    // The thumb's middle row at the lowest value: 190 - 10 - 9 + 4.
    constexpr int bottomTick = 175;
    EXPECT_EQ(QColor(image.pixel(Device(17.5), Device(bottomTick + 0.5))), kBlack) << slider->objectName().toStdString();
  }
}

}  // namespace
