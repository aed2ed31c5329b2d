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
  // The size of each field as the control lays them out at its present size and font.
  QSize FieldSize() const;

 signals:
  // IPN_FIELDCHANGED: a field was left after its value changed (a completed field moves on, so it
  // is left too), or SetField changed it. value is -1 for a blank field.
  void fieldChanged(int field, int value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int IndexOf(QObject* o) const;
  void FocusField(int index, bool selectAll);
  void OnEdited(int index);
  void SetFieldText(int index, std::optional<int> value);
  int DotWidth() const;
  void LayoutFields();

  std::array<QLineEdit*, 4> fields_{};
  std::array<std::optional<int>, 4> atFocusIn_{};  // value when the field got the focus
};

}  // namespace dk
