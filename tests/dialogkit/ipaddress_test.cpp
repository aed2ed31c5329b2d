// The IP address control: typing, limits, value and count, field-changed notifications.
#include "dialogkit/ipaddress.h"

#include <QAccessible>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalSpy>

#include "fixtures.h"
#include "gtest/gtest.h"

using namespace dk;
using dktest::MakeTemplate;
using dktest::ProbeDialog;

namespace {

class IpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg.Create();
    ipp = &dlg.IpCtrl(1003);
    ASSERT_TRUE(dktest::ShowActive(dlg));
  }
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) QTest::keyClick(QApplication::focusWidget(), *k);
  }
  ProbeDialog dlg{
      MakeTemplate({{1003, ControlKind::IpAddress, "", 10, 10, 100, 15, kTabStop},
                    {1004, ControlKind::PushButton, "Test", 120, 10, 50, 14, kTabStop}})};
  CIpAddressCtrl* ipp = nullptr;
  CIpAddressCtrl& ip() { return *ipp; }
};

TEST_F(IpTest, ValueCountAndBlankAsTheWindowsControlGivesThem) {
  std::uint32_t v = 1;
  EXPECT_TRUE(ip().IsBlank());
  EXPECT_EQ(ip().GetAddress(&v), 0);
  EXPECT_EQ(v, 0u);
  ip().SetAddress(0xC0A87B64);
  EXPECT_EQ(ip().GetAddress(&v), 4);
  EXPECT_EQ(v, 0xC0A87B64u);
  EXPECT_EQ(ip().fieldEdit(0)->text(), QString("192"));
  EXPECT_EQ(ip().fieldEdit(3)->text(), QString("100"));
  ip().ClearAddress();
  EXPECT_TRUE(ip().IsBlank());
  ip().SetField(1, 5);
  ip().SetField(3, 300);
  EXPECT_EQ(ip().Field(3), 255);
  EXPECT_EQ(ip().Field(0), std::nullopt);
  EXPECT_EQ(ip().GetAddress(&v), 2);
  EXPECT_EQ(v, 0x000500FFu) << "blank fields read 0, the first field is the most significant";
  EXPECT_FALSE(ip().IsBlank());
  ip().SetField(1, std::nullopt);
  EXPECT_EQ(ip().GetAddress(&v), 1);
}

TEST_F(IpTest, TypingDigitsDotsAndThirdDigitsMovesThroughTheFields) {
  dlg.GotoDlgCtrl(1003);
  Type("192.168.1.7");
  std::uint32_t v = 0;
  EXPECT_EQ(ip().GetAddress(&v), 4);
  EXPECT_EQ(v, (192u << 24) | (168u << 16) | (1u << 8) | 7u);
  ip().ClearAddress();
  dlg.GotoDlgCtrl(1003);
  Type("10020030");  // a third digit completes a field and moves on
  EXPECT_EQ(ip().Field(0), 100);
  EXPECT_EQ(ip().Field(1), 200);
  EXPECT_EQ(ip().Field(2), 30);
  EXPECT_EQ(QApplication::focusWidget(), ip().fieldEdit(2));
  ip().ClearAddress();
  dlg.GotoDlgCtrl(1003);
  Type(".a-9x");  // a dot in an empty field, letters and signs do nothing
  EXPECT_EQ(ip().Field(0), 9);
  EXPECT_EQ(QApplication::focusWidget(), ip().fieldEdit(0));
}

TEST_F(IpTest, AValueAbove255IsCutTo255AsItIsTyped) {
  dlg.GotoDlgCtrl(1003);
  Type("999");
  EXPECT_EQ(ip().Field(0), 255);
  EXPECT_EQ(ip().fieldEdit(0)->text(), QString("255"));
  Type("256");
  EXPECT_EQ(ip().Field(1), 255);
}

TEST_F(IpTest, FieldChangedWhenAChangedFieldIsLeftAndTheBindingFires) {
  QSignalSpy spy(ipp, &CIpAddressCtrl::fieldChanged);
  int bound = 0;
  dlg.Bind(1003, Event::IpFieldChanged, [&] { ++bound; });
  dlg.GotoDlgCtrl(1003);
  Type("12");
  EXPECT_EQ(spy.count(), 0) << "nothing while the field is being typed";
  Type(".");
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
  EXPECT_EQ(spy.at(0).at(1).toInt(), 12);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // leaves field 1 unchanged
  EXPECT_EQ(spy.count(), 1);
  dlg.GotoDlgCtrl(1003);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(1).at(1).toInt(), -1) << "a field left blank reports -1";
  EXPECT_EQ(bound, 2);
}

TEST_F(IpTest, FourEditableFieldsInOrderAreTheAccessibleChildren) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(ipp);
  ASSERT_NE(iface, nullptr);
  ASSERT_EQ(iface->childCount(), 4);
  for (int i = 0; i < 4; ++i) {
    QAccessibleInterface* child = iface->child(i);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->object(), ip().fieldEdit(i));
    EXPECT_EQ(child->role(), QAccessible::EditableText);
    EXPECT_TRUE(child->state().editable);
    EXPECT_EQ(child->text(QAccessible::Name), QString("field %1 of 4").arg(i + 1));
  }
}

// Each field takes what an expression of up to three ASCII digits takes, whatever the text put
// into it (a keystroke, a paste, the program), and nothing else.
TEST_F(IpTest, AFieldTakesExactlyUpToThreeAsciiDigits) {
  const QRegularExpressionValidator digits(QRegularExpression(QStringLiteral("[0-9]{0,3}")));
  const char16_t* cases[] = {u"",       u"0",      u"7",       u"25",          u"255", u"999",
                             u"1234",   u"12a",    u"a",       u" 1",          u"1 ",  u"-1",
                             u"+1",     u"1.2",    u"12\n",    u"00000",       u"1e2", u"\uFF10",
                             u"\u0663", u"\u00B2", u"9\u0301", u"\u0661\u0662"};
  const QValidator* field = ip().fieldEdit(2)->validator();
  ASSERT_NE(field, nullptr);
  for (const char16_t* c : cases) {
    QString a = QString::fromUtf16(c), b = a;
    int pa = static_cast<int>(a.size()), pb = pa;
    EXPECT_EQ(field->validate(a, pa), digits.validate(b, pb)) << b.toStdString();
    EXPECT_EQ(a, b) << "the text is left as it is";
  }
  dlg.GotoDlgCtrl(1003);
  Type("4x5");
  EXPECT_EQ(ip().fieldEdit(0)->text(), QString("45")) << "a letter typed is refused";
}

}  // namespace

// The fitting measures the fields by the control's own layout rule before they are laid out; the
// fields must then lie exactly so, whatever the control's size and font.
TEST_F(IpTest, FieldsLieAsTheLayoutRuleMeasuresThemAtEverySizeAndFont) {
  auto check = [&](const char* when) {
    const QSize field = ip().FieldSize();
    int right = 0;
    for (int i = 0; i < 4; ++i) {
      const QRect g = ip().fieldEdit(i)->geometry();
      EXPECT_EQ(g.size(), field) << when << ", field " << i;
      // Inside the control's 2-pixel frame, as high as the room inside it.
      EXPECT_EQ(g.top(), 2) << when << ", field " << i;
      EXPECT_EQ(g.height(), ip().height() - 4) << when << ", field " << i;
      EXPECT_GT(g.left(), right) << when << ": field " << i << " right of the one before";
      EXPECT_EQ(ip().fieldEdit(i)->font(), ip().font()) << when << ", field " << i;
      right = g.right();
    }
    // The four fields and three dots fill the width inside the frame, but for what dividing by four
    // leaves over.
    EXPECT_LE(right, ip().width() - 3) << when;
    EXPECT_GE(right, ip().width() - 3 - 3) << when;
  };
  check("as shown");
  ip().resize(230, 30);
  check("wider and higher");
  QFont smaller = ip().font();
  smaller.setPointSizeF(smaller.pointSizeF() - 2);
  ip().setFont(smaller);
  check("in a smaller font");
}
