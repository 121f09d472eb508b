#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include "platform/platform.h"

namespace platform {
namespace {

// The thread sanitizer keeps a large share of every thread's stack for
// itself and refuses a thread whose stack leaves it too little.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELVO_THREAD_SANITIZER
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(KELVO_THREAD_SANITIZER)
constexpr std::size_t kLeastStackBytes = std::size_t{4} << 20;
#else
constexpr std::size_t kLeastStackBytes = 0;
#endif

void* RunBody(void* body) {
  (*static_cast<std::function<void()>*>(body))();
  return nullptr;
}

}  // namespace

// The thread's stack is mapped here and unmapped once the thread is joined:
// the stacks the threads library maps itself stay mapped after their threads
// end, for new threads to reuse, and an address-space limit (ulimit -v)
// counts them as long as the process runs.
struct Thread::State {
  std::function<void()> body;
  pthread_t id{};
  bool joinable = false;
  void* mapping = MAP_FAILED;
  std::size_t mappingBytes = 0;

  ~State() {
    if (mapping != MAP_FAILED) munmap(mapping, mappingBytes);
  }
};

Thread::Thread(std::function<void()> body, std::size_t stackBytes)
    : state_(std::make_unique<State>()) {
  state_->body = std::move(body);
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t pageBytes = page > 0 ? static_cast<std::size_t>(page) : 4096;
  std::size_t size =
      std::max({stackBytes, kLeastStackBytes, static_cast<std::size_t>(PTHREAD_STACK_MIN)});
  size = (size + pageBytes - 1) / pageBytes * pageBytes;
  // A page below the stack that no access may touch: an overflow faults
  // there instead of writing over what lies below.
  state_->mappingBytes = size + pageBytes;
  state_->mapping = mmap(nullptr, state_->mappingBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (state_->mapping == MAP_FAILED) {
    throw std::system_error(errno, std::generic_category(), "mmap");
  }
  if (mprotect(state_->mapping, pageBytes, PROT_NONE) != 0) {
    throw std::system_error(errno, std::generic_category(), "mprotect");
  }
  pthread_attr_t attributes;
  int rc = pthread_attr_init(&attributes);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "pthread_attr_init");
  rc = pthread_attr_setstack(&attributes, static_cast<char*>(state_->mapping) + pageBytes, size);
  if (rc == 0) rc = pthread_create(&state_->id, &attributes, RunBody, &state_->body);
  pthread_attr_destroy(&attributes);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "pthread_create");
  state_->joinable = true;
}

Thread::~Thread() {
  Join();
}

Thread::Thread(Thread&& other) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    Join();
    state_ = std::move(other.state_);
  }
  return *this;
}

void Thread::Join() noexcept {
  if (!state_ || !state_->joinable) return;
  pthread_join(state_->id, nullptr);
  state_->joinable = false;
  munmap(state_->mapping, state_->mappingBytes);
  state_->mapping = MAP_FAILED;
}

}  // namespace platform
