// orvo with the allocation-failure seam linked in, for the whole-run fault
// test. ORVO_FAIL_ALLOCATION=k makes the k-th allocation of the run fail
// (none when unset or 0). When ORVO_ALLOCATION_REPORT names a file, the
// process writes into it at exit, after every other exit-time routine:
//   allocations <n>       allocations the run made (the failed one included)
//   fault <hit|pending>   whether the k-th allocation came
//   live <n>              blocks allocated and not freed
//   listed <n>            blocks List storage still holds (table and nodes)
// The run frees every event text at exit and keeps its lists, so live must
// equal listed: a text lost on a failure path, or freed twice, breaks that.
//   reads <n>             read(2) calls of orvo's own file reading
// Allocations inside the C and C++ libraries are not counted (see
// alloc_fault.h); every block of orvo's own goes through malloc and free.
//
// Reads are wrapped alike: ORVO_FAIL_READ=k makes the k-th read call fail
// with EIO, and ORVO_READ_CHUNK=n hands out at most n bytes per call, so that
// a small file takes many reads and a failure can fall in its middle.
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "driver/run.h"
#include "lls/lls.h"
#include "lls/lls_testing.h"
#include "settings/settings.h"
#include "testing/alloc_fault.h"

extern "C" void __real_free(void* block);
extern "C" void __wrap_free(void* block);
extern "C" ssize_t __real_read(int fd, void* buffer, std::size_t size);
extern "C" ssize_t __wrap_read(int fd, void* buffer, std::size_t size);

namespace {

long frees = 0;  // of non-null blocks
long reads = 0;
long fail_read = 0;          // 0: none
std::size_t read_chunk = 0;  // 0: as asked
const char* report_path = nullptr;

long ListedBlocks() {
  const std::uint32_t slots = orvo::ListCountForTesting();
  if (slots == 0) {
    return 0;
  }
  long blocks = 1;  // the table
  for (std::uint32_t list = 0; list < slots; ++list) {
    const auto handle = static_cast<std::int32_t>(list);
    if (orvo::ListCheck(handle) == 12) {
      continue;  // a free slot holds no node
    }
    ++blocks;  // the head node
    if (orvo::ListFirst(handle) != 0) {
      do {
        ++blocks;
      } while (orvo::ListNext(handle) != 0);
    }
  }
  return blocks;
}

void WriteReport() {
  const long allocations = orvo::testing::AllocationCount();
  const bool pending = orvo::testing::AllocationFaultPending();
  std::FILE* report = std::fopen(report_path, "w");
  if (report == nullptr) {
    return;
  }
  // The failed allocation handed out no block.
  const long armed = std::getenv("ORVO_FAIL_ALLOCATION") != nullptr &&
                             std::atol(std::getenv("ORVO_FAIL_ALLOCATION")) > 0
                         ? 1
                         : 0;
  const long failed = armed != 0 && !pending ? 1 : 0;
  std::fprintf(report,
               "allocations %ld\nfault %s\nlive %ld\nlisted %ld\nreads %ld\n",
               allocations, pending || armed == 0 ? "pending" : "hit",
               allocations - failed - frees, ListedBlocks(), reads);
  std::fclose(report);
}

}  // namespace

extern "C" void __wrap_free(void* block) {
  if (block != nullptr) {
    ++frees;
  }
  __real_free(block);
}

extern "C" ssize_t __wrap_read(int fd, void* buffer, std::size_t size) {
  if (++reads == fail_read) {
    errno = EIO;
    return -1;
  }
  return __real_read(fd, buffer,
                     read_chunk != 0 && size > read_chunk ? read_chunk : size);
}

int main(int argc, char** argv) {
  if (const char* k = std::getenv("ORVO_FAIL_READ")) {
    fail_read = std::atol(k);
  }
  if (const char* n = std::getenv("ORVO_READ_CHUNK")) {
    read_chunk = static_cast<std::size_t>(std::atol(n));
  }
  report_path = std::getenv("ORVO_ALLOCATION_REPORT");
  if (report_path != nullptr) {
    // Registered before the run registers its own clean-up, so it runs
    // after it.
    std::atexit(WriteReport);
  }
  const char* fail = std::getenv("ORVO_FAIL_ALLOCATION");
  orvo::testing::ResetAllocationCount();
  orvo::testing::FailNthAllocation(fail != nullptr ? std::atol(fail) : 0);
  return orvo::RunOrvo(argc, argv);
}
