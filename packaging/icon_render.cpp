// Writes both programs' drawn icons as PNG files for the icon theme:
//   icon-render OUTDIR SIZE...  ->  OUTDIR/SIZExSIZE/apps/<id>.png for each program
// The pictures come from the same drawing code the windows use, so the menu shows the
// programs' own icons.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "quellin/resources/icon.h"
#include "tillora/resources/icon.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (*argv[i] == '\0' || *end != '\0' || size < 8 || size > 1024) {
      std::fprintf(stderr, "%s: bad size \"%s\"\n", argv[0], argv[i]);
      return 2;
    }
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
    if (!QDir().mkpath(dir)) {
      std::fprintf(stderr, "%s: cannot make %s\n", argv[0], qPrintable(dir));
      return 1;
    }
    const struct {
      const char* id;
      QImage image;
    } icons[] = {{"org.tillora.Tillora", tillora::RenderTilloraIcon(int(size))},
                 {"org.tillora.Quellin", quellin::RenderQuellinIcon(int(size))}};
    for (const auto& icon : icons) {
      const QString file = QStringLiteral("%1/%2.png").arg(dir, QLatin1String(icon.id));
      if (!icon.image.save(file, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
        return 1;
      }
    }
  }
  return 0;
}
