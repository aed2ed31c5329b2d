// A job's paper as JSON, for tests that assert on what was printed instead of on pixels: every
// line's text (UTF-8) with its style, every barcode and 2D code with its data, every image's
// size, every cut, pulse, unknown command and note. The layout is in the tool's README.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "tools/printer-sim/paper/paper_model.h"

namespace paper {

nlohmann::ordered_json ItemJson(const Item& item);
nlohmann::ordered_json JobJson(const std::vector<Item>& items, int width_dots);
// The job as text, two-space indented; bytes that are no UTF-8 in data fields read as U+FFFD.
std::string JobJsonText(const std::vector<Item>& items, int width_dots);

}  // namespace paper
