/*
 * Runs a function on a Win32 thread of its own: the constructor starts it, Join waits for it and
 * closes the handle, and destruction or move assignment joins first.
 */
#include <process.h>

#include <cerrno>

#include <system_error>

#include "platform/platform.h"
#include "platform/win32/win32.h"

namespace platform {
namespace {

unsigned __stdcall RunBody(void* body) {
  (*static_cast<std::function<void()>*>(body))();
  return 0;
}

}  // namespace

// Kept on the heap so that the address of body, which the running thread holds, stays the same
// when the Thread is moved.
struct Thread::State {
  std::function<void()> body;
  HANDLE handle = nullptr;
};

Thread::Thread(std::function<void()> body, std::size_t stackBytes)
    : state_(std::make_unique<State>()) {
  state_->body = std::move(body);
  // The size is what the stack may grow to, not what it takes at once.
  const std::uintptr_t handle =
      _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), RunBody, &state_->body,
                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) {
    throw std::system_error(errno, std::generic_category(), "_beginthreadex");
  }
  state_->handle = reinterpret_cast<HANDLE>(handle);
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
  // A moved-from Thread has no state and a joined one a null handle, so joining again does
  // nothing.
  if (!state_ || state_->handle == nullptr) return;
  ::WaitForSingleObject(state_->handle, INFINITE);
  ::CloseHandle(state_->handle);
  state_->handle = nullptr;
}

}  // namespace platform
