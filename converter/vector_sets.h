// The vector instruction sets the line scan and the transfer masks have
// builds for, and which of them this processor has. Each build lies in a
// file of its own, built for that set alone; the widest one the processor
// has is chosen at run time.
#pragma once

namespace converter {

// In the order of their width; the numbers are the tests' names for them.
enum class TVectorSet { Portable = 0, Sse2 = 1, Avx2 = 2, Avx512 = 3 };

// Whether the program has a build for the set and the processor runs it.
bool HasVectorSet(TVectorSet set) noexcept;

// The widest set HasVectorSet holds for.
TVectorSet WidestVectorSet() noexcept;

}  // namespace converter
