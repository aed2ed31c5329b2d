// Assistive tools take a Qt radio button without Qt's exclusivity for a check box; ours stay radio
// buttons for them: role, checked state and the press action.
#pragma once

namespace dk {

// Installs the accessibility factory for the layer's radio buttons (once per process).
void InstallAccessibleRadioFactory();

}  // namespace dk
