// What an address field accepts: up to three ASCII digits, nothing else, at every keystroke.
#pragma once

#include <QValidator>

namespace dk {

class DigitsValidator : public QValidator {
 public:
  DigitsValidator(int maxDigits, QObject* parent) : QValidator(parent), maxDigits_(maxDigits) {}
  State validate(QString& input, int& pos) const override;

 private:
  int maxDigits_;
};

}  // namespace dk
