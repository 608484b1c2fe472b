// The level slider's geometry, painting and input.
#include "TVrTrackBar.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#include "DevicePixels.h"
#include "ProgramCursors.h"
#include "Rounding.h"
#include "TickScale.h"
#include "WidgetAccessibility.h"

namespace {

// Tick lengths in logical pixels: long ticks mark MinValue and MaxValue, short ticks every other
// value. DrawTicks passes them negated for the top or left scale, so both scales point away from
// the gutter.
constexpr int kLongTick = 4;
constexpr int kShortTick = 3;
// Thumb picture columns, by DrawThumb's index: 0 normal, 1 disabled, 2 pressed, 3 under the mouse.
constexpr int kMaxThumbStates = 4;
// SetOrientation swaps width and height, so this size turns into 175 by 45 when the orientation
// changes outside loading.
constexpr QSize kNewTrackBarSize(45, 175);

// Sums are formed in long long and saturate here instead of wrapping: a Position of INT_MAX plus a
// Frequency of 5 gives INT_MAX, which SetPosition then clamps to the range.
int ClampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// Widths may not go below 0, while offsets may go negative; both are bounded by kMaxExtent.
int ClampWidth(int width) { return std::clamp(width, 0, TVrTrackBar::kMaxExtent); }
int ClampOffset(int offset) { return std::clamp(offset, -TVrTrackBar::kMaxExtent, TVrTrackBar::kMaxExtent); }

// Setters use these to ignore values cast into the enum that match none of its named enumerators.
bool IsEnumerator(TVrOrientation o) { return o == TVrOrientation::voVertical || o == TVrOrientation::voHorizontal; }
bool IsEnumerator(TVrProgressStyle s) {
  return s == TVrProgressStyle::psBottomLeft || s == TVrProgressStyle::psTopRight;
}
bool IsEnumerator(TVrTickMarks m) {
  return m == TVrTickMarks::tmNone || m == TVrTickMarks::tmBoth || m == TVrTickMarks::tmBottomRight ||
         m == TVrTickMarks::tmTopLeft;
}

// Every pixel of `color` becomes transparent.
void ClearColor(QImage& image, QRgb color) {
  // Each scan line is read as QRgb, so the image must be 32-bit; LoadThumbImage converts to ARGB32
  // before calling this.
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::replace(line, line + image.width(), color, qRgba(0, 0, 0, 0));
  }
}

// The thumb picture's frame: a black ring and a one-pixel bevel inside it.
constexpr int kThumbFrameDepth = 2;

// Which source pixel device pixel `device` of an enlargement shows, when the
// first and last `edge` source pixels become `line` device pixels each and
// the rest stretches over what is left: the thumb's frame lines keep one
// thickness at any ratio. Too small to hold the edges, it samples evenly.
int SourcePixel(int device, int deviceLength, int sourceLength, int edge, int line) {
  const int edgeLength = edge * line;
  // With no room for both frames, sampling is plain proportional; max(…, 1) avoids dividing by
  // zero.
  if (sourceLength <= 2 * edge || deviceLength <= 2 * edgeLength) {
    return static_cast<int>(static_cast<long long>(device) * sourceLength / std::max(deviceLength, 1));
  }
  if (device < edgeLength) return device / line;
  const int fromEnd = deviceLength - 1 - device;
  if (fromEnd < edgeLength) return sourceLength - 1 - fromEnd / line;
  const long long stretched = static_cast<long long>(device - edgeLength) * (sourceLength - 2 * edge);
  return edge + static_cast<int>(stretched / (deviceLength - 2 * edgeLength));
}

// `source` enlarged (or reduced) to `size`, its frame kept `line` pixels per
// source pixel.
QImage KeepingFrame(const QImage& source, QSize size, int line) {
  // Nearest-pixel copy: each row's source row is computed once, then each column picks its source
  // column by the same rule.
  QImage result(size, source.format());
  for (int y = 0; y < size.height(); ++y) {
    const int sy = SourcePixel(y, size.height(), source.height(), kThumbFrameDepth, line);
    for (int x = 0; x < size.width(); ++x) {
      result.setPixel(x, y, source.pixel(SourcePixel(x, size.width(), source.width(), kThumbFrameDepth, line), sy));
    }
  }
  return result;
}

// Starts from a default bevel, keeps only a lowered outer side with no outline, and removes the
// inner side and its spacing.
TVrBevel GutterFrame() {
  TVrBevel bevel;
  TVrBevel::Side inner = bevel.Inner();
  inner.Style = TVrBevelStyle::bsNone;
  inner.Space = 0;
  TVrBevel::Side outer = bevel.Outer();
  outer.Style = TVrBevelStyle::bsLowered;
  outer.Outline = TVrBevelOutlineStyle::osNone;
  bevel.SetInner(inner);
  bevel.SetOuter(outer);
  return bevel;
}

}  // namespace

TVrTrackBar::TVrTrackBar(QWidget* parent) : TVrCustomImageControl(parent) {
  AttachAccessibility(*this);
  resize(kNewTrackBarSize);
  setMouseTracking(true);
  // No keyboard focus until SetTabStop(true) turns on StrongFocus.
  setFocusPolicy(Qt::NoFocus);
  // A windowed control: on X11 its own window is what the pointer is
  // confined to during a drag.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) setAttribute(Qt::WA_NativeWindow);
  // The bevel's later edits repaint the bar through this OnChange.
  FGutterBevel.Assign(GutterFrame());
  FGutterBevel.OnChange = [this] { Redraw(); };
  // Sets FThumbWidth and FThumbHeight, which every geometry call reads.
  LoadThumbImage();
}

template <class T>
void TVrTrackBar::SetAndRedraw(T& field, const T& value) {
  if (field == value) return;
  field = value;
  Redraw();
}

void TVrTrackBar::SetPosition(int value) {
  // Min is applied first and Max second, so if MinValue exceeds MaxValue (the setters do not
  // prevent this), the result is MaxValue.
  value = std::min(std::max(value, FMinValue), FMaxValue);
  if (value == FPosition) return;
  FPosition = value;
  Redraw();  // the new thumb is on the screen before anyone hears of it
  // Before OnChange, whose handler may move the slider again: the notices
  // then arrive in the order of the moves.
  NotifyValueChanged(*this, FPosition);
  Change();
}

void TVrTrackBar::Change() {
  if (OnChange) OnChange(this);
}

void TVrTrackBar::SetMinValue(int value) {
  if (value == FMinValue) return;
  // Unlike SetMin of the scroll bar, the other bound is left as it is.
  FMinValue = value;
  KeepPositionInRange();
}

void TVrTrackBar::SetMaxValue(int value) {
  if (value == FMaxValue) return;
  FMaxValue = value;
  KeepPositionInRange();
}

// A new range moves the thumb's pixel even when Position stays the same, so the bar repaints in
// both branches.
void TVrTrackBar::KeepPositionInRange() {
  const int clamped = std::min(std::max(FPosition, FMinValue), FMaxValue);
  if (clamped != FPosition) {
    SetPosition(clamped);  // with its redraw and OnChange
  } else {
    Redraw();
  }
}

void TVrTrackBar::SetOrientation(TVrOrientation orientation) {
  if (!IsEnumerator(orientation) || orientation == FOrientation) return;
  FOrientation = orientation;
  // While loading, the stored size is kept as given; otherwise a 45 by 175 bar becomes 175 by 45.
  if (!Loading()) resize(height(), width());
  // The horizontal and vertical pictures are separate resources.
  LoadThumbImage();
  Redraw();
}

void TVrTrackBar::SetThumbStates(int states) {
  // FThumbWidth is the picture width divided by the count of states, so the count must be at least
  // 1.
  states = std::clamp(states, 1, kMaxThumbStates);
  if (states == FThumbStates) return;
  FThumbStates = states;
  LoadThumbImage();
  Redraw();
}

void TVrTrackBar::SetOptions(TVrTrackBarOptions options) {
  // Unknown bits are dropped. Only toThumbOpaque changes the picture, because transparency is
  // applied when the picture is loaded.
  options &= kAllTrackBarOptions;
  if (options == FOptions) return;
  const bool opacityChanged = ((options ^ FOptions) & toThumbOpaque) != 0;
  FOptions = options;
  if (opacityChanged) LoadThumbImage();
  Redraw();
}

void TVrTrackBar::SetStyle(TVrProgressStyle style) {
  if (IsEnumerator(style)) SetAndRedraw(FStyle, style);
}

void TVrTrackBar::SetTickMarks(TVrTickMarks marks) {
  if (IsEnumerator(marks)) SetAndRedraw(FTickMarks, marks);
}

void TVrTrackBar::SetFrequency(int frequency) { SetAndRedraw(FFrequency, std::max(frequency, 1)); }
void TVrTrackBar::SetBorderWidth(int width) { SetAndRedraw(FBorderWidth, ClampWidth(width)); }
void TVrTrackBar::SetGutterWidth(int width) { SetAndRedraw(FGutterWidth, ClampWidth(width)); }
void TVrTrackBar::SetGutterColor(ColorNumber color) { SetAndRedraw(FGutterColor, color); }
void TVrTrackBar::SetTickColor(ColorNumber color) { SetAndRedraw(FTickColor, color); }
void TVrTrackBar::SetScaleOffset(int offset) { SetAndRedraw(FScaleOffset, ClampOffset(offset)); }
void TVrTrackBar::SetFocusColor(ColorNumber color) { SetAndRedraw(FFocusColor, color); }
void TVrTrackBar::SetFocusOffset(int offset) { SetAndRedraw(FFocusOffset, ClampOffset(offset)); }
void TVrTrackBar::SetTabStop(bool tabStop) { setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus); }

// The resource holds the state pictures side by side, each FThumbWidth wide. A missing resource
// leaves a null image and a thumb of size 0.
void TVrTrackBar::LoadThumbImage() {
  QImage picture = QImage(Vertical() ? QStringLiteral(":/VRTB_VERT.xpm") : QStringLiteral(":/VRTB_HORI.xpm"))
                       .convertToFormat(QImage::Format_ARGB32);
  // The transparent colour is the picture's bottom-left pixel.
  if ((FOptions & toThumbOpaque) == 0 && !picture.isNull()) ClearColor(picture, picture.pixel(0, picture.height() - 1));
  FThumbImage = picture;
  FThumbHeight = FThumbImage.height();
  FThumbWidth = FThumbImage.width() / FThumbStates;
  // Invalidates the device-size cache, so DeviceThumbImage rebuilds it for any ratio other than 0.
  FDeviceThumbRatio = 0.0;
}

// Only one scaled copy is cached, keyed by ratio; ratio 1.0 uses the source picture directly.
const QImage& TVrTrackBar::DeviceThumbImage(double ratio) {
  if (ratio == 1.0) return FThumbImage;
  if (ratio == FDeviceThumbRatio) return FDeviceThumbImage;
  // Each state's picture on its own, so that each keeps its frame.
  const QSize state = ToDevice(QSize(FThumbWidth, FThumbHeight), ratio);
  // The layout matches the source, side by side, so DrawThumb selects a state at picture * device
  // width.
  QImage pictures(state.width() * FThumbStates, state.height(), QImage::Format_ARGB32);
  pictures.fill(Qt::transparent);
  if (!FThumbImage.isNull() && !state.isEmpty()) {
    QPainter painter(&pictures);
    // Source mode copies transparent pixels as they are instead of blending them over the
    // transparent fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int s = 0; s < FThumbStates; ++s) {
      const QImage source = FThumbImage.copy(s * FThumbWidth, 0, FThumbWidth, FThumbHeight);
      painter.drawImage(s * state.width(), 0, KeepingFrame(source, state, DeviceLineWidth(ratio)));
    }
  }
  FDeviceThumbImage = pictures;
  FDeviceThumbRatio = ratio;
  return FDeviceThumbImage;
}

// --- Geometry ---------------------------------------------------------------

int TVrTrackBar::TrackStart() const { return FBorderWidth; }

// A thumb with no room to travel has a track of length 0.
int TVrTrackBar::TrackLength() const { return Extents(1.0).Length(); }

// Extents returns the control length along the axis, the border, and the thumb length, all scaled
// by the ratio.
TVrTrackBar::TrackExtents TVrTrackBar::Extents(double ratio) const {
  return {ToDevice(Vertical() ? height() : width(), ratio), ToDevice(FBorderWidth, ratio),
          ToDevice(Vertical() ? FThumbHeight : FThumbWidth, ratio)};
}

// When true, MinValue sits at the bottom (vertical) or at the right (horizontal), and LeadingEdge
// measures from that far end.
bool TVrTrackBar::Reversed() const {
  return Vertical() ? FStyle == TVrProgressStyle::psBottomLeft : FStyle == TVrProgressStyle::psTopRight;
}

// Computed in double so that, for example, INT_MAX minus INT_MIN does not overflow.
double TVrTrackBar::Range() const { return double(FMaxValue) - double(FMinValue); }

QRect TVrTrackBar::GutterRect() const {
  // Centred across the bar and inset by BorderWidth at both ends along it.
  if (Vertical()) return QRect((width() - FGutterWidth) / 2, FBorderWidth, FGutterWidth, height() - 2 * FBorderWidth);
  return QRect(FBorderWidth, (height() - FGutterWidth) / 2, width() - 2 * FBorderWidth, FGutterWidth);
}

QRect TVrTrackBar::ThumbRect() const {
  const int leading = PositionToPixel(FPosition);
  if (Vertical()) return QRect((width() - FThumbWidth) / 2, leading, FThumbWidth, FThumbHeight);
  return QRect(leading, (height() - FThumbHeight) / 2, FThumbWidth, FThumbHeight);
}

int TVrTrackBar::PositionToPixel(int value) const { return LeadingEdge(value, Extents(1.0)); }

int TVrTrackBar::LeadingEdge(int value, const TrackExtents& extents) const {
  const double range = Range();
  // An empty range keeps the thumb at the MinValue end. A value of 50 in 0..100 gives fraction
  // 0.5, so the leading edge is BorderWidth plus half the track length, rounded.
  const double fraction = range > 0 ? (double(value) - double(FMinValue)) / range : 0.0;
  const long long b = 0LL + RoundToInt(extents.Length() * fraction) + extents.border;
  // The inner rectangle's near and far edges add up to the control's length.
  if (Reversed()) return ClampToInt(0LL + extents.control - b - extents.thumb);
  return ClampToInt(b);
}

int TVrTrackBar::PixelToPosition(int pixel) const {
  // For a vertical bar the thumb's top edge becomes its distance from the bottom, so values grow
  // upward.
  const long long along = Vertical() ? 0LL + height() - pixel - FThumbHeight : pixel;
  const int length = TrackLength();
  // Example: 73 pixels into a track 145 long, with a range of 100, gives 50.34, which rounds to
  // 50.
  double value = length > 0 ? RoundHalfEven(double(along - TrackStart()) * Range() / length) : 0.0;
  // Snaps to multiples of Frequency counted from 0: with a Frequency of 20, 50/20 = 2.5 rounds
  // half-even to 2, giving 40.
  if ((FOptions & toFixedPoints) != 0) value = RoundHalfEven(value / FFrequency) * FFrequency;
  return static_cast<int>(std::min(std::max(value, 0.0) + FMinValue, double(FMaxValue)));
}

void TVrTrackBar::MoveThumbTo(int pixel) {
  // `pixel` is the thumb's leading edge; it is clamped so that the thumb stays on the track.
  pixel = std::clamp(pixel, TrackStart(), TrackStart() + TrackLength());
  const int value = PixelToPosition(pixel);
  // Other than psBottomLeft, the value is mirrored: in 0..100, a value of 30 becomes 70, which
  // matches Reversed's placement.
  SetPosition(FStyle == TVrProgressStyle::psBottomLeft ? value : ClampToInt(0LL + FMaxValue + FMinValue - value));
}

// --- Painting ---------------------------------------------------------------

// Ticks and thumb are placed at the picture's own pixels, so that at any
// ratio every tick has one thickness and the thumb's edges are sharp; the
// gutter and the focus frame are logical rectangles, scaled.
void TVrTrackBar::PaintImage(QPainter& painter) {
  const QRect gutter = GutterRect();
  // The top or left scale is drawn outward from the gutter's near edge, and ScaleOffset widens the
  // gap.
  if (FTickMarks == TVrTickMarks::tmBoth || FTickMarks == TVrTickMarks::tmTopLeft) {
    DrawTicks(painter, (Vertical() ? gutter.left() : gutter.top()) - FScaleOffset, -kLongTick, -kShortTick);
  }
  if (FTickMarks == TVrTickMarks::tmBoth || FTickMarks == TVrTickMarks::tmBottomRight) {
    const int farEdge = Vertical() ? gutter.left() + gutter.width() : gutter.top() + gutter.height();
    DrawTicks(painter, farEdge + FScaleOffset, kLongTick, kShortTick);
  }
  if (FGutterBevel.Visible()) {
    QRect inside = gutter;
    FGutterBevel.Paint(painter, inside);
    painter.fillRect(inside, ToQColor(FGutterColor));
  }
  // A negative FocusOffset hides the ring; otherwise the ring is inset from the control's edge by
  // that many pixels.
  if (FFocused && FFocusOffset >= 0) {
    QRect frame = rect().adjusted(FFocusOffset, FFocusOffset, -FFocusOffset, -FFocusOffset);
    DrawRing(painter, frame, 1, ToQColor(FFocusColor));
  }
  // Drawn last, so the thumb covers the gutter and the focus ring.
  DrawThumb(painter, DeviceThumbImage(PictureRatio()));
}

// In device pixels: each tick one line thick, centred on the thumb that
// stands at its value.
void TVrTrackBar::DrawTicks(QPainter& painter, int base, int longTick, int shortTick) const {
  const QColor color = ToQColor(FTickColor);
  const double ratio = PictureRatio();
  const TrackExtents extents = Extents(ratio);
  const int line = DeviceLineWidth(ratio);
  // Centres a line-thick tick on the thumb: a thumb 22 device pixels long with a line of 2 gives
  // (22 − 2 + 1)/2 = 10, so the tick fills pixels 10 and 11.
  const int centring = (extents.thumb - line + 1) / 2;
  painter.save();
  // From here on, coordinates are device pixels, taken from LeadingEdge with device extents.
  painter.resetTransform();
  for (const int value : TickValues(FMinValue, FMaxValue, FFrequency, TrackLength())) {
    const int tick = (value == FMinValue || value == FMaxValue) ? longTick : shortTick;
    const int across = LeadingEdge(value, extents) + centring;
    // min and max let negative tick lengths work: a base of 20 and a tick of −4 fill from
    // device(16) to device(20).
    const int from = ToDevice(std::min(base, base + tick), ratio);
    const int extent = ToDevice(std::max(base, base + tick), ratio) - from;
    painter.fillRect(Vertical() ? QRect(from, across, extent, line) : QRect(across, from, line, extent), color);
  }
  painter.restore();
}

// In device pixels, from the pictures at the picture's ratio.
void TVrTrackBar::DrawThumb(QPainter& painter, const QImage& pictures) const {
  int picture = 0;
  // isEnabledTo the parent shows the disabled picture only when the bar itself is disabled, not
  // when one of its ancestors is.
  const bool ownEnabled = parentWidget() != nullptr ? isEnabledTo(parentWidget()) : isEnabled();
  if (!ownEnabled) picture = 1;
  if (FThumbDown) picture = 2;
  if (FThumbHasMouse && !FThumbDown) picture = 3;
  // The last matching rule wins, so hover outranks disabled; an index with no picture falls back
  // to the normal one.
  if (picture > FThumbStates - 1) picture = 0;
  const double ratio = PictureRatio();
  const QSize thumb = ToDevice(QSize(FThumbWidth, FThumbHeight), ratio);
  const int leading = LeadingEdge(FPosition, Extents(ratio));
  const QPoint at = Vertical() ? QPoint((ToDevice(width(), ratio) - thumb.width()) / 2, leading)
                               : QPoint(leading, (ToDevice(height(), ratio) - thumb.height()) / 2);
  painter.save();
  painter.resetTransform();
  painter.drawImage(at, pictures, QRect(QPoint(picture * thumb.width(), 0), thumb));
  painter.restore();
}

// --- Input ------------------------------------------------------------------

void TVrTrackBar::mousePressEvent(QMouseEvent* event) {
  // Other buttons neither start a drag nor move the thumb.
  if (event->button() != Qt::LeftButton) return;
  // Clicking gives focus only when the focus policy includes click focus, that is, after
  // SetTabStop(true).
  if ((focusPolicy() & Qt::ClickFocus) != 0) setFocus(Qt::MouseFocusReason);
  const QPoint point = event->position().toPoint();
  const QRect thumb = ThumbRect();
  if (thumb.contains(point)) {
    FThumbDown = true;
    // Where inside the thumb it was grabbed, so that during the drag the same point of the thumb
    // stays under the pointer.
    FHit = Vertical() ? point.y() - thumb.top() : point.x() - thumb.left();
    // The pointer is confined only while the thumb is held; mouseReleaseEvent lifts the
    // confinement.
    if ((FOptions & toMouseClip) != 0) {
      FConfinement.Confine(*this);
      FClipOn = true;
    }
    Redraw();
  } else if ((FOptions & toActiveClick) != 0) {
    // The thumb jumps to centre on the press but does not follow the mouse.
    FHit = Vertical() ? point.y() - FThumbHeight / 2 : point.x() - FThumbWidth / 2;
    MoveThumbTo(FHit);
  }
}

// Mouse tracking is on, so moves also arrive with no button pressed; those update the hover state.
void TVrTrackBar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (FThumbDown) {
    if (FClipOn) FConfinement.KeepInside(event->globalPosition().toPoint());
    MoveThumbTo((Vertical() ? point.y() : point.x()) - FHit);
  } else {
    UpdateHover(point);
  }
}

// The release of any button ends a drag and releases the confinement.
void TVrTrackBar::mouseReleaseEvent(QMouseEvent*) {
  if (FThumbDown) {
    FThumbDown = false;
    Redraw();
  }
  if (FClipOn) {
    FConfinement.Release();
    FClipOn = false;
  }
}

void TVrTrackBar::UpdateHover(const QPoint& point) {
  const bool over = ThumbRect().contains(point);
  if (over == FThumbHasMouse) return;
  FThumbHasMouse = over;
  // The hand cursor is shown only with toHandPoint; leaving the thumb restores the inherited
  // cursor.
  if (over && (FOptions & toHandPoint) != 0) {
    setCursor(ProgramCursor(kHandPointCursor));
  } else {
    unsetCursor();
  }
  Redraw();
}

void TVrTrackBar::wheelEvent(QWheelEvent* event) {
  // Only vertical wheel turns count. Each whole notch moves by one Frequency, and SetPosition
  // clamps every step to the range.
  const int notches = FWheelNotches.Take(event->angleDelta().y());
  for (int i = 0; i < notches; ++i) SetPosition(ClampToInt(0LL + FPosition + FFrequency));
  for (int i = 0; i > notches; --i) SetPosition(ClampToInt(0LL + FPosition - FFrequency));
  event->accept();
}

void TVrTrackBar::keyPressEvent(QKeyEvent* event) {
  // Combinations with modifiers go to the base class unhandled here.
  if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0) {
    TVrCustomImageControl::keyPressEvent(event);
    return;
  }
  const int increase = Vertical() ? Qt::Key_Up : Qt::Key_Right;
  const int decrease = Vertical() ? Qt::Key_Down : Qt::Key_Left;
  // The sign flips for psTopRight, so each arrow key moves the thumb in its own direction on the
  // screen: on a vertical psTopRight bar MinValue is at the top, so Up must lower Position.
  const long long step = FStyle == TVrProgressStyle::psTopRight ? -FFrequency : FFrequency;
  // Home goes to MaxValue and End to MinValue.
  if (event->key() == Qt::Key_Home) {
    SetPosition(FMaxValue);
  } else if (event->key() == Qt::Key_End) {
    SetPosition(FMinValue);
  } else if (event->key() == increase) {
    SetPosition(ClampToInt(FPosition + step));
  } else if (event->key() == decrease) {
    SetPosition(ClampToInt(FPosition - step));
  } else {
    TVrCustomImageControl::keyPressEvent(event);
  }
}

// Drives only the focus ring's visibility in PaintImage.
void TVrTrackBar::SetFocused(bool focused) {
  if (focused == FFocused) return;
  FFocused = focused;
  Redraw();
}

void TVrTrackBar::focusInEvent(QFocusEvent*) { SetFocused(true); }
void TVrTrackBar::focusOutEvent(QFocusEvent*) { SetFocused(false); }

void TVrTrackBar::changeEvent(QEvent* event) {
  // The thumb picture depends on the enabled state.
  if (event->type() == QEvent::EnabledChange) Redraw();
  TVrCustomImageControl::changeEvent(event);
}

// Every geometry value is derived from the current size, so a resize only needs a repaint.
void TVrTrackBar::resizeEvent(QResizeEvent*) { Redraw(); }
