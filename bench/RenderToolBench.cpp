// tovelka-render of a 10,000-line map to PNG, against rsvg-convert turning
// our own SVG export of the same map into a PNG of the same size. The map's
// symbols are numbered over the sheet's cells, so they are drawn too.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchMaps.h"
#include "model/MapFileIO.h"
#include "model/SymbolSheet.h"
#include "platform/AppPaths.h"

namespace {

struct TFixture {
  QTemporaryDir Dir;
  QString Map, Svg, Renderer;
  bool Ok = false;

  TFixture() {
    Renderer = QCoreApplication::applicationDirPath() + "/tovelka-render";
    Map = Dir.filePath("map.json");
    Svg = Dir.filePath("map.svg");
    // Symbols numbered over the cells of the sheet tovelka-render finds beside itself.
    const auto map = BenchMaps::MakeMap();
    BenchMaps::NumberSymbols(*map, SymbolSheet::Find(AppPaths::ExeDir()).Rows);
    WriteMapFile(Map, *map);
    Ok = Run(Renderer, {"--size", Size(), Map, Svg});
  }
  static QString Size() { return QStringLiteral("%1x%2").arg(BenchMaps::Width).arg(BenchMaps::Height); }
  static bool Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
};

TFixture& Fixture() {
  static TFixture f;
  return f;
}

void BM_RenderToolPng(benchmark::State& state) {
  TFixture& f = Fixture();
  if (!f.Ok) return state.SkipWithError("tovelka-render failed");
  const QString out = f.Dir.filePath("tool.png");
  for (auto _ : state)
    if (!TFixture::Run(f.Renderer, {"--size", TFixture::Size(), f.Map, out})) state.SkipWithError("failed");
}
BENCHMARK(BM_RenderToolPng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RsvgConvertOfOurSvg(benchmark::State& state) {
  TFixture& f = Fixture();
  const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
  if (!f.Ok || rsvg.isEmpty()) return state.SkipWithError("rsvg-convert (librsvg2-bin) is not installed");
  const QString out = f.Dir.filePath("rsvg.png");
  for (auto _ : state)
    if (!TFixture::Run(rsvg, {"-w", QString::number(BenchMaps::Width), "-h",
                              QString::number(BenchMaps::Height), "-o", out, f.Svg}))
      state.SkipWithError("failed");
}
BENCHMARK(BM_RsvgConvertOfOurSvg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
