#include "SymbolSheet.h"

#include <QFileInfo>

#include "platform/AppPaths.h"

namespace SymbolSheet {

namespace {
const QString kSheet50 = QStringLiteral("記号１_50行.png");
const QString kSheet20 = QStringLiteral("記号１.png");
const QString kSheet10 = QStringLiteral("地図記号.bmp");

bool Exists(const QString& path) { return QFileInfo(path).isFile(); }
}  // namespace

TLookup Find(const QString& exeDir) {
  const QString up = QStringLiteral("..\\..\\");
  TLookup r;
  QString path = exeDir + kSheet50;
  if (!Exists(path)) path = AppPaths::Combine(exeDir, up + kSheet50);
  r.Rows = 50;
  if (!Exists(path)) {
    path = exeDir + kSheet20;
    if (!Exists(path)) path = AppPaths::Combine(exeDir, up + kSheet20);
    r.Rows = 20;
  }
  if (!Exists(path)) {
    path = exeDir + kSheet10;
    if (!Exists(path)) path = AppPaths::Combine(exeDir, up + kSheet10);
    r.Rows = 10;
  }
  r.Path = path;
  r.Exists = Exists(path);
  return r;
}

int RowsForFileName(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  if (name.compare(kSheet50, Qt::CaseInsensitive) == 0) return 50;
  if (name.compare(kSheet20, Qt::CaseInsensitive) == 0) return 20;
  return 10;
}

TBitmap Load(const QString& path) {
  TBitmap b;
  if (!b.LoadFromFile(path)) b.Clear();
  return b;
}

QRect CellRect(int width, int height, int rows, int number) {
  if (width <= 0 || height <= 0 || rows < 1) return QRect();
  if (number < 1 || number > rows * Columns) return QRect();
  const int n = number - 1;
  const int column = n % Columns;
  const int row = n / Columns;
  if (rows > 10) {
    const int w = width / Columns;
    const int h = height / rows;
    if (w < 1 || h < 1) return QRect();
    const int left = column * w;
    const int top = row * h;
    const int right = std::min((column + 1) * w, width);
    const int bottom = std::min((row + 1) * h, height);
    return QRect(left, top, right - left, bottom - top);
  }
  const int w = (width - 5) / Columns;
  const int h = (height - 11) / rows;
  if (w < 1 || h < 1) return QRect();
  return QRect((w + 1) * column + 1, (h + 1) * row + 1, w, h);
}

TBitmap CutSymbol(const TBitmap& sheet, int rows, int number, bool transparent) {
  const QRect r = CellRect(sheet.Width(), sheet.Height(), rows, number);
  if (r.isEmpty()) return TBitmap();
  TBitmap cell = sheet.Copy(r);
  cell.SetTransparent(transparent);
  if (transparent) cell.SetTransparentColor(clWhite);
  return cell;
}

}  // namespace SymbolSheet
