#include "MapExport.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <new>

#include "MapRenderer.h"
#include "model/MapVocabulary.h"
#include "platform/FileOutput.h"

namespace MapExport {

bool ParsePage(const QString& text, TPage& page) {
  const QStringList parts = text.toLower().split(':');
  if (parts.size() > 2) return false;
  TPage p;
  const QString paper = parts[0];
  if (paper == QLatin1String("a4"))
    p.Paper = TPaper::A4;
  else if (paper == QLatin1String("a5"))
    p.Paper = TPaper::A5;
  else if (paper == QLatin1String("b5"))
    p.Paper = TPaper::B5;
  else if (paper == QLatin1String("postcard"))
    p.Paper = TPaper::Postcard;
  else
    return false;
  if (parts.size() == 2) {
    if (parts[1] == QLatin1String("landscape"))
      p.Landscape = true;
    else if (parts[1] != QLatin1String("portrait"))
      return false;
  }
  page = p;
  return true;
}

QSizeF PaperMillimetres(const TPage& page) {
  QSizeF mm;
  switch (page.Paper) {
    case TPaper::Pixels:
      return QSizeF();
    case TPaper::A4:
      mm = QSizeF(210, 297);
      break;
    case TPaper::A5:
      mm = QSizeF(148, 210);
      break;
    case TPaper::B5:
      mm = QSizeF(182, 257);
      break;
    case TPaper::Postcard:
      mm = QSizeF(100, 148);
      break;
  }
  return page.Landscape ? mm.transposed() : mm;
}

namespace {

// The transform that puts source on a page of the given size (device units)
// within the margin: scaled to fill it, or at the natural scale; centred
// where the map is smaller than the room, from the margin where it is larger.
QTransform Place(const QRectF& source, const QSizeF& page, double margin, bool fit, double natural) {
  const double sw = std::max(1.0, source.width()), sh = std::max(1.0, source.height());
  const double aw = std::max(1.0, page.width() - 2 * margin), ah = std::max(1.0, page.height() - 2 * margin);
  const double scale = fit ? std::min(aw / sw, ah / sh) : natural;
  const double dx = margin + std::max(0.0, (aw - sw * scale) / 2);
  const double dy = margin + std::max(0.0, (ah - sh * scale) / 2);
  return QTransform().translate(dx, dy).scale(scale, scale).translate(-source.left(), -source.top());
}

}  // namespace

TLayout MakeLayout(const QRectF& source, const TOptions& options, bool image) {
  TLayout l;
  l.Dpi = image ? std::clamp(options.Dpi, MinDpi, MaxDpi) : 96;
  const double unitsPerInch = l.Dpi;
  const double natural = unitsPerInch / 96.0;  // device units per map pixel at 100 %
  const double sw = std::max(1.0, source.width()), sh = std::max(1.0, source.height());
  l.PageMm = PaperMillimetres(options.Page);
  if (l.PageMm.isEmpty()) {
    l.Size = QSize(int(std::min<double>(MaxImageSide + 1, std::ceil(sw * natural - 1e-9))),
                   int(std::min<double>(MaxImageSide + 1, std::ceil(sh * natural - 1e-9))));
    l.MapToDevice = QTransform().scale(natural, natural).translate(-source.left(), -source.top());
    return l;
  }
  const double pw = l.PageMm.width() / 25.4 * unitsPerInch, ph = l.PageMm.height() / 25.4 * unitsPerInch;
  l.Size = QSize(std::max(1, int(std::lround(pw))), std::max(1, int(std::lround(ph))));
  const double margin = std::clamp(options.MarginMm, 0.0, MaxMarginMm) / 25.4 * unitsPerInch;
  l.MapToDevice = Place(source, QSizeF(pw, ph), margin, options.Fit, natural);
  return l;
}

TLayout FitLayout(const QRectF& source, const QSizeF& area, int dpi) {
  TLayout l;
  l.Dpi = dpi;
  l.Size = QSize(std::max(1, int(std::lround(area.width()))), std::max(1, int(std::lround(area.height()))));
  l.MapToDevice = Place(source, area, 0, true, dpi / 96.0);
  return l;
}

namespace {

// How far the text reaches from its anchor: its cells, turned.
QRectF TextExtent(const TMapText& t, QHash<QString, QFontMetricsF>& metrics) {
  const int size = FontPoints(t.FontSize);
  const QString key = t.FontName + QChar(0) + QString::number(size) + QChar(0) + QString::number(t.TextStyle);
  auto it = metrics.find(key);
  if (it == metrics.end()) {
    QFont f(t.FontName);
    f.setPointSize(size);
    f.setBold(t.TextStyle & fsBold);
    f.setItalic(t.TextStyle & fsItalic);
    it = metrics.insert(key, QFontMetricsF(f));
  }
  const double h = it->height();
  const double gap = std::max(1, RoundHalfEven(size * 0.08));
  // Bound: the first 10,000 characters are measured; a longer text is taken
  // to go on at the same pace.
  const QString measured = t.Text.left(10000);
  double along = t.IsVertical ? double(t.Text.size()) * (h + gap)
                              : it->horizontalAdvance(measured) * double(t.Text.size()) / measured.size() +
                                    double(t.Text.size()) * gap;
  double across = t.IsVertical ? it->maxWidth() : h;
  QRectF cell = t.IsVertical ? QRectF(0, 0, across, along) : QRectF(0, 0, along, across);
  const double angle = std::isfinite(t.Angle) ? double(t.Angle) : 0.0;
  if (std::fabs(angle) >= 0.01) {
    // Turned text runs along the angle with its cells to the side.
    cell = QRectF(0, -h, along, 2 * h);
    cell = QTransform().rotate(angle).mapRect(cell);
  }
  return cell.translated(t.Location.X, t.Location.Y);
}

}  // namespace

QRectF MapExtent(const TMapData& data, int margin) {
  QRectF r;
  auto take = [&](const QRectF& e) { r = r.isNull() ? e : r.united(e); };
  for (const TMapLine* l : data.Lines) {
    if (l->Points.isEmpty()) continue;
    double left = l->Points[0].X, top = l->Points[0].Y, right = left, bottom = top;
    for (const TPoint& p : l->Points) {
      left = std::min<double>(left, p.X);
      top = std::min<double>(top, p.Y);
      right = std::max<double>(right, p.X);
      bottom = std::max<double>(bottom, p.Y);
    }
    // Half the width and the river's waves; a text line's letters stand beside its path.
    double pad = (std::isfinite(l->LineWidth) ? std::clamp<double>(l->LineWidth, 0, 1000) : 10) / 2 + 8;
    if (!l->Text.isEmpty()) pad += FontPoints(l->FontSize) * 96.0 / 72.0 * 1.5;
    take(QRectF(QPointF(left - pad, top - pad), QPointF(right + pad, bottom + pad)));
  }
  for (const TMapSymbol* s : data.Symbols)
    take(QRectF(s->Location.X, s->Location.Y, std::max(0, s->Width), std::max(0, s->Height)));
  QHash<QString, QFontMetricsF> metrics;
  for (const TMapText* t : data.Texts)
    if (!t->Text.isEmpty()) take(TextExtent(*t, metrics));
  if (r.isNull()) r = QRectF(0, 0, 1, 1);
  return r.adjusted(-margin, -margin, margin, margin);
}

void Paint(QPainter& painter, const TLayout& layout, bool smooth, const TRender& render) {
  // The map's own background covers the source; the paper around it is white too.
  const bool moved = !layout.MapToDevice.isIdentity();
  if (moved) painter.fillRect(QRect(QPoint(0, 0), layout.Size), Qt::white);
  TCanvas canvas(&painter);
  if (smooth) {
    canvas.Antialias = true;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Symbols drawn larger are resampled smoothly.
    if (layout.MapToDevice.type() > QTransform::TxTranslate)
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  }
  if (moved) painter.setWorldTransform(layout.MapToDevice, true);
  render(canvas);
}

namespace {

// How far an element can paint beyond its points, generously: casings,
// station caps, bridge wings, signal boxes, river waves, a text line's letters.
QRectF ReachOf(const TMapLine& l) {
  if (l.Points.isEmpty()) return QRectF();
  double left = l.Points[0].X, top = l.Points[0].Y, right = left, bottom = top;
  for (const TPoint& p : l.Points) {
    left = std::min<double>(left, p.X);
    top = std::min<double>(top, p.Y);
    right = std::max<double>(right, p.X);
    bottom = std::max<double>(bottom, p.Y);
  }
  // Bridge wings reach 1.3 widths (at least 16 pixels), signal boxes and
  // railway ticks less; round pens half a width.
  const double w = std::isfinite(l.LineWidth) ? std::clamp<double>(l.LineWidth, 10, 1e6) : 1e6;
  double pad = 1.5 * w + 20;
  if (!l.Text.isEmpty()) pad += FontPoints(l.FontSize) * 96.0 / 72.0 * 2;
  return QRectF(QPointF(left - pad, top - pad), QPointF(right + pad, bottom + pad));
}

// A document that shows some elements of another, in their order: copies,
// which share their points, strings and pictures with the elements.
template <class T>
void AddView(TObjectList<T>& list, const T* element) {
  list.Add(*element);
}

}  // namespace

bool MakeImage(QImage& image, const TLayout& layout, bool smooth, const TMapData& data, QSize back,
               const TProgress& progress) {
  image = QImage();
  if (layout.Size.width() < 1 || layout.Size.height() < 1 || layout.Size.width() > MaxImageSide ||
      layout.Size.height() > MaxImageSide)
    return true;
  image = QImage(layout.Size, QImage::Format_RGB32);
  if (image.isNull()) return true;
  image.fill(Qt::white);
  if (!progress) {
    QPainter painter(&image);
    Paint(painter, layout, smooth,
          [&](TCanvas& canvas) { TMapRenderer(data, back.width(), back.height()).RenderTo(canvas); });
  } else {
    // Bands of about four million pixels, each drawn with the whole transform,
    // clipped to its rows, from the elements that can reach it: drawing all
    // of them in every band would stroke every line once a band.
    std::vector<QRectF> lineReach;
    lineReach.reserve(size_t(data.Lines.Count()));
    for (const TMapLine* l : data.Lines) lineReach.push_back(ReachOf(*l));
    std::vector<QRectF> textReach;
    textReach.reserve(size_t(data.Texts.Count()));
    QHash<QString, QFontMetricsF> metrics;
    for (const TMapText* t : data.Texts) {
      const QRectF r = t->Text.isEmpty() ? QRectF() : TextExtent(*t, metrics);
      textReach.push_back(r.adjusted(-r.height() - 20, -r.height() - 20, r.height() + 20, r.height() + 20));
    }
    bool invertible = false;
    const QTransform toMap = layout.MapToDevice.inverted(&invertible);
    const int rows = std::max(64, int(4000000 / std::max(1, layout.Size.width())));
    for (int top = 0; top < layout.Size.height(); top += rows) {
      const QRect band(0, top, layout.Size.width(), rows);
      const QRectF reach = invertible ? toMap.mapRect(QRectF(band).adjusted(-4, -4, 4, 4)) : QRectF();
      auto reaches = [&](const QRectF& r) { return !invertible || r.intersects(reach); };
      TMapData view;
      for (int i = 0; i < data.Lines.Count(); ++i)
        if (reaches(lineReach[size_t(i)])) AddView(view.Lines, data.Lines[i]);
      for (const TMapSymbol* s : data.Symbols)
        if (reaches(QRectF(s->Location.X - 2.0, s->Location.Y - 2.0, s->Width + 4.0, s->Height + 4.0)))
          AddView(view.Symbols, s);
      for (int i = 0; i < data.Texts.Count(); ++i)
        if (reaches(textReach[size_t(i)])) AddView(view.Texts, data.Texts[i]);
      {
        QPainter painter(&image);
        painter.setClipRect(band);
        Paint(painter, layout, smooth,
              [&](TCanvas& canvas) { TMapRenderer(view, back.width(), back.height()).RenderTo(canvas); });
      }
      if (!progress(double(std::min(layout.Size.height(), top + rows)) / layout.Size.height())) {
        image = QImage();
        return false;
      }
    }
  }
  // The resolution is set after drawing: the canvas measures text at 96 to
  // the inch. The map's own pixels keep the image's default.
  if (layout.Dpi != 96) {
    const int dpm = int(std::lround(layout.Dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
  }
  return true;
}

QString WriteImage(const QString& path, const QImage& source, bool png) {
  QImage image = source;
  if (!png) {
    // A BMP of 24 bits a pixel.
    image = source.convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) return QStringLiteral("not enough memory");
  }
  TFileOutput out(path);
  if (!out.OpenFile()) return out.Reason();
  QImageWriter writer(&out, png ? "png" : "bmp");
  if (!writer.write(image)) return out.Reason().isEmpty() ? writer.errorString() : out.Reason();
  return out.Commit();
}

namespace {

QString DrawnFamily(const QString& fontName, const QStringList& installed) {
  QStringList candidates{fontName};
  candidates << QFont::substitutes(fontName);
  for (const QString& c : candidates)
    for (const QString& family : installed)
      if (family.compare(c, Qt::CaseInsensitive) == 0) return family;
  return QFontInfo(QFont(fontName)).family();
}

QByteArray XmlAttribute(const QString& s) {
  QString e = s.toHtmlEscaped();  // & < > "
  e.replace('\'', QStringLiteral("&#39;"));
  return e.toUtf8();
}

}  // namespace

void NameFontsAsDrawn(const TMapData& data, QByteArray& svg) {
  const QStringList installed = QFontDatabase::families();
  QSet<QString> names;
  for (const TMapLine* l : data.Lines)
    if (!l->Text.isEmpty()) names.insert(l->FontName);
  for (const TMapText* t : data.Texts)
    if (!t->Text.isEmpty()) names.insert(t->FontName);
  // Each font-family attribute, in one pass: the longest name that the
  // attribute holds whole is the one it was written for.
  struct TName {
    QByteArray Raw, Written;
  };
  std::vector<TName> known;
  for (const QString& name : names) {
    const QString actual = DrawnFamily(name, installed);
    QString written = name;
    if (!actual.isEmpty() && actual.compare(name, Qt::CaseInsensitive) != 0) written += QStringLiteral(", ") + actual;
    known.push_back({name.toUtf8() + '"', XmlAttribute(written) + '"'});
  }
  std::sort(known.begin(), known.end(), [](const TName& a, const TName& b) { return a.Raw.size() > b.Raw.size(); });
  const QByteArray attribute = "font-family=\"";
  QByteArray out;
  out.reserve(svg.size());
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = svg.indexOf(attribute, from);
    if (at < 0) break;
    const qsizetype value = at + attribute.size();
    out.append(svg.constData() + from, value - from);
    from = value;
    for (const TName& n : known)
      if (svg.size() - value >= n.Raw.size() && std::equal(n.Raw.begin(), n.Raw.end(), svg.constData() + value)) {
        out.append(n.Written);
        from = value + n.Raw.size();
        break;
      }
  }
  out.append(svg.constData() + from, svg.size() - from);
  svg = out;
}

QString WriteVector(const QString& path, const TLayout& layout, const QString& title, const TMapData& fontsOf,
                    const TRender& render, bool svg) {
  TFileOutput out(path);
  if (!out.OpenFile()) return out.Reason();
  bool painted;
  if (svg) {
    // Drawn in memory first: the font names are completed before writing.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(96);
    generator.setSize(layout.Size);
    if (layout.PageMm.isEmpty())
      generator.setViewBox(QRect(QPoint(0, 0), layout.Size));
    else
      generator.setViewBox(QRectF(0, 0, layout.PageMm.width() / 25.4 * 96, layout.PageMm.height() / 25.4 * 96));
    generator.setTitle(title);
    {
      QPainter painter;
      painted = painter.begin(&generator);
      if (painted) {
        Paint(painter, layout, false, render);
        painted = painter.end();
      }
    }
    if (painted) {
      QByteArray bytes = buffer.data();
      buffer.close();
      if (!layout.PageMm.isEmpty()) {
        // The paper's own size, not the 96-dpi units rounded.
        const qsizetype at = bytes.indexOf("<svg width=\"");
        const qsizetype end = at < 0 ? -1 : bytes.indexOf('\n', at);
        if (end > at)
          bytes.replace(at, end - at,
                        QStringLiteral("<svg width=\"%1mm\" height=\"%2mm\"")
                            .arg(layout.PageMm.width())
                            .arg(layout.PageMm.height())
                            .toUtf8());
      }
      NameFontsAsDrawn(fontsOf, bytes);
      // The title as XML text (the generator writes it as given).
      const QByteArray rawTitle = "<title>" + title.toUtf8() + "</title>";
      const qsizetype titleAt = bytes.indexOf(rawTitle);
      if (titleAt >= 0)
        bytes.replace(titleAt, rawTitle.size(), "<title>" + title.toHtmlEscaped().toUtf8() + "</title>");
      painted = out.write(bytes) == bytes.size();
    }
  } else {
    QPdfWriter pdf(&out);
    pdf.setResolution(96);
    if (layout.PageMm.isEmpty())
      pdf.setPageSize(QPageSize(QSizeF(layout.Size.width() * 72.0 / 96.0, layout.Size.height() * 72.0 / 96.0),
                                QPageSize::Point, QString(), QPageSize::ExactMatch));
    else
      pdf.setPageSize(QPageSize(layout.PageMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setTitle(title);
    QPainter painter;
    painted = painter.begin(&pdf);
    if (painted) {
      Paint(painter, layout, false, render);
      painted = painter.end();
    }
  }
  if (!painted)
    return out.Reason().isEmpty() ? QStringLiteral("the drawing cannot be written") : out.Reason();
  return out.Commit();
}

}  // namespace MapExport
