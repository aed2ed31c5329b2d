// The program's icon (resource 128), drawn rather than shipped as a file.
#pragma once

#include <QIcon>
#include <QImage>

namespace tillora {

// The icon drawn at size x size pixels; the installed theme icons are made from it too.
QImage RenderTilloraIcon(int size);
QIcon TilloraIcon();

}  // namespace tillora
