/*
 * Builds small map elements and reads and writes whole files for tests. MakeLine returns a line
 * that no list holds yet, while AddSymbol and AddText also put theirs into the map.
 */
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>

void ResetDrawingSettings() { DrawingSettings = TDrawingSettings(); }

TMapLine* MakeLine(const QString& type, std::initializer_list<TPoint> points, float width) {
  auto* l = new TMapLine;
  l->LineType = type;
  for (const TPoint& p : points) l->Points.append(p);
  l->LineWidth = width;
  return l;
}

TMapSymbol* AddSymbol(TMapData& d, TPoint at, int w, int h) {
  auto* s = new TMapSymbol;
  s->Location = at;
  s->Width = w;
  s->Height = h;
  return AddEditable(d.Symbols, s);
}

TMapText* AddText(TMapData& d, TPoint at, const QString& text, float size) {
  auto* t = new TMapText;
  t->Text = text;
  t->Location = at;
  t->FontSize = size;
  return AddEditable(d.Texts, t);
}

QByteArray ReadFileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A failed ASSERT returns from this function only; the calling test is marked failed but runs
  // on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}
