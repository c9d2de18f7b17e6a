#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cmath>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>

#include "MainForm.h"
#include "editor/MapExport.h"
#include "editor/MapForm.h"
#include "editor/MapRenderer.h"
#include "platform/Dialogs.h"

// Export to a file and printing on paper: the map drawn again at the
// output's scale (editor/MapExport), beside the clipboard and the print
// helper's bitmap, which stay as they are.

namespace {

// Blank border around the whole map, in map pixels, as the command-line renderer leaves.
constexpr int kWholeMapMargin = 20;
// Work shorter than this shows no progress (milliseconds).
constexpr int kProgressAfter = 500;

MapExport::TPage PageOf(const TExportChoice& choice) {
  MapExport::TPage page;
  switch (choice.Paper) {
    case TExportPaper::Pixels:
      page.Paper = MapExport::TPaper::Pixels;
      break;
    case TExportPaper::A4:
      page.Paper = MapExport::TPaper::A4;
      break;
    case TExportPaper::A5:
      page.Paper = MapExport::TPaper::A5;
      break;
    case TExportPaper::B5:
      page.Paper = MapExport::TPaper::B5;
      break;
    case TExportPaper::Postcard:
      page.Paper = MapExport::TPaper::Postcard;
      break;
  }
  page.Landscape = choice.Landscape;
  return page;
}

const QString kExportFailed = QStringLiteral("地図の書き出し中にエラーが発生しました。");
const QString kPrintFailed = QStringLiteral("地図の印刷中にエラーが発生しました。");

}  // namespace

namespace {
// The map window carries the name of its file, so the name ends with the window.
const char* const kMapFileProperty = "tovelkaMapFile";
}  // namespace

void TFormMain::SetMapFileName(const QString& fileName) {
  if (FMapForm) FMapForm->setProperty(kMapFileProperty, QFileInfo(fileName).absoluteFilePath());
}

QString TFormMain::MapFileName() const {
  return FMapForm ? FMapForm->property(kMapFileProperty).toString() : QString();
}

QString TFormMain::MapFileTitle() const {
  const QString name = MapFileName();
  return name.isEmpty() ? QStringLiteral("地図.json") : QFileInfo(name).fileName();
}

QRectF TFormMain::ExportSource(bool windowArea) const {
  if (windowArea) return QRectF(0, 0, FMapForm->width(), FMapForm->height());
  return MapExport::MapExtent(FMapForm->Data(), kWholeMapMargin);
}

void TFormMain::ExportMapClick() {
  if (!FMapForm) return;
  TExportChoice choice = FExportChoice;
  if (!Dialogs().ChooseExport(this, choice)) return;
  FExportChoice = choice;
  const QString ext = choice.Format == TExportFormat::Png   ? QStringLiteral("png")
                      : choice.Format == TExportFormat::Svg ? QStringLiteral("svg")
                                                            : QStringLiteral("pdf");
  const QString filter = ext.toUpper() + QStringLiteral(" (*.") + ext + QStringLiteral(")|*.") + ext;
  // The map's own name with the new extension, beside the map file.
  const QString mapFile = MapFileName();
  const QFileInfo map(mapFile.isEmpty() ? MapFileTitle() : mapFile);
  QString fileName =
      (mapFile.isEmpty() ? QString() : map.absolutePath() + '/') + map.completeBaseName() + '.' + ext;
  if (!Dialogs().SaveFile(this, filter, ext, fileName)) return;

  MapExport::TOptions options;
  options.Page = PageOf(choice);
  options.Fit = choice.Fit;
  options.MarginMm = choice.MarginMm;
  options.Dpi = choice.Format == TExportFormat::Png ? choice.Dpi : 96;
  options.Smooth = !choice.ExactPixels;
  if (choice.ExactPixels) {
    // The map's pixels as the window paints them: 100 %, 96 to the inch, not smoothed.
    options.Page = MapExport::TPage();
    options.Fit = false;
    options.Dpi = 96;
  }
  const QRectF source = ExportSource(choice.WindowArea);
  const bool image = choice.Format == TExportFormat::Png;
  const MapExport::TLayout layout = MapExport::MakeLayout(source, options, image);
  const TMapData& data = FMapForm->Data();
  // The document without the editor's marks; its background covers the
  // map from (0, 0) to the far corner of what is drawn (the rest is white).
  const int backWidth = int(std::clamp<double>(std::ceil(source.right()), 0, INT32_MAX));
  const int backHeight = int(std::clamp<double>(std::ceil(source.bottom()), 0, INT32_MAX));
  const MapExport::TRender render = [&](TCanvas& canvas) {
    TMapRenderer(data, backWidth, backHeight).RenderTo(canvas);
  };

  QString failure;
  if (image) {
    if (layout.Size.width() > MapExport::MaxImageSide || layout.Size.height() > MapExport::MaxImageSide) {
      Dialogs().Error(this, kExportFailed + QStringLiteral("\r\n") +
                                QStringLiteral("画像が大きすぎます（%1×%2 画素、一辺 %3 画素まで）。")
                                    .arg(layout.Size.width())
                                    .arg(layout.Size.height())
                                    .arg(MapExport::MaxImageSide));
      return;
    }
    QProgressDialog progress(QStringLiteral("地図を書き出しています…"), QStringLiteral("中止"), 0, 1000, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressAfter);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QImage picture;
    const bool done = MapExport::MakeImage(picture, layout, options.Smooth, data, QSize(backWidth, backHeight),
                                           [&](double part) {
      progress.setValue(int(part * 1000));  // shows the dialog once the work has taken long enough
      return !progress.wasCanceled();       // Esc or 中止
    });
    if (!done) return;  // cancelled: no file
    if (picture.isNull()) {
      Dialogs().Error(this, kExportFailed + QStringLiteral("\r\n") +
                                QStringLiteral("地図の画像を作るためのメモリが足りません。"));
      return;
    }
    failure = MapExport::WriteImage(fileName, picture, true);
  } else {
    failure = MapExport::WriteVector(fileName, layout, MapFileTitle(), data, render,
                                     choice.Format == TExportFormat::Svg);
  }
  if (!failure.isEmpty()) Dialogs().Error(this, kExportFailed + QStringLiteral("\r\n") + failure);
}

void TFormMain::PrintPaperClick() {
  if (!FMapForm) return;
  FMapForm->show();
  FMapForm->raise();
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(MapFileTitle());
  printer.setFullPage(false);
  bool windowArea = false;
  if (!Dialogs().PrintOnPaper(this, printer, windowArea)) return;
  // The canvas measures text in the device's units: the printer draws at
  // 96 units to the inch like the map; its output stays vector.
  printer.setResolution(96);
  const QRectF source = ExportSource(windowArea);
  const QRectF paint = printer.pageLayout().paintRectPixels(printer.resolution());
  const MapExport::TLayout layout = MapExport::FitLayout(source, paint.size(), printer.resolution());
  const TMapData& data = FMapForm->Data();
  const int backWidth = int(std::clamp<double>(std::ceil(source.right()), 0, INT32_MAX));
  const int backHeight = int(std::clamp<double>(std::ceil(source.bottom()), 0, INT32_MAX));
  QPainter painter;
  if (!painter.begin(&printer)) {
    Dialogs().Error(this, kPrintFailed + QStringLiteral("\r\n") +
                              QStringLiteral("プリンター「%1」を使えません。").arg(printer.printerName()));
    return;
  }
  MapExport::Paint(painter, layout, true,
                   [&](TCanvas& canvas) { TMapRenderer(data, backWidth, backHeight).RenderTo(canvas); });
  if (!painter.end())
    Dialogs().Error(this, kPrintFailed + QStringLiteral("\r\n") +
                              QStringLiteral("プリンター「%1」に送れませんでした。").arg(printer.printerName()));
}
