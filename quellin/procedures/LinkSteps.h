// The steps the procedures share, without the busy report around them: a procedure reports busy
// once for all the steps it takes.
#pragma once

#include "quellin/procedures/ModuleProcedures.h"

namespace quellin {

// Shows the report busy for the life of the object.
class BusyScope {
 public:
  explicit BusyScope(ModuleReport& report) : report_(report) { report_.BusyBegin(); }
  ~BusyScope() { report_.BusyEnd(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  ModuleReport& report_;
};

LinkView ConnectLink(LinkState& link, const PortChoice& port, ModuleReport& report);
void DisconnectLink(LinkState& link, ModuleReport& report);

// The Connection button pressed twice: a connected link is closed and opened again with the same
// choice. (Pressed on a disconnected link it connects and at once disconnects again, as the
// button would.)
void ReopenLink(LinkState& link, const PortChoice& port, ModuleReport& report);

// Whether a serial port's rate is one of the five; the person is told when it is not.
bool RateFits(const PortChoice& port, ModuleReport& report);

// A notice titled with the program's name.
Notice MakeNotice(const char* text, Severity severity, std::string reason = {});

}  // namespace quellin
