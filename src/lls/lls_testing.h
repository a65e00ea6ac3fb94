// Test access to the process-wide list table: a reset that releases every
// list and the table itself, so each test starts as a new process does
// (no table), and the table's slot count.
#ifndef ORVO_LLS_LLS_TESTING_H_
#define ORVO_LLS_LLS_TESTING_H_

#include <cstdint>

namespace orvo {

void ResetListsForTesting();
std::uint32_t ListCountForTesting();

}  // namespace orvo

#endif  // ORVO_LLS_LLS_TESTING_H_
