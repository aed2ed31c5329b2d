// The application's style with the two images a dialog window needs at every start read by the
// layer itself, as PNG: a file name alone makes Qt ask every installed image plugin (and load the
// libraries under them) whether it reads the file. Everything else is the base style's.
#pragma once

namespace dk {

// Puts the style in place over the Fusion style once; with any other style, or when already in
// place, nothing changes.
void UseDialogStyle();

}  // namespace dk
