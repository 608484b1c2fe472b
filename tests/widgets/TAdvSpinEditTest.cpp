// The frequency spin box as the window configures it, with the point and
// with the comma as decimal separator: the value in the text, typing, steps,
// pasting, the wheel, the arrows' repeat and the focus rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <climits>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

#include "AlertRecorder.h"
#include "NonFinite.h"
#include "RegionalSettings.h"
#include "RepeatTimer.h"
#include "TAdvSpinButton.h"
#include "TAdvSpinEdit.h"
#include "WidgetTestSupport.h"

namespace {

using namespace widget_test;

// A spin box set up as the window sets up its first generator's.
TAdvSpinEdit* MakeFrequencyBox(QWidget& group) {
  // The box is a child of `group`, so the group's unique_ptr in the fixture deletes it; the test
  // keeps only the raw pointer.
  auto* spin = new TAdvSpinEdit(&group);
  spin->setGeometry(3, 32, 81, 21);
  spin->SetPrecision(3);
  // The minimum 1 is what FloatValue gives for text that does not parse ("-", "12a", a superscript
  // or an Arabic-Indic digit), while empty text reads 0; steps are not held to it, since a step
  // down from 0.000 gives -0.100.
  spin->SetMinValue(1);
  // With precision 3 this is shown as "110.000", the text every test starts from.
  spin->SetFloatValue(110.0L);
  spin->setAlignment(Qt::AlignCenter);
  spin->SetLabelCaption(QStringLiteral("Freq (Hz)"));
  spin->SetLabelPosition(TLabelPosition::lpTopCenter);
  return spin;
}

// Fires the arrow's repeats when the test says so.
class ManualTimer final : public RepeatTimer {
 public:
  static constexpr int kNone = -1;
  // Start only records the interval and Stop clears it, so `pending` tells the test whether a
  // repeat is scheduled and after how long, without real time passing.
  void Start(int intervalMs) override { pending = intervalMs; }
  void Stop() override { pending = kNone; }
  // ASSERT_NE returns from Fire only, so the test goes on after a failed check; clearing `pending`
  // before OnFire lets an interval that OnFire starts again (100 after the first 400) show in
  // `pending`.
  void Fire() {
    ASSERT_NE(pending, kNone) << "no shot pending";
    pending = kNone;
    OnFire();
  }
  int pending = kNone;  // the interval of the shot waiting
};

// The parameter is the decimal separator in force, u'.' or u',', and each test runs once with
// each.
class SpinEditTest : public testing::TestWithParam<char16_t> {
 protected:
  void SetUp() override {
    const bool comma = GetParam() == u',';
    // The separator that is not the parameter goes in the second field; the thousands-separator
    // test reads it back through Regional() and types it.
    SetRegional({comma ? u',' : u'.', comma ? u'.' : u','});
    group = MakeGroupSurface();
    // A second focusable widget, so that tests can move the focus out of the box and see what
    // leaving does to the text.
    other = new QLineEdit(group.get());
    other->setGeometry(3, 100, 81, 21);
    spin = MakeFrequencyBox(*group);
    // Each change report is stored with the value the box reads at that moment, so tests can
    // compare the whole sequence of values.
    spin->OnChange = [this](QObject* sender) {
      EXPECT_EQ(sender, spin);
      changes.push_back(spin->FloatValue());
    };
  }
  // The regional settings are process-wide, so they go back to the defaults and do not leak into
  // later tests.
  void TearDown() override { SetRegional({}); }

  // Shows the box with the focus in it and the caret at `caret`.
  void FocusAt(int caret) {
    group->show();
    // setFocus only takes effect in an active window, hence the wait before it.
    group->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(group.get()));
    // MouseFocusReason, because entering by Tab would select all the text and the caret would then
    // not be where the tests expect.
    spin->setFocus(Qt::MouseFocusReason);
    spin->setCursorPosition(caret);
  }

  QString Sep() const { return QString(QChar(GetParam())); }
  // A text written with '.' for the decimal separator in force.
  QString T(const char* text) const { return QString::fromLatin1(text).replace(u'.', QChar(GetParam())); }
  // A key that types `c`, for any character a keyboard layout can produce.
  void Type(QChar c) {
    // Key_unknown with a text makes the box judge the character alone, as it would a character
    // coming from a keyboard layout with no key code of its own.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(spin, &press);
  }
  void TypeSeparator() { Type(QChar(GetParam())); }

  // Counts the box's alert beeps, which is how a refused character shows.
  AlertRecorder beeper;
  std::unique_ptr<QWidget> group;
  QLineEdit* other = nullptr;
  TAdvSpinEdit* spin = nullptr;
  std::vector<long double> changes;
};

TEST_P(SpinEditTest, StartsWithTheFormattedValueAndNoChangeReported) {
  EXPECT_EQ(spin->text(), T("110.000"));
  EXPECT_EQ(spin->FloatValue(), 110.0L);
  // Setting a value whose formatted text is already shown must not fire OnChange.
  spin->SetFloatValue(110.0L);  // the same text: nothing to report
  EXPECT_TRUE(changes.empty());
}

TEST_P(SpinEditTest, TypingIntoAnEmptyBoxReportsEveryCharacterAndLeavingRewrites) {
  FocusAt(0);
  spin->selectAll();
  // Empty text reads as 0, so the delete is reported once, with 0.
  QTest::keyClick(spin, Qt::Key_Delete);
  ASSERT_EQ(spin->text(), QString());
  EXPECT_EQ(changes, std::vector<long double>{0.0L});
  changes.clear();
  // Each character typed is reported with the value of the text so far: 4, then 44, then 440.
  for (char c : {'4', '4', '0'}) Type(QChar(c));
  EXPECT_EQ(changes, (std::vector<long double>{4.0L, 44.0L, 440.0L}));
  other->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(spin->text(), T("440.000"));
  // Three entries after the typing plus one for leaving: rewriting "440" as "440.000" is reported
  // as a change.
  EXPECT_EQ(changes.size(), 4u);
  EXPECT_EQ(beeper.beeps, 0);
}

TEST_P(SpinEditTest, EmptyTextStaysEmptyWhenLeaving) {
  FocusAt(0);
  spin->clear();
  changes.clear();
  // Unlike "440", an empty text is not rewritten on leaving and nothing is reported.
  other->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(spin->text(), QString());
  EXPECT_TRUE(changes.empty());
}

TEST_P(SpinEditTest, ReadingTextThatIsNoNumber) {
  struct Case {
    QString text;
    long double value;
  };
  // Blank text or a separator alone reads 0, text that does not parse reads the minimum 1, and
  // surrounding spaces are ignored; 2.5e400 lies above the largest double and is expected back as
  // the long double literal.
  for (const Case& c : {Case{"", 0.0L}, Case{"   ", 0.0L}, Case{Sep(), 0.0L}, Case{QStringLiteral("\u00B2"), 1.0L},
                        Case{"-", 1.0L}, Case{"12a", 1.0L}, Case{T("2.5e400"), 2.5e400L}, Case{T(" -7.25 "), -7.25L}}) {
    spin->setText(c.text);
    EXPECT_EQ(spin->FloatValue(), c.value) << c.text.toStdString();
  }
}

TEST_P(SpinEditTest, StepsAreUnlimitedAndRoundedToThreeDecimals) {
  struct Case {
    const char* from;
    bool up;
    const char* to;
  };
  // The default step is 0.1, with no limit at the minimum of 1 or at any maximum; -0.050 up must
  // give exactly "0.050", so the sum is rounded to the precision before it is written.
  for (const Case& c :
       {Case{"0.000", false, "-0.100"}, Case{"1.000", false, "0.900"}, Case{"19999.950", true, "20000.050"},
        Case{"110.000", true, "110.100"}, Case{"-0.050", true, "0.050"}}) {
    spin->setText(T(c.from));
    changes.clear();
    c.up ? spin->StepUp() : spin->StepDown();
    EXPECT_EQ(spin->text(), T(c.to)) << c.from;
    // Each step is reported once, even where the length of the text changes.
    EXPECT_EQ(changes.size(), 1u) << c.from;
  }
}

TEST_P(SpinEditTest, StepsKeepTheCaretOnItsDigitAndAnUpwardStepSelectsToTheEndWhenTheLengthChanged) {
  struct Case {
    const char* from;
    int caret;
    bool up;
    const char* to;
    int selectionStart, selectionLength;
  };
  // For example, "-0.050" with the caret at 3 goes up to "0.050", one character shorter, and the
  // selection "050" runs from index 2 to the end; a step down that changes the length, as from
  // "0.000", leaves only a caret.
  for (const Case& c : {Case{"0.000", 2, false, "-0.100", 3, 0}, Case{"-0.050", 3, true, "0.050", 2, 3},
                        Case{"9.950", 1, true, "10.050", 1, 5}, Case{"10.050", 1, false, "9.950", 1, 0},
                        Case{"110.000", 2, true, "110.100", 2, 0}}) {
    spin->setText(T(c.from));
    spin->setCursorPosition(c.caret);
    c.up ? spin->StepUp() : spin->StepDown();
    EXPECT_EQ(spin->text(), T(c.to)) << c.from;
    // With nothing selected the caret counts as a selection of length 0 at its position.
    const int start = spin->hasSelectedText() ? spin->selectionStart() : spin->cursorPosition();
    EXPECT_EQ(start, c.selectionStart) << c.from;
    EXPECT_EQ(spin->selectedText().size(), c.selectionLength) << c.from;
  }
}

TEST_P(SpinEditTest, CaretRightOfThreeDecimalsRefusesCharactersWithABeep) {
  FocusAt(7);  // "110.000" with the caret after the last digit
  Type(QChar('5'));
  EXPECT_EQ(spin->text(), T("110.000"));
  EXPECT_EQ(beeper.beeps, 1);
  QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);  // refused as a character, so no paste
  EXPECT_EQ(beeper.beeps, 2);
  QTest::keyClick(spin, Qt::Key_Backspace);  // still allowed
  // Backspace takes the last digit even with the caret right of three decimals.
  EXPECT_EQ(spin->text(), T("110.00"));
  spin->setText(T("110.000"));
  spin->setCursorPosition(3);  // just before the separator
  Type(QChar('5'));
  // Before the separator a digit goes into the whole part, with no beep.
  EXPECT_EQ(spin->text(), T("1105.000"));
  EXPECT_EQ(beeper.beeps, 2);
}

TEST_P(SpinEditTest, DecimalSeparatorOnlyOnceUnlessItReplacesTheWholeText) {
  FocusAt(1);
  // A second separator at caret 1 is refused with a beep, because the text already has one.
  TypeSeparator();
  EXPECT_EQ(spin->text(), T("110.000"));
  EXPECT_EQ(beeper.beeps, 1);
  spin->selectAll();
  TypeSeparator();
  // With the whole text selected, the separator replaces it and the text is the separator alone,
  // which reads 0.
  EXPECT_EQ(spin->text(), Sep());
  EXPECT_EQ(spin->FloatValue(), 0.0L);
}

TEST_P(SpinEditTest, ThousandsSeparatorTypesTheDecimalSeparator) {
  FocusAt(0);
  spin->setText(QStringLiteral("110"));
  spin->setCursorPosition(3);
  // The thousands separator is taken as the decimal separator, giving "110" followed by the
  // separator, which still reads 110.
  Type(QChar(Regional().thousandsSeparator));
  EXPECT_EQ(spin->text(), T("110."));
  EXPECT_EQ(spin->FloatValue(), 110.0L);
}

TEST_P(SpinEditTest, SignsNeverChangeTheTextAndBeepOnlyWhereEverythingIsRefused) {
  FocusAt(0);
  for (char sign : {'+', '-'}) {
    spin->setCursorPosition(0);
    // A sign at the start is dropped silently: no change and no beep.
    Type(QChar(sign));
    EXPECT_EQ(spin->text(), T("110.000"));
    EXPECT_EQ(beeper.beeps, 0) << sign;
  }
  spin->setCursorPosition(7);
  // Right of three decimals every character is refused, signs too, so each sign beeps there.
  Type(QChar('-'));
  Type(QChar('+'));
  EXPECT_EQ(spin->text(), T("110.000"));
  EXPECT_EQ(beeper.beeps, 2);
}

TEST_P(SpinEditTest, LettersAndDateOrTimeSeparatorsAreRefusedAndOtherScriptsDigitsTypeButReadAsMinValue) {
  FocusAt(0);
  spin->clear();
  // One beep per refused character: three.
  for (char refused : {'a', '/', ':'}) Type(QChar(refused));
  EXPECT_EQ(beeper.beeps, 3);
  EXPECT_EQ(spin->text(), QString());
  Type(QChar(0x0663));  // ARABIC-INDIC DIGIT THREE
  EXPECT_EQ(spin->text(), QStringLiteral("\u0663"));
  // The Arabic-Indic digit is accepted as typed, but the text does not parse, so it reads as the
  // minimum 1.
  EXPECT_EQ(spin->FloatValue(), 1.0L);
  Type(QChar(0x00BD));  // the vulgar fractions are no digits here
  EXPECT_EQ(beeper.beeps, 4);
}

TEST_P(SpinEditTest, PasteIsTriedOutFirst) {
  FocusAt(0);
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText(QStringLiteral("abc"));
  // A clipboard that would not give a number is refused without a beep, unlike a refused typed
  // character.
  QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(spin->text(), T("110.000"));
  EXPECT_EQ(beeper.beeps, 0);
  clipboard->setText(QStringLiteral("2"));
  spin->setCursorPosition(0);
  QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(spin->text(), T("2110.000"));
  // The pasted "2" goes in at the caret, and the caret ends after it.
  EXPECT_EQ(spin->cursorPosition(), 1);
  clipboard->setText(T("1.5e400"));
  spin->selectAll();
  // Shift+Insert pastes just as Ctrl+V does.
  QTest::keyClick(spin, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(spin->text(), T("1.5e400"));
  EXPECT_EQ(spin->selectedText(), T("1.5e400"));  // it replaced a selection
  EXPECT_EQ(spin->FloatValue(), 1.5e400L);
}

TEST_P(SpinEditTest, KeysStepAndPutTheCaretBack) {
  FocusAt(2);
  // Up steps by 0.1 and puts the caret back at 2.
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_EQ(spin->text(), T("110.100"));
  EXPECT_EQ(spin->cursorPosition(), 2);
  // PageUp and PageDown step by 1.
  QTest::keyClick(spin, Qt::Key_PageUp);
  EXPECT_EQ(spin->text(), T("111.100"));
  QTest::keyClick(spin, Qt::Key_PageDown);
  QTest::keyClick(spin, Qt::Key_Down);
  EXPECT_EQ(spin->text(), T("110.000"));
  changes.clear();
  // Return on its own neither steps nor reports a change.
  QTest::keyClick(spin, Qt::Key_Return);
  EXPECT_TRUE(changes.empty());
  QTest::keyClick(spin, Qt::Key_Return, Qt::ControlModifier);
  // The check comes after processEvents, so a step that Ctrl+Return posts instead of doing at once
  // still counts.
  QCoreApplication::processEvents();
  EXPECT_EQ(spin->text(), T("110.100"));
  EXPECT_EQ(beeper.beeps, 0);
}

TEST_P(SpinEditTest, WheelNotchesStepWithCarryOver) {
  // 120 is one wheel notch; the two halves of 60 carry over into one more notch, so four events
  // make three steps, from 110.000 to 110.300, with three reports.
  Wheel(*spin, 120);
  Wheel(*spin, 60);
  Wheel(*spin, 60);
  Wheel(*spin, 120);
  EXPECT_EQ(spin->text(), T("110.300"));
  EXPECT_EQ(changes.size(), 3u);
}

TEST_P(SpinEditTest, EnteringByKeyboardSelectsAllAClickLeavesTheCaret) {
  group->show();
  group->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(group.get()));
  other->setFocus(Qt::OtherFocusReason);
  // Entering by Tab selects the whole text.
  spin->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(spin->selectedText(), spin->text());
  other->setFocus(Qt::OtherFocusReason);
  // A click that enters the box leaves a caret and no selection.
  QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  EXPECT_TRUE(spin->hasFocus());
  EXPECT_FALSE(spin->hasSelectedText());
}

TEST_P(SpinEditTest, ArrowHeldRepeatsAfter400msThenEvery100msWhileOverIt) {
  FocusAt(0);
  other->setFocus(Qt::OtherFocusReason);
  TAdvTimerSpeedButton& up = spin->Button().UpButton();
  auto owned = std::make_unique<ManualTimer>();
  ManualTimer& timer = *owned;
  // The arrow takes ownership of the timer; `timer` stays usable because the arrow keeps it alive
  // for the rest of the test.
  up.SetRepeatTimer(std::move(owned));
  const QPoint centre(up.width() / 2, up.height() / 2);
  QTest::mousePress(&up, Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_EQ(spin->selectedText(), spin->text());  // the press moved the focus in
  // The press itself does not step; it schedules the first repeat 400 ms ahead.
  EXPECT_EQ(timer.pending, 400);
  EXPECT_TRUE(changes.empty());
  // Each shot steps once and schedules the next one 100 ms ahead: two shots take 110.000 to
  // 110.200.
  timer.Fire();
  EXPECT_EQ(timer.pending, 100);
  timer.Fire();
  EXPECT_EQ(spin->text(), T("110.200"));
  EXPECT_EQ(timer.pending, 100);
  DragTo(up, QPoint(-30, centre.y()));  // off the arrow the repeats pause
  // Off the arrow a shot does not step, but the repeats go on: the shot after the drag back steps
  // again.
  timer.Fire();
  EXPECT_EQ(changes.size(), 2u);
  DragTo(up, centre);
  timer.Fire();
  EXPECT_EQ(changes.size(), 3u);
  QTest::mouseRelease(&up, Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_EQ(changes.size(), 4u);  // one more for the release over the arrow
  // The release stops the repeats.
  EXPECT_EQ(timer.pending, ManualTimer::kNone);
}

// The arrow's own timer, not a hand-driven one: holding the arrow steps.
TEST(SpinArrowTimer, HeldArrowStepsOnItsOwnTimer) {
  // No fixture here, so the default regional settings are set by hand.
  SetRegional({});
  const std::unique_ptr<QWidget> group = MakeGroupSurface();
  TAdvSpinEdit* spin = MakeFrequencyBox(*group);
  int changes = 0;
  spin->OnChange = [&changes](QObject*) { ++changes; };
  TAdvTimerSpeedButton& up = spin->Button().UpButton();
  const QPoint centre(up.width() / 2, up.height() / 2);
  QTest::mousePress(&up, Qt::LeftButton, Qt::NoModifier, centre);
  // Waits up to 10 s for two repeats of the arrow's own timer.
  EXPECT_TRUE(QTest::qWaitFor([&changes] { return changes >= 2; }, 10000));
  QTest::mouseRelease(&up, Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_GE(changes, 3);  // the repeats and the release
}

TEST_P(SpinEditTest, ClickOnEachArrowStepsOnce) {
  // A click without focus or a held press steps once, on the release.
  QTest::mouseClick(&spin->Button().UpButton(), Qt::LeftButton);
  EXPECT_EQ(spin->text(), T("110.100"));
  QTest::mouseClick(&spin->Button().DownButton(), Qt::LeftButton);
  QTest::mouseClick(&spin->Button().DownButton(), Qt::LeftButton);
  EXPECT_EQ(spin->text(), T("109.900"));
}

TEST_P(SpinEditTest, LayoutOfArrowsTextAndCaption) {
  group->show();
  // In the 81 by 21 box the 15 by 17 arrows sit 2 pixels in from the top and from the right edge
  // (64 + 15 = 79); the up arrow is 8 pixels high and the down arrow 9.
  EXPECT_EQ(spin->Button().geometry(), QRect(64, 2, 15, 17));
  EXPECT_EQ(spin->Button().UpButton().geometry(), QRect(0, 0, 15, 8));
  EXPECT_EQ(spin->Button().DownButton().geometry(), QRect(0, 8, 15, 9));
  // Text never runs under the arrows: a long text leaves their pixels alone.
  const QImage arrows = Pixels(*spin).copy(64, 2, 15, 17);
  // The text is longer than the box can show, with the caret at its start so it is drawn from the
  // left.
  spin->setText(QStringLiteral("888888888888888888888888"));
  spin->setCursorPosition(0);
  EXPECT_EQ(Pixels(*spin).copy(64, 2, 15, 17), arrows);
  const QLabel* label = spin->Label();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Freq (Hz)"));
  // The caption is a sibling in the group, not a child of the box, so it can sit outside the box's
  // rectangle.
  EXPECT_EQ(label->parentWidget(), group.get());
  // The caption sits 4 pixels above the box's top at y 32 and is centred on the box's width of 81
  // from its x of 3.
  EXPECT_EQ(label->y(), 32 - label->height() - 4);
  EXPECT_EQ(label->x(), 3 + (81 - label->width()) / 2);
  spin->move(10, 40);
  // The caption follows the box when it moves.
  EXPECT_EQ(label->y(), 40 - label->height() - 4);
  spin->hide();
  EXPECT_TRUE(label->isHidden());
}

TEST_P(SpinEditTest, DisabledGroupKeepsTheLook) {
  group->show();
  const QImage enabled = Pixels(*spin);
  // Disabling the whole group must not grey the box out.
  group->setEnabled(false);
  EXPECT_EQ(Pixels(*spin), enabled);
}

// A value a setter cannot use is clamped or ignored: the box keeps its
// text readable, takes new values and paints. Each case starts from the window's
// first frequency box showing 110.000.
struct SpinSetterCase {
  const char* name;
  // `apply` gives the setter the odd value and `check` tests what it did, with the change reports
  // collected so far.
  std::function<void(TAdvSpinEdit&)> apply;
  std::function<void(TAdvSpinEdit&, const std::vector<long double>& changes)> check;
};

// gtest prints a parameter through PrintTo, so a failing case is named, not dumped as bytes.
void PrintTo(const SpinSetterCase& c, std::ostream* out) { *out << c.name; }

class SpinSetters : public testing::TestWithParam<SpinSetterCase> {
 protected:
  void SetUp() override {
    // Default regional settings, so the texts in the checks are written with a point.
    SetRegional({});
    group = MakeGroupSurface();
    spin = MakeFrequencyBox(*group);
    spin->OnChange = [this](QObject*) { changes.push_back(spin->FloatValue()); };
  }

  std::unique_ptr<QWidget> group;
  TAdvSpinEdit* spin = nullptr;
  std::vector<long double> changes;
};

TEST_P(SpinSetters, OutOfRangeValuesLeaveAWorkingBox) {
  // Both halves of the case run before the common checks: the box must still take 42 and paint at
  // its full size.
  GetParam().apply(*spin);
  GetParam().check(*spin, changes);
  spin->SetFloatValue(42.0L);
  EXPECT_EQ(spin->FloatValue(), 42.0L);
  EXPECT_EQ(Pixels(*spin).size(), spin->size());
}

INSTANTIATE_TEST_SUITE_P(
    Values, SpinSetters,
    testing::Values(SpinSetterCase{"negative_precision_writes_no_decimals", [](TAdvSpinEdit& s) { s.SetPrecision(-1); },
                               [](TAdvSpinEdit& s, const auto&) {
                                 s.SetFloatValue(110.25L);
                                 // A negative precision writes no decimals: 110.25 is shown as
                                 // "110".
                                 EXPECT_EQ(s.text(), QStringLiteral("110"));
                               }},
                    SpinSetterCase{"huge_precision_is_capped", [](TAdvSpinEdit& s) { s.SetPrecision(INT_MAX); },
                               [](TAdvSpinEdit& s, const auto&) {
                                 s.SetFloatValue(1.5L);
                                 EXPECT_TRUE(s.text().startsWith(QStringLiteral("1.5000")))
                                     << s.text().left(20).toStdString();
                                 // The capped precision keeps the text under 1000 characters and
                                 // still reads back 1.5.
                                 EXPECT_LT(s.text().size(), 1000);
                                 EXPECT_EQ(s.FloatValue(), 1.5L);
                               }},
                    SpinSetterCase{"steps_not_finite_or_negative_ignored",
                               [](TAdvSpinEdit& s) {
                                 // Each ignored value leaves the step at its default 0.1 and the
                                 // page step at 1, which the check then uses.
                                 for (double step : {kNaN, kInf, -kInf, -1.0}) {
                                   s.SetIncrementFloat(step);
                                   s.SetIncrementFloatPage(step);
                                 }
                               },
                               [](TAdvSpinEdit& s, const auto&) {
                                 s.StepUp();
                                 EXPECT_EQ(s.text(), QStringLiteral("110.100"));
                                 QTest::keyClick(&s, Qt::Key_PageUp);
                                 EXPECT_EQ(s.text(), QStringLiteral("111.100"));
                               }},
                    SpinSetterCase{"values_not_finite_ignored",
                               [](TAdvSpinEdit& s) {
                                 for (long double value : {std::numeric_limits<long double>::quiet_NaN(),
                                                           std::numeric_limits<long double>::infinity(),
                                                           -std::numeric_limits<long double>::infinity()}) {
                                   s.SetFloatValue(value);
                                 }
                               },
                               [](TAdvSpinEdit& s, const std::vector<long double>& changes) {
                                 EXPECT_EQ(s.text(), QStringLiteral("110.000"));
                                 // The text stays "110.000" and no change is reported for any of
                                 // the three.
                                 EXPECT_TRUE(changes.empty());
                               }},
                    SpinSetterCase{"label_margins_at_the_int_limits", [](TAdvSpinEdit& s) { s.SetLabelMargin(INT_MIN); },
                               [](TAdvSpinEdit& s, const auto&) {
                                 // The margins at both int limits must still place the label,
                                 // below the box for INT_MIN and above it for INT_MAX.
                                 EXPECT_GT(s.Label()->y(), s.y());  // a negative margin puts it below the box
                                 s.SetLabelMargin(INT_MAX);
                                 EXPECT_LT(s.Label()->y(), s.y());
                               }},
                    SpinSetterCase{"label_position_outside_the_enumeration_ignored",
                               [](TAdvSpinEdit& s) { s.SetLabelPosition(static_cast<TLabelPosition>(9)); },
                               [](TAdvSpinEdit& s, const auto&) {
                                 EXPECT_EQ(s.Label()->x(), 3 + (81 - s.Label()->width()) / 2);
                               }}),
    [](const testing::TestParamInfo<SpinSetterCase>& p) { return p.param.name; });

// The two runs are named "point" and "comma" after the decimal separator.
INSTANTIATE_TEST_SUITE_P(Separators, SpinEditTest, testing::Values(u'.', u','),
                         [](const testing::TestParamInfo<char16_t>& p) { return p.param == u'.' ? "point" : "comma"; });

}  // namespace
