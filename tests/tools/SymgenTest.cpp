// The symbol sheet the build writes beside the program, and the catalogue it
// is drawn from.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include "SymbolDrawing.h"
#include "model/SymbolCatalog.h"
#include "model/SymbolSheet.h"

namespace {

const QString kShipped = QStringLiteral(TOVELKA_BIN_DIR "/記号１.png");

bool IsWhite(QRgb c) { return (c & 0xFFFFFF) == 0xFFFFFF; }

// Pixels of the image that are clearly darker than white.
int InkPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 160) ++n;
  return n;
}

TEST(Symgen, ShippedSheetHasTwentyRowsOfFourCellsNoneBlank) {
  QImage sheet(kShipped);
  ASSERT_FALSE(sheet.isNull()) << kShipped.toStdString();
  ASSERT_EQ(sheet.width(), 800);
  ASSERT_EQ(sheet.height(), 4000);
  EXPECT_EQ(SymbolSheet::RowsForFileName(kShipped), 20);

  for (int number = 1; number <= 80; ++number) {
    SCOPED_TRACE(number);
    const QRect cell = SymbolSheet::CellRect(sheet.width(), sheet.height(), 20, number);
    ASSERT_EQ(cell.size(), QSize(200, 200));
    const QImage img = sheet.copy(cell);
    // Something is drawn, and it keeps off the cell's edges (cells touch, so
    // ink there would run into the neighbour).
    EXPECT_GT(InkPixels(img), 400);
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(IsWhite(img.pixel(i, 0)) && IsWhite(img.pixel(i, 199)) && IsWhite(img.pixel(0, i)) &&
                  IsWhite(img.pixel(199, i)))
          << "ink on the edge at " << i;
    }
    // Placed at 15% by nearest-pixel sampling, as the map draws it, the
    // symbol still shows.
    const QImage placed = img.scaled(30, 30, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_GE(InkPixels(placed), 12);
  }
}

TEST(Symgen, ShippedSheetIsTheCatalogueDrawing) {
  const QImage sheet = QImage(kShipped).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(sheet.isNull());
  EXPECT_EQ(sheet, SymbolDrawing::RenderSheet());
}

// The program names the cells of the shipped sheet only: it knows that sheet
// by the digest of its own pixels that the generator writes into it.
TEST(Symgen, OnlyTheShippedSheetIsKnownByItsContent) {
  QTemporaryDir dir;
  const SymbolSheet::TSheet shipped = SymbolSheet::LoadFile(kShipped);
  ASSERT_FALSE(shipped.Bitmap.Empty());
  EXPECT_TRUE(SymbolCatalog::IsShippedSheet(shipped));

  // One pixel changed, the mark and the name kept.
  QImage edited(kShipped);
  const QString mark = edited.text(QStringLiteral("Tovelka-Symbols"));
  ASSERT_FALSE(mark.isEmpty());
  edited.setPixel(100, 100, qRgb(1, 2, 3));
  const QString editedPath = dir.filePath(QStringLiteral("記号１.png"));
  ASSERT_TRUE(edited.save(editedPath));
  EXPECT_EQ(SymbolSheet::LoadFile(editedPath).Label, mark);
  EXPECT_FALSE(SymbolCatalog::IsShippedSheet(SymbolSheet::LoadFile(editedPath)));

  // Another sheet of the same name and size without the mark.
  QImage other(800, 4000, QImage::Format_RGB32);
  other.fill(Qt::white);
  ASSERT_TRUE(other.save(editedPath));
  EXPECT_FALSE(SymbolCatalog::IsShippedSheet(SymbolSheet::LoadFile(editedPath)));

  // The shipped pixels read as another layout are not it either.
  const QString fifty = dir.filePath(QStringLiteral("記号１_50行.png"));
  ASSERT_TRUE(QFile::copy(kShipped, fifty));
  EXPECT_FALSE(SymbolCatalog::IsShippedSheet(SymbolSheet::LoadFile(fifty)));
}

TEST(Symgen, EveryNameOfTheCatalogueHasADrawing) { EXPECT_TRUE(SymbolDrawing::MissingDrawings().isEmpty()); }

TEST(SymbolCatalog, NamesOneUniqueNamePerCell) {
  ASSERT_EQ(SymbolCatalog::Count(), SymbolCatalog::SheetColumns * SymbolCatalog::SheetRows);
  QSet<QString> names;
  for (int number = 1; number <= SymbolCatalog::Count(); ++number) {
    const QString name = SymbolCatalog::Name(number);
    EXPECT_FALSE(name.isEmpty()) << number;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), SymbolCatalog::Count());
  EXPECT_EQ(SymbolCatalog::Name(1), QStringLiteral("市役所"));
  EXPECT_TRUE(names.contains(QStringLiteral("現在地")));
  for (int outside : {0, -1, 81, 1000000}) EXPECT_TRUE(SymbolCatalog::Name(outside).isEmpty()) << outside;
}

// One symbol drawn into any rectangle stays inside it, centred; numbers
// that name no symbol draw nothing.
TEST(SymbolCatalog, DrawsOneSymbolCentredInsideAnyRect) {
  const QRect target(10, 20, 60, 30);
  for (int number : {1, 49, 62, 80}) {
    SCOPED_TRACE(number);
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    SymbolDrawing::Draw(p, number, target);
    p.end();
    int inkInside = 0, left = 100, right = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        if (IsWhite(img.pixel(x, y))) continue;
        ASSERT_TRUE(target.contains(x, y)) << x << "," << y;
        ++inkInside;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    EXPECT_GT(inkInside, 20);
    // The design box is a square of the shorter side, so it sits in the
    // middle 30 pixels of the 60-pixel-wide rectangle.
    EXPECT_GE(left, 25);
    EXPECT_LE(right, 55);
  }

  QImage img(40, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  SymbolDrawing::Draw(p, 0, QRectF(0, 0, 40, 40));
  SymbolDrawing::Draw(p, 81, QRectF(0, 0, 40, 40));
  SymbolDrawing::Draw(p, 1, QRectF(0, 0, 0, 40));
  p.end();
  EXPECT_EQ(InkPixels(img), 0);
}

}  // namespace

TEST(Symgen, TheIconIsBuiltBesideTheProgramAndEmbedded) {
  const QImage icon(QStringLiteral(TOVELKA_BIN_DIR "/tovelka.png"));
  EXPECT_EQ(QImage(QStringLiteral(":/icons/tovelka.png")), icon);
  ASSERT_EQ(icon.size(), QSize(256, 256));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);                // rounded corner
  EXPECT_EQ(qAlpha(icon.pixel(128, 128)), 255);          // the tile
  EXPECT_EQ(icon.pixel(128, 177), qRgb(255, 255, 255));  // the road across it
}
