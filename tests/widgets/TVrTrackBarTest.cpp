// The level slider as the window configures it: thumb and tick placement in
// pixels, the mouse, the wheel, the keys and the change notification.
#include <gtest/gtest.h>

#include <QCursor>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "PointerConfinement.h"
#include "ProgramCursors.h"
#include "TVrTrackBar.h"
#include "WidgetTestSupport.h"

namespace {

using namespace widget_test;

const QColor kFace = Rgb(240, 240, 240);
const QColor kShadow = Rgb(160, 160, 160);
const QColor kHighlight = Rgb(255, 255, 255);
const QColor kBlack = Rgb(0, 0, 0);
// Column 22 lies between the outline at 20 and 21 and the gutter starting at 26, so it shows only
// the thumb's own rows.
constexpr int kThumbColumn = 22;  // inside the thumb, clear of gutter and ticks
// The master slider's tick rows, bottom up: every 5 from 0 to 100.
const std::vector<int> kMasterTickRows{175, 167, 159, 151, 143, 135, 127, 119, 111, 103, 95,
                                       86,  78,  70,  62,  54,  46,  38,  30,  22,  14};

// A group box's surface holding one slider set up as the window sets up its
// generator (maximum 32767) or master (maximum 100) slider.
class SliderTest : public testing::Test {
 protected:
  // Each call replaces the group, destroying any earlier slider along with it. The fixture's
  // OnChange records the Position seen at each notification.
  TVrTrackBar& Make(int maxValue, int position, int frequency) {
    group = MakeGroupSurface();
    slider = MakeLevelSlider(group.get(), maxValue, position, frequency);
    slider->OnChange = [this](QObject* sender) {
      EXPECT_EQ(sender, slider);
      changes.push_back(slider->Position());
    };
    return *slider;
  }
  // Generator: 0 to 32767, starting at 16384, frequency 10. Master: 0 to 100, starting at 50,
  // frequency 5.
  TVrTrackBar& MakeGenerator() { return Make(32767, 16384, 10); }
  TVrTrackBar& MakeMaster() { return Make(100, 50, 5); }

  std::unique_ptr<QWidget> group;
  TVrTrackBar* slider = nullptr;
  std::vector<int> changes;
};

struct ThumbCase {
  const char* name;
  int maxValue, position, top;
};

class ThumbPlacement : public SliderTest, public testing::WithParamInterface<ThumbCase> {};

TEST_P(ThumbPlacement, ThumbTopRowForValue) {
  const ThumbCase& c = GetParam();
  // The frequency only affects ticks, so 10 serves both maxima here.
  const QImage image = Pixels(Make(c.maxValue, c.position, 10));
  // Columns 20 to 36; the outline columns share pixels with the ticks.
  EXPECT_EQ(PixelAt(image, 21, c.top + 4), kHighlight);
  EXPECT_EQ(PixelAt(image, 22, c.top + 4), Rgb(192, 192, 192));
  EXPECT_EQ(PixelAt(image, 35, c.top + 4), Rgb(128, 128, 128));
  EXPECT_EQ(PixelAt(image, kThumbColumn, c.top - 1), kFace);
  // The thumb is nine rows tall: black, white, light grey fill, dark grey, then black at top + 8,
  // with the face colour just outside.
  EXPECT_EQ(PixelAt(image, kThumbColumn, c.top), kBlack);
  EXPECT_EQ(PixelAt(image, kThumbColumn, c.top + 1), kHighlight);
  EXPECT_EQ(PixelAt(image, kThumbColumn, c.top + 2), Rgb(192, 192, 192));
  EXPECT_EQ(PixelAt(image, kThumbColumn, c.top + 7), Rgb(128, 128, 128));
  EXPECT_EQ(PixelAt(image, kThumbColumn, c.top + 8), kBlack);
  EXPECT_EQ(PixelAt(image, kThumbColumn, c.top + 9), kFace);
}

// The thumb top runs from row 171 at the minimum to row 10 at the maximum, a span of 161 rows.
// Master 50 gives 80.5 rows, rounded to even 80, so the top is 91; generator 16384 gives about
// 80.50 rows, rounded to 81, so the top is 90.
INSTANTIATE_TEST_SUITE_P(Values, ThumbPlacement,
                         testing::Values(ThumbCase{"generator_start", 32767, 16384, 90},
                                         ThumbCase{"master_half_rounds_to_even", 100, 50, 91},
                                         ThumbCase{"generator_top", 32767, 32767, 10},
                                         ThumbCase{"generator_bottom", 32767, 0, 171},
                                         ThumbCase{"master_top", 100, 100, 10}),
                         [](const testing::TestParamInfo<ThumbCase>& p) { return p.param.name; });

// Rows of column `x` that are black, from the bottom up.
std::vector<int> BlackRows(const QImage& image, int x) {
  // Scanning bottom up gives the same order as kMasterTickRows.
  std::vector<int> rows;
  for (int y = image.height() - 1; y >= 0; --y) {
    if (PixelAt(image, x, y) == kBlack) rows.push_back(y);
  }
  return rows;
}

std::vector<int> Descending(int from, int to, int step) {
  std::vector<int> rows;
  // Includes `to` when it falls on a step. For example, 175 down to 79 by 4 gives 25 rows.
  for (int y = from; y >= to; y -= step) rows.push_back(y);
  return rows;
}

TEST_F(SliderTest, GeneratorTicksEvery810WithALastGapOfSixRows) {
  // Twenty-five rows four apart from 175 to 79, fifteen from 76 to 20, then the top tick at 14: 41
  // in all.
  std::vector<int> expected = Descending(175, 79, 4);
  const std::vector<int> upper = Descending(76, 20, 4);
  expected.insert(expected.end(), upper.begin(), upper.end());
  expected.push_back(14);
  ASSERT_EQ(expected.size(), 41u);
  const QImage image = Pixels(MakeGenerator());
  // Columns 18 and 19 and columns 37 and 38 hold the short ticks on either side of the thumb.
  for (int x : {18, 19, 37, 38}) EXPECT_EQ(BlackRows(image, x), expected) << "column " << x;
  // Only the two end ticks of a row are long.
  EXPECT_EQ(BlackRows(image, 17), (std::vector<int>{175, 14}));
  EXPECT_EQ(BlackRows(image, 39), (std::vector<int>{175, 14}));
  // Columns 16 and 40 are just past the long end ticks and must stay clear.
  EXPECT_EQ(BlackRows(image, 16), std::vector<int>{});
  EXPECT_EQ(BlackRows(image, 40), std::vector<int>{});
}

TEST_F(SliderTest, MasterTicksEveryFiveSteps) {
  const QImage image = Pixels(MakeMaster());
  EXPECT_EQ(BlackRows(image, 18), kMasterTickRows);
  EXPECT_EQ(BlackRows(image, 38), kMasterTickRows);
  EXPECT_EQ(BlackRows(image, 17), (std::vector<int>{175, 14}));
}

TEST_F(SliderTest, GutterIsOneLoweredFrameAroundBlack) {
  // The thumb rows are skipped below because the thumb covers the gutter there.
  const QImage image = Pixels(MakeMaster());  // thumb on rows 91 to 99
  for (int y = 10; y <= 178; ++y) {
    if (y >= 91 && y <= 99) continue;
    EXPECT_EQ(PixelAt(image, 26, y), kShadow) << y;
    EXPECT_EQ(PixelAt(image, 30, y), kHighlight) << y;
    // Row 10 is skipped for the black interior because it belongs to the top frame line, checked
    // separately below.
    for (int x = 27; x <= 29 && y > 10; ++x) EXPECT_EQ(PixelAt(image, x, y), kBlack) << x << "," << y;
  }
  for (int x = 26; x <= 29; ++x) EXPECT_EQ(PixelAt(image, x, 10), kShadow) << x;
  for (int x = 26; x <= 30; ++x) EXPECT_EQ(PixelAt(image, x, 179), kHighlight) << x;
  EXPECT_EQ(PixelAt(image, 30, 10), kHighlight);  // the bottom colour owns the top-right corner
  EXPECT_EQ(PixelAt(image, 28, 9), kFace);
  EXPECT_EQ(PixelAt(image, 28, 180), kFace);
}

TEST_F(SliderTest, OnlyARealChangeIsReportedAndAfterTheRepaint) {
  TVrTrackBar& s = MakeGenerator();
  // Shown so paint events are really delivered; otherwise the paint count could not be checked
  // against OnChange.
  group->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(group.get()));
  int paints = 0;
  struct PaintCounter : QObject {
    int* count;
    explicit PaintCounter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      // Returns false so the event still reaches the slider and the thumb is actually painted.
      if (e->type() == QEvent::Paint) ++*count;
      return false;
    }
  } counter(&paints);
  s.installEventFilter(&counter);
  s.OnChange = [&](QObject*) {
    changes.push_back(s.Position());
    EXPECT_GT(paints, 0) << "the thumb must be drawn before the handler runs";
  };
  // 16384 is the current position, so there is no notification.
  s.SetPosition(16384);
  EXPECT_TRUE(changes.empty());
  // 40000 is clamped to 32767, which is a real change: one call.
  s.SetPosition(40000);
  EXPECT_EQ(changes, std::vector<int>{32767});
  s.SetPosition(0);
  changes.clear();
  paints = 0;
  // −5 is clamped to 0, which is already the position, so there is neither a notification nor a
  // repaint.
  s.SetPosition(-5);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(paints, 0);
}

struct PressCase {
  const char* name;
  int row, position;
};

class MasterPress : public SliderTest, public testing::WithParamInterface<PressCase> {};

TEST_P(MasterPress, BesideTheThumbJumpsThereWithoutFollowing) {
  TVrTrackBar& s = MakeMaster();
  // Column 28 is the gutter centre. A press there centres the thumb on the row: row 50 puts the
  // top at 46, and (171 − 46) / 161 × 100 ≈ 77.6 rounds to 78.
  QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, QPoint(28, GetParam().row));
  EXPECT_EQ(s.Position(), GetParam().position);
  // A press beside the thumb does not start a drag, so moving the pointer leaves the jumped
  // position alone.
  DragTo(s, QPoint(28, 120));
  EXPECT_EQ(s.Position(), GetParam().position);
  QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, QPoint(28, 120));
  // Each press row maps to a value other than 50, so each case expects one notification.
  EXPECT_EQ(changes.size(), GetParam().position == 50 ? 0u : 1u);
}

// Row 150 gives (171 − 146) / 161 × 100 ≈ 15.5, which rounds to 16. Rows 2 and 14 reach or pass
// the top of the travel and give 100; rows 175 and 189 give 0.
INSTANTIATE_TEST_SUITE_P(Rows, MasterPress,
                         testing::Values(PressCase{"row_50", 50, 78}, PressCase{"row_150", 150, 16},
                                         PressCase{"row_14", 14, 100}, PressCase{"row_2", 2, 100},
                                         PressCase{"row_175", 175, 0}, PressCase{"row_189", 189, 0}),
                         [](const testing::TestParamInfo<PressCase>& p) { return p.param.name; });

TEST_F(SliderTest, DragPastEitherEndStopsThereAndReportsOnlyChanges) {
  TVrTrackBar& s = MakeGenerator();  // thumb on rows 90 to 98
  // Row 94 is inside the thumb, so this press starts a drag that keeps the pointer's offset
  // instead of centring.
  QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, QPoint(28, 94));
  DragTo(s, QPoint(28, 93));  // one pixel up: the next level the mouse reaches
  // The top moves from 90 to 89: 82 × 32767 / 161 ≈ 16688.8, which rounds to 16689.
  EXPECT_EQ(s.Position(), 16689);
  DragTo(s, QPoint(28, -50));
  // Moving far sideways while above the slider still keeps the maximum.
  DragTo(s, QPoint(200, -300));
  EXPECT_EQ(s.Position(), 32767);
  DragTo(s, QPoint(28, 500));
  EXPECT_EQ(s.Position(), 0);
  DragTo(s, QPoint(28, 600));
  QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, QPoint(28, 600));
  // The drag to row 600 changes nothing further, so there are only three notifications.
  EXPECT_EQ(changes, (std::vector<int>{16689, 32767, 0}));
  DragTo(s, QPoint(28, 20));  // released: moves no longer drag
  EXPECT_EQ(s.Position(), 0);
}

TEST_F(SliderTest, PressAndReleaseOnTheThumbChangesNothing) {
  TVrTrackBar& s = MakeGenerator();
  // Row 97 lies within the thumb's rows 90 to 98, so the click grabs the thumb without moving it.
  QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(25, 97));
  EXPECT_EQ(s.Position(), 16384);
  EXPECT_TRUE(changes.empty());
}

TEST_F(SliderTest, RightButtonDoesNothing) {
  TVrTrackBar& s = MakeMaster();
  QTest::mouseClick(&s, Qt::RightButton, Qt::NoModifier, QPoint(28, 20));
  EXPECT_EQ(s.Position(), 50);
}

TEST_F(SliderTest, WheelStepsByFrequencyPerNotchAndCarriesPartNotches) {
  TVrTrackBar& s = MakeMaster();
  // A positive notch moves one frequency step up: 50 + 5 = 55.
  Wheel(s, 120);
  EXPECT_EQ(changes, std::vector<int>{55});
  // A half notch is held back until the second half arrives, giving 60.
  Wheel(s, 60);
  EXPECT_EQ(s.Position(), 55);
  Wheel(s, 60);
  EXPECT_EQ(s.Position(), 60);
  // Two notches down take off 2 × 5 = 10.
  Wheel(s, -240);
  EXPECT_EQ(s.Position(), 50);
  s.SetPosition(100);
  changes.clear();
  Wheel(s, 120);
  // At the maximum, a further notch changes nothing and produces no notification.
  EXPECT_TRUE(changes.empty());
  // Replaces the master slider. The generator's frequency of 10 makes one notch 16384 + 10 =
  // 16394.
  TVrTrackBar& g = MakeGenerator();
  Wheel(g, 120);
  EXPECT_EQ(g.Position(), 16394);
}

TEST_F(SliderTest, KeysWithTheFocus) {
  TVrTrackBar& s = MakeMaster();
  // Makes the slider accept keyboard focus before keys are sent.
  s.SetTabStop(true);
  struct KeyCase {
    Qt::Key key;
    int expected;
  };
  // Up and Down step by the frequency, Home goes to the maximum and End to the minimum. PageUp and
  // then PageDown leave 50.
  for (const KeyCase& k : {KeyCase{Qt::Key_Up, 55}, KeyCase{Qt::Key_Down, 50}, KeyCase{Qt::Key_PageUp, 50},
                           KeyCase{Qt::Key_PageDown, 50}, KeyCase{Qt::Key_Home, 100}, KeyCase{Qt::Key_End, 0}}) {
    QTest::keyClick(&s, k.key);
    EXPECT_EQ(s.Position(), k.expected) << k.key;
  }
  // Home with Shift held does not act as Home: the position stays 0.
  QTest::keyClick(&s, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(s.Position(), 0);
}

TEST_F(SliderTest, PointingHandOverTheThumbOnly) {
  TVrTrackBar& s = MakeGenerator();
  HoverTo(s, QPoint(28, 94));
  EXPECT_TRUE(s.testAttribute(Qt::WA_SetCursor));
  // The hot spot matches the hand cursor's, which is checked in the pictures test at the end.
  EXPECT_EQ(s.cursor().hotSpot(), QPoint(10, 5));
  HoverTo(s, QPoint(28, 150));
  // Off the thumb, the widget's own cursor is unset again.
  EXPECT_FALSE(s.testAttribute(Qt::WA_SetCursor));
}

// The pointer during a drag, on the platform the confinement is told it runs
// on (the tests run on the offscreen one, whose pointer can be warped).
struct ConfinementCase {
  const char* platform;
  bool keptInside;
};

// Prints the platform name in googletest's messages instead of the raw bytes of the structure.
void PrintTo(const ConfinementCase& c, std::ostream* os) { *os << c.platform; }

// Swaps in the platform name the confinement code reads, for the duration of one test.
class PointerConfinementOn : public SliderTest, public testing::WithParamInterface<ConfinementCase> {
 protected:
  void SetUp() override {
    // The lambda captures nothing, so it can serve as a plain function source. The static member
    // carries the name it returns.
    gReported = QString::fromLatin1(GetParam().platform);
    replaced = SetPlatformNameSource([] { return gReported; });
  }
  // Restores the previous source so later tests see the real platform name again.
  void TearDown() override { SetPlatformNameSource(replaced); }

  static inline QString gReported;
  PlatformNameSource replaced = nullptr;
};

TEST_P(PointerConfinementOn, DragKeepsThePointerInsideWhereThePlatformLets) {
  TVrTrackBar& s = MakeGenerator();
  group->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(group.get()));
  // The slider's area in global coordinates, which is what QCursor::pos reports.
  const QRect area(s.mapToGlobal(QPoint(0, 0)), s.size());
  QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, QPoint(28, 94));
  const QPoint outside = area.topLeft() + QPoint(-40, -60);
  // The pointer is really moved outside, 40 pixels left of and 60 above the slider, and then the
  // move is delivered to the slider.
  QCursor::setPos(outside);
  DragTo(s, s.mapFromGlobal(outside));
  if (GetParam().keptInside) {
    EXPECT_TRUE(area.contains(QCursor::pos())) << QCursor::pos().x() << "," << QCursor::pos().y();
  } else {
    EXPECT_EQ(QCursor::pos(), outside);  // never warped
  }
  // Above the slider is past the top, so the generator reaches its maximum whether or not the
  // pointer was warped back.
  EXPECT_EQ(s.Position(), 32767);  // the drag goes on either way
  QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, s.mapFromGlobal(QCursor::pos()));
  // After the release there is no drag, so a hover outside must leave the pointer where it was
  // put.
  QCursor::setPos(outside);
  HoverTo(s, s.mapFromGlobal(outside));
  EXPECT_EQ(QCursor::pos(), outside);
}

// On X11 without a server grab (here: no X connection) the pointer is warped.
INSTANTIATE_TEST_SUITE_P(Platforms, PointerConfinementOn,
                         testing::Values(ConfinementCase{"offscreen", true}, ConfinementCase{"xcb", true},
                                         ConfinementCase{"wayland", false}, ConfinementCase{"wayland-egl", false}),
                         [](const testing::TestParamInfo<ConfinementCase>& platform) {
                           // googletest accepts only letters, digits and underscores in parameter
                           // names, so "wayland-egl" becomes "wayland_egl".
                           std::string name = platform.param.platform;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST_F(SliderTest, DisabledGroupKeepsTheLook) {
  TVrTrackBar& s = MakeGenerator();
  const QImage enabled = Pixels(s);
  // Disabling the parent disables the slider too, and its pixels must not change.
  group->setEnabled(false);
  EXPECT_EQ(Pixels(s), enabled);
}

// A value a setter cannot use is clamped or ignored: the slider keeps
// clamping its position, painting and answering input. Each case starts from
// the master slider (0 .. 100 at 50, thumb rows 91 to 99, Frequency 5).
struct TrackBarSetterCase {
  const char* name;
  std::function<void(TVrTrackBar&)> apply;
  std::function<void(TVrTrackBar&)> check;  // after the first paint
};

void PrintTo(const TrackBarSetterCase& c, std::ostream* out) { *out << c.name; }

class SliderSetters : public SliderTest, public testing::WithParamInterface<TrackBarSetterCase> {};

// After each bad setter value, the slider must still paint to its full size, and the position must
// clamp at both ends of whatever range is now in force.
TEST_P(SliderSetters, OutOfRangeValuesLeaveAWorkingSlider) {
  TVrTrackBar& s = MakeMaster();
  GetParam().apply(s);
  EXPECT_EQ(Pixels(s).size(), s.size());
  GetParam().check(s);
  s.SetPosition(INT_MAX);
  EXPECT_EQ(s.Position(), s.MaxValue());
  s.SetPosition(INT_MIN);
  // When the minimum exceeds the maximum, the maximum is the lower limit, so the floor is the
  // smaller of the two.
  EXPECT_EQ(s.Position(), std::min(s.MinValue(), s.MaxValue()));
  EXPECT_EQ(Pixels(s).size(), s.size());
}

// Sends the focus-in event directly, so the slider draws as focused without an active window or a
// real focus change.
void FocusIn(QWidget& widget) {
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(&widget, &in);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SliderSetters,
    testing::Values(
        TrackBarSetterCase{"border_below_zero_is_zero", [](TVrTrackBar& s) { s.SetBorderWidth(-20); },
                   [](TVrTrackBar& s) {
                     EXPECT_EQ(s.BorderWidth(), 0);
                     // With no border, the maximum puts the thumb's top outline on row 0, with the
                     // white line on row 1.
                     s.SetPosition(100);  // the thumb's travel now starts at the top edge
                     const QImage image = Pixels(s);
                     EXPECT_EQ(PixelAt(image, kThumbColumn, 0), kBlack);
                     EXPECT_EQ(PixelAt(image, kThumbColumn, 1), kHighlight);
                   }},
        TrackBarSetterCase{"border_beyond_the_slider_leaves_no_travel", [](TVrTrackBar& s) { s.SetBorderWidth(INT_MAX); },
                   [](TVrTrackBar& s) {
                     // Both ends map to one pixel, so any click lands on the minimum.
                     EXPECT_EQ(s.PositionToPixel(0), s.PositionToPixel(100));
                     QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(28, 20));
                     EXPECT_EQ(s.Position(), 0);
                   }},
        TrackBarSetterCase{"gutter_below_zero_is_none", [](TVrTrackBar& s) { s.SetGutterWidth(-7); },
                   [](TVrTrackBar& s) {
                     const QImage image = Pixels(s);
                     // Columns 24 to 32 at row 40 would hold the gutter frame. Here they show only
                     // the face colour.
                     for (int x = 24; x <= 32; ++x) EXPECT_EQ(PixelAt(image, x, 40), kFace) << x;
                   }},
        TrackBarSetterCase{"gutter_beyond_the_slider_fills_it", [](TVrTrackBar& s) { s.SetGutterWidth(INT_MAX); },
                   [](TVrTrackBar& s) { EXPECT_EQ(PixelAt(Pixels(s), 2, 40), kBlack); }},
        TrackBarSetterCase{"frequency_zero_steps_by_one", [](TVrTrackBar& s) { s.SetFrequency(0); },
                   [](TVrTrackBar& s) {
                     Wheel(s, 120);
                     // A step of zero becomes one, so a notch from 50 gives 51.
                     EXPECT_EQ(s.Position(), 51);
                   }},
        TrackBarSetterCase{"frequency_int_min_steps_by_one_also_reversed",
                   [](TVrTrackBar& s) {
                     // A frequency of INT_MIN also becomes a step of one, and the reversed style
                     // is applied on top of it.
                     s.SetFrequency(INT_MIN);
                     s.SetStyle(TVrProgressStyle::psTopRight);
                   },
                   [](TVrTrackBar& s) {
                     Wheel(s, -120);
                     // The notch down from 50 gives 49.
                     EXPECT_EQ(s.Position(), 49);
                     s.SetTabStop(true);
                     QTest::keyClick(&s, Qt::Key_Up);  // top-right: Up lowers the value
                     EXPECT_EQ(s.Position(), 48);
                   }},
        TrackBarSetterCase{"frequency_int_max_leaves_one_tick_at_the_maximum", [](TVrTrackBar& s) { s.SetFrequency(INT_MAX); },
                   [](TVrTrackBar& s) {
                     // The only tick left is the top one at row 14. A notch adds INT_MAX to 50 and
                     // must clamp to 100 rather than wrap.
                     EXPECT_EQ(BlackRows(Pixels(s), 18), std::vector<int>{14});
                     Wheel(s, 120);
                     EXPECT_EQ(s.Position(), 100);
                   }},
        TrackBarSetterCase{"scale_offsets_at_the_int_limits_put_ticks_outside",
                   [](TVrTrackBar& s) { s.SetScaleOffset(INT_MIN); },
                   [](TVrTrackBar& s) {
                     // At INT_MIN the left ticks at column 18 vanish; at INT_MAX the right ticks
                     // at column 38 vanish too.
                     EXPECT_EQ(BlackRows(Pixels(s), 18), std::vector<int>{});
                     s.SetScaleOffset(INT_MAX);
                     EXPECT_EQ(BlackRows(Pixels(s), 38), std::vector<int>{});
                   }},
        TrackBarSetterCase{"focus_offsets_at_the_int_limits_draw_no_frame",
                   [](TVrTrackBar& s) {
                     // The slider is made to draw as focused first, so the check shows whether the
                     // frame itself is drawn.
                     FocusIn(s);
                     s.SetFocusOffset(INT_MIN);
                   },
                   [](TVrTrackBar& s) {
                     EXPECT_EQ(PixelAt(Pixels(s), 0, 0), kFace);
                     s.SetFocusOffset(INT_MAX);
                     EXPECT_EQ(PixelAt(Pixels(s), 0, 0), kFace);
                     s.SetFocusOffset(0);
                     // With offset 0, the frame's corner pixel at (0, 0) is black, which shows
                     // that the face colour seen at the limits means no frame was drawn.
                     EXPECT_EQ(PixelAt(Pixels(s), 0, 0), kBlack);  // the frame these cases must not draw
                   }},
        TrackBarSetterCase{"thumb_states_zero_is_one_picture", [](TVrTrackBar& s) { s.SetThumbStates(0); },
                   [](TVrTrackBar& s) {
                     const QImage image = Pixels(s);
                     // Zero states draws the whole 17-column picture, so both outline columns 20
                     // and 36 are black.
                     EXPECT_EQ(PixelAt(image, 20, 96), kBlack);
                     EXPECT_EQ(PixelAt(image, 36, 96), kBlack);
                   }},
        TrackBarSetterCase{"thumb_states_beyond_four_are_four_pictures", [](TVrTrackBar& s) { s.SetThumbStates(99); },
                   [](TVrTrackBar& s) {
                     // The first quarter of the picture, on columns 26 to 29.
                     const QImage image = Pixels(s);
                     // More than four states is capped at four, so only a quarter-wide slice of
                     // the picture is drawn. Column 26 gets its black edge, 27 the white line, and
                     // 24 stays face.
                     EXPECT_EQ(PixelAt(image, 26, 95), kBlack);
                     EXPECT_EQ(PixelAt(image, 27, 95), kHighlight);
                     EXPECT_EQ(PixelAt(image, 24, 95), kFace);
                   }},
        TrackBarSetterCase{"unknown_option_bits_dropped", [](TVrTrackBar& s) { s.SetOptions(~0u); },
                   [](TVrTrackBar& s) {
                     // Only the five known flags survive ~0u.
                     EXPECT_EQ(s.Options(), toActiveClick | toMouseClip | toHandPoint | toFixedPoints | toThumbOpaque);
                     QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(28, 50));
                     // A press at row 50 centres the thumb on value 78; with toFixedPoints set, it
                     // snaps to the nearest multiple of the frequency, 80.
                     EXPECT_EQ(s.Position(), 80);  // 78 snapped to a multiple of 5
                   }},
        TrackBarSetterCase{"orientation_outside_the_enumeration_ignored",
                   [](TVrTrackBar& s) { s.SetOrientation(static_cast<TVrOrientation>(7)); },
                   [](TVrTrackBar& s) {
                     // The bad orientation is ignored, so the size and the thumb top at row 91 are
                     // those of the vertical master slider.
                     EXPECT_EQ(s.size(), QSize(57, 190));
                     EXPECT_EQ(PixelAt(Pixels(s), kThumbColumn, 91), kBlack);
                   }},
        TrackBarSetterCase{"style_outside_the_enumeration_ignored",
                   [](TVrTrackBar& s) { s.SetStyle(static_cast<TVrProgressStyle>(7)); },
                   [](TVrTrackBar& s) {
                     const QImage image = Pixels(s);
                     EXPECT_EQ(PixelAt(image, kThumbColumn, 90), kFace);
                     EXPECT_EQ(PixelAt(image, kThumbColumn, 91), kBlack);
                     QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(28, 50));
                     // The same press as in MasterPress gives 78, so the style still maps rows as
                     // before, without snapping.
                     EXPECT_EQ(s.Position(), 78);
                   }},
        TrackBarSetterCase{"tick_marks_outside_the_enumeration_ignored",
                   [](TVrTrackBar& s) { s.SetTickMarks(static_cast<TVrTickMarks>(9)); },
                   [](TVrTrackBar& s) { EXPECT_EQ(BlackRows(Pixels(s), 18), kMasterTickRows); }},
        TrackBarSetterCase{"minimum_above_maximum_draws_every_value_at_the_bottom", [](TVrTrackBar& s) { s.SetMinValue(200); },
                   [](TVrTrackBar& s) {
                     // With the minimum at 200, the maximum of 100 is the lowest value allowed, so
                     // 50 moves to 100.
                     EXPECT_EQ(s.Position(), 100);
                     // Row 171 is the thumb top at the bottom end of the travel.
                     EXPECT_EQ(PixelAt(Pixels(s), kThumbColumn, 171), kBlack);
                   }},
        TrackBarSetterCase{"whole_int_range_with_a_step_of_one",
                   [](TVrTrackBar& s) {
                     s.SetMinValue(INT_MIN);
                     s.SetMaxValue(INT_MAX);
                     s.SetFrequency(1);
                   },
                   [](TVrTrackBar& s) {
                     const QImage image = Pixels(s);
                     // Only the end ticks at 175 and 14 are long, even across the whole int range.
                     EXPECT_EQ(BlackRows(image, 17), (std::vector<int>{175, 14}));
                     // Column 18 shows 41 tick rows here, the same count as the generator.
                     EXPECT_EQ(BlackRows(image, 18).size(), 41u);
                   }}),
    [](const testing::TestParamInfo<TrackBarSetterCase>& p) { return p.param.name; });

TEST_F(SliderTest, PixelMappingsSaturateForAnyInt) {
  TVrTrackBar& s = Make(1, 0, 1);  // 161 pixels per unit: far values overflow an int
  // Values beyond the maximum must still map at or above the row for 1, never wrapping to a lower
  // row.
  EXPECT_LT(s.PositionToPixel(INT_MAX), s.PositionToPixel(1));
  EXPECT_GT(s.PositionToPixel(INT_MIN), s.PositionToPixel(0));
  // The pixel maps saturate too: any row above the top is the maximum, and any row below the
  // bottom is the minimum.
  EXPECT_EQ(s.PixelToPosition(INT_MIN), 1);  // far above the top
  EXPECT_EQ(s.PixelToPosition(INT_MAX), 0);
  // Moving the thumb to an extreme pixel clamps the position the same way.
  s.MoveThumbTo(INT_MIN);
  EXPECT_EQ(s.Position(), 1);
  s.MoveThumbTo(INT_MAX);
  EXPECT_EQ(s.Position(), 0);
}

TEST_F(SliderTest, WithoutOpaqueThumbItsOutlineShowsTheBackground) {
  TVrTrackBar& s = MakeMaster();  // thumb rows 91 to 99, columns 20 to 36
  // Clearing only the opaque flag keeps the other options the master slider has.
  s.SetOptions(s.Options() & ~toThumbOpaque);
  QImage image = Pixels(s);
  // The thumb picture's black outline is treated as see-through, so the top row 91 and the left
  // column 20 show the face colour.
  EXPECT_EQ(PixelAt(image, kThumbColumn, 91), kFace);
  EXPECT_EQ(PixelAt(image, 20, 96), kFace);
  // The white and dark grey lines inside the outline are still drawn.
  EXPECT_EQ(PixelAt(image, kThumbColumn, 92), kHighlight);
  EXPECT_EQ(PixelAt(image, kThumbColumn, 98), Rgb(128, 128, 128));
  // Two states halve the picture width, and its outline must stay see-through. At row 91, column
  // 24 shows the face colour.
  s.SetThumbStates(2);  // a new picture width keeps the transparency
  EXPECT_EQ(PixelAt(Pixels(s), 24, 91), kFace);
  s.SetThumbStates(1);
  s.SetOptions(s.Options() | toThumbOpaque);
  image = Pixels(s);
  // With the opaque flag back, the outline is black again.
  EXPECT_EQ(PixelAt(image, kThumbColumn, 91), kBlack);
  EXPECT_EQ(PixelAt(image, 20, 96), kBlack);
}

// The thumb and cursor pictures, against their description.
TEST(SliderPictures, ThumbPicturesAndHandCursor) {
  // Loaded through Qt's resource system. The size assertion stops the test before any pixel is
  // read from a picture that failed to load.
  const QImage vertical(QStringLiteral(":/VRTB_VERT.xpm"));
  ASSERT_EQ(vertical.size(), QSize(17, 9));
  // The order of the checks matters: the black border wins at the corners, and white wins over
  // grey at (1, 7) and (15, 1), where the two inner lines meet.
  const auto expectedVertical = [](int x, int y) {
    if (y == 0 || y == 8 || x == 0 || x == 16) return Rgb(0, 0, 0);
    if (y == 1 || x == 1) return Rgb(255, 255, 255);
    if (y == 7 || x == 15) return Rgb(128, 128, 128);
    return Rgb(192, 192, 192);
  };
  const QImage horizontal(QStringLiteral(":/VRTB_HORI.xpm"));
  ASSERT_EQ(horizontal.size(), QSize(9, 17));
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 17; ++x) {
      EXPECT_EQ(QColor(vertical.pixel(x, y)), expectedVertical(x, y)) << x << "," << y;
      // The horizontal picture is the vertical one transposed, so its coordinates are swapped when
      // read.
      EXPECT_EQ(QColor(horizontal.pixel(y, x)), expectedVertical(x, y)) << x << "," << y;
    }
  }
  const QCursor hand = ProgramCursor(kHandPointCursor);
  EXPECT_EQ(hand.hotSpot(), QPoint(10, 5));
  const QImage handPicture = hand.pixmap().toImage();
  EXPECT_EQ(handPicture.size(), QSize(32, 32));
  // The hot spot at (10, 5) is the same one the slider shows over its thumb.
  EXPECT_EQ(QColor(handPicture.pixel(10, 5)), Rgb(0, 0, 0));  // the finger tip
  // The pixel just above the finger tip must be fully transparent.
  EXPECT_EQ(qAlpha(handPicture.pixel(10, 4)), 0);
}

}  // namespace
