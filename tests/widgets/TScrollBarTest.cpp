// The sample-count scroll bar as the window sets it up: the notifications of
// every mouse, key and wheel action in their order, handlers that change the
// position, the end of interrupted actions, focus, the thumb's length and the
// setters' limits.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

#include "TScrollBar.h"
#include "WidgetTestSupport.h"

namespace {

using namespace widget_test;
using enum TScrollCode;

// One handler call as the handler saw it.
struct Note {
  // Set only for OnChange notes; OnScroll notes leave it false, and PrintTo and the default
  // comparison both branch or compare on it.
  bool change;       // OnChange; else OnScroll
  TScrollCode code;  // OnScroll's code
  int value;         // OnScroll: the proposed ScrollPos; OnChange: where the thumb is
  int position;      // Position during the call
  // Compares all four fields, code included. That is why OnChange notes, which carry no real code,
  // must hold the same filler code on both the recorded and the expected side.
  bool operator==(const Note&) const = default;
};

// The handler sees the value proposed for ScrollPos and the Position not yet changed. For example,
// an arrow step from 1024 is Scrolled(scLineDown, 1025, 1024).
Note Scrolled(TScrollCode code, int scrollPos, int position) { return {false, code, scrollPos, position}; }
// The code is filler: scEndScroll here must match what SetUp's OnChange records. Value and
// position are equal because an expected OnChange always finds the thumb already on the new
// Position.
Note Changed(int position) { return {true, scEndScroll, position, position}; }
// A notification that moves: the OnScroll, the OnChange after it.
std::vector<Note> Moved(TScrollCode code, int from, int to) { return {Scrolled(code, to, from), Changed(to)}; }
// An end notice proposes the position the bar already has, so value and Position agree.
Note Ended(int position) { return Scrolled(scEndScroll, position, position); }

// Joins the parts in order. Expected sequences are built from Moved pairs and single notes, and
// the loops below rebuild the whole vector on each step.
std::vector<Note> Concat(std::initializer_list<std::vector<Note>> parts) {
  std::vector<Note> all;
  for (const std::vector<Note>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Indexes by the enumerator's integer value, so the table order must follow TScrollCode's
// enumerators scLineUp to scEndScroll as they are declared.
const char* Name(TScrollCode code) {
  static const char* const names[] = {"scLineUp", "scLineDown", "scPageUp", "scPageDown", "scPosition",
                                      "scTrack",  "scTop",      "scBottom", "scEndScroll"};
  return names[static_cast<int>(code)];
}

// Found by googletest through argument-dependent lookup in this namespace, so a failed comparison
// of Note vectors prints each call in readable form instead of raw bytes.
void PrintTo(const Note& note, std::ostream* out) {
  if (note.change) {
    *out << "OnChange(thumb " << note.value << ", Position " << note.position << ")";
  } else {
    *out << "OnScroll(" << Name(note.code) << ", " << note.value << ", Position " << note.position << ")";
  }
}

// The window's sample-count range. kStart sits far from both ends, so a line step from it gives
// 1025 or 1023 and a page of 128 gives 1152.
constexpr int kMin = 64;
constexpr int kMax = 32768;
constexpr int kStart = 1024;

// The window's bar under the chart: 593 by 17 pixels, 64 .. 32768 from 1024,
// pages of 128, with handlers that record every call.
class ScrollBarTest : public testing::Test {
 protected:
  // Builds the window, a second focusable widget and the bar. Handlers are installed only after
  // the setters run, so the setup's own changes leave notes empty.
  void SetUp() override {
    form = std::make_unique<QWidget>();
    form->resize(611, 290);
    other = new QWidget(form.get());
    // StrongFocus lets both Tab and setFocus land on this widget, so the focus tests have
    // somewhere to move the focus away to.
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(9, 9, 50, 20);
    bar = new TScrollBar(form.get());
    bar->setGeometry(9, 249, 593, 17);
    // Min and Max are set before Position, so 1024 already lies inside the range and is not
    // clamped. The small change keeps the bar's default, which the expectations take to be one
    // unit per line.
    bar->SetMin(kMin);
    bar->SetMax(kMax);
    bar->SetPosition(kStart);
    bar->SetLargeChange(128);
    // The note is pushed before the test's handler runs. Notes therefore show the value Qt
    // proposed, not a replacement the handler writes through the reference.
    bar->OnScroll = [this](QObject* sender, TScrollCode code, int& scrollPos) {
      EXPECT_EQ(sender, bar);
      notes.push_back(Scrolled(code, scrollPos, bar->Position()));
      if (handler) handler(code, scrollPos);
    };
    bar->OnChange = [this](QObject* sender) {
      EXPECT_EQ(sender, bar);
      // Records Qt's slider position, not Position, so an expected Changed(p) also proves the
      // drawn thumb is on p when OnChange fires.
      notes.push_back({true, scEndScroll, bar->sliderPosition(), bar->Position()});
    };
    form->show();
    // Part rectangles and real mouse input need a shown, laid-out widget. The ASSERT stops the
    // test here if the window never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  // Clears the notes after moving, so the OnChange caused by the setter itself is not part of any
  // expected sequence.
  void Start(int position) {
    bar->SetPosition(position);
    notes.clear();
  }

  // Keyboard focus and Tab navigation only act inside the active window, so the focus tests call
  // this first.
  void Activate() {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  // An empty rectangle means the part does not exist at the current position. For example, there
  // is no trough to the right of a thumb sitting at the maximum.
  QPoint Centre(QStyle::SubControl part) const {
    const QRect rect = bar->PartRect(part);
    EXPECT_FALSE(rect.isEmpty()) << "no such part at position " << bar->Position();
    return rect.center();
  }

  // Qt's own value and thumb agree with Position.
  void ExpectThumbOnPosition() const {
    EXPECT_EQ(bar->value(), bar->Position());
    EXPECT_EQ(bar->sliderPosition(), bar->Position());
  }

  // Declared before the form: a bar hidden with the form at teardown may
  // still end an action and record it.
  std::vector<Note> notes;
  std::function<void(TScrollCode, int&)> handler;  // runs inside OnScroll after the note
  // Owns other and bar as Qt children. Being declared after notes, it is destroyed first, so any
  // note recorded during teardown still lands in a live vector.
  std::unique_ptr<QWidget> form;
  QWidget* other = nullptr;
  TScrollBar* bar = nullptr;
};

// --- Clicks -----------------------------------------------------------------

struct ClickCase {
  const char* name;
  int start;
  QStyle::SubControl part;
  std::vector<Note> expected;
};

class Clicks : public ScrollBarTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(Clicks, NotifyBeforeTheMoveAndEndOnRelease) {
  const ClickCase& c = GetParam();
  Start(c.start);
  // A click is a press and a release at the same point. The press gives the OnScroll and any
  // OnChange; the release gives the end notice.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, Centre(c.part));
  EXPECT_EQ(notes, c.expected);
  ExpectThumbOnPosition();
}

// Paging right from 32700 by 128 would reach 32828, so the proposal itself arrives clamped to
// 32768. Paging left from 20000 gives 19872. At an end, or on the thumb, the OnScroll still comes,
// but with no OnChange, because Position does not change.
INSTANTIATE_TEST_SUITE_P(Parts, Clicks,
                         testing::Values(ClickCase{"right_arrow", kStart, QStyle::SC_ScrollBarAddLine,
                                                   Concat({Moved(scLineDown, 1024, 1025), {Ended(1025)}})},
                                         ClickCase{"left_arrow", kStart, QStyle::SC_ScrollBarSubLine,
                                                   Concat({Moved(scLineUp, 1024, 1023), {Ended(1023)}})},
                                         ClickCase{"right_arrow_at_max_moves_nothing",
                                                   kMax,
                                                   QStyle::SC_ScrollBarAddLine,
                                                   {Scrolled(scLineDown, kMax, kMax), Ended(kMax)}},
                                         ClickCase{"left_arrow_at_min_moves_nothing",
                                                   kMin,
                                                   QStyle::SC_ScrollBarSubLine,
                                                   {Scrolled(scLineUp, kMin, kMin), Ended(kMin)}},
                                         ClickCase{"trough_right_of_thumb_stops_at_max", 32700,
                                                   QStyle::SC_ScrollBarAddPage,
                                                   Concat({Moved(scPageDown, 32700, kMax), {Ended(kMax)}})},
                                         ClickCase{"trough_left_of_thumb", 20000, QStyle::SC_ScrollBarSubPage,
                                                   Concat({Moved(scPageUp, 20000, 19872), {Ended(19872)}})},
                                         ClickCase{"thumb_without_a_move_confirms_its_position",
                                                   kStart,
                                                   QStyle::SC_ScrollBarSlider,
                                                   {Scrolled(scPosition, kStart, kStart), Ended(kStart)}}),
                         [](const testing::TestParamInfo<ClickCase>& p) { return p.param.name; });

TEST_F(ScrollBarTest, HeldArrowRepeatsThenEndsOnceOnRelease) {
  const QPoint arrow = Centre(QStyle::SC_ScrollBarAddLine);
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, arrow);
  // qWaitFor spins the event loop for up to 10 seconds, letting Qt's auto-repeat timer step the
  // held arrow at least three times.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->Position() >= kStart + 3; }, 10000));
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, arrow);
  std::vector<Note> expected;
  // Position is read after the release, so a repeat that fires just before it is also expected. If
  // the bar ends at 1027, this builds three moves: 1024→1025, 1025→1026 and 1026→1027.
  for (int p = kStart; p < bar->Position(); ++p) expected = Concat({expected, Moved(scLineDown, p, p + 1)});
  EXPECT_EQ(notes, Concat({expected, {Ended(bar->Position())}}));
}

// The style stops a held trough once the thumb reaches the pointer and puts
// the thumb under it: that last move is notified like a drag's.
TEST_F(ScrollBarTest, HeldTroughPagesToThePointerAndNotifiesTheLastMove) {
  if (!bar->style()->styleHint(QStyle::SH_Slider_StopMouseOverSlider, nullptr, bar)) {
    GTEST_SKIP() << "this style pages on to the end";
  }
  Start(20000);
  // Sixty pixels right of the thumb centre is trough on the add side, far enough that several
  // pages of 128 pass before the thumb reaches the pointer.
  const QPoint press = bar->PartRect(QStyle::SC_ScrollBarSlider).center() + QPoint(60, 0);
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, press);
  // The scTrack note is the style's last move, which puts the thumb under the pointer. Waiting for
  // it means the paging has stopped.
  const auto tracked = [&] {
    return std::any_of(notes.begin(), notes.end(), [](const Note& n) { return !n.change && n.code == scTrack; });
  };
  ASSERT_TRUE(QTest::qWaitFor(tracked, 10000));
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, press);

  const int placed = bar->Position();
  EXPECT_TRUE(bar->PartRect(QStyle::SC_ScrollBarSlider).contains(press)) << "the thumb is under the pointer";
  const auto pages =
      std::count_if(notes.begin(), notes.end(), [](const Note& n) { return !n.change && n.code == scPageDown; });
  EXPECT_GE(pages, 1);
  std::vector<Note> expected;
  int p = 20000;
  // Rebuilds the page steps from 20000. With two pages, for example, the moves are 20000→20128 and
  // 20128→20256, and the track move then starts from 20256.
  for (int i = 0; i < pages; ++i, p += 128) expected = Concat({expected, Moved(scPageDown, p, p + 128)});
  // The release confirms the placed position with scPosition and then ends the action, as after a
  // drag.
  expected = Concat({expected, Moved(scTrack, p, placed), {Scrolled(scPosition, placed, placed), Ended(placed)}});
  EXPECT_EQ(notes, expected);
}

// --- Drag -------------------------------------------------------------------

TEST_F(ScrollBarTest, DragTracksEveryMoveThenConfirmsThePositionAtRelease) {
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, Centre(QStyle::SC_ScrollBarSlider));
  // Dragging past the right end proposes the clamped kMax, not a value beyond it.
  DragTo(*bar, QPoint(bar->width() + 40, 8));
  DragTo(*bar, QPoint(300, 8));
  // The exact value at x 300 depends on the style's trough, so it is read back and used in the
  // expected sequence instead of being computed.
  const int middle = bar->Position();
  EXPECT_NEAR(bar->PartRect(QStyle::SC_ScrollBarSlider).center().x(), 300, 1) << "the thumb follows the pointer";
  DragTo(*bar, QPoint(-40, 8));
  // The release happens outside the bar, yet it still confirms kMin and ends the action.
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(-40, 8));
  EXPECT_EQ(notes, Concat({Moved(scTrack, kStart, kMax),
                           Moved(scTrack, kMax, middle),
                           Moved(scTrack, middle, kMin),
                           {Scrolled(scPosition, kMin, kMin), Ended(kMin)}}));
  ExpectThumbOnPosition();
}

TEST_F(ScrollBarTest, HandlerThatKeepsThePositionHoldsTheThumbDuringADrag) {
  // Rewriting every track proposal to the start position keeps Position unchanged, so no OnChange
  // is expected and the thumb rectangle must not move.
  handler = [](TScrollCode code, int& scrollPos) {
    if (code == scTrack) scrollPos = kStart;
  };
  const QRect thumb = bar->PartRect(QStyle::SC_ScrollBarSlider);
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, thumb.center());
  DragTo(*bar, QPoint(300, 8));
  EXPECT_EQ(bar->PartRect(QStyle::SC_ScrollBarSlider), thumb);
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(300, 8));
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].code, scTrack);
  // The note was taken before the handler's rewrite, so it still shows the pointer's proposal,
  // which lies right of the start.
  EXPECT_GT(notes[0].value, kStart);
  EXPECT_EQ(notes[1], Scrolled(scPosition, kStart, kStart));
  EXPECT_EQ(notes[2], Ended(kStart));
  ExpectThumbOnPosition();
}

// --- A handler's choice -------------------------------------------------------

struct HandlerCase {
  const char* name;
  int replacement;  // what the handler writes into ScrollPos for scLineDown
  std::vector<Note> expected;
};

class HandlerChoice : public ScrollBarTest, public testing::WithParamInterface<HandlerCase> {};

// Qt proposes 1025 for the arrow; the handler's value wins over it.
TEST_P(HandlerChoice, TakesTheValueTheHandlerLeftInScrollPos) {
  const HandlerCase& c = GetParam();
  // Capturing by reference is fine: GetParam returns a reference to the parameter, which outlives
  // the test body.
  handler = [&c](TScrollCode code, int& scrollPos) {
    if (code == scLineDown) scrollPos = c.replacement;
  };
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, Centre(QStyle::SC_ScrollBarAddLine));
  EXPECT_EQ(notes, c.expected);
  ExpectThumbOnPosition();
}

// When the handler keeps 1024, there is no OnChange. INT_MAX and INT_MIN are clamped to 32768 and
// 64 before the thumb moves, and the end notice reports the clamped value.
INSTANTIATE_TEST_SUITE_P(
    Replacements, HandlerChoice,
    testing::Values(
        HandlerCase{"another_position", 2000, {Scrolled(scLineDown, 1025, kStart), Changed(2000), Ended(2000)}},
        HandlerCase{"the_old_position_keeps_the_thumb", kStart, {Scrolled(scLineDown, 1025, kStart), Ended(kStart)}},
        HandlerCase{"beyond_max_clamps", INT_MAX, {Scrolled(scLineDown, 1025, kStart), Changed(kMax), Ended(kMax)}},
        HandlerCase{"below_min_clamps", INT_MIN, {Scrolled(scLineDown, 1025, kStart), Changed(kMin), Ended(kMin)}}),
    [](const testing::TestParamInfo<HandlerCase>& p) { return p.param.name; });

TEST_F(ScrollBarTest, WorksWithoutHandlers) {
  // With both handlers cleared, the arrow and the End key must still move the bar. Nothing is
  // recorded, so only Position and Qt's value are checked.
  bar->OnScroll = nullptr;
  bar->OnChange = nullptr;
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, Centre(QStyle::SC_ScrollBarAddLine));
  EXPECT_EQ(bar->Position(), kStart + 1);
  // QTest delivers the key straight to the widget, so the bar needs no focus here.
  QTest::keyClick(bar, Qt::Key_End);
  EXPECT_EQ(bar->Position(), kMax);
  ExpectThumbOnPosition();
}

// --- Keys -------------------------------------------------------------------

struct KeyCase {
  const char* name;
  int start;
  Qt::Key key;
  std::vector<Note> expected;
};

class Keys : public ScrollBarTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, OneKeystrokeIsOneActionEndedAtTheRelease) {
  const KeyCase& c = GetParam();
  Start(c.start);
  QTest::keyPress(bar, c.key);
  // Everything except the end notice must already be recorded at the press; the release adds
  // exactly the one end.
  const std::size_t beforeRelease = notes.size();
  QTest::keyRelease(bar, c.key);
  EXPECT_EQ(notes, c.expected);
  EXPECT_EQ(beforeRelease, c.expected.size() - 1) << "the end waits for the release";
  ExpectThumbOnPosition();
}

// PageUp from 100 proposes 100 − 128 = −28, which is clamped to 64. PageDown from 1024 gives 1152.
// Home and End map to scTop and scBottom, not to page codes.
INSTANTIATE_TEST_SUITE_P(
    Map, Keys,
    testing::Values(
        KeyCase{"right_is_line_down", kStart, Qt::Key_Right, Concat({Moved(scLineDown, kStart, 1025), {Ended(1025)}})},
        KeyCase{"down_is_line_down", kStart, Qt::Key_Down, Concat({Moved(scLineDown, kStart, 1025), {Ended(1025)}})},
        KeyCase{"left_is_line_up", kStart, Qt::Key_Left, Concat({Moved(scLineUp, kStart, 1023), {Ended(1023)}})},
        KeyCase{"up_is_line_up", kStart, Qt::Key_Up, Concat({Moved(scLineUp, kStart, 1023), {Ended(1023)}})},
        KeyCase{"page_up_goes_toward_min_and_stops_there", 100, Qt::Key_PageUp,
                Concat({Moved(scPageUp, 100, kMin), {Ended(kMin)}})},
        KeyCase{"page_down_goes_toward_max", kStart, Qt::Key_PageDown,
                Concat({Moved(scPageDown, kStart, 1152), {Ended(1152)}})},
        KeyCase{"home_is_top", kStart, Qt::Key_Home, Concat({Moved(scTop, kStart, kMin), {Ended(kMin)}})},
        KeyCase{"end_is_bottom", kStart, Qt::Key_End, Concat({Moved(scBottom, kStart, kMax), {Ended(kMax)}})},
        KeyCase{"right_at_max_moves_nothing", kMax, Qt::Key_Right, {Scrolled(scLineDown, kMax, kMax), Ended(kMax)}},
        KeyCase{"home_at_min_moves_nothing", kMin, Qt::Key_Home, {Scrolled(scTop, kMin, kMin), Ended(kMin)}}),
    [](const testing::TestParamInfo<KeyCase>& p) { return p.param.name; });

struct KeyEventStep {
  QEvent::Type type;
  Qt::Key key;
  bool autoRepeat;
};

struct KeySequenceCase {
  const char* name;
  std::vector<KeyEventStep> steps;
  std::vector<Note> expected;
};

class KeySequences : public ScrollBarTest, public testing::WithParamInterface<KeySequenceCase> {};

TEST_P(KeySequences, EachKeyActionEndsExactlyOnce) {
  for (const KeyEventStep& step : GetParam().steps) {
    // Raw events are sent instead of QTest's, so the auto-repeat flag can be set as the platform
    // sets it on a held key.
    QKeyEvent event(step.type, step.key, Qt::NoModifier, QString(), step.autoRepeat);
    QApplication::sendEvent(bar, &event);
  }
  EXPECT_EQ(notes, GetParam().expected);
}

constexpr QEvent::Type kPress = QEvent::KeyPress;
constexpr QEvent::Type kRelease = QEvent::KeyRelease;

// A held key arrives as auto-repeated release and press pairs. Only the final release without the
// flag ends the action, so three presses step 1024 to 1027 and are followed by one end. A second
// key's press ends the first action at 1025 before its own page to 1025 + 128 = 1153; the first
// key's later release then ends nothing.
INSTANTIATE_TEST_SUITE_P(
    Held, KeySequences,
    testing::Values(
        KeySequenceCase{"auto_repeat_steps_then_one_end",
                        {{kPress, Qt::Key_Right, false},
                         {kRelease, Qt::Key_Right, true},
                         {kPress, Qt::Key_Right, true},
                         {kRelease, Qt::Key_Right, true},
                         {kPress, Qt::Key_Right, true},
                         {kRelease, Qt::Key_Right, false}},
                        Concat({Moved(scLineDown, 1024, 1025),
                                Moved(scLineDown, 1025, 1026),
                                Moved(scLineDown, 1026, 1027),
                                {Ended(1027)}})},
        KeySequenceCase{
            "second_key_ends_the_first_keys_action",
            {{kPress, Qt::Key_Right, false},
             {kPress, Qt::Key_PageDown, false},
             {kRelease, Qt::Key_PageDown, false},
             {kRelease, Qt::Key_Right, false}},
            Concat({Moved(scLineDown, 1024, 1025), {Ended(1025)}, Moved(scPageDown, 1025, 1153), {Ended(1153)}})},
        KeySequenceCase{"release_without_press_is_no_action", {{kRelease, Qt::Key_Right, false}}, {}},
        KeySequenceCase{"other_keys_are_not_taken", {{kPress, Qt::Key_A, false}, {kRelease, Qt::Key_A, false}}, {}}),
    [](const testing::TestParamInfo<KeySequenceCase>& p) { return p.param.name; });

// --- Wheel ------------------------------------------------------------------

struct WheelCase {
  const char* name;
  std::vector<QPoint> angles;  // one wheel event each
  std::vector<Note> expected;
};

class WheelTurns : public ScrollBarTest, public testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTurns, EachNotchIsOneLineAndOneEnd) {
  const QPoint inside(bar->width() / 2, bar->height() / 2);
  for (const QPoint& angle : GetParam().angles) {
    // Qt's wheel event takes the angle delta in eighths of a degree, so 120 is one standard notch.
    // The pixel delta is left empty, so only the angle delta is offered.
    QWheelEvent wheel(inside, bar->mapToGlobal(inside), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
  }
  EXPECT_EQ(notes, GetParam().expected);
  ExpectThumbOnPosition();
}

// A positive y or x turn moves toward the minimum. −240 counts as two separate actions, each with
// its own end. Two half notches of −60 add up to one line, while a lone half notch produces no
// notes at all.
INSTANTIATE_TEST_SUITE_P(
    Notches, WheelTurns,
    testing::Values(
        WheelCase{
            "away_from_user_goes_toward_min", {QPoint(0, 120)}, Concat({Moved(scLineUp, 1024, 1023), {Ended(1023)}})},
        WheelCase{
            "toward_user_goes_toward_max", {QPoint(0, -120)}, Concat({Moved(scLineDown, 1024, 1025), {Ended(1025)}})},
        WheelCase{"tilt_left_goes_toward_min", {QPoint(120, 0)}, Concat({Moved(scLineUp, 1024, 1023), {Ended(1023)}})},
        WheelCase{"two_notches_are_two_actions",
                  {QPoint(0, -240)},
                  Concat({Moved(scLineDown, 1024, 1025), {Ended(1025)}, Moved(scLineDown, 1025, 1026), {Ended(1026)}})},
        WheelCase{"half_a_notch_waits_for_the_rest",
                  {QPoint(0, -60), QPoint(0, -60)},
                  Concat({Moved(scLineDown, 1024, 1025), {Ended(1025)}})},
        WheelCase{"half_a_notch_alone_does_nothing", {QPoint(0, 60)}, {}}),
    [](const testing::TestParamInfo<WheelCase>& p) { return p.param.name; });

// --- Interrupted actions ----------------------------------------------------

struct InterruptCase {
  const char* name;
  std::function<void(TScrollBar&)> interrupt;
};

class Interrupted : public ScrollBarTest, public testing::WithParamInterface<InterruptCase> {};

// A bar hidden or disabled while an arrow is held gets no release: the action
// ends there, and a late release ends nothing more.
TEST_P(Interrupted, HeldArrowEndsOnce) {
  const QPoint arrow = Centre(QStyle::SC_ScrollBarAddLine);
  // The press already takes one line step, 1024 to 1025, before the interruption.
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, arrow);
  // Hiding or disabling the bar must end the action at once, since no release will reach it.
  GetParam().interrupt(*bar);
  const std::vector<Note> expected = Concat({Moved(scLineDown, 1024, 1025), {Ended(1025)}});
  EXPECT_EQ(notes, expected);
  // A release arriving after the interruption must add nothing, so the notes are compared again
  // unchanged.
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, arrow);
  EXPECT_EQ(notes, expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, Interrupted,
                         testing::Values(InterruptCase{"hidden", [](TScrollBar& b) { b.hide(); }},
                                         InterruptCase{"disabled", [](TScrollBar& b) { b.setEnabled(false); }}),
                         [](const testing::TestParamInfo<InterruptCase>& p) { return p.param.name; });

TEST_F(ScrollBarTest, HeldKeyEndsWhenTheFocusLeaves) {
  Activate();
  bar->setFocus(Qt::TabFocusReason);
  // Only a press is sent, so the action stays open until the focus moves.
  QTest::keyPress(bar, Qt::Key_Right);
  // Moving the focus away ends the held key's action at 1025 with no release.
  other->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(notes, Concat({Moved(scLineDown, 1024, 1025), {Ended(1025)}}));
}

// --- Focus and menu ---------------------------------------------------------

TEST_F(ScrollBarTest, TakesTheFocusByTabAndByClick) {
  Activate();
  other->setFocus(Qt::OtherFocusReason);
  // The bar was created after other on the same window, so it follows other in the Tab chain. It
  // gets the focus only if its policy accepts Tab.
  QTest::keyClick(other, Qt::Key_Tab);
  EXPECT_TRUE(bar->hasFocus());
  other->setFocus(Qt::OtherFocusReason);
  // A click on the thumb must also give the focus, so the bar accepts focus by click as well as by
  // Tab.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, Centre(QStyle::SC_ScrollBarSlider));
  EXPECT_TRUE(bar->hasFocus());
}

TEST_F(ScrollBarTest, RightClickOpensNoMenuAndNotifiesNothing) {
  Activate();
  bool menuShown = false;
  // Closes a menu if one opened, so that its event loop returns.
  QTimer::singleShot(0, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      menuShown = true;
      popup->close();
    }
  });
  const QPoint inWindow = bar->mapTo(form.get(), Centre(QStyle::SC_ScrollBarAddPage));
  // The click is sent to the window rather than the widget, so it travels Qt's normal window path,
  // where a right click also yields a context-menu event.
  QTest::mouseClick(form->windowHandle(), Qt::RightButton, Qt::NoModifier, inWindow);
  QCoreApplication::processEvents();
  EXPECT_FALSE(menuShown);
  EXPECT_TRUE(notes.empty());
}

// --- Thumb ------------------------------------------------------------------

// A page as long as the range would make a proportional thumb half the
// trough; the thumb keeps the style's standard length.
TEST_F(ScrollBarTest, ThumbHasTheStandardLengthWhateverTheLargeChange) {
  // With a range of 100 and a page of 100, a proportional thumb would fill half the trough. The
  // expected width is the style's minimum slider length instead.
  bar->SetMin(0);
  bar->SetMax(100);
  bar->SetLargeChange(100);
  bar->SetPosition(0);
  const QRect thumb = bar->PartRect(QStyle::SC_ScrollBarSlider);
  EXPECT_EQ(thumb.width(), bar->style()->pixelMetric(QStyle::PM_ScrollBarSliderMin, nullptr, bar));
  const QImage image = Pixels(*bar);
  const int row = bar->height() / 2;
  // The trough colour is sampled five pixels inside the right end of the add-page area, well clear
  // of the thumb.
  const QColor trough = PixelAt(image, bar->PartRect(QStyle::SC_ScrollBarAddPage).right() - 5, row);
  EXPECT_NE(PixelAt(image, thumb.center().x(), row), trough);
  // Forty pixels past the thumb's rectangle must already be trough, so the painted thumb does not
  // run beyond its reported width.
  EXPECT_EQ(PixelAt(image, thumb.right() + 40, row), trough) << "drawn no longer than its rectangle";
}

// --- Setters ----------------------------------------------------------------

struct ScrollBarSetterCase {
  const char* name;
  std::function<void(TScrollBar&)> set;
  int min, max, position;
  std::vector<int> changes;  // Position seen by each OnChange
};

class Setters : public ScrollBarTest, public testing::WithParamInterface<ScrollBarSetterCase> {};

TEST_P(Setters, KeepMinAtMostPositionAtMostMax) {
  const ScrollBarSetterCase& c = GetParam();
  // Starts from an empty record, so only the setter's own OnChange calls are compared.
  notes.clear();
  c.set(*bar);
  EXPECT_EQ(bar->Min(), c.min);
  EXPECT_EQ(bar->Max(), c.max);
  EXPECT_EQ(bar->Position(), c.position);
  std::vector<Note> expected;
  for (int p : c.changes) expected.push_back(Changed(p));
  EXPECT_EQ(notes, expected);
  // Qt's own range must follow the clamped Min and Max as well.
  EXPECT_EQ(bar->minimum(), c.min);
  EXPECT_EQ(bar->maximum(), c.max);
  ExpectThumbOnPosition();
}

// SetMin(2000) drags the position from 1024 up to 2000 and reports it. A Min above Max raises Max
// to 40000, and a Max below Min lowers Min to −5. The full int range leaves 1024 alone and reports
// nothing, while a Qt setValue call is reported just like SetPosition.
INSTANTIATE_TEST_SUITE_P(
    Values, Setters,
    testing::Values(
        ScrollBarSetterCase{
            "position_below_min_clamps", [](TScrollBar& b) { b.SetPosition(INT_MIN); }, kMin, kMax, kMin, {kMin}},
        ScrollBarSetterCase{
            "position_above_max_clamps", [](TScrollBar& b) { b.SetPosition(INT_MAX); }, kMin, kMax, kMax, {kMax}},
        ScrollBarSetterCase{"same_position_is_no_change", [](TScrollBar& b) { b.SetPosition(kStart); }, kMin, kMax, kStart, {}},
        ScrollBarSetterCase{"min_past_position_moves_it", [](TScrollBar& b) { b.SetMin(2000); }, 2000, kMax, 2000, {2000}},
        ScrollBarSetterCase{"max_below_position_moves_it", [](TScrollBar& b) { b.SetMax(500); }, kMin, 500, 500, {500}},
        ScrollBarSetterCase{"min_above_max_raises_max", [](TScrollBar& b) { b.SetMin(40000); }, 40000, 40000, 40000, {40000}},
        ScrollBarSetterCase{"max_below_min_lowers_min", [](TScrollBar& b) { b.SetMax(-5); }, -5, -5, -5, {-5}},
        ScrollBarSetterCase{"widest_range_keeps_position",
                   [](TScrollBar& b) {
                     b.SetMin(INT_MIN);
                     b.SetMax(INT_MAX);
                   },
                   INT_MIN,
                   INT_MAX,
                   kStart,
                   {}},
        ScrollBarSetterCase{
            "qt_value_set_directly_is_reported", [](TScrollBar& b) { b.setValue(3000); }, kMin, kMax, 3000, {3000}}),
    [](const testing::TestParamInfo<ScrollBarSetterCase>& p) { return p.param.name; });

struct StepCase {
  const char* name;
  std::function<void(TScrollBar&)> set;
  int start;
  Qt::Key key;
  int position;  // after the key
};

class Steps : public ScrollBarTest, public testing::WithParamInterface<StepCase> {};

TEST_P(Steps, StepStaysForwardAndInRange) {
  const StepCase& c = GetParam();
  c.set(*bar);
  // The position is set after the case's setters, so it is not clamped by the default range.
  Start(c.start);
  QTest::keyClick(bar, c.key);
  EXPECT_EQ(bar->Position(), c.position);
  ExpectThumbOnPosition();
}

// The whole int range, with steps of INT_MAX, so every step below would overflow if it were added
// in plain int arithmetic.
void WidestRange(TScrollBar& b) {
  b.SetMin(INT_MIN);
  b.SetMax(INT_MAX);
  b.SetSmallChange(INT_MAX);
  b.SetLargeChange(INT_MAX);
}

// A small change of −7 and a large change of 0 both step by one. From INT_MIN, one line of INT_MAX
// lands on −1; from INT_MAX, a line back lands on 0. Paging past either end stops at INT_MAX or
// INT_MIN instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Values, Steps,
    testing::Values(StepCase{"small_change_below_one_is_one", [](TScrollBar& b) { b.SetSmallChange(-7); }, kStart,
                             Qt::Key_Right, kStart + 1},
                    StepCase{"large_change_zero_is_one", [](TScrollBar& b) { b.SetLargeChange(0); }, kStart,
                             Qt::Key_PageDown, kStart + 1},
                    StepCase{"page_down_near_int_max", WidestRange, INT_MAX - 1, Qt::Key_PageDown, INT_MAX},
                    StepCase{"page_up_near_int_min", WidestRange, INT_MIN + 1, Qt::Key_PageUp, INT_MIN},
                    StepCase{"line_down_from_int_min", WidestRange, INT_MIN, Qt::Key_Right, -1},
                    StepCase{"line_up_from_int_max", WidestRange, INT_MAX, Qt::Key_Left, 0}),
    [](const testing::TestParamInfo<StepCase>& p) { return p.param.name; });

}  // namespace
