// The interposed allocator and pthread_create behind ResourceSeams.h. The
// allocator forwards to glibc's own entry points, pthread_create to the next
// definition after this executable's.
#include "ResourceSeams.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocatorCalls{0};
// Names a thread must have for its calls to count, or be refused; null for
// any thread, or none.
std::atomic<const char*> countedThreadName{nullptr};
std::atomic<const char*> refusedThreadName{nullptr};
std::atomic<long> namedRefusals{0};

// Whether the calling thread has the name `name` (pthread_setname_np);
// asked of the kernel, which allocates nothing.
bool ThreadNamed(const char* name) {
  char own[16] = {};
  return prctl(PR_GET_NAME, own) == 0 && std::strncmp(own, name, sizeof own - 1) == 0;
}

void CountCall() {
  if (!counting.load(std::memory_order_relaxed)) return;
  const char* name = countedThreadName.load(std::memory_order_relaxed);
  if (name == nullptr || ThreadNamed(name)) allocatorCalls.fetch_add(1, std::memory_order_relaxed);
}

// Per thread, so that the threads a test does not drive run undisturbed.
// Plain thread-locals of the executable, which never allocate to be reached.
thread_local bool refusingAllocations = false;
thread_local long allocationsAllowed = 0;
thread_local bool allocationRefused = false;
thread_local std::size_t largeRefusedFrom = 0;  // 0: no large allocation to refuse
thread_local bool refusingThreads = false;

bool Refuse() {
  allocationRefused = true;
  // As the real allocator does: glibc's own callers (pthread_create's stack
  // set-up) assert it.
  errno = ENOMEM;
  return false;
}

// Counts the call; false when the call, for `bytes`, is to fail.
bool AllocationGoesAhead(std::size_t bytes) {
  CountCall();
  if (const char* name = refusedThreadName.load(std::memory_order_relaxed); name != nullptr && ThreadNamed(name)) {
    namedRefusals.fetch_add(1, std::memory_order_relaxed);
    return Refuse();
  }
  if (largeRefusedFrom != 0 && bytes >= largeRefusedFrom) {
    largeRefusedFrom = 0;
    return Refuse();
  }
  if (!refusingAllocations) return true;
  if (allocationsAllowed > 0) {
    --allocationsAllowed;
    return true;
  }
  return Refuse();
}

using PthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

PthreadCreate NextPthreadCreate() {
  static const auto next = reinterpret_cast<PthreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
  return next;
}

// Looked up before any test runs: dlsym may allocate, and must not meet a
// refusal.
[[maybe_unused]] const PthreadCreate lookedUpAtStart = NextPthreadCreate();

}  // namespace

extern "C" {
void* malloc(std::size_t size) { return AllocationGoesAhead(size) ? __libc_malloc(size) : nullptr; }
void* calloc(std::size_t count, std::size_t size) {
  return AllocationGoesAhead(count * size) ? __libc_calloc(count, size) : nullptr;
}
void* realloc(void* pointer, std::size_t size) {
  return AllocationGoesAhead(size) ? __libc_realloc(pointer, size) : nullptr;
}
void* memalign(std::size_t alignment, std::size_t size) {
  return AllocationGoesAhead(size) ? __libc_memalign(alignment, size) : nullptr;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return AllocationGoesAhead(size) ? __libc_memalign(alignment, size) : nullptr;
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (!AllocationGoesAhead(size)) return ENOMEM;
  *out = __libc_memalign(alignment, size);
  return *out != nullptr ? 0 : ENOMEM;
}
void free(void* pointer) {
  CountCall();
  __libc_free(pointer);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
  if (refusingThreads) return EAGAIN;
  return NextPthreadCreate()(thread, attributes, start, argument);
}
}

namespace seams {

void StartCountingAllocations(const char* threadName) {
  allocatorCalls = 0;
  countedThreadName = threadName;
  counting = true;
}

long StopCountingAllocations() {
  counting = false;
  return allocatorCalls.load();
}

AllocationsRefused::AllocationsRefused(long allowed) {
  allocationsAllowed = allowed;
  allocationRefused = false;
  refusingAllocations = true;
}

AllocationsRefused::~AllocationsRefused() { refusingAllocations = false; }

bool AllocationsRefused::AnyRefused() const { return allocationRefused; }

LargeAllocationRefused::LargeAllocationRefused(std::size_t fromBytes) {
  allocationRefused = false;
  largeRefusedFrom = fromBytes;
}

LargeAllocationRefused::~LargeAllocationRefused() { largeRefusedFrom = 0; }

bool LargeAllocationRefused::Refused() const { return allocationRefused; }

AllocationsRefusedOnThreadsNamed::AllocationsRefusedOnThreadsNamed(const char* threadName) {
  namedRefusals = 0;
  refusedThreadName = threadName;
}

AllocationsRefusedOnThreadsNamed::~AllocationsRefusedOnThreadsNamed() { refusedThreadName = nullptr; }

long AllocationsRefusedOnThreadsNamed::Refusals() const { return namedRefusals.load(); }

ThreadsRefused::ThreadsRefused() { refusingThreads = true; }

ThreadsRefused::~ThreadsRefused() { refusingThreads = false; }

}  // namespace seams
