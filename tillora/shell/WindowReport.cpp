#include "tillora/shell/WindowReport.h"

#include "dialogkit/dialog.h"

namespace tillora {

namespace {

dk::Icon IconOf(Severity severity) {
  switch (severity) {
    case Severity::Information:
      return dk::Icon::Information;
    case Severity::Warning:
      return dk::Icon::Exclamation;
    case Severity::Error:
      return dk::Icon::Stop;
  }
  return dk::Icon::Stop;
}

}  // namespace

// The box shows the catalogue's words only; the system's reason is for front-ends that print it.
void WindowReport::Tell(const Message& message) {
  window_.MessageBox(message.ShownText(), message.ShownTitle(), IconOf(message.severity));
}

}  // namespace tillora
