// tovelka-render: renders or rewrites a map file from the command line.
//
//   tovelka-render [--size WIDTHxHEIGHT] [--sheet SHEETFILE] INPUT OUTPUT
//
// OUTPUT by extension: .png / .bmp (24-bit image), .svg / .pdf (vector), .json.

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <cstdio>
#include <memory>

#include "editor/MapRenderer.h"
#include "model/MapFileIO.h"
#include "model/SymbolSheet.h"
#include "platform/AppPaths.h"
#include "platform/Canvas.h"

namespace {

// Largest image side we render; a file's coordinates may lie anywhere in the 32-bit range.
constexpr int kMaxSide = 16384;
constexpr int kMargin = 20;

const char* const kUsage = "usage: tovelka-render [--size WIDTHxHEIGHT] [--sheet SHEETFILE] INPUT OUTPUT\n";

const char* const kHelp =
    "Renders a Tovelka map file, or writes it again.\n"
    "\n"
    "  INPUT                 a map file (JSON, UTF-8, byte-order mark optional)\n"
    "  OUTPUT                .png or .bmp: a 24-bit image on white, as the map window paints it\n"
    "                        .svg or .pdf: the same map as vector graphics\n"
    "                        .json: the document, byte for byte as the editor saves it\n"
    "  --size WIDTHxHEIGHT   image size in pixels (at most 16384 each); default: every\n"
    "                        element from (0, 0) plus a margin of 20 pixels\n"
    "  --sheet SHEETFILE     symbol sheet to cut symbol pictures from; its rows follow its\n"
    "                        name (記号１_50行.png 50, 記号１.png 20, others 10); default: the\n"
    "                        sheet the editor finds beside this program\n"
    "\n"
    "Exit status: 0 done, 1 the map cannot be read, 2 wrong arguments or output failure.\n";

void PrintErr(const QString& s) {
  const QByteArray b = s.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
  std::fputc('\n', stderr);
}

int Usage(const QString& problem) {
  if (!problem.isEmpty()) PrintErr(QStringLiteral("tovelka-render: ") + problem);
  std::fputs(kUsage, stderr);
  return 2;
}

// The smallest size from (0, 0) that holds every point, symbol rectangle and
// text anchor, plus the margin; clamped to [1, kMaxSide].
QSize DefaultSize(const TMapData& d) {
  int64_t w = 0, h = 0;
  auto take = [&](int64_t x, int64_t y) {
    w = std::max(w, x);
    h = std::max(h, y);
  };
  for (const TMapLine* l : d.Lines)
    for (const TPoint& p : l->Points) take(p.X, p.Y);
  for (const TMapSymbol* s : d.Symbols)
    take(int64_t(s->Location.X) + s->Width, int64_t(s->Location.Y) + s->Height);
  for (const TMapText* t : d.Texts) take(t->Location.X, t->Location.Y);
  auto clampSide = [](int64_t v) { return int(std::clamp<int64_t>(v + kMargin, 1, kMaxSide)); };
  return QSize(clampSide(w), clampSide(h));
}

void Paint(QPaintDevice* device, const TMapData& data, QSize size) {
  QPainter painter(device);
  TCanvas canvas(&painter);
  TMapRenderer(data, size.width(), size.height()).RenderTo(canvas);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  AppPaths::InstallFontSubstitutes();

  QStringList args = app.arguments().mid(1);
  QSize size;
  QString sheetPath;
  QStringList files;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--size" || a == "--sheet") {
      if (i + 1 >= args.size()) return Usage(a + " needs a value");
      const QString v = args[++i];
      if (a == "--sheet") {
        sheetPath = v;
        continue;
      }
      const QRegularExpressionMatch m = QRegularExpression("^(\\d{1,9})x(\\d{1,9})$").match(v);
      if (!m.hasMatch()) return Usage("--size takes WIDTHxHEIGHT, e.g. 816x489");
      const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
      if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return Usage("--size must lie between 1x1 and 16384x16384");
      size = QSize(w, h);
      continue;
    }
    if (a.startsWith("--")) return Usage("unknown option " + a);
    files << a;
  }
  if (files.size() != 2) return Usage(QString());
  const QString input = files[0], output = files[1];
  const QString ext = QFileInfo(output).suffix().toLower();
  if (!QStringList{"png", "bmp", "svg", "pdf", "json"}.contains(ext))
    return Usage("OUTPUT must end in .png, .bmp, .svg, .pdf or .json");

  std::unique_ptr<TMapData> data;
  try {
    data.reset(ReadMapFile(input));
  } catch (const EMapError& e) {
    PrintErr(e.Message());
    return 1;
  }

  if (ext == "json") {
    try {
      WriteMapFile(output, *data);
    } catch (const EMapError& e) {
      PrintErr(e.Message());
      return 2;
    }
    return 0;
  }

  // Symbol pictures, cut by number as the map window does.
  const SymbolSheet::TSheet sheet =
      sheetPath.isEmpty() ? SymbolSheet::FindAndLoad(AppPaths::ExeDir()) : SymbolSheet::LoadFile(sheetPath);
  if (!sheetPath.isEmpty() && sheet.Bitmap.Empty()) {
    PrintErr("tovelka-render: cannot read the symbol sheet " + sheetPath);
    return 2;
  }
  SymbolSheet::RestoreSymbolImages(sheet.Bitmap, sheet.Rows, *data);

  if (!size.isValid()) size = DefaultSize(*data);
  bool ok = false;
  if (ext == "png" || ext == "bmp") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    Paint(&image, *data, size);
    ok = image.convertToFormat(QImage::Format_RGB888).save(output, ext == "png" ? "PNG" : "BMP");
  } else if (ext == "svg") {
    QSvgGenerator svg;
    svg.setFileName(output);
    svg.setResolution(96);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QFileInfo(input).fileName());
    Paint(&svg, *data, size);
    ok = QFileInfo(output).size() > 0;
  } else {
    QPdfWriter pdf(output);
    pdf.setResolution(96);
    pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96.0, size.height() * 72.0 / 96.0),
                              QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(QFileInfo(input).fileName());
    Paint(&pdf, *data, size);
    ok = QFileInfo(output).size() > 0;
  }
  if (!ok) {
    PrintErr("tovelka-render: cannot write " + output);
    return 2;
  }
  return 0;
}
