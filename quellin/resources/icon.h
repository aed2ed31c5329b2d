// The program's icon (resource 128), drawn rather than shipped as a file.
#pragma once

#include <QIcon>

QIcon QuellinIcon();
