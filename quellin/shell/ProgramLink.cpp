/*
 * Builds the link on the first call, so static initialisers elsewhere can already use it.
 */
#include "quellin/shell/ProgramLink.h"

namespace quellin {

LinkState& ProgramLink() {
  static LinkState link;
  return link;
}

}  // namespace quellin
