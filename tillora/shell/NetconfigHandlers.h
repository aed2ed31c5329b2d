// The main window's network buttons over the network side and link they are given: the window's
// fields read into a request, the procedure run with the window's boxes, enabling and focus as
// its report. The buttons' handlers pass the real CHostAdapter, CNetLink and the process clock.
#pragma once

namespace platform {
class Clock;
}

namespace tillora {

class CPosDlg;
class ConfigHost;
class ConfigLink;

void RunSetIp(CPosDlg& dlg, ConfigHost& host, ConfigLink& link, platform::Clock& clock);
void RunSetId(CPosDlg& dlg, ConfigHost& host, ConfigLink& link, platform::Clock& clock);

}  // namespace tillora
