// The benchmark map exported as the editor's 書き出し… makes it: an A4 page
// at 300 dpi (2480 x 3508), the map fitted on it, drawn smooth in bands with
// a progress call after each, and encoded as PNG (in memory). Compare with
// BM_RenderTo/Map10000 times the ratio of pixel counts (21.8).

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "BenchMaps.h"
#include "editor/MapExport.h"
#include "editor/MapRenderer.h"

namespace {

using namespace BenchMaps;

void BM_Export(benchmark::State& state) {
  const auto data = MakeMap();
  MapExport::TOptions options;
  options.Page.Paper = MapExport::TPaper::A4;
  options.Dpi = 300;
  options.Fit = true;
  const MapExport::TLayout layout = MapExport::MakeLayout(QRectF(0, 0, Width, Height), options, true);
  int64_t bytes = 0;
  for (auto _ : state) {
    QImage image;
    MapExport::MakeImage(image, layout, options.Smooth, *data, QSize(Width, Height), [](double) { return true; });
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QImageWriter(&png, "png").write(image);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data().constData());
  }
  state.counters["png_bytes"] = double(bytes);
  state.counters["pixels"] = double(layout.Size.width()) * layout.Size.height();
}
BENCHMARK(BM_Export)->Name("BM_Export/A4_300dpi/Map10000")->Unit(benchmark::kMillisecond);

}  // namespace
