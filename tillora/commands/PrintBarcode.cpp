// The barcode with its text line under it.
#include "platform/text_codec.h"
#include "tillora/commands/Commands.h"
#include "tillora/procedures/Tell.h"
#include "tillora/protocol/Barcode.h"

namespace tillora {

namespace {

constexpr unsigned kAfterBarcodeMs = 100;  // the printer is given time to take the two strings

}  // namespace

Outcome PrintBarcode(const BarcodeRequest& request, Report& report, const CommandSide& side) {
  if (request.symbology < 0 ||
      static_cast<std::size_t>(request.symbology) >= kBarcodeSymbologies.size()) {
    report.Tell(Said(Severity::Warning, Title("Warning"), msg::kChooseBarcode));
    return Outcome::BadInput;
  }
  const BarcodeSymbology& row = kBarcodeSymbologies[static_cast<std::size_t>(request.symbology)];
  // The printer reads the data in its own code page: tokens are cut from the GBK bytes, so a
  // one-character token of a Chinese character is two bytes and reads as a number, not a code.
  const Bytes data = ParseBarcodeData(platform::ToGbk(request.data), request.hex);
  if (!BarcodeDataFits(data)) {
    report.Tell(Said(Severity::Warning, Title("Warning"), msg::kBarcodeTooLong));
    return Outcome::BadInput;
  }
  return Deliver(
      request.port,
      {BuildBarcodeCommand(row.type, data), BuildBarcodeTextLine(row.label, ShownData(row, data))},
      kAfterBarcodeMs, report, side);
}

}  // namespace tillora
