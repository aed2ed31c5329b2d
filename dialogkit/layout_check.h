// Measures a built window: control texts that do not fit their controls, controls outside the
// window.
#pragma once

#include <string>
#include <vector>

namespace dk {

class CDialog;

struct LayoutProblem {
  int id;
  std::string text;
  std::string what;  // "clipped" or "outside"
};

std::vector<LayoutProblem> CheckLayout(const CDialog& dlg);

}  // namespace dk
