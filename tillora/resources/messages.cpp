/*
 * Picks the Chinese or English half of a text at the moment of the call and fills its numbered
 * placeholders.
 */
#include "tillora/resources/messages.h"

#include "tillora/resources/InterfaceLanguage.h"

namespace tillora {

std::string Text(const BilingualText& text) {
  return English() ? text.english : text.chinese;
}

namespace {

template <typename Args>
std::string Substituted(const BilingualText& text, const Args& args) {
  const std::string pattern = Text(text);
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // One digit counts, so "%12" is argument 1 followed by "2". A placeholder without an argument
    // is copied as it stands: given one argument, "%2" stays in the text.
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (n < args.size()) {
        out += *(args.begin() + n);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

std::string Text(const BilingualText& text, std::initializer_list<std::string_view> args) {
  return Substituted(text, args);
}

std::string Text(const BilingualText& text, std::span<const std::string> args) {
  return Substituted(text, args);
}

}  // namespace tillora
