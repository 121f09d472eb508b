#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <system_error>

#include "platform/platform.h"

namespace platform {
namespace {

void* RunBody(void* body) {
  (*static_cast<std::function<void()>*>(body))();
  return nullptr;
}

}  // namespace

struct Thread::State {
  std::function<void()> body;
  pthread_t id{};
  bool joinable = false;
};

Thread::Thread(std::function<void()> body, std::size_t stackBytes)
    : state_(std::make_unique<State>()) {
  state_->body = std::move(body);
  pthread_attr_t attributes;
  int rc = pthread_attr_init(&attributes);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "pthread_attr_init");
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t pageBytes = page > 0 ? static_cast<std::size_t>(page) : 4096;
  std::size_t size = std::max(stackBytes, static_cast<std::size_t>(PTHREAD_STACK_MIN));
  size = (size + pageBytes - 1) / pageBytes * pageBytes;
  rc = pthread_attr_setstacksize(&attributes, size);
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
}

}  // namespace platform
