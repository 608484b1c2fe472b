// The spin box: reading and writing the number text, steps, the typed
// character filter, the paste trial, focus and layout.
#include "TAdvSpinEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "Alerts.h"
#include "NumberSyntax.h"
#include "RegionalSettings.h"
#include "SteadyLook.h"
#include "TAdvSpinButton.h"
#include "WidgetAccessibility.h"

namespace {

// PlaceButton insets the arrow pair by this many pixels from the right, top and bottom edges.
constexpr int kFrame = 2;  // the edit's border; the arrows sit inside it
constexpr char16_t kBackspace = 0x08;
constexpr char16_t kEscape = 0x1B;
constexpr char16_t kCarriageReturn = 0x0D;
// TypedCharacter maps Ctrl plus a letter to the letter's place in the alphabet, so Ctrl+V (the
// 22nd letter) arrives as 0x16, and TypeCharacter switches on these codes.
constexpr char16_t kCtrlA = 0x01, kCtrlC = 0x03, kCtrlV = 0x16, kCtrlX = 0x18, kCtrlZ = 0x1A;

// Copies the QString's UTF-16 code units, since ParseNumber takes a std::u16string.
std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

// True for empty text and for text made only of spaces and control characters, so both "" and "  "
// read as 0 in FloatValue.
bool IsBlank(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() > u' ') return false;
  }
  return true;
}

// ASCII digits, and beyond ASCII every digit, letter-number or other number
// except the vulgar fractions.
bool IsNumberCharacter(QChar c) {
  if (c >= u'0' && c <= u'9') return true;
  // Every other ASCII character is refused here; AcceptsChar admits the separators and signs on
  // its own terms.
  if (c.unicode() <= 0x7F || (c.unicode() >= 0xBC && c.unicode() <= 0xBE)) return false;
  const QChar::Category category = c.category();
  return category == QChar::Number_DecimalDigit || category == QChar::Number_Letter || category == QChar::Number_Other;
}

// The character a key press types, control characters included (Ctrl+V is
// U+0016 whatever the platform puts into the event's text).
std::optional<QChar> TypedCharacter(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if ((modifiers & Qt::ControlModifier) != 0 && (modifiers & Qt::AltModifier) == 0 && event.key() >= Qt::Key_A &&
      event.key() <= Qt::Key_Z) {
    // Key_A..Key_Z give 1..26; for example Key_V - Key_A + 1 = 22 = kCtrlV.
    return QChar(static_cast<char16_t>(event.key() - Qt::Key_A + 1));
  }
  if (event.key() == Qt::Key_Backspace) return QChar(kBackspace);
  if (event.key() == Qt::Key_Escape) return QChar(kEscape);
  // Only a single printable character typed without Ctrl or Alt counts; 0x7F and keys with empty
  // text, such as arrows and Home, fall through to nullopt.
  const QString text = event.text();
  if (text.size() == 1 && text[0].unicode() >= u' ' && text[0].unicode() != 0x7F &&
      (modifiers & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
    return text[0];
  }
  return std::nullopt;
}

// A step the value can take: a negative one would turn the arrows round, and
// one that is not finite would leave text that reads as no number.
bool IsUsableStep(double step) { return std::isfinite(step) && step >= 0; }

// Lets SetLabelPosition reject a TLabelPosition cast from an int outside the two enumerators.
bool IsEnumerator(TLabelPosition position) {
  return position == TLabelPosition::lpLeftTop || position == TLabelPosition::lpTopCenter;
}

}  // namespace

TAdvSpinEdit::TAdvSpinEdit(QWidget* parent) : QLineEdit(parent), FButton(new TAdvSpinButton(this)) {
  AttachAccessibility(*this);
  setText(QStringLiteral("0"));
  // Keeps the text from running under the arrows, which PlaceButton lays over the right edge.
  setTextMargins(0, 0, kArrowWidth, 0);
  setAcceptDrops(false);  // text arrives by typing or by the checked paste only
  KeepLookWhenDisabled(*this);
  HideFocusFrame(*this);
  FButton->OnArrowPress = [this](QObject*) { ArrowPressed(); };
  FButton->OnUpClick = [this](QObject*) { StepUp(); };
  FButton->OnDownClick = [this](QObject*) { StepDown(); };
  // Runs for every change of the text, including those from SetFloatValue, so OnChange fires
  // before OnUpClick or OnDownClick in StepUp and StepDown.
  connect(this, &QLineEdit::textChanged, this, [this] {
    NotifyValueChanged(*this, static_cast<double>(FloatValue()));
    if (OnChange) OnChange(this);
  });
  PlaceButton();
}

// --- The value --------------------------------------------------------------

long double TAdvSpinEdit::FloatValue() const {
  const QString current = text();
  if (IsBlank(current)) return 0.0L;
  // Text that ParseNumber rejects reads as FMinValue, so with MinValue 20 such text reads 20.
  const std::optional<long double> value = ParseNumber(ToU16(current), Regional().decimalSeparator);
  return value ? *value : static_cast<long double>(FMinValue);
}

void TAdvSpinEdit::SetFloatValue(long double value) {
  if (!std::isfinite(value)) return;
  const QString formatted = QString::fromStdU16String(FormatFixed(value, FPrecision, Regional().decimalSeparator));
  // setText moves the caret to the end, so a write that would not change the text is skipped and
  // leaves the caret and selection where they are.
  if (formatted != text()) setText(formatted);
}

// For example, -3 becomes 0 and 1000 becomes kMaxPrecision, which is 308 + 15 = 323.
void TAdvSpinEdit::SetPrecision(int precision) { FPrecision = std::clamp(precision, 0, kMaxPrecision); }

void TAdvSpinEdit::SetIncrementFloat(double step) {
  // A refused step leaves the previous one in place, without any signal.
  if (IsUsableStep(step)) FIncrementFloat = step;
}

void TAdvSpinEdit::SetIncrementFloatPage(double step) {
  if (IsUsableStep(step)) FIncrementFloatPage = step;
}

// --- Selection --------------------------------------------------------------

TAdvSpinEdit::Selection TAdvSpinEdit::CurrentSelection() const {
  // The selection as start and length; with nothing selected it is the caret position with length
  // 0.
  if (hasSelectedText()) return {selectionStart(), static_cast<int>(selectedText().size())};
  return {cursorPosition(), 0};
}

void TAdvSpinEdit::Select(Selection selection) {
  const int length = static_cast<int>(text().size());
  // The text may have shrunk since the selection was taken: on "9.5", start 3 with length 2 clamps
  // to extent 0, leaving the caret at 3.
  const int start = std::clamp(selection.start, 0, length);
  const int extent = std::clamp(selection.length, 0, length - start);
  if (extent > 0) {
    setSelection(start, extent);
  } else {
    deselect();
    setCursorPosition(start);
  }
}

// --- Steps ------------------------------------------------------------------

void TAdvSpinEdit::Step(double increment, bool extendSelection) {
  const Selection before = CurrentSelection();
  const QString old = text();
  // FloatValue is read again here, so unparsable text steps from MinValue.
  SetFloatValue(FloatValue() + increment);
  const QString now = text();
  Selection after = before;
  // Keep the caret on the same digit when a minus sign came or went.
  if (old.contains(u'-') && !now.contains(u'-')) --after.start;
  if (!old.contains(u'-') && now.contains(u'-')) ++after.start;
  Select(after);
  // Only StepUp extends. With step 1 and Precision 0, "9" with the caret at 0 becomes "10", and
  // 0..2 is selected.
  if (extendSelection && now.size() != old.size()) {
    after.start = std::clamp(after.start, 0, static_cast<int>(now.size()));
    Select({after.start, static_cast<int>(now.size()) - after.start});
  }
}

void TAdvSpinEdit::StepUp() {
  // OnUpClick runs after the text and OnChange, so the handler sees the new value.
  Step(FIncrementFloat, true);
  if (OnUpClick) OnUpClick(this);
}

void TAdvSpinEdit::StepDown() {
  Step(-FIncrementFloat, false);
  if (OnDownClick) OnDownClick(this);
}

// --- Keys and typed characters ---------------------------------------------

void TAdvSpinEdit::keyPressEvent(QKeyEvent* event) {
  // Up, Down and the page keys put this selection back afterwards, which overrides the caret shift
  // Step made for a sign.
  const Selection before = CurrentSelection();
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  const auto restoreAfter = [&](auto&& action) {
    action();
    Select(before);
    event->accept();
  };
  switch (event->key()) {
    case Qt::Key_Up: return restoreAfter([this] { StepUp(); });
    case Qt::Key_Down: return restoreAfter([this] { StepDown(); });
    // Page steps use FIncrementFloatPage and raise neither OnUpClick nor OnDownClick.
    case Qt::Key_PageUp: return restoreAfter([this] { SetFloatValue(FloatValue() + FIncrementFloatPage); });
    case Qt::Key_PageDown: return restoreAfter([this] { SetFloatValue(FloatValue() - FIncrementFloatPage); });
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return restoreAfter([&] {
        // Ctrl+Enter posts a plain Up press, so the step happens later through the Key_Up branch.
        // A plain Enter does nothing, and QLineEdit never sees either.
        if (control) QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
      });
    case Qt::Key_Delete:
      // After an unmodified Delete, the caret returns to where it was, clamped to the shorter
      // text; Delete with modifiers falls through to QLineEdit.
      if (event->modifiers() == Qt::NoModifier) return restoreAfter([&] { QLineEdit::keyPressEvent(event); });
      break;
    default: break;
  }
  if (const std::optional<QChar> character = TypedCharacter(*event)) {
    // Control characters such as Ctrl+C also go this way, so QLineEdit's own handling of those
    // keys never runs.
    TypeCharacter(*character);
    event->accept();
    return;
  }
  // Ctrl+V never gets here, because TypedCharacter has already turned it into 0x16.
  if (event->matches(QKeySequence::Paste)) {  // Shift+Insert
    TryPaste(QClipboard::Clipboard);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TAdvSpinEdit::TypeCharacter(QChar character) {
  if (character == u'+' || character == u'-') {
    // Signs never change the text; they only beep where every character
    // would be refused.
    QChar empty(u'\0');
    // AcceptsChar takes the character by reference, hence the locals. The NUL probe passes the
    // character-class test, so it is refused only by the full-decimals rule. The '-' probe can
    // differ only in a subclass whose AcceptsChar judges '-' otherwise.
    bool refused = !AcceptsChar(empty);
    QChar minus(u'-');
    if (!refused && character == u'-') refused = !AcceptsChar(minus);
    if (refused) Alerts().Beep();
    return;
  }
  // AcceptsChar refuses a carriage return, so returning here drops it without a beep.
  if (character == kCarriageReturn) return;
  // AcceptsChar may have rewritten the character, so the insert below uses the replacement.
  if (!AcceptsChar(character)) {
    Alerts().Beep();
    return;
  }
  switch (character.unicode()) {
    case kBackspace: backspace(); break;
    case kCtrlA: selectAll(); break;
    case kCtrlC: copy(); break;
    case kCtrlV: TryPaste(QClipboard::Clipboard); break;
    case kCtrlX: cut(); break;
    case kCtrlZ: undo(); break;
    default:
      // Accepted control codes not listed above, such as Escape, insert nothing.
      if (character.unicode() >= u' ') insert(QString(character));
      break;
  }
}

bool TAdvSpinEdit::AcceptsChar(QChar& character) {
  const RegionalSettings& regional = Regional();
  const char16_t c = character.unicode();
  const bool acceptable = c == regional.decimalSeparator || c == regional.thousandsSeparator ||
                          IsNumberCharacter(character) || c == u'+' || c == u'-' || (c < u' ' && c != kCarriageReturn);
  if (!acceptable) return false;
  // Escape and Backspace skip the position rules, so Backspace still works when every decimal is
  // present.
  if (c == kEscape || c == kCarriageReturn || c == kBackspace) return true;
  // Where the thousands separator is ',' and the decimal separator is '.', a typed ',' is inserted
  // as '.'.
  if (c == regional.thousandsSeparator) character = QChar(regional.decimalSeparator);
  const QString current = text();
  // On "12.5" with '.', indexOf gives 2, so separatorAt is 3; without a separator, -1 + 1 gives 0.
  const int separatorAt = static_cast<int>(current.indexOf(QChar(regional.decimalSeparator))) + 1;  // 1-based, 0: none
  if (character == QChar(regional.decimalSeparator)) {
    const bool wholeTextSelected = selectedText().size() == current.size();
    // A second separator is refused unless the whole text is selected and so would be replaced.
    if (!wholeTextSelected && separatorAt > 0) return false;
  }
  // All decimals present and the caret right of the separator: nothing more.
  if (separatorAt > 0 && !hasSelectedText() && cursorPosition() >= separatorAt &&
      current.size() >= separatorAt + FPrecision) {
    return false;
  }
  return true;
}

// --- Clipboard --------------------------------------------------------------

void TAdvSpinEdit::TryPaste(QClipboard::Mode mode) {
  const QString pasted = QApplication::clipboard()->text(mode);
  if (pasted.isEmpty()) return;
  const Selection selection = CurrentSelection();
  QString result = text();
  // Builds the text the paste would produce, so the trial sees the selection replaced.
  result.replace(selection.start, selection.length, pasted);
  if (!ParseNumber(ToU16(result), Regional().decimalSeparator)) return;  // silently refused
  // The real insert replaces the selection in the same way the trial did.
  insert(pasted);
  // A replaced selection leaves the pasted text selected: "123" with "2" selected, pasting "45",
  // gives "1453" with 1..3 selected.
  if (selection.length > 0) Select({selection.start, static_cast<int>(pasted.size())});
}

void TAdvSpinEdit::mouseReleaseEvent(QMouseEvent* event) {
  // A middle click pastes the primary selection through the same trial, but only on platforms that
  // have one.
  if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
    TryPaste(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void TAdvSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
  QPointer<QMenu> menu = createStandardContextMenu();
  for (QAction* action : menu->actions()) {
    if (action->objectName() != QLatin1String("edit-paste")) continue;
    // Drops the standard paste connection so that the menu's Paste also goes through the trial.
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, this, [this] { TryPaste(QClipboard::Clipboard); });
  }
  menu->exec(event->globalPos());
  // The QPointer turns null if the menu is destroyed while exec runs, and deleting null does
  // nothing.
  delete menu;
}

// --- Focus and wheel --------------------------------------------------------

void TAdvSpinEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  const Qt::FocusReason reason = event->reason();
  // A click into the text leaves the caret where clicked; any other way in
  // (keyboard, an arrow) selects the whole text. A press on the arrows also
  // gives the focus "by mouse", so that case is settled by whichever of the
  // two receives the press.
  FMouseEntryPending = reason == Qt::MouseFocusReason;
  // Focus that comes back from another window or from a closed popup keeps the caret and selection
  // as they were.
  if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
    selectAll();
  }
}

void TAdvSpinEdit::mousePressEvent(QMouseEvent* event) {
  // A press in the text settles a mouse entry: the caret stays where the press put it.
  FMouseEntryPending = false;
  QLineEdit::mousePressEvent(event);
}

void TAdvSpinEdit::ArrowPressed() {
  if (!hasFocus() && (focusPolicy() & Qt::ClickFocus) != 0) {
    // OtherFocusReason is not one of the excluded reasons, so focusInEvent selects all.
    setFocus(Qt::OtherFocusReason);
  } else if (FMouseEntryPending) {
    selectAll();
  }
  FMouseEntryPending = false;
}

void TAdvSpinEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  // Leaving for another window or a popup keeps the text as typed. Otherwise the text is rewritten
  // by the standard formatter; unparsable text becomes MinValue, and blank text becomes 0.
  if (!text().isEmpty()) SetFloatValue(FloatValue());  // the standard form; empty stays empty
}

void TAdvSpinEdit::wheelEvent(QWheelEvent* event) {
  const int notches = FWheelNotches.Take(event->angleDelta().y());
  // Positive notches step up and negative ones step down, each firing OnUpClick or OnDownClick
  // once.
  for (int i = 0; i < notches; ++i) StepUp();
  for (int i = 0; i > notches; --i) StepDown();
  // Accepting the event keeps it from reaching the parent.
  event->accept();
}

// --- Layout -----------------------------------------------------------------

void TAdvSpinEdit::SetLabelCaption(const QString& caption) {
  if (FLabel == nullptr) {
    // The label is made on the parent, outside the box, so resize, move, show and font changes
    // must place it again. The QPointer clears if the label is deleted elsewhere.
    FLabel = new QLabel(parentWidget());
    FLabel->setBuddy(this);
    FLabel->setFont(font());
    FLabel->installEventFilter(this);  // placed again whenever its size changes
    connect(this, &QObject::destroyed, FLabel, &QObject::deleteLater);
    // A child added to a visible parent starts hidden, so the label is shown to match the box.
    if (isVisible()) FLabel->show();
  }
  FLabel->setText(caption);
  FLabel->adjustSize();
  PlaceLabel();
}

void TAdvSpinEdit::SetLabelPosition(TLabelPosition position) {
  // Ignores an out-of-range value and also the current value, so neither moves the label.
  if (!IsEnumerator(position) || position == FLabelPosition) return;
  FLabelPosition = position;
  PlaceLabel();
}

void TAdvSpinEdit::SetLabelMargin(int margin) {
  margin = std::clamp(margin, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (margin == FLabelMargin) return;
  FLabelMargin = margin;
  PlaceLabel();
}

void TAdvSpinEdit::PlaceLabel() {
  if (FLabel == nullptr) return;
  // A box at (10, 50), 100 wide, with a 40×14 label and margin 4, gives top 32; lpTopCenter puts
  // left at 10 + 30 = 40, and lpLeftTop at 10.
  const int top = y() - FLabel->height() - FLabelMargin;
  const int left = FLabelPosition == TLabelPosition::lpTopCenter ? x() + (width() - FLabel->width()) / 2 : x();
  FLabel->move(left, top);
}

void TAdvSpinEdit::PlaceButton() {
  // A 100×22 box gets arrows at x 83, y 2, 15 wide and 18 high.
  FButton->setGeometry(width() - kFrame - kArrowWidth, kFrame, kArrowWidth, height() - 2 * kFrame);
}

void TAdvSpinEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceButton();
  PlaceLabel();
}

void TAdvSpinEdit::moveEvent(QMoveEvent* event) {
  QLineEdit::moveEvent(event);
  PlaceLabel();
}

void TAdvSpinEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange && FLabel != nullptr) {
    FLabel->setFont(font());
    FLabel->adjustSize();
    PlaceLabel();
  }
}

void TAdvSpinEdit::showEvent(QShowEvent* event) {
  QLineEdit::showEvent(event);
  PlaceButton();
  PlaceLabel();
}

bool TAdvSpinEdit::eventFilter(QObject* watched, QEvent* event) {
  // The top depends on the label's height, so a label that resizes, for example after new text, is
  // placed again.
  if (watched == FLabel && event->type() == QEvent::Resize) PlaceLabel();
  return QLineEdit::eventFilter(watched, event);
}

void TAdvSpinEdit::setVisible(bool visible) {
  QLineEdit::setVisible(visible);
  // The label shows and hides with the box.
  if (FLabel != nullptr) FLabel->setVisible(visible);
}
