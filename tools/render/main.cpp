// tovelka-render: renders or rewrites a map file from the command line.
//
//   tovelka-render [--size WIDTHxHEIGHT] [--sheet SHEETFILE] [--smooth]
//                  [--page PAPER[:landscape]] [--dpi N] [--fit] [--margin MM] INPUT OUTPUT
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
#include <new>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "editor/MapExport.h"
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
    "usage: tovelka-render [--size WIDTHxHEIGHT] [--sheet SHEETFILE] [--smooth]\n"
    "                      [--page A4|A5|B5|postcard[:landscape]] [--dpi N] [--fit] [--margin MM]\n"
    "                      INPUT OUTPUT";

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
    "  --page PAPER          draw on a sheet of paper: A4, A5, B5 (182 x 257 mm) or postcard\n"
    "                        (100 x 148 mm), portrait or with :landscape; every visible\n"
    "                        element (or the --size area from (0, 0)) is placed on it. A PDF's\n"
    "                        page is the paper, an SVG has the paper's size in millimetres, an\n"
    "                        image has the paper's size at --dpi\n"
    "  --dpi N               image resolution, 24 to 2400 (default 96, the map's own pixels);\n"
    "                        the map is drawn again at that scale, not enlarged as a picture;\n"
    "                        vectors have no resolution and take no notice of it\n"
    "  --fit                 on paper: scale the map to fill the paper within the margin\n"
    "                        (default: 100 %, the map's pixels at 96 to the inch)\n"
    "  --margin MM           on paper: a blank border of MM millimetres, 0 to 100 (default 0)\n"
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

// Draws the map through the layout and writes it; the exit status.
int WriteOutput(const TMapData& data, const MapExport::TLayout& layout, bool smooth, const QString& input,
                const QString& output, const QString& ext) {
  const MapExport::TRender render = [&](TCanvas& canvas) {
    // The renderer's background covers the map's own area: the source of an
    // identity layout, the device's size otherwise (white under all of it).
    TMapRenderer(data, layout.Size.width(), layout.Size.height()).RenderTo(canvas);
  };
  if (ext == "svg" || ext == "pdf") {
    const QString reason =
        MapExport::WriteVector(output, layout, QFileInfo(input).fileName(), data, render, ext == "svg");
    return reason.isEmpty() ? 0 : CannotWrite(output, reason);
  }
  if (layout.Size.width() > MapExport::MaxImageSide || layout.Size.height() > MapExport::MaxImageSide) {
    PrintErr(QStringLiteral("cannot make a %1x%2 image for %3: at most %4 pixels a side (a lower --dpi helps)")
                 .arg(layout.Size.width())
                 .arg(layout.Size.height())
                 .arg(output)
                 .arg(MapExport::MaxImageSide));
    return 2;
  }
  QImage image;
  MapExport::MakeImage(image, layout, smooth, data, layout.Size);
  if (image.isNull()) return NoMemoryFor(layout.Size, output);
  const QString reason = MapExport::WriteImage(output, image, ext == "png");
  return reason.isEmpty() ? 0 : CannotWrite(output, reason);
}

}  // namespace

int main(int argc, char** argv) {
  // The options are read before Qt starts, and Qt draws without a display
  // whatever the environment asks for: the renderer never needs one.
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  QSize size;
  QString sheetPath;
  QStringList files;
  bool smooth = false;
  MapExport::TOptions options;
  bool paged = false, hasDpi = false, hasFit = false, hasMargin = false;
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
    if (a == "--fit") {
      hasFit = options.Fit = true;
      continue;
    }
    if (a == "--size" || a == "--sheet" || a == "--page" || a == "--dpi" || a == "--margin") {
      if (i + 1 >= args.size()) return Usage(a + " needs a value");
      const QString v = args[++i];
      if (a == "--sheet") {
        sheetPath = v;
        continue;
      }
      if (a == "--page") {
        if (!MapExport::ParsePage(v, options.Page))
          return Usage("--page takes A4, A5, B5 or postcard, with :landscape for landscape");
        paged = true;
        continue;
      }
      if (a == "--dpi") {
        bool ok = false;
        options.Dpi = v.toInt(&ok);
        if (!ok || options.Dpi < MapExport::MinDpi || options.Dpi > MapExport::MaxDpi)
          return Usage(QStringLiteral("--dpi takes a whole number from %1 to %2")
                           .arg(MapExport::MinDpi)
                           .arg(MapExport::MaxDpi));
        hasDpi = true;
        continue;
      }
      if (a == "--margin") {
        bool ok = false;
        options.MarginMm = v.toDouble(&ok);
        if (!ok || !(options.MarginMm >= 0) || options.MarginMm > MapExport::MaxMarginMm)
          return Usage(QStringLiteral("--margin takes millimetres from 0 to %1").arg(MapExport::MaxMarginMm));
        hasMargin = true;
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
  if ((hasFit || hasMargin) && !paged) return Usage("--fit and --margin need --page");
  const QString input = files[0], output = files[1];
  const QString ext = QFileInfo(output).suffix().toLower();
  if (!QStringList{"png", "bmp", "svg", "pdf", "json"}.contains(ext))
    return Usage("OUTPUT must end in .png, .bmp, .svg, .pdf or .json");

  qputenv("QT_QPA_PLATFORM", "offscreen");
  QtSetup::InstallMessageFilter();
  gQtHandler = qInstallMessageHandler(RenderMessages);
  qSetMessagePattern(kPrefix + QStringLiteral("%{message}"));
  QGuiApplication app(argc, argv);
  AppPaths::InstallFontSubstitutes();

  // Memory that runs out anywhere below ends the program with a message and
  // the failure status, never with an abort.
  try {
  std::unique_ptr<TMapData> data;
  try {
    data.reset(ReadMapFile(input));
  } catch (const EMapError& e) {
    PrintErr(e.Message());
    return 1;
  } catch (const std::bad_alloc&) {
    PrintErr(QStringLiteral("cannot read %1: not enough memory").arg(input));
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
    PrintErr("cannot read the symbol sheet " + sheetPath +
             (sheet.Error.isEmpty() ? QString()
                                    : QStringLiteral(": it is larger than %1 pixels (4096x4096)")
                                          .arg(SymbolSheet::MaxSheetPixels)));
    return 2;
  }
  SymbolSheet::RestoreSymbolImages(sheet.Bitmap, sheet.Rows, *data);

  const bool image = ext == "png" || ext == "bmp";
  // The part of the map drawn: the given size from (0, 0); on paper, every
  // visible element; otherwise what the map shows from (0, 0).
  QRectF source;
  if (size.isValid())
    source = QRectF(QPointF(0, 0), QSizeF(size));
  else if (paged)
    source = MapExport::MapExtent(*data, kMargin);
  else
    source = QRectF(QPointF(0, 0), QSizeF(DefaultSize(*data, image && !hasDpi)));
  if (!paged && !hasDpi) options = MapExport::TOptions();  // the map's own pixels, as always
  const MapExport::TLayout layout = MapExport::MakeLayout(source, options, image);
  return WriteOutput(*data, layout, smooth, input, output, ext);
  } catch (const std::bad_alloc&) {
    PrintErr(QStringLiteral("cannot write %1: not enough memory").arg(output));
    return 2;
  }
}
