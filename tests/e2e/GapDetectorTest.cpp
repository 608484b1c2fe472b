// The gap detector on the program's own start-up output, rendered offline
// through the real mixer, with faults put in by hand: each fault is found
// once, where it was put, and the clean output has none. And the whole
// judgement of a recording on what a broken run hands it: nothing, silence,
// too little, the tones too loud or one of them gone; and with the reference
// beside the program, which gaps are the program's and which the server's.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "GapDetector.h"
#include "GeneratorBank.h"
#include "RecordingCheck.h"
#include "ReferenceTone.h"
#include "bass_internal.h"

namespace {

constexpr DWORD kRate = 48000;
constexpr std::size_t kFrames = 2 * kRate;
constexpr std::size_t kFaultAt = 50000;

constexpr int kNoGenerator = -1;

// Two seconds of what the program plays after start-up: 110, 220, ... 880 Hz
// at level 16384, master volume 0.5; or at another master volume, or with
// one generator at level 0.
std::vector<int16_t> StartUpOutput(float masterVolume = 0.5f, int silentGenerator = kNoGenerator) {
  for (int k = 0; k < kGeneratorCount; ++k) {
    GeneratorBank[k].Phase.store(0.0);
    GeneratorBank[k].Frequency.store(110.0 * static_cast<double>(k + 1));
    GeneratorBank[k].Amplitude.store(k == silentGenerator ? 0.0 : 16384.0);
  }
  EXPECT_TRUE(BASS_OfflineInit(kRate));
  EXPECT_TRUE(BASS_SetVolume(masterVolume));
  for (STREAMPROC* proc : GeneratorStreamProcs) {
    EXPECT_TRUE(BASS_ChannelPlay(BASS_StreamCreate(kRate, 2, 0, proc, nullptr), FALSE));
  }
  std::vector<int16_t> samples(2 * kFrames);
  EXPECT_TRUE(BASS_OfflineRender(samples.data(), static_cast<DWORD>(kFrames)));
  BASS_Free();
  return samples;
}

using Samples = std::vector<int16_t>;
using Fault = void (*)(Samples&, std::size_t at);

void Silence(Samples& s, std::size_t at) { std::fill(s.begin() + 2 * at, s.begin() + 2 * (at + 64), 0); }
void Lose(Samples& s, std::size_t at) { s.erase(s.begin() + 2 * at, s.begin() + 2 * (at + 63)); }
void LoseOne(Samples& s, std::size_t at) { s.erase(s.begin() + 2 * at, s.begin() + 2 * (at + 1)); }
void Repeat(Samples& s, std::size_t at) {
  const Samples copy(s.begin() + 2 * (at - 63), s.begin() + 2 * at);
  s.insert(s.begin() + 2 * at, copy.begin(), copy.end());
}

struct FaultCase {
  const char* name;
  Fault fault;
};

class GapDetector : public testing::TestWithParam<FaultCase> {
 protected:
  static void SetUpTestSuite() { clean = new Samples(StartUpOutput()); }
  static void TearDownTestSuite() { delete clean; }
  static Samples* clean;
};
Samples* GapDetector::clean = nullptr;

TEST_F(GapDetector, CleanOutputHasNoGap) {
  ASSERT_EQ(clean->size(), 2 * kFrames);
  EXPECT_TRUE(gaps::FindGaps(*clean).empty());
}

TEST_P(GapDetector, OneFaultIsOneGapWhereItWasPut) {
  Samples recording = *clean;
  GetParam().fault(recording, kFaultAt);
  const std::vector<gaps::Gap> found = gaps::FindGaps(recording);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(double(found[0].firstFrame), double(kFaultAt), 2.0);
}

TEST_P(GapDetector, FaultsHalfASecondApartAreTwoGaps) {
  Samples recording = *clean;
  GetParam().fault(recording, kFaultAt + kRate / 2);
  GetParam().fault(recording, kFaultAt);
  const std::vector<gaps::Gap> found = gaps::FindGaps(recording);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NEAR(double(found[0].firstFrame), double(kFaultAt), 2.0);
  EXPECT_NEAR(double(found[1].firstFrame), double(kFaultAt + kRate / 2), 80.0);  // after the first fault's shift
}

INSTANTIATE_TEST_SUITE_P(Faults, GapDetector,
                         testing::Values(FaultCase{"silence_of_64_frames", Silence}, FaultCase{"63_frames_lost", Lose},
                                         FaultCase{"one_frame_lost", LoseOne}, FaultCase{"63_frames_repeated", Repeat}),
                         [](const auto& param) { return std::string(param.param.name); });

// The tones found off their levels in a case's first stretch off. The mix
// is clipped at the start-up volume, so a change to one tone, or to the
// volume, moves the others too: each case names the tones its fault is
// about.
enum class Off {
  Nothing,
  LowestLouder,       // the 110 Hz tone well above its level on both channels
  FifthMissing,       // the 550 Hz tone, and no other as far, well below on both
  AllQuieter,         // all sixteen below their levels
};

struct RecordingCase {
  const char* name;
  std::vector<int16_t> (*recording)();
  std::optional<gaps::Fault> fault;  // none for a recording that passes
  std::size_t stretchesOff = 0;      // for a level fault
  Off tonesOff = Off::Nothing;       // in the first stretch off
  std::size_t stretchesJudged = 3;   // all three, unless a gap is in one
};

void PrintTo(const RecordingCase& c, std::ostream* out) { *out << c.name; }

constexpr double kRecordedSeconds = double(kFrames) / kRate;

std::vector<int16_t> Clean() { return StartUpOutput(); }
std::vector<int16_t> Empty() { return {}; }
std::vector<int16_t> Silent() { return std::vector<int16_t>(2 * kFrames, 0); }
std::vector<int16_t> ThreeQuarters() {
  std::vector<int16_t> samples = StartUpOutput();
  samples.resize(samples.size() * 3 / 4);
  return samples;
}
std::vector<int16_t> FullVolume() { return StartUpOutput(1.0f); }
std::vector<int16_t> Gen5Silent() { return StartUpOutput(0.5f, 4); }
// The program's output stopping half-way, as when it dies during the
// recording: the sink goes on with silence.
std::vector<int16_t> EndsHalfWay() {
  std::vector<int16_t> samples = StartUpOutput();
  std::fill(samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2), samples.end(), 0);
  return samples;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

class RecordingJudgement : public testing::TestWithParam<RecordingCase> {};


// Whether `tones` are what `off` says.
bool TonesAre(const std::vector<gaps::ToneOff>& tones, Off off) {
  constexpr double kWellOffDb = 3.0;
  const auto at = [&](double frequency, double errorBeyondDb) {
    const auto matching = std::count_if(tones.begin(), tones.end(), [&](const gaps::ToneOff& t) {
      return t.frequency == frequency && (errorBeyondDb > 0 ? t.errorDb > errorBeyondDb : t.errorDb < errorBeyondDb);
    });
    return matching == 2;  // left and right
  };
  switch (off) {
    case Off::Nothing:
      return tones.empty();
    case Off::LowestLouder:
      return at(110.0, kWellOffDb);
    case Off::FifthMissing:
      return at(550.0, -10.0) && std::all_of(tones.begin(), tones.end(), [](const gaps::ToneOff& t) {
               return t.frequency == 550.0 || t.errorDb > -10.0;
             });
    case Off::AllQuieter:
      return tones.size() == 16 &&
             std::all_of(tones.begin(), tones.end(), [](const gaps::ToneOff& t) { return t.errorDb < -kWellOffDb; });
  }
  return false;
}

TEST_P(RecordingJudgement, FindsTheFaultThatMakesItFail) {
  const RecordingCase& c = GetParam();
  const gaps::Verdict verdict = gaps::JudgeRecording(c.recording(), kRecordedSeconds);
  const std::string faults = Joined(verdict.faults);
  if (!c.fault) {
    EXPECT_TRUE(verdict.Passed()) << faults << verdict.gaps.size() << " gaps";
    return;
  }
  EXPECT_FALSE(verdict.Passed());
  EXPECT_TRUE(verdict.Found(*c.fault)) << faults;
  if (*c.fault == gaps::Fault::Levels) {
    EXPECT_EQ(verdict.levelStretches, c.stretchesJudged) << faults;
    EXPECT_EQ(verdict.levelStretchesOff, c.stretchesOff) << faults;
    EXPECT_TRUE(TonesAre(verdict.firstTonesOff, c.tonesOff)) << faults;
  }
}

using gaps::Fault;
INSTANTIATE_TEST_SUITE_P(
    Recordings, RecordingJudgement,
    testing::Values(RecordingCase{"start_up_output", Clean, {}}, RecordingCase{"empty", Empty, Fault::Length},
                    RecordingCase{"silent", Silent, Fault::Levels, 3, Off::AllQuieter},
                    RecordingCase{"three_quarters_of_the_length", ThreeQuarters, Fault::Length},
                    RecordingCase{"at_full_volume", FullVolume, Fault::Levels, 3, Off::LowestLouder},
                    RecordingCase{"one_tone_missing", Gen5Silent, Fault::Levels, 3, Off::FifthMissing},
                    // The stretch that holds the stop is the gap's, not the levels'.
                    RecordingCase{"ends_half_way", EndsHalfWay, Fault::Levels, 1, Off::AllQuieter, 2}),
    [](const auto& param) { return std::string(param.param.name); });

// What the recorder takes from the sink with the reference playing beside
// `program`: the program's two channels and the reference's.
Samples WithReference(const Samples& program) {
  const std::vector<int16_t> reference = gaps::ReferenceSignal(program.size() / 2);
  Samples recording;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    recording.insert(recording.end(), {program[2 * i], program[2 * i + 1], reference[i]});
  }
  return recording;
}

using Recording = Samples;
using RecordingFault = void (*)(Recording&, std::size_t frame);
// The faults above, on every channel of a three-channel recording.
void ServerSilence(Recording& r, std::size_t at) { std::fill(r.begin() + 3 * at, r.begin() + 3 * (at + 64), 0); }
void ServerLoss(Recording& r, std::size_t at) { r.erase(r.begin() + 3 * at, r.begin() + 3 * (at + 63)); }

// Also when the recorder's start holds a moment of silence in every channel,
// as it does on both servers: that start is not judged, for either.
TEST_F(GapDetector, WithTheReferenceTheCleanOutputPassesAndTheReferenceHasNoGap) {
  Recording recording = WithReference(*clean);
  for (const bool silentStart : {false, true}) {
    if (silentStart) std::fill_n(recording.begin(), 3 * 256, 0);
    const gaps::Verdict verdict = gaps::JudgeRecordingWithReference(recording, kRecordedSeconds);
    EXPECT_TRUE(verdict.Passed()) << Joined(verdict.faults) << verdict.gaps.size() << " gaps";
    EXPECT_TRUE(verdict.referenceGaps.empty()) << "silent start: " << silentStart;
  }
}

// A fault of the program's own stream is the program's, however it looks.
TEST_P(GapDetector, WithTheReferenceTheProgramsFaultCounts) {
  Samples program = *clean;
  GetParam().fault(program, kFaultAt);
  const gaps::Verdict verdict = gaps::JudgeRecordingWithReference(WithReference(program), kRecordedSeconds);
  ASSERT_EQ(verdict.gaps.size(), 1u);
  EXPECT_NEAR(double(verdict.gaps[0].firstFrame), double(kFaultAt), 2.0);
  EXPECT_TRUE(verdict.serverGaps.empty());
  EXPECT_FALSE(verdict.Passed());
}

// Silence or lost frames in all three channels, as a server or recorder that
// loses the sink's frames makes them, are the server's; a fault of the
// program's own at another time still counts.
TEST_F(GapDetector, WithTheReferenceAFaultOfTheWholeSinkIsTheServers) {
  for (const RecordingFault fault : {ServerSilence, ServerLoss}) {
    Recording recording = WithReference(*clean);
    fault(recording, kFaultAt);
    gaps::Verdict verdict = gaps::JudgeRecordingWithReference(recording, kRecordedSeconds);
    EXPECT_TRUE(verdict.gaps.empty());
    EXPECT_EQ(verdict.serverGaps.size(), 1u);
    EXPECT_TRUE(verdict.Passed()) << Joined(verdict.faults);

    const std::size_t later = kFaultAt + kRate / 2;
    std::fill(recording.begin() + 3 * later, recording.begin() + 3 * (later + 64), 0);
    for (std::size_t i = later; i < later + 64; ++i) recording[3 * i + 2] = recording[3 * (i - 4800) + 2];
    verdict = gaps::JudgeRecordingWithReference(recording, kRecordedSeconds);
    ASSERT_EQ(verdict.gaps.size(), 1u);
    EXPECT_NEAR(double(verdict.gaps[0].firstFrame), double(later), 2.0);
    EXPECT_EQ(verdict.serverGaps.size(), 1u);
  }
}

// PipeWire's sink does not make up a cycle it misses, so the server's losses
// shorten the recording: five losses of 50 ms in every channel (0.25 s, past
// the tolerance alone; a few frames over, so that the reference's 48-frame
// period shows them too) pass as the server's, while a recording as short
// with no loss the reference shares fails on its length.
TEST_F(GapDetector, WithTheReferenceTheServersLossesExcuseTheLengthTheyTook) {
  constexpr std::size_t kLossFrames = kRate / 20 + 13;
  Recording lossy = WithReference(*clean);
  for (const std::size_t at : {80000, 65000, 50000, 35000, 20000}) {
    lossy.erase(lossy.begin() + 3 * at, lossy.begin() + 3 * (at + kLossFrames));
  }
  const gaps::Verdict excused = gaps::JudgeRecordingWithReference(lossy, kRecordedSeconds);
  EXPECT_TRUE(excused.gaps.empty());
  EXPECT_EQ(excused.serverGaps.size(), 5u);
  EXPECT_TRUE(excused.Passed()) << Joined(excused.faults);

  Recording cut = WithReference(*clean);
  cut.resize(lossy.size());
  const gaps::Verdict unexcused = gaps::JudgeRecordingWithReference(cut, kRecordedSeconds);
  EXPECT_TRUE(unexcused.serverGaps.empty());
  EXPECT_TRUE(unexcused.Found(gaps::Fault::Length)) << Joined(unexcused.faults);
  EXPECT_NEAR(unexcused.seconds, 1.749, 0.0005);
}

// A reference the recording does not hold as played tells nothing, and the
// recording fails: missing (a server that loses its channel) the server's
// gaps would count against the program; with the program's sound mixed in (a
// server that fills its channel from the others) a fault of the program's
// own shows in the reference too and would pass for the server's.
TEST_F(GapDetector, WithTheReferenceMissingOrNotAloneTheRecordingFails) {
  const struct {
    const char* name;
    void (*spoil)(Recording&);
  } cases[] = {
      {"missing", [](Recording& r) { for (std::size_t i = 2; i < r.size(); i += 3) r[i] = 0; }},
      {"at half its level", [](Recording& r) { for (std::size_t i = 2; i < r.size(); i += 3) r[i] /= 2; }},
      {"mixed with the program's left channel",
       [](Recording& r) {
         for (std::size_t i = 2; i < r.size(); i += 3) r[i] = static_cast<int16_t>((r[i] + r[i - 2]) / 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Samples program = *clean;
    Silence(program, kFaultAt);
    Recording recording = WithReference(program);
    c.spoil(recording);
    const gaps::Verdict verdict = gaps::JudgeRecordingWithReference(recording, kRecordedSeconds);
    EXPECT_FALSE(verdict.Passed());
    EXPECT_TRUE(verdict.Found(gaps::Fault::Reference)) << Joined(verdict.faults);
  }
}

// A measurement is judged as a whole: correct code has a brief gap of its
// own now and then, so a few are allowed in a run, as many as such code
// exceeds in at most one run in 200; a stall is never allowed, however
// alone, and a fault of levels or length fails the run whatever its gaps.
TEST(RunJudgement, AllowsTheBriefGapsCorrectCodeHasByChanceAndNoStall) {
  constexpr double kPartSeconds = 10.0;  // two parts: the suite's 20 s
  // Gaps by the frames their fault lasted.
  constexpr std::size_t brief = 511;
  constexpr std::size_t longestBrief = gaps::kLongestBriefFaultFrames;
  constexpr std::size_t stall = gaps::kLongestBriefFaultFrames + 1;
  const struct {
    const char* name;
    std::vector<std::size_t> first, second;
    bool levelFault;
    bool passes;
  } cases[] = {
      {"no gap", {}, {}, false, true},
      {"two brief gaps in two parts", {brief}, {longestBrief}, false, true},
      {"three brief gaps", {brief, longestBrief}, {brief}, false, false},
      {"one stall alone", {}, {stall}, false, false},
      {"no gap, levels off", {}, {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<gaps::Verdict> parts(2);
    parts[0].gapFaultFrames = c.first;
    parts[1].gapFaultFrames = c.second;
    for (gaps::Verdict& part : parts) part.judgedSeconds = kPartSeconds;
    if (c.levelFault) {
      parts[1].faults.push_back("levels off");
      parts[1].faultKinds.push_back(gaps::Fault::Levels);
    }
    EXPECT_EQ(gaps::JudgeRun(parts).Passed(), c.passes);
  }
}

// The allowance follows the time judged and the route's rate: with one
// brief gap a minute, 2 are exceeded in 0.47 % of 20 s runs and 1 in 4.5 %;
// 4 in 0.37 % of minutes, and of 20 s runs at three a minute.
TEST(RunJudgement, AllowsAsManyBriefGapsAsCorrectCodeExceedsOnceIn200Runs) {
  const struct {
    double seconds;
    double perMinute;
    std::size_t allowed;
  } cases[] = {{0.0, 1.0, 0}, {1.0, 1.0, 1}, {20.0, 1.0, 2}, {60.0, 1.0, 4}, {20.0, 3.0, 4}, {20.0, 0.0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(gaps::BriefGapsAllowed(c.seconds, c.perMinute), c.allowed) << c.seconds << " s at " << c.perMinute;
  }
}

// The program stopped for 0.3 s while its queue lasts 20 ms: the sink plays
// silence for the rest, longer than a period, so that the detector sees
// where the sound stopped and where it came back as two gaps; the run fails
// on the silence between.
TEST_F(GapDetector, AStallOfTheProgramIsALongGapThatFailsTheRun) {
  Samples program = *clean;
  constexpr std::size_t kStallFrames = kRate * 3 / 10 - kRate / 50;
  program.insert(program.begin() + 2 * kFaultAt, 2 * kStallFrames, 0);
  program.resize(clean->size());
  const gaps::Verdict verdict = gaps::JudgeRecordingWithReference(WithReference(program), kRecordedSeconds);
  ASSERT_FALSE(verdict.gaps.empty());
  EXPECT_NEAR(double(verdict.gaps[0].firstFrame), double(kFaultAt), 2.0);
  EXPECT_NEAR(double(verdict.gapFaultFrames[0]), double(kStallFrames), 2.0);
  const gaps::RunVerdict run = gaps::JudgeRun(std::vector<gaps::Verdict>{verdict});
  EXPECT_GE(run.longGaps, 1u);
  EXPECT_FALSE(run.Passed());
}

}  // namespace
