// The IP address control: four fields 0-255, any of which may be blank.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

class QLineEdit;

namespace dk {

class CIpAddressCtrl : public QWidget {
  Q_OBJECT
 public:
  explicit CIpAddressCtrl(QWidget* parent = nullptr);

  // IPM_GETADDRESS: the value with the first field most significant, blank fields read 0;
  // returns the number of filled fields (0-4).
  int GetAddress(std::uint32_t* value) const;
  void SetAddress(std::uint32_t value);  // IPM_SETADDRESS: fills all four fields
  bool IsBlank() const;                  // IPM_ISBLANK
  void ClearAddress();                   // IPM_CLEARADDRESS
  // One field, as the user would type it (nullopt blanks it); values above 255 are cut to 255.
  void SetField(int index, std::optional<int> value);
  std::optional<int> Field(int index) const;
  QLineEdit* fieldEdit(int index) const;

 signals:
  // IPN_FIELDCHANGED: a field was left after its value changed, or a field was completed.
  void fieldChanged(int field, int value);

 private:
  std::array<QLineEdit*, 4> fields_{};
};

}  // namespace dk
