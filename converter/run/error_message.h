// The one text the run says for whatever stopped it, or stopped a log.
#pragma once

#include <exception>
#include <string>

namespace converter {

// The message of `error`: a platform::Exception's own, platform::EOutOfMemory's
// for memory that could not be had (std::bad_alloc), and what() of any other
// standard exception. What is no standard exception is raised again.
std::string ErrorMessage(const std::exception_ptr& error);

// Whether `error` is memory that could not be had: std::bad_alloc or
// platform::EOutOfMemory.
bool IsOutOfMemory(const std::exception_ptr& error);

}  // namespace converter
