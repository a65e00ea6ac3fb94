#include "testing/alloc_fault.h"

#include <cstddef>

// Provided by the linker under -Wl,--wrap: __real_malloc is the malloc the
// binary would have called (libc's, or the sanitizer's); calloc alike.
extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size);
extern "C" void* __real_calloc(std::size_t count, std::size_t size);
extern "C" void* __wrap_calloc(std::size_t count, std::size_t size);

namespace orvo::testing {
namespace {

// Constant-initialized, so allocations made before main() find them ready.
long allocation_count = 0;
long fail_countdown = 0;  // 0: disarmed; 1: the next allocation fails

// Counts one allocation; true when it is the one to fail.
bool FailThisAllocation() {
  ++allocation_count;
  return fail_countdown > 0 && --fail_countdown == 0;
}

}  // namespace

void FailNthAllocation(long n) { fail_countdown = n > 0 ? n : 0; }

bool AllocationFaultPending() { return fail_countdown > 0; }

long AllocationCount() { return allocation_count; }

void ResetAllocationCount() { allocation_count = 0; }

}  // namespace orvo::testing

extern "C" void* __wrap_malloc(std::size_t size) {
  return orvo::testing::FailThisAllocation() ? nullptr : __real_malloc(size);
}

extern "C" void* __wrap_calloc(std::size_t count, std::size_t size) {
  return orvo::testing::FailThisAllocation() ? nullptr
                                             : __real_calloc(count, size);
}
