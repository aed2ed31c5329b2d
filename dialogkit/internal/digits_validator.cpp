#include "dialogkit/internal/digits_validator.h"

#include <algorithm>

namespace dk {

// A plain loop instead of a regular expression: four fields of digits do not need its compiler
// and JIT loaded at the first keystroke or the first address shown.
QValidator::State DigitsValidator::validate(QString& input, int&) const {
  if (input.size() > maxDigits_) return Invalid;
  const bool digits =
      std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  return digits ? Acceptable : Invalid;
}

}  // namespace dk
