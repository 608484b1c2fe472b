// How a process's threads are scheduled, read from /proc: for the tests that
// check which threads the audio library starts with which policy, and how
// that compares with the sound server's.
#pragma once

#include <dirent.h>
#include <sched.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace bass_test {

struct ThreadScheduling {
  int policy = -1;
  int realTimePriority = -1;
  int nice = 0;
};

inline bool IsRealTime(const ThreadScheduling& t) { return t.policy == SCHED_FIFO || t.policy == SCHED_RR; }

inline void PrintTo(const ThreadScheduling& s, std::ostream* out) {
  *out << "policy " << s.policy << ", real-time priority " << s.realTimePriority << ", nice " << s.nice;
}

// Fields 19 (nice), 40 (rt_priority) and 41 (policy) of a thread's stat line.
inline ThreadScheduling ReadScheduling(const std::string& statPath) {
  std::ifstream stat(statPath);
  std::string line;
  std::getline(stat, line);
  // The fields after the parenthesised name, which may hold spaces, start at 3.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  ThreadScheduling scheduling;
  std::string field;
  for (int i = 3; i <= 41 && fields >> field; ++i) {
    if (i == 19) scheduling.nice = std::stoi(field);
    if (i == 40) scheduling.realTimePriority = std::stoi(field);
    if (i == 41) scheduling.policy = std::stoi(field);
  }
  return scheduling;
}

// The scheduling of every thread of a process: this one unless `process`
// names another (its number, as /proc has it).
inline std::vector<ThreadScheduling> AllThreads(const std::string& process = "self") {
  std::vector<ThreadScheduling> threads;
  const std::string folder = "/proc/" + process + "/task";
  DIR* tasks = opendir(folder.c_str());
  if (tasks == nullptr) return threads;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] != '.') threads.push_back(ReadScheduling(folder + "/" + entry->d_name + "/stat"));
  }
  closedir(tasks);
  return threads;
}

}  // namespace bass_test
