/*
 * Checks the path from a sheet image on disk to the picture of one symbol: which file is chosen,
 * how many rows its name implies, where each numbered cell lies, and how a cell is cut, picked or
 * restored into a symbol. The row count links these steps, since the geometry calls take it as an
 * argument, and a count of 10 selects the framed grid layout instead of the paged one. Sheets are
 * built in memory or in temporary folders, so the tests share only the three file names below.
 * Several tests compare pixel addresses, not just colours, because sharing one picture between
 * cuts is part of what they require.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "model/MapModel.h"
#include "model/SymbolSheet.h"
#include "platform/AppPaths.h"

namespace {
// The file name alone decides the row count: these three stand for 50, 20 and 10 rows in that
// order, which is also the order of preference in the lookup.
const QString k50 = QStringLiteral("記号１_50行.png");
const QString k20 = QStringLiteral("記号１.png");
const QString k10 = QStringLiteral("地図記号.bmp");

// One arrangement of sheet files and the lookup result it must give. When expectFile is empty,
// expectAbove is not consulted.
struct LookupCase {
  const char* name;
  QStringList inExeDir;  // sheets beside the program
  QStringList twoAbove;  // sheets two folders above it
  QString expectFile;    // "" when none exists
  bool expectAbove;
  int expectRows;
};

// Writes a small white image in the format its extension asks for. The function returns void
// because ASSERT_TRUE needs that; a failed save leaves only this helper, and the calling test goes
// on.
void WriteSheet(const QString& path) {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::white);
  ASSERT_TRUE(img.save(path, path.endsWith(".bmp") ? "BMP" : "PNG")) << path.toStdString();
}
}  // namespace

class SymbolSheetLookup : public ::testing::TestWithParam<LookupCase> {};

// Lays out root/a/b/bin/ as the program folder, so that two folders above it is root/a/, then
// creates the sheets of the case and compares the file found.
TEST_P(SymbolSheetLookup, PicksTheFirstCandidateThatExists) {
  const LookupCase& c = GetParam();
  QTemporaryDir root;
  const QString exe = root.path() + "/a/b/bin/";
  ASSERT_TRUE(QDir().mkpath(exe));
  const QString above = root.path() + "/a/";
  for (const QString& f : c.inExeDir) WriteSheet(exe + f);
  for (const QString& f : c.twoAbove) WriteSheet(above + f);

  const SymbolSheet::TLookup r = SymbolSheet::Find(QDir::toNativeSeparators(exe));
  EXPECT_EQ(r.Rows, c.expectRows);
  EXPECT_EQ(r.Exists, !c.expectFile.isEmpty());
  // With no sheet at all, the lookup still returns a path, the last candidate (the 10-row sheet
  // two folders above), with Exists false.
  const QString expected = c.expectFile.isEmpty() ? QDir::cleanPath(above + k10)
                           : c.expectAbove        ? QDir::cleanPath(above + c.expectFile)
                                                  : QDir::cleanPath(exe + c.expectFile);
  EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(r.Path)), expected);
}

// The row count outranks the folder: in Fifty_Above a 50-row sheet two folders up beats a 20-row
// one beside the program. For the same file name, the one beside the program wins.
INSTANTIATE_TEST_SUITE_P(Candidates, SymbolSheetLookup,
                         ::testing::Values(LookupCase{"AllBeside", {k50, k20, k10}, {}, k50, false, 50},
                                           LookupCase{"Fifty_Above", {k20}, {k50}, k50, true, 50},
                                           LookupCase{"Twenty_Beside", {k20, k10}, {k20}, k20, false, 20},
                                           LookupCase{"Twenty_Above", {k10}, {k20}, k20, true, 20},
                                           LookupCase{"Grid_Beside", {k10}, {k10}, k10, false, 10},
                                           LookupCase{"Grid_Above", {}, {k10}, k10, true, 10},
                                           LookupCase{"None", {}, {}, QString(), false, 10}),
                         [](const ::testing::TestParamInfo<LookupCase>& i) {
                           // The name becomes part of the test's name, so each must be unique and
                           // hold only letters, digits and underscores.
                           return std::string(i.param.name);
                         });

TEST(SymbolSheet, RowsFromFileName) {
  EXPECT_EQ(SymbolSheet::RowsForFileName("/x/" + k50), 50);
  EXPECT_EQ(SymbolSheet::RowsForFileName("/x/" + k20), 20);
  EXPECT_EQ(SymbolSheet::RowsForFileName("/x/" + k10), 10);
}

TEST(SymbolSheet, CellRectangles) {
  // Paged sheet of 20 rows, 400 x 600: cells of 100 x 30.
  EXPECT_EQ(SymbolSheet::CellRect(400, 600, 20, 1), QRect(0, 0, 100, 30));
  // Cells are numbered from 1, four to a row: 41 has index 40, so row 10 and column 0, giving y =
  // 10 * 30. Twenty rows end at number 80.
  EXPECT_EQ(SymbolSheet::CellRect(400, 600, 20, 41), QRect(0, 300, 100, 30));
  EXPECT_EQ(SymbolSheet::CellRect(400, 600, 20, 80), QRect(300, 570, 100, 30));
  EXPECT_TRUE(SymbolSheet::CellRect(400, 600, 20, 81).isEmpty());
  EXPECT_TRUE(SymbolSheet::CellRect(400, 600, 20, 0).isEmpty());
  // Grid sheet 405 x 311: cells of 100 x 30 framed by 1-pixel lines.
  EXPECT_EQ(SymbolSheet::CellRect(405, 311, 10, 1), QRect(1, 1, 100, 30));
  EXPECT_EQ(SymbolSheet::CellRect(405, 311, 10, 4), QRect(304, 1, 100, 30));
  // Each step includes one line: index 5 is row 1, column 1, so x = 1 + 101 and y = 1 + 31.
  EXPECT_EQ(SymbolSheet::CellRect(405, 311, 10, 6), QRect(102, 32, 100, 30));
  // Sheets too small for their grid give no cell (and divide by nothing).
  EXPECT_TRUE(SymbolSheet::CellRect(3, 600, 20, 1).isEmpty());
  EXPECT_TRUE(SymbolSheet::CellRect(400, 19, 20, 1).isEmpty());
  // Five vertical lines leave 3 pixels for four columns, so the width rounds down to 0. Below,
  // eleven horizontal lines leave 9 pixels for ten rows.
  EXPECT_TRUE(SymbolSheet::CellRect(8, 300, 10, 1).isEmpty());
  EXPECT_TRUE(SymbolSheet::CellRect(405, 20, 10, 1).isEmpty());
}

TEST(SymbolSheet, CutSymbolIsA24BitCellWithTransparency) {
  TBitmap sheet;
  sheet.SetSize(400, 600);
  sheet.MutableImage().setPixel(100, 30, qRgb(255, 0, 0));  // top-left of cell 6
  const TBitmap cell = SymbolSheet::CutSymbol(sheet, 20, 6, true);
  ASSERT_EQ(cell.Width(), 100);
  ASSERT_EQ(cell.Height(), 30);
  EXPECT_EQ(cell.Image().format(), QImage::Format_RGB32);
  EXPECT_EQ(cell.Image().pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_TRUE(cell.Transparent());
  EXPECT_EQ(cell.TransparentColor(), 0xFFFFFFu);
  EXPECT_FALSE(SymbolSheet::CutSymbol(sheet, 20, 6, false).Transparent());
  EXPECT_TRUE(SymbolSheet::CutSymbol(sheet, 20, 99, false).Empty());
}

// Pages count from 0 and hold up to ten rows, or 40 symbols; the last may be shorter, as 25 rows
// make pages of 10, 10 and 5. Page 4, row 9, column 3 is 4 * 40 + 9 * 4 + 3 + 1 = 200.
TEST(SymbolSheet, PagesAndNumbers) {
  EXPECT_EQ(SymbolSheet::PageCount(50), 5);
  EXPECT_EQ(SymbolSheet::PageCount(20), 2);
  EXPECT_EQ(SymbolSheet::PageCount(25), 3);
  EXPECT_EQ(SymbolSheet::PageCount(10), 1);
  EXPECT_EQ(SymbolSheet::RowsOnPage(25, 2), 5);
  EXPECT_EQ(SymbolSheet::RowsOnPage(50, 4), 10);
  EXPECT_EQ(SymbolSheet::SymbolNumber(2, 0, 0), 81);
  EXPECT_EQ(SymbolSheet::SymbolNumber(4, 9, 3), 200);
  EXPECT_EQ(SymbolSheet::PageBand(QSize(400, 1500), 50, 1), QRect(0, 300, 400, 300));
  EXPECT_EQ(SymbolSheet::PageBand(QSize(400, 750), 25, 2), QRect(0, 600, 400, 150));
  EXPECT_TRUE(SymbolSheet::PageBand(QSize(400, 10), 20, 0).isEmpty());  // rows of height 0
}

TEST(SymbolSheet, PickFindsTheCellAndItsNumber) {
  SymbolSheet::TPick pick;
  // Page 2 of a 20-row sheet 400 x 600: a band of 10 rows of 30.
  ASSERT_TRUE(SymbolSheet::PickCell(QSize(400, 300), 20, 1, 250, 35, pick));
  // The point is relative to the band, not the sheet: column 250 / 100 = 2, row 35 / 30 = 1, so 40
  // + 4 + 2 + 1 = 47. Source is relative to the band too.
  EXPECT_EQ(pick.Number, 47);
  EXPECT_EQ(pick.Source, QRect(200, 30, 100, 30));
  // The grid sheet 405 x 311: a grid line belongs to the next cell.
  ASSERT_TRUE(SymbolSheet::PickCell(QSize(405, 311), 10, 0, 101, 31, pick));
  EXPECT_EQ(pick.Number, 6);
  EXPECT_EQ(pick.Source, QRect(102, 32, 100, 30));
  // Outside the cells, and sheets too small for their grid.
  EXPECT_FALSE(SymbolSheet::PickCell(QSize(403, 300), 20, 0, 401, 5, pick));
  EXPECT_FALSE(SymbolSheet::PickCell(QSize(405, 311), 10, 0, 404, 310, pick));
  EXPECT_FALSE(SymbolSheet::PickCell(QSize(3, 300), 20, 0, 1, 1, pick));
  EXPECT_FALSE(SymbolSheet::PickCell(QSize(400, 300), 20, 0, -1, 1, pick));
}

// Every cut of one cell shares one picture, and its masked picture is made
// once for all of them; changed sheet pixels give new cuts.
TEST(SymbolSheet, CutsOfOneCellShareOnePictureAndOneMask) {
  TBitmap sheet;
  sheet.SetSize(400, 600);
  sheet.MutableImage().setPixel(100, 30, qRgb(255, 0, 0));
  const TBitmap copyOfSheet = sheet;
  const TBitmap a = SymbolSheet::CutSymbol(sheet, 20, 6, true);
  const TBitmap b = SymbolSheet::CutSymbol(copyOfSheet, 20, 6, true);
  const TBitmap opaque = SymbolSheet::CutSymbol(sheet, 20, 6, false);
  // constBits() is needed here: bits() would detach a shared image and give each its own address.
  EXPECT_EQ(a.Image().constBits(), b.Image().constBits());
  EXPECT_EQ(a.Image().constBits(), opaque.Image().constBits());
  EXPECT_EQ(a.PaintImage().constBits(), b.PaintImage().constBits());
  EXPECT_NE(a.PaintImage().constBits(), a.Image().constBits());
  EXPECT_EQ(qAlpha(b.PaintImage().pixel(1, 1)), 0);
  EXPECT_EQ(opaque.PaintImage().constBits(), opaque.Image().constBits());
  EXPECT_NE(SymbolSheet::CutSymbol(sheet, 20, 7, true).Image().constBits(), a.Image().constBits());

  // Changing the sheet must neither return the earlier cut again nor alter the pixels that cut
  // still holds.
  sheet.MutableImage().setPixel(100, 30, qRgb(0, 255, 0));
  const TBitmap after = SymbolSheet::CutSymbol(sheet, 20, 6, true);
  EXPECT_EQ(after.Image().pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(a.Image().pixel(0, 0), qRgb(255, 0, 0));
}

TEST(SymbolSheet, RestoreLeavesSymbolsWithoutACellAsTheyWere) {
  TBitmap sheet;
  sheet.SetSize(400, 600);
  TBitmap own;
  own.SetSize(5, 5);
  TMapSymbol s;
  s.Image = own;
  // Twenty rows hold numbers 1 to 80, so these lie just outside or below zero. Sharing pixels with
  // own is a stricter check than equal colours: it shows the image was not replaced.
  for (int number : {0, 81, -3}) {
    s.SymbolNumber = number;
    SymbolSheet::RestoreSymbolImage(sheet, 20, s);
    EXPECT_TRUE(s.Image.SharesPixelsWith(own)) << number;
  }
  s.SymbolNumber = 1;
  // An empty sheet has no cells, so even a valid number leaves the image alone.
  SymbolSheet::RestoreSymbolImage(TBitmap(), 20, s);
  EXPECT_TRUE(s.Image.SharesPixelsWith(own));
  SymbolSheet::RestoreSymbolImage(sheet, 20, s);
  EXPECT_EQ(s.Image.Width(), 100);
}

namespace {
// A BMP file header and info header claiming width x height at 24 bits, with
// no pixels after them.
QByteArray BmpHeaderOnly(int32_t width, int32_t height) {
  QByteArray b(54, '\0');
  // Stores a value low byte first, as BMP requires. Fields not set below stay zero.
  auto put = [&](int at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, 54 + uint32_t(width) * 3 * uint32_t(height), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, uint32_t(width), 4);
  put(22, uint32_t(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  return b;
}

}  // namespace

// A sheet over the bound is refused from its header, before any pixel is
// decoded, with a message that gives its size and the bound.
TEST(SymbolSheet, RefusesASheetLargerThanTheBoundFromItsHeader) {
  QTemporaryDir dir;
  struct TCase {
    QString Name;
    QByteArray Bytes;
    int Width, Height;
  };
  // The bound is 16777216 pixels, or 4096 * 4096, so 4097 x 4096 exceeds it by a single column.
  // That case also has BMP bytes under a .png name, so its size has to come from the content.
  const TCase cases[] = {{k10, BmpHeaderOnly(5600, 5600), 5600, 5600},
                         {k20, BmpHeaderOnly(4097, 4096), 4097, 4096}};
  for (const TCase& c : cases) {
    const QString path = dir.filePath(c.Name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.Bytes);
    f.close();
    const SymbolSheet::TSheet sheet = SymbolSheet::LoadFile(path);
    EXPECT_TRUE(sheet.Bitmap.Empty()) << c.Name.toStdString();
    EXPECT_EQ(sheet.Error, SymbolSheet::SheetTooLargeMessage(path, c.Width, c.Height));
    EXPECT_TRUE(sheet.Error.contains(QStringLiteral("16777216"))) << sheet.Error.toStdString();
    f.remove();
  }
  // One within the bound loads as before, with no message.
  WriteSheet(dir.filePath(k20));
  const SymbolSheet::TSheet fine = SymbolSheet::LoadFile(dir.filePath(k20));
  EXPECT_FALSE(fine.Bitmap.Empty());
  EXPECT_TRUE(fine.Error.isEmpty());
}
