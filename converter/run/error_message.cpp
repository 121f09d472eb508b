/*
 * Tells exceptions apart by rethrowing them into typed catch clauses, for their text or for
 * whether memory ran out.
 */
#include "converter/run/error_message.h"

#include <new>

#include "platform/errors.h"

namespace converter {

std::string ErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::Exception& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    return platform::EOutOfMemory().Message();
  } catch (const std::exception& e) {
    return e.what();
  }
}

bool IsOutOfMemory(const std::exception_ptr& error) {
  // Tested first because rethrowing a null `exception_ptr` is undefined; no error counts as not
  // out of memory.
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const platform::EOutOfMemory&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace converter
