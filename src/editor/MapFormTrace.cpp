// The map window's picture traced over (下絵): placing it on the surface,
// aligning it by mouse, and its frame with the corner handles.

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

#include "MapForm.h"

namespace {

constexpr int kHandleSize = 8;   // a corner handle, in screen pixels at every zoom
constexpr int kHandleReach = 6;  // how near a press must come to a corner to take it, in screen pixels
const QColor kFrameColor(0, 120, 215);

QPointF Corner(const QRectF& r, int k) {
  switch (k) {
    case 0:
      return r.topLeft();
    case 1:
      return r.topRight();
    case 2:
      return r.bottomRight();
    default:
      return r.bottomLeft();
  }
}

// The picture's corner k in picture pixels (0 top-left, then clockwise).
double CornerU(int k, double w) { return k == 1 || k == 2 ? w : 0.0; }
double CornerV(int k, double h) { return k >= 2 ? h : 0.0; }

int32_t MapPixel(double v) { return int32_t(std::clamp(std::round(v), double(INT32_MIN), double(INT32_MAX))); }

}  // namespace

void TFormMap::TraceChanged() {
  if (!FTrace.Shows()) SetTraceAligning(false);
  FSurface->update();
}

void TFormMap::SetTraceAligning(bool on) {
  on = on && FTrace.Shows();  // only a picture that shows can be aligned
  if (on == FTraceAligning) return;
  FTraceAligning = on;
  FTraceDrag = TTraceDrag();
  FTracePin = TTracePin();
  FSurface->unsetCursor();
  FSurface->update();
}

QRectF TFormMap::TraceSurfaceRect() const {
  const QRectF m = FTrace.MapRect();
  const QPoint a = ToSurface(TPoint(MapPixel(m.left()), MapPixel(m.top())));
  const QPoint b = ToSurface(TPoint(MapPixel(m.left() + m.width()), MapPixel(m.top() + m.height())));
  return QRectF(QPointF(a), QPointF(b));
}

bool TFormMap::TraceMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (!FTraceAligning) return false;
  if (button != Qt::LeftButton) return true;
  const QRectF r = TraceSurfaceRect();
  FTraceDrag = TTraceDrag();
  FTraceDrag.Start = ToMap(x, y);
  FTraceDrag.From = FTrace.Settings();
  if (shift & Qt::ShiftModifier) {
    if (r.contains(QPointF(x, y))) FTraceDrag.Kind = TTraceDrag::Pin;
    return true;
  }
  FTracePin = TTracePin();  // moved or scaled by hand: the pin no longer holds
  for (int k = 0; k < 4; ++k) {
    const QPointF c = Corner(r, k);
    if (std::fabs(c.x() - x) <= kHandleReach && std::fabs(c.y() - y) <= kHandleReach) {
      FTraceDrag.Kind = TTraceDrag::Scale;
      FTraceDrag.Corner = k;
      break;
    }
  }
  if (FTraceDrag.Kind == TTraceDrag::None && r.contains(QPointF(x, y))) FTraceDrag.Kind = TTraceDrag::Move;
  return true;
}

bool TFormMap::TraceMouseMove(Qt::MouseButtons buttons, int x, int y) {
  if (!FTraceAligning) return false;
  if (FTraceDrag.Kind == TTraceDrag::None || !(buttons & Qt::LeftButton)) {
    // The pointer shows what a press would do.
    const QRectF r = TraceSurfaceRect();
    Qt::CursorShape shape = Qt::ArrowCursor;
    for (int k = 0; k < 4; ++k) {
      const QPointF c = Corner(r, k);
      if (std::fabs(c.x() - x) <= kHandleReach && std::fabs(c.y() - y) <= kHandleReach) {
        shape = k % 2 == 0 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
        break;
      }
    }
    if (shape == Qt::ArrowCursor && r.contains(QPointF(x, y))) shape = Qt::SizeAllCursor;
    FSurface->setCursor(shape);
    return true;
  }
  const TPoint p = ToMap(x, y);
  const double dx = double(p.X) - FTraceDrag.Start.X, dy = double(p.Y) - FTraceDrag.Start.Y;
  const TTraceSettings& from = FTraceDrag.From;
  if (FTraceDrag.Kind == TTraceDrag::Move || (FTraceDrag.Kind == TTraceDrag::Pin && !FTracePin.Set)) {
    FTrace.SetPlacement(from.X + dx, from.Y + dy, from.Scale);
  } else if (FTraceDrag.Kind == TTraceDrag::Pin) {
    // The grabbed point keeps its distance from the pin in picture pixels;
    // on the map it is to lie as far from the pin as the pointer.
    const double gu = (FTraceDrag.Start.X - from.X) / from.Scale, gv = (FTraceDrag.Start.Y - from.Y) / from.Scale;
    const double inPicture = std::hypot(gu - FTracePin.U, gv - FTracePin.V);
    if (inPicture < 1) return true;  // grabbed at the pin: nothing to scale by
    const double onMap = std::hypot(double(p.X) - FTracePin.At.X, double(p.Y) - FTracePin.At.Y);
    const double scale = std::clamp(onMap / inPicture, TraceFile::MinScale, TraceFile::MaxScale);
    FTrace.SetPlacement(FTracePin.At.X - FTracePin.U * scale, FTracePin.At.Y - FTracePin.V * scale, scale);
  } else {
    // The opposite corner stays; the dragged one follows the pointer along
    // the picture's diagonal, so the picture keeps its proportions.
    const double w = FTrace.Image().width(), h = FTrace.Image().height();
    const int k = FTraceDrag.Corner, a = (k + 2) % 4;
    const double ax = from.X + CornerU(a, w) * from.Scale, ay = from.Y + CornerV(a, h) * from.Scale;
    const double ux = (CornerU(k, w) - CornerU(a, w)) * from.Scale, uy = (CornerV(k, h) - CornerV(a, h)) * from.Scale;
    const double px = ux + dx, py = uy + dy;  // the dragged corner from the anchor, moved by the pointer
    const double t = (px * ux + py * uy) / (ux * ux + uy * uy);
    const double scale = std::clamp(from.Scale * t, TraceFile::MinScale, TraceFile::MaxScale);
    FTrace.SetPlacement(ax - CornerU(a, w) * scale, ay - CornerV(a, h) * scale, scale);
  }
  FSurface->update();
  return true;
}

bool TFormMap::TraceMouseUp(Qt::MouseButton button, int x, int y) {
  if (!FTraceAligning) return false;
  if (button != Qt::LeftButton) return true;
  if (FTraceDrag.Kind != TTraceDrag::None) TraceMouseMove(Qt::LeftButton, x, y);  // where it was let go
  if (FTraceDrag.Kind == TTraceDrag::Pin && !FTracePin.Set) {
    // The first point: where it was dropped, the picture is pinned.
    const TTraceSettings& s = FTrace.Settings();
    FTracePin.Set = true;
    FTracePin.At = ToMap(x, y);
    FTracePin.U = (FTracePin.At.X - s.X) / s.Scale;
    FTracePin.V = (FTracePin.At.Y - s.Y) / s.Scale;
    FSurface->update();
  }
  FTraceDrag = TTraceDrag();
  return true;
}

void TFormMap::PaintTraceFrame(QPainter& painter) const {
  QRectF r = TraceSurfaceRect();
  // Edges far outside the surface are drawn at its margin: they do not show,
  // and the rasteriser is kept to coordinates it handles exactly.
  const double margin = 4 * kHandleSize;
  const QRectF keep(-margin, -margin, FSurface->width() + 2 * margin, FSurface->height() + 2 * margin);
  r = QRectF(QPointF(std::clamp(r.left(), keep.left(), keep.right()), std::clamp(r.top(), keep.top(), keep.bottom())),
             QPointF(std::clamp(r.right(), keep.left(), keep.right()),
                     std::clamp(r.bottom(), keep.top(), keep.bottom())));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(kFrameColor, 1, Qt::DashLine);
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(r.topLeft(), r.size() - QSizeF(1, 1)));
  pen.setStyle(Qt::SolidLine);
  painter.setPen(pen);
  painter.setBrush(Qt::white);
  for (int k = 0; k < 4; ++k) {
    const QPointF c = Corner(r, k);
    painter.drawRect(QRectF(c.x() - kHandleSize / 2, c.y() - kHandleSize / 2, kHandleSize - 1, kHandleSize - 1));
  }
  if (FTracePin.Set) {  // a cross on the pin
    const QPoint c = ToSurface(FTracePin.At);
    painter.drawLine(c.x() - kHandleSize, c.y(), c.x() + kHandleSize, c.y());
    painter.drawLine(c.x(), c.y() - kHandleSize, c.x(), c.y() + kHandleSize);
  }
  painter.restore();
}

void TFormMap::PlaceNewTrace(const QImage& image, const QString& path) {
  TTraceSettings settings;
  settings.Picture = path;
  const TPoint topLeft = ToMap(0, 0), bottomRight = ToMap(FSurface->width(), FSurface->height());
  settings.X = topLeft.X;
  settings.Y = topLeft.Y;
  if (!image.isNull()) {
    const double fit = std::min(double(bottomRight.X - topLeft.X) / image.width(),
                                double(bottomRight.Y - topLeft.Y) / image.height());
    if (fit > 0 && fit < 1) settings.Scale = fit;
  }
  settings.Opacity = 50;
  FTrace.Set(image, settings);
  FTracePin = TTracePin();  // it pinned the picture before
  TraceChanged();
}
