// One column a byte: a console that shows the bytes of its code page.
#include <cstddef>

#include "text/utf8.h"

namespace orvo {

std::size_t CodePointColumns(char32_t code_point) {
  static_cast<void>(code_point);
  return 1;
}

bool TextColumnsAreBytes() { return true; }

}  // namespace orvo
