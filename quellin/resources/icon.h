// The program's icon (resource 128), drawn rather than shipped as a file.
#pragma once

#include <QIcon>
#include <QImage>

namespace quellin {

// The icon drawn at size x size pixels; the installed theme icons are made from it too.
QImage RenderQuellinIcon(int size);
QIcon QuellinIcon();

}  // namespace quellin
