// Dialog units, fonts and colours, accessible names, and the layout check with text fitting.
#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

#include "dialogkit/dialog_units.h"
#include "dialogkit/layout_check.h"
#include "fixtures.h"
#include "gtest/gtest.h"

using namespace dk;
using dktest::MakeTemplate;
using dktest::ProbeDialog;

namespace {

// Pins the rounding that scaling of dialog units rests on: 5*7/4 is 8.75 and gives 9, 3*6/4 is
// exactly 4.5 and gives 5, and -4.5 gives -5 rather than -4. A quotient below one half, such as
// 1/8, drops to 0.
TEST(DialogUnits, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, want;
  } cases[] = {{5, 7, 4, 9}, {3, 6, 4, 5},  {-3, 6, 4, -5},
               {1, 1, 8, 0}, {4, 17, 8, 9}, {0, 9, 4, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << '*' << c.b << '/' << c.c;
}

// Works out the expected pixels from Qt's own font metrics instead of fixed numbers, so the test
// holds whatever size the installed fonts have. Horizontal units are quarters of the average
// character width, vertical ones eighths of the character height.
TEST(DialogUnits, ControlsArePlacedByTheDialogFontsAverageCharacterSize) {
  for (auto [face, family] : {std::pair<std::string, QString>{"宋体", "WenQuanYi Micro Hei"},
                              std::pair<std::string, QString>{"System", "DejaVu Sans"}}) {
    ProbeDialog dlg(MakeTemplate({{10, ControlKind::PushButton, "Go", 11, 21, 41, 13, kTabStop}},
                                 187, 94, face, 10));
    dlg.Create();
    QFont font = dlg.window()->font();
    // QFontInfo reports the font Qt really resolved, not the one asked for, so this needs the
    // substitute family to be installed.
    EXPECT_EQ(QFontInfo(font).family(), family) << face;
    EXPECT_EQ(font.pointSize(), 10);
    // Expected values computed here from the font itself.
    QFontMetrics fm(font);
    // The rounded average width of the 52 letters: halving after the +1 rounds to the nearest
    // pixel. An advance of 400 gives 400/26 = 15, then 16/2 = 8, where the true average is about
    // 7.7.
    int cx =
        (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    int cy = fm.height();
    // Rounds v*unit/div to the nearest pixel in integers, halves up, which suits the non-negative
    // values used here: 13 units at a height of 20 give (520+8)/16 = 33 for 32.5. Position and
    // size are scaled separately, so a width is not the difference of two rounded edges.
    auto px = [](int v, int unit, int div) { return (v * unit * 2 + div) / (2 * div); };
    QRect r = dlg.GetDlgItem(10)->geometry();
    EXPECT_EQ(r, QRect(px(11, cx, 4), px(21, cy, 8), px(41, cx, 4), px(13, cy, 8))) << face;
    EXPECT_EQ(dlg.window()->size(), QSize(px(187, cx, 4), px(94, cy, 8))) << face;
  }
}

TEST(FontsAndColours, ProgramFontAndTextColourOfOneControl) {
  ProbeDialog dlg(
      MakeTemplate({{1000, ControlKind::Label, "Quellin", 57, 7, 186, 25, kCentered | kVCentered},
                    {1001, ControlKind::Label, "Port", 5, 40, 40, 10}},
                   309, 100));
  dlg.Create();
  dlg.SetDlgItemFont(1000, 25, 800);
  dlg.SetDlgItemTextColor(1000, 0, 0, 255);
  QWidget* title = dlg.GetDlgItem(1000);
  // The size given is in pixels, unlike the template's point size, and weight 800 is Qt's
  // ExtraBold.
  EXPECT_EQ(title->font().pixelSize(), 25);
  EXPECT_EQ(title->font().weight(), QFont::ExtraBold);
  EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  // The second label guards against the font or colour being applied to the whole dialog.
  EXPECT_NE(dlg.GetDlgItem(1001)->font().weight(), QFont::ExtraBold);
  EXPECT_NE(dlg.GetDlgItem(1001)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_TRUE(CheckLayout(dlg).empty());
}

// Depth-first search that returns the first element matching both name and role, or null when the
// subtree has none. The root must not be null, which is why the caller asserts it first.
QAccessibleInterface* FindByName(QAccessibleInterface* root, const QString& name,
                                 QAccessible::Role role) {
  if (root->text(QAccessible::Name) == name && root->role() == role) return root;
  for (int i = 0; i < root->childCount(); ++i) {
    if (auto* found = FindByName(root->child(i), name, role)) return found;
  }
  return nullptr;
}

TEST(Accessibility, ButtonsChecksAndRadiosByTheirTextAndLabelledEditsKeptCurrent) {
  ProbeDialog dlg(MakeTemplate({
      {1001, ControlKind::PushButton, "Print", 5, 5, 40, 14, kTabStop},
      {1020, ControlKind::CheckBox, "HEX", 50, 5, 40, 10, kTabStop},
      {1043, ControlKind::RadioButton, "Enet", 95, 5, 40, 10, kTabStop | kGroup},
      {1059, ControlKind::Label, "RepeatTime:", 5, 30, 60, 8},
      {1047, ControlKind::Edit, "", 70, 28, 30, 12, kTabStop},
      {1053, ControlKind::Label, "ComputerIp:", 5, 50, 60, 8},
      {1048, ControlKind::IpAddress, "", 70, 48, 100, 15, kTabStop},
  }));
  dlg.Create();
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(dlg.window());
  ASSERT_NE(root, nullptr);
  EXPECT_NE(FindByName(root, "Print", QAccessible::Button), nullptr);
  EXPECT_NE(FindByName(root, "HEX", QAccessible::CheckBox), nullptr);
  QAccessibleInterface* radio = FindByName(root, "Enet", QAccessible::RadioButton);
  ASSERT_NE(radio, nullptr);
  EXPECT_FALSE(radio->state().checked);
  // Pressed through the accessibility interface, as a screen reader does it; the dialog's own
  // check state and the exposed state must both follow.
  radio->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(dlg.IsDlgButtonChecked(1043), 1);
  EXPECT_TRUE(radio->state().checked);

  dlg.SetAccessibleLabel(1047, 1059);
  dlg.SetAccessibleLabel(1048, 1053);
  QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(dlg.GetDlgItem(1047));
  EXPECT_EQ(edit->text(QAccessible::Name), QString("RepeatTime:"));
  // The label changes after it was tied to the edit, so a name merely copied at that moment would
  // now be stale.
  dlg.SetDlgItemText(1059, "重复次数:");
  EXPECT_EQ(edit->text(QAccessible::Name), QString("重复次数:"));
  dlg.SetDlgItemText(1053, "电脑IP为:");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(dlg.GetDlgItem(1048))->text(QAccessible::Name),
            QString("电脑IP为:"));
  EXPECT_EQ(qobject_cast<QLabel*>(dlg.GetDlgItem(1059))->buddy(), dlg.GetDlgItem(1047));
  bool labelled = false;
  // The relation may be reported among others, so one match with the label's widget is enough.
  for (const auto& [other, relation] : edit->relations(QAccessible::Label)) {
    labelled = labelled || other->object() == dlg.GetDlgItem(1059);
  }
  EXPECT_TRUE(labelled) << "the label is exposed as the edit's label";
}

// Button 2 ends at 5+30 = 35, exactly where button 3 starts, and label 4 ends at 15, where label 5
// starts, so neither can widen. The comparison is ordered: problems must come in template order,
// and controls that fit must not appear.
TEST(LayoutCheck, ReportsClippedTextsAndControlsOutsideTheWindow) {
  ProbeDialog dlg(MakeTemplate({
      {1, ControlKind::PushButton, "OK", 5, 5, 40, 14, kTabStop},
      // No room to widen (a control right next to it) and far too long to shrink.
      {2, ControlKind::PushButton, "A caption much too long for the box", 5, 25, 30, 14, kTabStop},
      {3, ControlKind::PushButton, "Next", 35, 25, 30, 14, kTabStop},
      {4, ControlKind::Label, "Two words", 5, 45, 10, 8},
      {5, ControlKind::Label, "blocker", 15, 45, 40, 8},
      {6, ControlKind::CheckBox, "Outside", 180, 90, 50, 10, kTabStop},
  }));
  dlg.Create();
  auto problems = CheckLayout(dlg);
  std::vector<std::pair<int, std::string>> got;
  for (const auto& p : problems) got.push_back({p.id, p.what});
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{
                     {2, "clipped"}, {4, "clipped"}, {6, "outside"}}));
  EXPECT_EQ(problems[0].text, "A caption much too long for the box");
}

TEST(LayoutCheck, TextsThatFitOrCanBeFittedPassAndFittingNeverCrossesAControl) {
  ProbeDialog dlg(MakeTemplate(
      {
          // Free room to the right: widened into it.
          {1, ControlKind::RadioButton, "TraditionalChineseTest", 5, 5, 40, 10, kTabStop},
          // Inside a frame: widened only up to the frame's inner edge.
          {2, ControlKind::CheckBox, "DrawerOpened", 10, 30, 40, 10, kTabStop},
          {9, ControlKind::GroupBox, "", 5, 22, 100, 30},
          // A neighbour one unit too close: a slightly smaller font makes it fit.
          {3, ControlKind::PushButton, "StartMonitor", 5, 60, 48, 14, kTabStop},
          {4, ControlKind::PushButton, "StopMonitor", 53, 60, 48, 14, kTabStop},
      },
      200, 100, "System", 10));
  dlg.Create();
  auto problems = CheckLayout(dlg);
  // Names each offending control in the failure output, which a bare check for emptiness would
  // not.
  for (const auto& p : problems) ADD_FAILURE() << p.id << ' ' << p.text << ' ' << p.what;
  QRect radio = dlg.GetDlgItem(1)->geometry();
  QRect check = dlg.GetDlgItem(2)->geometry();
  QRect frame = dlg.GetDlgItem(9)->geometry();
  EXPECT_GT(radio.width(), MulDiv(40, 1, 1)) << "widened beyond its template width in pixels";
  EXPECT_LE(check.right(), frame.right());
  EXPECT_LE(dlg.GetDlgItem(3)->geometry().right(), dlg.GetDlgItem(4)->geometry().left());
  // The text set later is fitted too: back to the template size when it is short again.
  const QRect before = dlg.GetDlgItem(1)->geometry();
  dlg.SetDlgItemText(1, "繁体");
  EXPECT_LT(dlg.GetDlgItem(1)->width(), before.width());
  EXPECT_TRUE(CheckLayout(dlg).empty());
}

// The layer reads the group-box frame and the menu bar's overflow arrow itself; what it draws is
// what the Fusion style draws, titled frame or not, at every size of the arrow.
TEST(DialogStyle, GroupBoxFramesAndTheOverflowArrowAreFusionsOwn) {
  ProbeDialog dlg{MakeTemplate({{11, ControlKind::GroupBox, "Port", 5, 5, 100, 40},
                                {12, ControlKind::GroupBox, "", 5, 50, 100, 40}})};
  dlg.Create();
  QStyle* ours = QApplication::style();
  // The comparison only means something when the layer's style is in use, so any other application
  // style skips the test.
  if (ours->objectName() != QLatin1String("dk"))
    GTEST_SKIP() << "the application's style is not Fusion";
  std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  ASSERT_TRUE(fusion);
  for (int id : {11, 12}) {
    QWidget* box = dlg.GetDlgItem(id);
    const QImage drawn = box->grab().toImage();
    // A widget does not own a style set on it, so the same box can be drawn with both styles and
    // only the style differs between the images.
    box->setStyle(fusion.get());
    const QImage plain = box->grab().toImage();
    // Returns the box to the application's style. This must happen before the Fusion object goes,
    // because it is destroyed ahead of the dialog and the box would keep a dangling pointer.
    box->setStyle(nullptr);
    EXPECT_EQ(drawn, plain) << "group box " << id;
  }
  const QIcon arrow = ours->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
  const QIcon fusionArrow = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
  // Equal size lists alone would not show equal drawing, so the pixmaps are compared too.
  EXPECT_EQ(arrow.availableSizes(), fusionArrow.availableSizes());
  for (int size : {8, 12, 16, 24, 32})
    EXPECT_EQ(arrow.pixmap(size).toImage(), fusionArrow.pixmap(size).toImage()) << size;
}

}  // namespace
