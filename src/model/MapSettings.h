#pragma once
// The one process-wide set of current drawing settings: what the next line,
// text or symbol will look like. The tool window writes it, the map window
// reads it at the moment it uses a value.

#include <QString>

#include "platform/Types.h"
#include "MapVocabulary.h"

struct TDrawingSettings {
  float LineWidth = 10.0f;
  TColor LineColor = clBlack;
  TColor FillColor = clWhite;
  QString DrawMode = DrawModes::Straight;
  QString LineType = LineTypes::Plain;
  bool IsFilled = false;
  QString FontName = QStringLiteral("MS UI Gothic");
  float FontSize = 16.0f;
  TColor TextColor = clBlack;
  TFontStyles TextStyle = 0;
  bool IsVertical = false;
  QString Text;
  bool IsTransparent = true;
};

extern TDrawingSettings DrawingSettings;
