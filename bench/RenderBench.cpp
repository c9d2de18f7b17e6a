// RenderTo on a generated map of 10,000 lines of every type, with symbols and
// texts, into an 816 x 489 image; beside it, the same lines' points drawn as
// plain 1-pixel QPainter polylines (the floor of any renderer on that
// geometry), and the map one style at a time.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "editor/MapRenderer.h"

namespace {

constexpr int Width = 816;
constexpr int Height = 489;
constexpr int LineCount = 10000;

const char* const Types[] = {"実線", "道路", "私鉄線", "国鉄線", "駅", "川", "橋", "信号機", "文字"};
constexpr int TypeCount = sizeof(Types) / sizeof(Types[0]);

// A deterministic map: short random walks over the canvas, types in turn.
std::unique_ptr<TMapData> MakeMap(int onlyType = -1) {
  auto data = std::make_unique<TMapData>();
  uint32_t seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % uint32_t(n));
  };
  QImage sym(64, 64, QImage::Format_RGB32);
  sym.fill(Qt::white);
  {
    QPainter p(&sym);
    p.setBrush(Qt::red);
    p.drawEllipse(8, 8, 48, 48);
  }
  for (int i = 0; i < LineCount; ++i) {
    const int type = i % TypeCount;
    if (onlyType >= 0 && type != onlyType) {
      for (int k = 0; k < 12; ++k) next(2);  // keep the same geometry per line
      continue;
    }
    auto* line = new TMapLine;
    line->LineType = QString::fromUtf8(Types[type]);
    line->LineWidth = float(4 + next(11));
    line->LineColor = RGBColor(next(256), next(256), 0);
    int x = next(Width), y = next(Height);
    const int points = 2 + next(5);
    for (int k = 0; k < points; ++k) {
      line->Points.append(TPoint(x, y));
      x = std::clamp(x + next(81) - 40, 0, Width);
      y = std::clamp(y + next(81) - 40, 0, Height);
    }
    line->Text = QStringLiteral("地図の文字");
    line->FontSize = 12;
    data->Lines.Add(line);
  }
  if (onlyType < 0) {
    for (int i = 0; i < 200; ++i) {
      auto* s = new TMapSymbol;
      s->Image = TBitmap(sym);
      s->Image.SetTransparent(i % 2 == 0);
      s->Location = TPoint(next(Width), next(Height));
      s->Width = s->Height = 24 + next(24);
      data->Symbols.Add(s);
      auto* t = new TMapText;
      t->Text = QStringLiteral("交差点");
      t->Location = TPoint(next(Width), next(Height));
      t->Angle = float(i % 3 == 0 ? 30 : 0);
      t->IsVertical = i % 4 == 1;
      data->Texts.Add(t);
    }
  }
  return data;
}

void BM_RenderTo(benchmark::State& state) {
  const auto data = MakeMap();
  QImage img(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    TCanvas canvas(&img);
    TMapRenderer(*data, Width, Height).RenderTo(canvas);
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_RenderTo)->Unit(benchmark::kMillisecond);

void BM_PlainPolylines(benchmark::State& state) {
  const auto data = MakeMap();
  std::vector<QPolygon> polys;
  for (const TMapLine* l : data->Lines) {
    QPolygon p;
    for (const TPoint& pt : l->Points) p << QPoint(pt.X, pt.Y);
    polys.push_back(p);
  }
  QImage img(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    for (const QPolygon& poly : polys) p.drawPolyline(poly);
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_PlainPolylines)->Unit(benchmark::kMillisecond);

// One style at a time: its share of the 10,000 lines (about 1,111).
void BM_RenderStyle(benchmark::State& state) {
  const int type = int(state.range(0));
  state.SetLabel(Types[type]);
  const auto data = MakeMap(type);
  QImage img(Width, Height, QImage::Format_RGB32);
  for (auto _ : state) {
    TCanvas canvas(&img);
    TMapRenderer(*data, Width, Height).RenderTo(canvas);
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_RenderStyle)->DenseRange(0, TypeCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
