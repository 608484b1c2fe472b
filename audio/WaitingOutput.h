// The default output while the sound server is there but does not answer.
#pragma once

#include <cstdint>

#include "Output.h"

namespace bass {

// Renders nothing and counts as lost, so that the output watch puts the
// server's output in its place once the server answers; until then the
// streams are silent, as they are while a lost output waits for its
// replacement. Nothing here calls the server.
class WaitingOutput final : public Output {
 public:
  void Stop() override {}
  void Start() override {}
  bool Stopped() const override { return true; }
  uint32_t BufferFrames() const override { return 0; }
  bool DeviceLost() const override { return true; }
  bool ServersOutput() const override { return true; }
};

}  // namespace bass
