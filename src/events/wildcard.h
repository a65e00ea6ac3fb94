// Wildcard matching of one file name, for platforms whose directory listing
// does not match names itself: '*' stands for any run of characters (none
// included), '?' for exactly one, every other character for itself, the
// letters A-Z and a-z without regard to case. Other bytes compare as they are.
#ifndef ORVO_EVENTS_WILDCARD_H_
#define ORVO_EVENTS_WILDCARD_H_

#include <string_view>

namespace orvo {

bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace orvo

#endif  // ORVO_EVENTS_WILDCARD_H_
