/*
 * Keeps one state for the whole process, built on first use.
 */
#include "converter/run_state.h"

namespace converter {

TRunState& RunState() noexcept {
  static TRunState state;
  return state;
}

}  // namespace converter
