// tovelka-render: renders or rewrites a map file from the command line.
//
//   tovelka-render [--size WIDTHxHEIGHT] [--sheet SHEETFILE] [--smooth] INPUT OUTPUT
//
// OUTPUT by extension: .png / .bmp (24-bit image), .svg / .pdf (vector), .json.
// Every line it prints on standard error starts with "tovelka-render: ".

#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "editor/MapRenderer.h"
#include "model/MapFileIO.h"
#include "model/SymbolSheet.h"
#include "platform/AppPaths.h"
#include "platform/Canvas.h"
#include "platform/FileOutput.h"
#include "platform/QtSetup.h"

namespace {

// Bound: largest image side we render; a file's coordinates may lie anywhere in the 32-bit range.
constexpr int kMaxSide = 16384;
constexpr int kMargin = 20;
// Bytes an image pixel costs while it is made: the 32-bit canvas and its 24-bit copy.
constexpr int64_t kBytesPerPixel = 7;

const char* const kUsage =
    "usage: tovelka-render [--size WIDTHxHEIGHT] [--sheet SHEETFILE] [--smooth] INPUT OUTPUT";

const char* const kHelp =
    "Renders a Tovelka map file, or writes it again.\n"
    "\n"
    "  INPUT                 a map file (JSON, UTF-8, byte-order mark optional)\n"
    "  OUTPUT                .png or .bmp: a 24-bit image on white, as the map window paints it\n"
    "                        .svg or .pdf: the same map as vector graphics\n"
    "                        .json: the document, byte for byte as the editor saves it\n"
    "  --size WIDTHxHEIGHT   image size in pixels (at most 16384 each); default: every\n"
    "                        visible element from (0, 0) plus a margin of 20 pixels, made\n"
    "                        smaller (and said so) when that exceeds 16384 or the memory\n"
    "                        the machine can give\n"
    "  --sheet SHEETFILE     symbol sheet to cut symbol pictures from; its rows follow its\n"
    "                        name (記号１_50行.png 50, 記号１.png 20, others 10); default: the\n"
    "                        sheet the editor finds beside this program\n"
    "  --smooth              .png and .bmp with smooth (anti-aliased) lines and text, for\n"
    "                        documents and web pages; without it the pixels are the editor's\n"
    "  --version             the program's version\n"
    "\n"
    "Exit status: 0 done, 1 the map cannot be read, 2 wrong arguments or output failure.\n";

const QString kPrefix = QStringLiteral("tovelka-render: ");

// Each line of s on standard error, after the program's name.
void PrintErr(const QString& s) {
  QString text;
  for (const QString& line : s.split('\n')) text += kPrefix + line + '\n';
  const QByteArray b = text.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
  std::fflush(stderr);
}

int Usage(const QString& problem) {
  if (!problem.isEmpty()) PrintErr(problem);
  PrintErr(QString::fromUtf8(kUsage));
  return 2;
}

QtMessageHandler gQtHandler = nullptr;

// Qt's messages get the program's name (through the message pattern); an
// image that cannot be allocated is reported by the program itself.
void RenderMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("QImage: out of memory"))) return;
  if (gQtHandler) gQtHandler(type, context, message);
}

// Bytes this process can still allocate: the smaller of what is left under
// its address-space limit and the memory the machine has available; -1 when
// neither is known.
int64_t AvailableMemory() {
  int64_t available = -1;
#ifdef Q_OS_UNIX
  auto take = [&](int64_t bytes) { available = available < 0 ? bytes : std::min(available, bytes); };
  const int64_t page = sysconf(_SC_PAGESIZE);
  const int64_t freePages = sysconf(_SC_AVPHYS_PAGES);
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  if (meminfo.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
      if (!line.startsWith("MemAvailable:")) continue;
      bool ok = false;
      const int64_t kb = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
      if (ok) take(kb * 1024);
    }
  }
  if (available < 0 && page > 0 && freePages > 0) take(page * freePages);
  struct rlimit limit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    int64_t used = 0;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) used = statm.readAll().split(' ').value(0).toLongLong() * page;
    take(std::max<int64_t>(0, int64_t(limit.rlim_cur) - used));
  }
#endif
  return available;
}

// The smallest size from (0, 0) that holds everything the map can show:
// every line's points, symbol rectangles and anchors of texts that have
// characters, plus the margin. An element that starts beyond the largest
// side can never be seen in the picture and asks for nothing. Not yet bounded.
void ContentSize(const TMapData& d, int64_t& w, int64_t& h) {
  w = 0;
  h = 0;
  auto take = [&](int64_t left, int64_t top, int64_t right, int64_t bottom) {
    if (left > kMaxSide || top > kMaxSide) return;
    w = std::max(w, right);
    h = std::max(h, bottom);
  };
  for (const TMapLine* l : d.Lines) {
    if (l->Points.isEmpty()) continue;
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (const TPoint& p : l->Points) {
      left = std::min<int64_t>(left, p.X);
      top = std::min<int64_t>(top, p.Y);
      right = std::max<int64_t>(right, p.X);
      bottom = std::max<int64_t>(bottom, p.Y);
    }
    take(left, top, right, bottom);
  }
  for (const TMapSymbol* s : d.Symbols)
    take(s->Location.X, s->Location.Y, int64_t(s->Location.X) + s->Width, int64_t(s->Location.Y) + s->Height);
  for (const TMapText* t : d.Texts)
    if (!t->Text.isEmpty())
      take(t->Location.X, t->Location.Y, t->Location.X, t->Location.Y);  // an empty text shows nothing
  w += kMargin;
  h += kMargin;
}

// The default size: the content's size, at most kMaxSide a side and, for an
// image, at most what the available memory can hold (half of it, the rest
// being left for the program). Says so on standard error when it had to cut.
QSize DefaultSize(const TMapData& d, bool image) {
  int64_t w, h;
  ContentSize(d, w, h);
  const int64_t wantW = w, wantH = h;
  w = std::clamp<int64_t>(w, 1, kMaxSide);
  h = std::clamp<int64_t>(h, 1, kMaxSide);
  QString why = QStringLiteral("the largest size is %1x%2").arg(kMaxSide).arg(kMaxSide);
  const int64_t memory = image ? AvailableMemory() : -1;
  if (memory >= 0) {
    // Bound: an image takes at most half of the memory that is left.
    const int64_t pixels = std::max<int64_t>(1, memory / 2 / kBytesPerPixel);
    if (w * h > pixels) {
      const double f = std::sqrt(double(pixels) / double(w * h));
      w = std::max<int64_t>(1, int64_t(double(w) * f));
      h = std::max<int64_t>(1, int64_t(double(h) * f));
      why = QStringLiteral("more would not fit in the memory available");
    }
  }
  if (w != wantW || h != wantH)
    PrintErr(QStringLiteral("the map needs %1x%2 pixels; drawing %3x%4 (%5; --size chooses)")
                 .arg(wantW)
                 .arg(wantH)
                 .arg(w)
                 .arg(h)
                 .arg(why));
  return QSize(int(w), int(h));
}

// Paints the map on device; false when the painter could not start or finish.
bool Paint(QPaintDevice* device, const TMapData& data, QSize size, bool smooth) {
  QPainter painter;
  if (!painter.begin(device)) return false;
  {
    TCanvas canvas(&painter);
    if (smooth) {
      canvas.Antialias = true;
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setRenderHint(QPainter::TextAntialiasing, true);
    }
    TMapRenderer(data, size.width(), size.height()).RenderTo(canvas);
  }
  return painter.end();
}

// The installed family that draws fontName: itself, or the substitute the
// program installed for it, spelt as installed.
QString DrawnFamily(const QString& fontName, const QStringList& installed) {
  QStringList candidates{fontName};
  candidates << QFont::substitutes(fontName);
  for (const QString& c : candidates)
    for (const QString& family : installed)
      if (family.compare(c, Qt::CaseInsensitive) == 0) return family;
  return QFontInfo(QFont(fontName)).family();
}

// SVG output names each font as it is drawn: the map's own name first, then
// the installed family that stands in for it ("MS UI Gothic, IPAGothic"), so
// that other viewers take the same font. (A PDF embeds the font it drew.)
void NameFontsAsDrawn(const TMapData& data, QByteArray& svg) {
  const QStringList installed = QFontDatabase::families();
  QSet<QString> names;
  for (const TMapLine* l : data.Lines)
    if (!l->Text.isEmpty()) names.insert(l->FontName);
  for (const TMapText* t : data.Texts)
    if (!t->Text.isEmpty()) names.insert(t->FontName);
  for (const QString& name : names) {
    const QString actual = DrawnFamily(name, installed);
    if (actual.isEmpty() || actual.compare(name, Qt::CaseInsensitive) == 0) continue;
    svg.replace("font-family=\"" + name.toUtf8() + '"',
                "font-family=\"" + (name + QStringLiteral(", ") + actual).toUtf8() + '"');
  }
}

int CannotWrite(const QString& output, const QString& reason) {
  PrintErr(QStringLiteral("cannot write %1: %2").arg(output, reason));
  return 2;
}

int NoMemoryFor(QSize size, const QString& output) {
  PrintErr(QStringLiteral("cannot make a %1x%2 image for %3: not enough memory")
               .arg(size.width())
               .arg(size.height())
               .arg(output));
  return 2;
}

int WriteImage(const TMapData& data, QSize size, bool smooth, const QString& output, bool png) {
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) {
    return NoMemoryFor(size, output);
  }
  image.fill(Qt::white);
  if (!Paint(&image, data, size, smooth))
    return CannotWrite(output, QStringLiteral("the image cannot be painted"));
  if (!png) {
    // A BMP of 24 bits a pixel.
    image = image.convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) {
      return NoMemoryFor(size, output);
    }
  }
  TFileOutput out(output);
  if (!out.OpenFile()) return CannotWrite(output, out.Reason());
  QImageWriter writer(&out, png ? "png" : "bmp");
  if (!writer.write(image))
    return CannotWrite(output, out.Reason().isEmpty() ? writer.errorString() : out.Reason());
  const QString reason = out.Commit();
  return reason.isEmpty() ? 0 : CannotWrite(output, reason);
}

int WriteVector(const TMapData& data, QSize size, const QString& input, const QString& output, bool svg) {
  TFileOutput out(output);
  if (!out.OpenFile()) return CannotWrite(output, out.Reason());
  bool painted;
  if (svg) {
    // Drawn in memory first: the font names are completed before writing.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(96);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(QFileInfo(input).fileName());
    painted = Paint(&generator, data, size, false);
    if (painted) {
      QByteArray bytes = buffer.data();
      buffer.close();
      NameFontsAsDrawn(data, bytes);
      painted = out.write(bytes) == bytes.size();
    }
  } else {
    QPdfWriter pdf(&out);
    pdf.setResolution(96);
    pdf.setPageSize(QPageSize(QSizeF(size.width() * 72.0 / 96.0, size.height() * 72.0 / 96.0),
                              QPageSize::Point, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(QFileInfo(input).fileName());
    painted = Paint(&pdf, data, size, false);
  }
  if (!painted)
    return CannotWrite(
        output, out.Reason().isEmpty() ? QStringLiteral("the drawing cannot be written") : out.Reason());
  const QString reason = out.Commit();
  return reason.isEmpty() ? 0 : CannotWrite(output, reason);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QtSetup::InstallMessageFilter();
  gQtHandler = qInstallMessageHandler(RenderMessages);
  qSetMessagePattern(kPrefix + QStringLiteral("%{message}"));
  QGuiApplication app(argc, argv);
  AppPaths::InstallFontSubstitutes();

  QStringList args = app.arguments().mid(1);
  QSize size;
  QString sheetPath;
  QStringList files;
  bool smooth = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("tovelka-render %s\n", qPrintable(QtSetup::Version()));
      return 0;
    }
    if (a == "--smooth") {
      smooth = true;
      continue;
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
    PrintErr("cannot read the symbol sheet " + sheetPath);
    return 2;
  }
  SymbolSheet::RestoreSymbolImages(sheet.Bitmap, sheet.Rows, *data);

  const bool image = ext == "png" || ext == "bmp";
  if (!size.isValid()) size = DefaultSize(*data, image);
  if (image) return WriteImage(*data, size, smooth, output, ext == "png");
  return WriteVector(*data, size, input, output, ext == "svg");
}
