// tovelka-render, run as a real program on small fixture maps.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "model/MapFileIO.h"

namespace {

const QString kProgram = QStringLiteral(TOVELKA_BIN_DIR "/tovelka-render");

// A road from (40, 60) to (200, 60), a transparent symbol and a bold text.
const char kSmallMap[] =
    "{\"Lines\":[{\"LineType\":\"道路\",\"DrawMode\":\"直線\",\"LineWidth\":10.0,"
    "\"Points\":[{\"X\":40,\"Y\":60},{\"X\":200,\"Y\":60}]}],"
    "\"Symbols\":[{\"SymbolNumber\":5,\"X\":120,\"Y\":80,\"Width\":32,\"Height\":32,\"IsTransparent\":true}],"
    "\"Texts\":[{\"Text\":\"駅\",\"TextStyle\":1,\"Location\":{\"X\":130,\"Y\":150}}]}";

struct TRun {
  int Exit = -1;
  QByteArray Out;
  QByteArray Err;
};

class RenderTool : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return FDir.filePath(name); }

  QString Write(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }

  TRun Run(const QStringList& args) {
    QProcess p;
    p.start(kProgram, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
  }

  static QString LastLine(const QByteArray& text) {
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last().trimmed());
  }

  QTemporaryDir FDir;
};

}  // namespace

TEST_F(RenderTool, PngHasTheRequestedSizeAndTheMapsPixels) {
  const QString in = Write("map.json", QByteArray("\xEF\xBB\xBF") + kSmallMap);
  const TRun r = Run({"--size", "300x200", in, Path("map.png")});
  ASSERT_EQ(r.Exit, 0) << r.Err.constData();
  QImage img(Path("map.png"));
  ASSERT_EQ(img.size(), QSize(300, 200));
  EXPECT_FALSE(img.hasAlphaChannel());
  EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));     // background
  EXPECT_EQ(img.pixel(120, 60), qRgb(255, 255, 255));  // road core
  EXPECT_EQ(img.pixel(120, 54), qRgb(0, 0, 0));        // 12-pixel casing around a 10-pixel core
  EXPECT_EQ(img.pixel(120, 55), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(120, 65), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(120, 66), qRgb(255, 255, 255));
  int ink = 0;  // the text at (130, 150)
  for (int y = 150; y < 175; ++y)
    for (int x = 130; x < 155; ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
  EXPECT_GT(ink, 10);
}

TEST_F(RenderTool, DefaultSizeHoldsEveryElementPlusAMargin) {
  const QString in = Write("map.json", kSmallMap);
  ASSERT_EQ(Run({in, Path("map.bmp")}).Exit, 0);
  // Farthest: road end x 200, symbol bottom 80 + 32 = 112, text anchor y 150.
  EXPECT_EQ(QImage(Path("map.bmp")).size(), QSize(220, 170));
  QFile bmp(Path("map.bmp"));
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  const QByteArray header = bmp.read(30);
  EXPECT_EQ(uchar(header[28]), 24);  // bits per pixel
}

TEST_F(RenderTool, JsonOutputIsWhatTheSaveCommandWrites) {
  const QString in = Write("map.json", kSmallMap);
  ASSERT_EQ(Run({in, Path("again.json")}).Exit, 0);
  std::unique_ptr<TMapData> doc(ReadMapFile(in));
  WriteMapFile(Path("saved.json"), *doc);
  QFile a(Path("again.json")), b(Path("saved.json"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  const QByteArray bytes = a.readAll();
  EXPECT_EQ(bytes, b.readAll());
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF{\r\n  \"Lines\": ["));
}

TEST_F(RenderTool, SvgAndPdfAreWellFormedVectorFiles) {
  const QString in = Write("map.json", kSmallMap);
  ASSERT_EQ(Run({"--size", "300x200", in, Path("map.svg")}).Exit, 0);
  QFile svg(Path("map.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray s = svg.readAll();
  EXPECT_TRUE(s.contains("<svg"));
  EXPECT_TRUE(s.trimmed().endsWith("</svg>"));
  EXPECT_TRUE(s.contains("viewBox=\"0 0 300 200\""));
  EXPECT_TRUE(s.contains("<path") || s.contains("<polyline"));

  ASSERT_EQ(Run({"--size", "300x200", in, Path("map.pdf")}).Exit, 0);
  QFile pdf(Path("map.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray p = pdf.readAll();
  EXPECT_TRUE(p.startsWith("%PDF-"));
  EXPECT_TRUE(p.trimmed().endsWith("%%EOF"));
  EXPECT_TRUE(p.contains("/MediaBox [0 0 225.0")) << "300 x 200 pixels at 96 dpi are 225 x 150 points";
  EXPECT_TRUE(p.contains(" 150.0"));
}

TEST_F(RenderTool, ReadFailuresExitWithOneAndTheLoadMessage) {
  const TRun bad = Run({Write("bad.json", "not a map"), Path("out.png")});
  EXPECT_EQ(bad.Exit, 1);
  EXPECT_EQ(LastLine(bad.Err), QStringLiteral("地図JSONが不正です。"));
  EXPECT_FALSE(QFile::exists(Path("out.png")));

  const TRun missing = Run({Path("nowhere.json"), Path("out.png")});
  EXPECT_EQ(missing.Exit, 1);
  EXPECT_FALSE(LastLine(missing.Err).isEmpty());
}

TEST_F(RenderTool, WrongArgumentsExitWithTwoAndAUsageLine) {
  const QString in = Write("map.json", kSmallMap);
  const QStringList cases[] = {{},
                               {in},
                               {in, Path("out.txt")},
                               {"--size", "0x10", in, Path("o.png")},
                               {"--size", "100", in, Path("o.png")},
                               {"--size", "99999x10", in, Path("o.png")},
                               {"--frobnicate", in, Path("o.png")},
                               {in, Path("o.png"), "extra"}};
  for (const QStringList& args : cases) {
    const TRun r = Run(args);
    EXPECT_EQ(r.Exit, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.Err.contains("usage: tovelka-render")) << args.join(' ').toStdString();
  }
  const TRun help = Run({"--help"});
  EXPECT_EQ(help.Exit, 0);
  EXPECT_TRUE(help.Out.contains("--sheet"));
}

TEST_F(RenderTool, SymbolsAreCutFromTheGivenSheet) {
  // A 20-row sheet whose cell 5 (row 1, column 0) is red.
  QImage sheet(400, 600, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  for (int y = 30; y < 60; ++y)
    for (int x = 0; x < 100; ++x) sheet.setPixel(x, y, qRgb(255, 0, 0));
  ASSERT_TRUE(sheet.save(Path(QStringLiteral("記号１.png"))));
  const QString in = Write("map.json", kSmallMap);
  ASSERT_EQ(
      Run({"--size", "300x200", "--sheet", Path(QStringLiteral("記号１.png")), in, Path("map.png")}).Exit, 0);
  const QImage img(Path("map.png"));
  EXPECT_EQ(img.pixel(136, 96), qRgb(255, 0, 0));  // inside the symbol's 32 x 32 box
}
