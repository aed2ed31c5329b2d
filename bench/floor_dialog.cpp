// The floor the programs' start-up and memory are set against: the least a Qt Widgets dialog of
// the same kind needs. The programs' dialog font, a few dozen controls of the kinds they use, a
// modal dialog run until it is closed. Nothing of the programs is linked.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "bench/floor_font.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QFont font = bench::FloorFont(9);  // the dialogs' templates name 9 points

  QDialog dlg;
  dlg.setFont(font);
  dlg.setWindowTitle(QStringLiteral("POS"));
  dlg.setFixedSize(760, 420);
  // Placed by coordinates, as dialog templates place their controls.
  int y = 10;
  for (int i = 0; i < 10; ++i, y += 28) {
    (new QLabel(QStringLiteral("打印机当前IP为: %1").arg(i), &dlg))->setGeometry(10, y, 120, 20);
    (new QLineEdit(&dlg))->setGeometry(140, y, 120, 22);
  }
  y = 10;
  for (int i = 0; i < 8; ++i, y += 30)
    (new QPushButton(QStringLiteral("按钮 Button %1").arg(i), &dlg))->setGeometry(280, y, 110, 26);
  auto* group = new QGroupBox(QStringLiteral("选择端口"), &dlg);
  group->setGeometry(400, 10, 160, 130);
  for (int i = 0; i < 4; ++i)
    (new QRadioButton(QStringLiteral("端口 %1").arg(i), group))
        ->setGeometry(10, 20 + i * 26, 140, 22);
  y = 150;
  for (int i = 0; i < 4; ++i, y += 30) {
    auto* combo = new QComboBox(&dlg);
    for (int k = 0; k < 6; ++k) combo->addItem(QStringLiteral("条码 %1").arg(k));
    combo->setGeometry(400, y, 160, 24);
  }
  y = 10;
  for (int i = 0; i < 6; ++i, y += 26)
    (new QCheckBox(QStringLiteral("钱箱 %1").arg(i), &dlg))->setGeometry(580, y, 160, 22);
  return dlg.exec();
}
