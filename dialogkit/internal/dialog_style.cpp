#include "dialogkit/internal/dialog_style.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace dk {

namespace {

const char kImages[] = ":/qt-project.org/styles/commonstyle/images/";
const char kExtension8[] = "toolbar-ext-h-8.png";
const char kExtension16[] = "toolbar-ext-h-16.png";
const char kExtension32[] = "toolbar-ext-h-32.png";

// The image of the base style's own resources, read as PNG with nothing probed; null when it is
// not there (another Qt), and then the base style draws as it always does.
QPixmap ReadPng(const char* name) {
  QImageReader reader(QLatin1String(kImages) + QLatin1String(name), "png");
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

// The overflow arrow is made with every menu bar but drawn only when the bar overflows: its images
// are read the first time it is drawn or measured, not when the bar is made.
class OnDemandIcon : public QIconEngine {
 public:
  explicit OnDemandIcon(std::vector<const char*> names) : names_(std::move(names)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Loaded().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return Loaded().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Loaded().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Loaded().availableSizes(mode, state);
  }
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("dk.on-demand"); }
  QIconEngine* clone() const override { return new OnDemandIcon(*this); }

 private:
  QIcon& Loaded() {
    if (!loaded_) {
      for (const char* n : names_)
        if (QPixmap p = ReadPng(n); !p.isNull()) icon_.addPixmap(p);
      loaded_ = true;
    }
    return icon_;
  }

  std::vector<const char*> names_;
  QIcon icon_;
  bool loaded_ = false;
};

bool HaveImages(std::initializer_list<const char*> names) {
  return std::all_of(names.begin(), names.end(), [](const char* n) {
    return QFile::exists(QLatin1String(kImages) + QLatin1String(n));
  });
}

class DialogStyle : public QProxyStyle {
 public:
  explicit DialogStyle(QStyle* base) : QProxyStyle(base) { setObjectName(QStringLiteral("dk")); }

  QIcon standardIcon(StandardPixmap sp, const QStyleOption* option,
                     const QWidget* widget) const override {
    // The menu bar's overflow arrow, made with every menu bar and shown only when it overflows.
    const bool rtl = option ? option->direction == Qt::RightToLeft : QApplication::isRightToLeft();
    if (sp == SP_ToolBarHorizontalExtensionButton && !rtl) {
      if (extension_.isNull() && HaveImages({kExtension8, kExtension16, kExtension32}))
        extension_ = QIcon(new OnDemandIcon({kExtension8, kExtension16, kExtension32}));
      if (!extension_.isNull()) return extension_;
    }
    return QProxyStyle::standardIcon(sp, option, widget);
  }

  void drawPrimitive(PrimitiveElement pe, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (pe == PE_FrameGroupBox) {
      if (!triedFrame_) {
        frame_ = ReadPng("fusion_groupbox.png");
        triedFrame_ = true;
      }
      if (!frame_.isNull()) {
        // The frame starts below the title; without a title (and no check box) just below the top.
        constexpr int kTopMargin = 3;
        auto* box = qobject_cast<const QGroupBox*>(widget);
        const int top =
            box && !box->isCheckable() && box->title().isEmpty()
                ? kTopMargin
                : std::max(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) +
                      kTopMargin;
        qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6),
                          frame_);
        return;
      }
    }
    QProxyStyle::drawPrimitive(pe, option, painter, widget);
  }

 private:
  mutable QIcon extension_;
  mutable QPixmap frame_;
  mutable bool triedFrame_ = false;
};

}  // namespace

void UseDialogStyle() {
  QStyle* current = QApplication::style();
  if (!current || current->objectName() == QLatin1String("dk")) return;
  // Only the base style whose images these are: any other draws its own.
  if (current->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return;
  QApplication::setStyle(new DialogStyle(QStyleFactory::create(current->name())));
}

}  // namespace dk
