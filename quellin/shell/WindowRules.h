// What the window shows in each state of the link: the Connection button's text, which controls
// are enabled and whether the baud rate can be seen. No widgets here.
#pragma once

#include "quellin/procedures/ModuleProcedures.h"

namespace quellin {

struct WindowRules {
  const char* connectionText;  // button 1003
  bool commandsEnabled;        // 1006, 1007, 1008
  bool portChoiceEnabled;      // the combos 1001 and 1002
  bool baudShown;              // combo 1002 and its label 1009
};

WindowRules RulesFor(LinkView view);

}  // namespace quellin
