// A printer link that records instead of writing: for handler tests where the bytes on a real port
// are not the point (which port the handler opened with which of the window's choices, how it
// paces its writes, what it does when a write is refused). Like a real link it writes nothing
// before a successful open or after a close, a refused write goes no further, and a USB link does
// not open while another holds the printer (the USB printer driver refuses a second opener).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tillora/links/OpenAndWrite.h"
#include "tillora/links/PrinterLink.h"

namespace cmdtest {

using namespace tillora;

// What the links made during one test did, in order.
struct LinkLog {
  struct Made {
    PortKind kind;
    std::vector<PortChoice> opens;
    std::vector<std::vector<std::uint8_t>> writes;  // the writes that went out whole
    int refusedWrites = 0;
    bool closed = false;  // closed or destroyed
  };
  std::vector<Made> made;
  // What the next links do: refuse the open, or refuse the write with this index (from 0).
  bool refuseOpen = false;
  int refuseWriteAt = -1;
  int usbHolders = 0;  // recording USB links open now
};

class RecordingLink final : public PrinterLink {
 public:
  RecordingLink(LinkLog& log, std::size_t index) : log_(log), index_(index) {}
  ~RecordingLink() override { Close(); }
  RecordingLink(const RecordingLink&) = delete;
  RecordingLink& operator=(const RecordingLink&) = delete;

  bool Open(const PortChoice& choice) override {
    Close();
    me().opens.push_back(choice);
    me().closed = false;
    const bool busy = choice.kind == PortKind::Usb && log_.usbHolders > 0;
    open_ = !log_.refuseOpen && !busy;
    if (open_ && choice.kind == PortKind::Usb) {
      ++log_.usbHolders;
      holdsUsb_ = true;
    }
    return open_;
  }
  bool Write(const void* bytes, std::size_t length) override {
    if (!open_) return false;
    if (static_cast<int>(me().writes.size()) == log_.refuseWriteAt) {
      ++me().refusedWrites;
      return false;
    }
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    me().writes.emplace_back(b, b + length);
    return true;
  }
  bool IsOpen() const override { return open_; }
  bool Close() override {
    if (holdsUsb_) --log_.usbHolders;
    holdsUsb_ = false;
    open_ = false;
    me().closed = true;
    return true;
  }

 private:
  LinkLog::Made& me() { return log_.made[index_]; }
  LinkLog& log_;
  std::size_t index_;
  bool open_ = false;
  bool holdsUsb_ = false;
};

// Every fresh link is a RecordingLink for the life of the object (the window's kept USB link
// stays the real one).
class ScopedRecordingLinks {
 public:
  ScopedRecordingLinks() {
    SetPrinterLinkMaker([this](PortKind kind) {
      log.made.push_back(
          {.kind = kind, .opens = {}, .writes = {}, .refusedWrites = 0, .closed = false});
      return std::make_unique<RecordingLink>(log, log.made.size() - 1);
    });
  }
  ~ScopedRecordingLinks() { SetPrinterLinkMaker(nullptr); }
  ScopedRecordingLinks(const ScopedRecordingLinks&) = delete;
  ScopedRecordingLinks& operator=(const ScopedRecordingLinks&) = delete;
  LinkLog log;
};

}  // namespace cmdtest
