// Seams in the C library under the whole test executable that links
// ResourceSeams.cpp: its allocator (malloc and the rest, which operator new
// calls too) and pthread_create are interposed, so a test can count
// allocations or make memory and threads run out, without a hook in the
// code under test. Not for sanitizer builds, whose runtimes interpose the
// same functions.
#pragma once

#include <cstddef>

namespace seams {

// Counts every allocator call in the process from Start to Stop, which
// returns the count: on any thread, or only on the threads named
// `threadName` (pthread_setname_np), such as a library's own.
void StartCountingAllocations(const char* threadName = nullptr);
long StopCountingAllocations();

// While one lives, the calling thread's allocations fail (null, so operator
// new throws std::bad_alloc) once `allowed` more have succeeded. Other
// threads allocate as usual.
class AllocationsRefused {
 public:
  explicit AllocationsRefused(long allowed = 0);
  ~AllocationsRefused();
  AllocationsRefused(const AllocationsRefused&) = delete;
  AllocationsRefused& operator=(const AllocationsRefused&) = delete;
  // Whether an allocation has been refused so far.
  bool AnyRefused() const;
};

// While one lives, every allocation on the threads named `threadName`
// (pthread_setname_np) fails: a thread of the library's own, which the test
// cannot run code on.
class AllocationsRefusedOnThreadsNamed {
 public:
  explicit AllocationsRefusedOnThreadsNamed(const char* threadName);
  ~AllocationsRefusedOnThreadsNamed();
  AllocationsRefusedOnThreadsNamed(const AllocationsRefusedOnThreadsNamed&) = delete;
  AllocationsRefusedOnThreadsNamed& operator=(const AllocationsRefusedOnThreadsNamed&) = delete;
  // How many allocations were refused so far.
  long Refusals() const;
};

// While one lives, the calling thread's next allocation of `fromBytes` or
// more fails, once: a large buffer that cannot be had, while the small
// allocations of the code around it go ahead.
class LargeAllocationRefused {
 public:
  explicit LargeAllocationRefused(std::size_t fromBytes);
  ~LargeAllocationRefused();
  LargeAllocationRefused(const LargeAllocationRefused&) = delete;
  LargeAllocationRefused& operator=(const LargeAllocationRefused&) = delete;
  bool Refused() const;
};

// While one lives, pthread_create called on this thread fails with EAGAIN,
// as when the system's thread limit is reached (std::thread then throws
// std::system_error).
class ThreadsRefused {
 public:
  ThreadsRefused();
  ~ThreadsRefused();
  ThreadsRefused(const ThreadsRefused&) = delete;
  ThreadsRefused& operator=(const ThreadsRefused&) = delete;
};

}  // namespace seams
