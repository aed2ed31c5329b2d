/*
 * Composes the shown strings on each call from the stored catalogue entries and their arguments.
 */
#include "tillora/procedures/Report.h"

namespace tillora {

std::string Message::ShownTitle() const {
  return Text(title);
}

std::string Message::ShownText() const {
  std::string shown = Text(text, std::span<const std::string>(args));
  // The English text alone decides whether there is a note, and no separator is added before it.
  if (note.english[0] != '\0') shown += Text(note, std::span<const std::string>(noteArgs));
  return shown;
}

}  // namespace tillora
