#pragma once
// Helpers shared by the tests of the model and the layers above it.

#include <QByteArray>
#include <QString>

#include "TestPixels.h"
#include "model/MapModel.h"
#include "model/MapSettings.h"

// Puts DrawingSettings back to the defaults of a fresh process.
void ResetDrawingSettings();

// A line with the given points and type.
TMapLine* MakeLine(const QString& type, std::initializer_list<TPoint> points, float width = 10.0f);

// Adds item (made by new) to list and hands it back writable, for a test
// that fills in an element after adding it, before any snapshot is taken.
template <typename T, typename P>
T* AddEditable(TObjectList<T>& list, P item) {
  T* writable = &*item;
  list.Add(std::move(item));
  return writable;
}

// A symbol or a text added to d.
TMapSymbol* AddSymbol(TMapData& d, TPoint at, int w = 32, int h = 32);
TMapText* AddText(TMapData& d, TPoint at, const QString& text = QStringLiteral("文"), float size = 16.0f);

// The bytes of the file at path, or "(unreadable)" when it cannot be read.
QByteArray ReadFileBytes(const QString& path);
// Writes bytes to the file at path (made or emptied first); fails the test
// when it cannot.
void WriteFileBytes(const QString& path, const QByteArray& bytes);
