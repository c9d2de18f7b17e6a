#pragma once
// Generated maps shared by the benchmarks.

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "model/MapModel.h"
#include "model/SymbolSheet.h"

namespace BenchMaps {

constexpr int Width = 816;
constexpr int Height = 489;
constexpr int LineCount = 10000;

inline const char* const Types[] = {"実線", "道路", "私鉄線", "国鉄線", "駅", "川", "橋", "信号機", "文字"};
constexpr int TypeCount = sizeof(Types) / sizeof(Types[0]);

// A deterministic map: short random walks over the canvas, types in turn.
inline std::unique_ptr<TMapData> MakeMap(int onlyType = -1) {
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

// Numbers the map's symbols over the cells of a sheet of `rows` rows in
// turn, and marks them transparent as their pictures are, so that a renderer
// that cuts the pictures from the sheet by number (tovelka-render) draws
// every one of them.
inline void NumberSymbols(TMapData& data, int rows) {
  const int cells = std::max(1, rows * SymbolSheet::Columns);
  for (int i = 0; i < data.Symbols.Count(); ++i) {
    data.Symbols.EditAt(i, [&](TMapSymbol& s) {
      s.SymbolNumber = 1 + i++ % cells;  // with the loop's ++i: every second symbol
      s.IsTransparent = s.Image.Transparent();
    });
  }
}

}  // namespace BenchMaps
