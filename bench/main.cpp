#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/AppPaths.h"

// A first render in a fresh process (RenderBench.cpp): run by BM_RenderTo/Cold
// as this program with the one argument --cold-render.
int RunColdRender();

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppPaths::InstallFontSubstitutes();
  if (argc == 2 && qstrcmp(argv[1], "--cold-render") == 0) return RunColdRender();
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
