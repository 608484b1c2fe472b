// A wheel's turns in whole notches, for the widgets that step by the wheel:
// one step per notch, and a part of a notch, as a fine-grained wheel or a
// touchpad sends it, kept for the events that follow.
#pragma once

#include <QWheelEvent>

class WheelNotches {
 public:
  // Adds `delta` (eighths of a degree, positive away from the user) and
  // returns the whole notches now held, signed; the part of a notch stays.
  // Any delta is safe: the sum is taken in 64 bits.
  int Take(int delta) {
    constexpr long long kNotch = QWheelEvent::DefaultDeltasPerStep;
    const long long total = 0LL + remainder_ + delta;
    const long long notches = total / kNotch;
    remainder_ = static_cast<int>(total - notches * kNotch);
    return static_cast<int>(notches);
  }

 private:
  int remainder_ = 0;
};
