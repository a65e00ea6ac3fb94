// Makes a chosen std::malloc fail, so tests can walk the out-of-memory paths
// of the modules without touching their code.
//
// How it works: linking orvo_alloc_fault adds -Wl,--wrap=malloc (and calloc)
// to the test binary's link, so every call to malloc from code linked
// statically into that binary (our module libraries, the test itself) goes to
// __wrap_malloc, which counts it and either hands it on to the real malloc or
// returns null. calloc is wrapped alike because the optimizer may turn a
// malloc followed by zero-filling into a calloc; "allocation" below means
// either. realloc is not wrapped. Allocations made inside shared libraries are
// not seen: libstdc++'s operator new, strdup, fopen and the like allocate as
// before. Under AddressSanitizer the real malloc is ASan's, so its checks stay.
//
// Use:
//   target_link_libraries(my_test PRIVATE orvo_alloc_fault ...)
//
//   #include "testing/alloc_fault.h"
//   {
//     orvo::testing::ScopedAllocationFault fault(1);  // the next malloc fails
//     EXPECT_EQ(ListAppend(list, &item), -1);
//     EXPECT_FALSE(fault.Pending());                  // and it did fail
//   }                                                 // disarmed here
//
// To fail every allocation of a piece of code in turn, arm n = 1, 2, ... and
// run it each time until Pending() stays true afterwards: then the code made
// fewer than n allocations and every one of them has been failed once.
// The state is process-wide and unguarded, for one thread; a death-test child
// inherits it at the fork.
#ifndef ORVO_TESTS_TESTING_ALLOC_FAULT_H_
#define ORVO_TESTS_TESTING_ALLOC_FAULT_H_

namespace orvo::testing {

// The n-th allocation from now (1 = the next) returns null, once; the ones
// after it succeed again. n <= 0 disarms.
void FailNthAllocation(long n);

// True while an armed failure has not happened yet.
bool AllocationFaultPending();

// Number of allocations seen (failed ones included) since the last reset.
long AllocationCount();
void ResetAllocationCount();

// Arms FailNthAllocation(n) and resets the count; disarms when it goes out of
// scope, so a test that stops early leaves no trap for the next one.
class ScopedAllocationFault {
 public:
  explicit ScopedAllocationFault(long n) {
    ResetAllocationCount();
    FailNthAllocation(n);
  }
  ~ScopedAllocationFault() { FailNthAllocation(0); }
  ScopedAllocationFault(const ScopedAllocationFault&) = delete;
  ScopedAllocationFault& operator=(const ScopedAllocationFault&) = delete;

  bool Pending() const { return AllocationFaultPending(); }
};

}  // namespace orvo::testing

#endif  // ORVO_TESTS_TESTING_ALLOC_FAULT_H_
