// An open output that pulls the mix from the mixer on an audio thread of its
// own. Stop ends the rendering at once; destroying the output also releases
// the device, which may take as long as the device's buffers last. An
// output opened stopped plays silence, without rendering the mixer, until
// Start: a replacement opened while the library's lock is given back must
// not render the mixer before it is put in place.
#pragma once

#include <cstdint>

namespace bass {

class Output {
 public:
  // Stops the output if Stop has not.
  virtual ~Output() = default;
  // Control thread: once this returns, the mixer is not rendered any more.
  // Returns as soon as a render under way has ended, whatever the rate.
  virtual void Stop() = 0;
  // Control thread: the output renders the mixer from now on, whether it
  // was opened stopped or stopped by Stop. The library starts only a
  // replacement it opened stopped; an output it stopped is never started
  // again.
  virtual void Start() = 0;
  // Whether the output renders silence: opened stopped and not started, or
  // stopped. Under the library's lock, which every Stop and Start of an
  // output in the library's hands holds; needs no device call.
  virtual bool Stopped() const = 0;
  // Frames the device asks for per callback.
  virtual uint32_t BufferFrames() const = 0;
  // Whether the device went away under the output (a sound server's sink
  // removed), or was never reached. Called under the library's lock and the
  // device lock.
  virtual bool DeviceLost() const { return false; }
  // Whether the output is a sound server's: one that is lost waits for a
  // server again, and is never replaced by a device of SDL's, which could be
  // the very card the server needs when it comes back.
  virtual bool ServersOutput() const { return false; }
};

}  // namespace bass
