// The one command that judges a recording of the program's output (raw
// 48000 Hz stereo s16le), for the scripts that record it:
//
//   recording_check tones RECORDING.raw [present=F,F,...] [absent=F,F,...] [level=A] [startup=V] [silent]
//       the tones asked for (ToneJudgement.h); without words, the eight
//       start-up tones. Prints what the best stretch showed.
//   recording_check gaps [--reference] [--brief-gaps-per-minute=R] PART RECORDING.raw SECONDS [...]
//       a measurement in parts, each the start-up tones recorded for
//       SECONDS, judged for gaps and for faults of length or levels
//       (RecordingCheck.h): per part, one line per gap and fault, then the
//       count of gaps, each line led by "PART: "; then the verdict on the
//       whole, which allows a few brief gaps of the program's own and no
//       long one. With --reference the recordings were made with the
//       reference playing beside the program (ReferenceTone.h): gaps the
//       reference shared are the server's and do not count. R is the rate of
//       brief gaps correct code has on the route measured (1 unless given).
//   recording_check write-reference FILE.raw SECONDS
//       writes SECONDS of the reference, in the same format, for a player.
//
// Exits 0 when the recording met everything, 1 when not, 2 on bad usage.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RecordingCheck.h"
#include "ReferenceTone.h"
#include "ToneJudgement.h"
#include "ToneMeasure.h"

namespace {

std::vector<int16_t> ReadSamples(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
  std::copy_n(bytes.data(), samples.size() * sizeof(int16_t), reinterpret_cast<char*>(samples.data()));
  return samples;
}

int WriteReference(const char* path, double seconds) {
  const std::vector<int16_t> samples = gaps::ReferenceSignal(static_cast<std::size_t>(seconds * tones::kRate));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
  if (out.flush()) return 0;
  std::fprintf(stderr, "could not write %s\n", path);
  return 1;
}

void PrintGap(const std::string& part, const gaps::Gap& gap, const std::string& whose) {
  std::printf("%s: gap at %.4f s (frames %zu .. %zu depart)%s\n", part.c_str(), double(gap.firstFrame) / tones::kRate,
              gap.firstFrame, gap.lastFrame, whose.c_str());
}

gaps::Verdict JudgePart(const std::string& part, const char* path, double seconds, bool withReference) {
  const std::vector<int16_t> samples = ReadSamples(path);
  const gaps::Verdict verdict =
      withReference ? gaps::JudgeRecordingWithReference(samples, seconds) : gaps::JudgeRecording(samples, seconds);
  for (const std::string& fault : verdict.faults) std::printf("%s: %s\n", part.c_str(), fault.c_str());
  for (std::size_t i = 0; i < verdict.gaps.size(); ++i) {
    const std::size_t fault = verdict.gapFaultFrames[i];
    PrintGap(part, verdict.gaps[i],
             ", the program's: " + std::string(fault <= gaps::kLongestBriefFaultFrames ? "brief" : "LONG") + ", " +
                 std::to_string(fault) + " frames");
  }
  for (const gaps::Gap& gap : verdict.serverGaps) PrintGap(part, gap, ", the reference's too: the server's");
  // The reference's losses that the program did not share: a loss of the
  // server's that reached one stream only, listed so that a gap of the
  // program's beside one can be read against it.
  for (const gaps::Gap& gap : verdict.referenceGaps) {
    if (!gaps::OverlapsAny(gap, verdict.serverGaps)) PrintGap(part, gap, ", the reference's alone");
  }
  std::printf("%s: %zu gaps in %.1f s", part.c_str(), verdict.gaps.size(), verdict.judgedSeconds);
  if (withReference) {
    std::printf(" (and %zu the server's; the reference had %zu)", verdict.serverGaps.size(),
                verdict.referenceGaps.size());
  }
  std::printf("\n");
  return verdict;
}

// `parts`: PART RECORDING.raw SECONDS, again and again.
int JudgeGaps(const std::vector<std::string>& parts, bool withReference, double briefGapsPerMinute) {
  std::vector<gaps::Verdict> verdicts;
  for (std::size_t i = 0; i + 2 < parts.size(); i += 3) {
    verdicts.push_back(JudgePart(parts[i], parts[i + 1].c_str(), std::strtod(parts[i + 2].c_str(), nullptr),
                                 withReference));
  }
  const gaps::RunVerdict run = gaps::JudgeRun(verdicts, briefGapsPerMinute);
  std::printf("the program's own gaps: %zu brief (%zu allowed), %zu long (none allowed)\n", run.briefGaps,
              run.briefGapsAllowed, run.longGaps);
  return run.Passed() ? 0 : 1;
}

int JudgeTones(const char* path, const std::vector<std::string>& words) {
  const tones::Judgement judgement = tones::JudgeTones(ReadSamples(path), tones::ParseExpectations(words));
  std::fputs(judgement.report.c_str(), stdout);
  return judgement.Passed() ? 0 : 1;
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s tones RECORDING.raw [present=F,...] [absent=F,...] [level=A] [startup=V] [silent]\n"
               "       %s gaps [--reference] [--brief-gaps-per-minute=R] PART RECORDING.raw SECONDS [...]\n"
               "       %s write-reference FILE.raw SECONDS\n",
               program, program, program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage(argv[0]);
  const std::string mode = argv[1];
  if (mode == "tones") return JudgeTones(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  if (mode == "gaps") {
    std::vector<std::string> parts(argv + 2, argv + argc);
    bool withReference = false;
    double briefGapsPerMinute = gaps::kBriefGapsPerMinute;
    const std::string rateOption = "--brief-gaps-per-minute=";
    while (!parts.empty() && parts.front().rfind("--", 0) == 0) {
      if (parts.front() == "--reference") {
        withReference = true;
      } else if (parts.front().rfind(rateOption, 0) == 0) {
        briefGapsPerMinute = std::strtod(parts.front().c_str() + rateOption.size(), nullptr);
      } else {
        return Usage(argv[0]);
      }
      parts.erase(parts.begin());
    }
    if (!parts.empty() && parts.size() % 3 == 0 && briefGapsPerMinute >= 0.0) {
      return JudgeGaps(parts, withReference, briefGapsPerMinute);
    }
  }
  if (mode == "write-reference" && argc == 4) return WriteReference(argv[2], std::strtod(argv[3], nullptr));
  return Usage(argv[0]);
}
