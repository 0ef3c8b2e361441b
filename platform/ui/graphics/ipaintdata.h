// Inside of IPaintContext (includes Qt): the painter of the paint in progress.
#pragma once
#include <QFont>
#include "ipaint.h"

class QPainter;

struct IPaintContext::Data {
  QPainter* painter = nullptr;
  long width = 0, height = 0;
  QFont windowFont;
};
