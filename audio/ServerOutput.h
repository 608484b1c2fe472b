// The output on a sound server that speaks the PulseAudio protocol: through
// PipeWire's own stream interface where the server is PipeWire on this
// machine (PipeWireOutput.h), else through libpulse (PulseOutput.h).
#pragma once

#include <cstdint>
#include <memory>

#include "Mixer.h"
#include "Output.h"

namespace bass {

// Whether the server named `serverName`, reached at `pulseServer` (the
// user's PULSE_SERVER; null or empty for the default), is a PipeWire that
// the library reaches natively too: pipewire-pulse on a local socket.
// Another address may be a server elsewhere, with sinks that the local
// PipeWire does not have.
bool ReachesPipeWireNatively(const char* serverName, const char* pulseServer);

// Opens a 16-bit stereo output at `rate` on the sink `sinkName` (null: the
// default). `serverAnswered` tells whether a server answered at all; null
// when none did or the sink cannot take the stream.
std::unique_ptr<Output> OpenServerOutput(const char* sinkName, uint32_t rate, Mixer& mixer, bool& serverAnswered);

}  // namespace bass
