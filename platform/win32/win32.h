// What the Windows implementation of the platform layer shares between its
// files: the system header, handle conversions and the few rules that turn
// system results into what the platform interface promises. Private to
// platform/win32/ and its tests.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>

namespace platform::win32 {

// INVALID_HANDLE_VALUE is a C cast of -1; spelled out so that the warnings
// on old-style casts stay quiet wherever it is compared.
inline HANDLE InvalidHandle() noexcept {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

inline HANDLE ToHandle(std::intptr_t value) noexcept {
  return reinterpret_cast<HANDLE>(value);
}

inline std::intptr_t FromHandle(HANDLE handle) noexcept {
  return reinterpret_cast<std::intptr_t>(handle);
}

// The thread's last error as the int the exceptions carry. System error codes
// are below 2^16; HRESULT-style values wrap to negative, and are still told
// apart.
inline int LastError() noexcept {
  return static_cast<int>(::GetLastError());
}

// The code of an input/output error for a failed system call: the system's own
// code, which the message table already reads right for 2, 3, 4 and 5. A full
// disk comes as ERROR_DISK_FULL (112) or, through some redirectors and
// network file systems, ERROR_HANDLE_DISK_FULL (39); both are the table's 101
// "Disk full". A call that failed without telling why is taken as a write that
// could not complete, which is 101 as well.
inline int InOutCode(DWORD error) noexcept {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_SUCCESS:
      return 101;
    default:
      return static_cast<int>(error);
  }
}

// Minutes to add to the local time to obtain UTC, from what
// GetTimeZoneInformation gave. Bias is in force all year; DaylightBias is added
// only while daylight saving time is in force now. StandardBias is never added
// (it is 0 in practice), and a run keeps the one bias for every timestamp,
// whatever its date. Zone information that cannot be had counts as UTC.
inline std::int32_t UtcBiasOf(DWORD result, const TIME_ZONE_INFORMATION& zone) noexcept {
  if (result == TIME_ZONE_ID_INVALID) return 0;
  std::int32_t bias = zone.Bias;
  if (result == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  return bias;
}

}  // namespace platform::win32
