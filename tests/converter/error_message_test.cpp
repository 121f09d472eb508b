/*
 * Hands ErrorMessage exceptions wrapped in exception_ptr, without a throw at the call site, and
 * checks the text returned or, for a non-exception, what escapes.
 */
#include "converter/run/error_message.h"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/errors.h"

namespace converter {
namespace {

TEST(ErrorMessage, TheRunSaysTheTextOfEachKindOfError) {
  struct TCase {
    const char* kind;
    std::exception_ptr error;
    std::string message;
  };
  // Platform rows take their text from Message() on an equal second object, so rewording there
  // breaks nothing here; both memory rows pin one literal, since what() of bad_alloc varies by
  // library.
  const TCase cases[] = {
      {"the platform's", std::make_exception_ptr(platform::EInOutError(2)),
       platform::EInOutError(2).Message()},
      {"the system's", std::make_exception_ptr(platform::EOSError(5, "Input/output error")),
       platform::EOSError(5, "Input/output error").Message()},
      {"memory", std::make_exception_ptr(std::bad_alloc()), "Out of memory"},
      {"the platform's memory", std::make_exception_ptr(platform::EOutOfMemory()), "Out of memory"},
      {"another standard one", std::make_exception_ptr(std::length_error("too long")), "too long"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ErrorMessage(c.error), c.message) << c.kind;
}

TEST(ErrorMessage, WhatIsNoStandardExceptionPassesThrough) {
  // The pointer holds a plain int, so a returned string or another thrown type fails.
  EXPECT_THROW(ErrorMessage(std::make_exception_ptr(42)), int);
}

}  // namespace
}  // namespace converter
