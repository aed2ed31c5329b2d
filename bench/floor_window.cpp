// The second start-up floor: a plain Qt Widgets dialog holding the same kinds and numbers of
// controls as Tillora's main window, in the same font, placed by coordinates: a menu bar of two
// menus, 12 buttons (one hidden), 10 labels, 4 address fields of four digit boxes each, 2 short
// edits, a multi-line edit with its text and a vertical scroll bar, 2 editable combos with their
// entries, a check box, 4 radio buttons and 2 frames. Nothing of the programs is linked; it runs
// until it is closed.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "bench/floor_font.h"

namespace {

struct Place {
  const char* text;
  int x, y, w, h;
};

// An address: a sunken frame around four frameless boxes of up to three digits.
QWidget* MakeAddress(QWidget* parent, const QRect& r, QIntValidator* digits) {
  auto* frame = new QFrame(parent);
  frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  frame->setGeometry(r);
  const int fieldW = (r.width() - 4 - 3 * 8) / 4;
  for (int i = 0; i < 4; ++i) {
    auto* f = new QLineEdit(frame);
    f->setFrame(false);
    f->setAlignment(Qt::AlignCenter);
    f->setMaxLength(3);
    f->setValidator(digits);
    f->setGeometry(2 + i * (fieldW + 8), 2, fieldW, r.height() - 4);
  }
  return frame;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QFont font = bench::FloorFont(10);  // the main window's template names 10 points

  QDialog dlg;
  dlg.setFont(font);
  dlg.setWindowTitle(QStringLiteral("POS"));

  auto* bar = new QMenuBar(&dlg);
  bar->setNativeMenuBar(false);
  QMenu* settings = bar->addMenu(QStringLiteral("设置"));
  settings->addAction(QStringLiteral("钱箱功能设置"));
  settings->addAction(QStringLiteral("波特率设置"));
  bar->addMenu(QStringLiteral("帮助"))->addAction(QStringLiteral("关于"));
  const int barH = bar->sizeHint().height();
  bar->setGeometry(0, 0, 802, barH);
  auto* client = new QWidget(&dlg);
  client->setGeometry(0, barH, 802, 376);
  dlg.setFixedSize(802, 376 + barH);

  // Placed by coordinates, as dialog templates place their controls.
  for (const QRect& r : {QRect(460, 2, 334, 345), QRect(7, 2, 443, 345)})
    (new QGroupBox(client))->setGeometry(r);
  const Place labels[] = {
      {"打印机当前IP为:", 16, 169, 131, 15}, {"重设打印机IP为:", 16, 221, 114, 15},
      {"打印内容:", 471, 24, 93, 15},        {"以太网新ID后四位:", 16, 270, 138, 15},
      {"选择型号:", 16, 23, 77, 15},         {"选择条码类型:", 16, 315, 130, 15},
      {"选择端口:", 16, 66, 81, 15},         {"重复次数", 662, 24, 75, 17},
      {"电脑IP为:", 16, 116, 88, 15},        {"码高", 259, 315, 44, 15}};
  for (const Place& p : labels)
    (new QLabel(QString::fromUtf8(p.text), client))->setGeometry(p.x, p.y, p.w, p.h);
  const Place buttons[] = {{"连接测试", 341, 161, 100, 23}, {"设置IP", 341, 212, 100, 23},
                           {"打印", 481, 274, 63, 26},      {"切纸", 712, 274, 63, 26},
                           {"状态", 712, 308, 63, 26},      {"设置ID", 341, 261, 100, 23},
                           {"打印条码", 341, 311, 100, 23}, {"开钱箱", 597, 274, 63, 26},
                           {"刷新", 341, 109, 100, 23},     {"切换版本", 341, 17, 100, 23},
                           {"繁体测试", 481, 308, 179, 26}};
  for (const Place& p : buttons)
    (new QPushButton(QString::fromUtf8(p.text), client))->setGeometry(p.x, p.y, p.w, p.h);
  (new QPushButton(QStringLiteral("退出"), client))->hide();

  auto* digits = new QIntValidator(0, 255, &dlg);
  for (int y : {109, 161, 212, 261}) MakeAddress(client, QRect(156, y, 175, 28), digits);

  auto* text = new QPlainTextEdit(client);
  text->setPlainText(
      QStringLiteral("欢迎使用这台票据打印机的设置工具：选择端口，连接测试，然后打印一张小票!"));
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text->setGeometry(471, 43, 313, 219);
  (new QLineEdit(QStringLiteral("1"), client))->setGeometry(746, 19, 35, 23);
  (new QLineEdit(QStringLiteral("162"), client))->setGeometry(303, 311, 28, 23);

  const Place combos[] = {{"型号", 156, 17, 175, 0}, {"条码", 156, 311, 103, 0}};
  int entries = 3;
  for (const Place& p : combos) {
    auto* combo = new QComboBox(client);
    combo->setEditable(true);
    for (int k = 0; k < entries; ++k)
      combo->addItem(QStringLiteral("%1 %2").arg(QString::fromUtf8(p.text)).arg(k));
    combo->setGeometry(p.x, p.y, p.w, combo->sizeHint().height());
    entries = 8;
  }
  (new QCheckBox(QStringLiteral("十六进制"), client))->setGeometry(579, 23, 84, 19);
  const Place radios[] = {{"网口", 156, 66, 54, 19},
                          {"串口", 210, 66, 54, 19},
                          {"并口", 264, 66, 54, 19},
                          {"USB", 319, 66, 54, 19}};
  for (const Place& p : radios)
    (new QRadioButton(QString::fromUtf8(p.text), client))->setGeometry(p.x, p.y, p.w, p.h);
  return dlg.exec();
}
