// A modal hook for the life of the object: the hook runs inside every modal window the code under
// test opens, while it really runs; the hook that was there before comes back after.
#pragma once

#include <utility>

#include "dialogkit/dialog.h"

namespace testmodal {

class ScopedHook {
 public:
  explicit ScopedHook(dk::ModalHook hook) : previous_(dk::SetModalHook(std::move(hook))) {}
  ~ScopedHook() { dk::SetModalHook(std::move(previous_)); }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

 private:
  dk::ModalHook previous_;
};

}  // namespace testmodal
