/*
 * Draws the map window into an off-screen bitmap on a white ground and either puts it on the
 * clipboard or hands it to the print job. Both commands show and raise the map window before the
 * image is made. RenderMapBitmap signals failure only by returning an empty bitmap, and
 * MapImageFailure then repeats the size test to choose the message. For a print the rendering is a
 * callback, so it runs inside RunPrintJob, after the user has accepted the dialog.
 */
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "MainForm.h"
#include "PrintJob.h"
#include "editor/MapForm.h"
#include "platform/AppPaths.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"

// Clipboard and printing.

namespace {
// Bound: the map image has at most as many pixels as all screens together
// at their device pixel ratio, so a window made larger than the desktop
// cannot make the program exhaust memory for a copy or a print.
qint64 MaxMapImagePixels() {
  qint64 pixels = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    // Screen sizes are in device-independent pixels, so 1920 x 1080 at ratio 1.5 counts as 2880 x
    // 1620, or 4,665,600 pixels.
    const QSizeF device = QSizeF(screen->size()) * screen->devicePixelRatio();
    pixels += qint64(device.width()) * qint64(device.height());
  }
  // With no screen the sum is 0, which would refuse every map image.
  return pixels > 0 ? pixels : qint64(1920) * 1080;
}

const QString kTooLarge = QStringLiteral("地図ウィンドウが画面より大きいため、地図の画像を作れません。");
const QString kNoMemory = QStringLiteral("地図の画像を作るためのメモリが足りません。");
}  // namespace

TBitmap TFormMain::RenderMapBitmap() {
  TBitmap bitmap;
  if (!FMapForm) return bitmap;
  const int width = FMapForm->width();
  const int height = FMapForm->height();
  if (qint64(width) * height > MaxMapImagePixels()) return bitmap;
  bitmap.SetSize(width, height);
  if (bitmap.Empty()) return bitmap;
  {
    // The canvas lives in its own block so that it is finished with the image before the bitmap is
    // returned.
    TCanvas canvas(&bitmap.MutableImage());
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.FillRect(0, 0, width, height);
    FMapForm->RenderTo(canvas);
  }
  return bitmap;
}

QString TFormMain::MapImageFailure(const TBitmap& image) const {
  // A window with a side below 1 gives no message here; in a print, RunPrintJob's own size test
  // reports it.
  if (!FMapForm || !image.Empty() || FMapForm->width() < 1 || FMapForm->height() < 1) return QString();
  return qint64(FMapForm->width()) * FMapForm->height() > MaxMapImagePixels() ? kTooLarge : kNoMemory;
}

void TFormMain::CopyMapClick() {
  if (!FMapForm) return;
  FMapForm->show();  // a minimised window stays minimised
  FMapForm->raise();
  const TBitmap image = RenderMapBitmap();
  const QString failure = MapImageFailure(image);
  if (!failure.isEmpty()) {
    Dialogs().Error(this, failure);
    return;
  }
  QGuiApplication::clipboard()->setImage(image.Image());
}

void TFormMain::PrintMapClick() {
  if (!FMapForm) return;
  FMapForm->show();
  FMapForm->raise();
  int printerIndex = -1;
  if (!Dialogs().Print(this, printerIndex)) return;

  TPrintJob job;
  job.Render = [this](QString& failure) {
    TBitmap image = RenderMapBitmap();  // always 24-bit
    failure = MapImageFailure(image);
    return image;
  };
  job.Printers = Dialogs().PrinterNames();
  job.PrinterIndex = printerIndex;
  job.HelperPath = AppPaths::ExeDir() + QStringLiteral("BrevadiPrintHelper") + AppPaths::ExeSuffix();
  job.TempDir = QDir::tempPath();
  job.Now = [] { return QDateTime::currentDateTime(); };
  job.ProcessId = CurrentProcessId();
  const TPrintResult result = RunPrintJob(job);
  if (result.Failed)
    Dialogs().Error(
        this, QStringLiteral("印刷エラー（") + result.Phase + QStringLiteral("）\r\n") + result.Message);
}
