#include "tillora/links/DeliverCommand.h"

// Placeholder until delivery is written.
void DeliverCommand(CPosDlg&, const std::vector<ByteString>&, unsigned) {}
