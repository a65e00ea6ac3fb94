// Display widths from utf8proc's tables of Unicode character widths.
#include <utf8proc.h>

#include <cstddef>

#include "text/utf8.h"

namespace orvo {

std::size_t CodePointColumns(char32_t code_point) {
  if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) {
    return 1;  // a control: one column, as every byte that shows nothing
  }
  const int width =
      utf8proc_charwidth(static_cast<utf8proc_int32_t>(code_point));
  return width > 0 ? static_cast<std::size_t>(width) : 0;
}

bool TextColumnsAreBytes() { return false; }

}  // namespace orvo
