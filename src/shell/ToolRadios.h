#pragma once
// The tool window's radio buttons, in one table: each row builds one button
// and says what a click on it sets. "JR線" storing "国鉄線" is here.

#include <QString>
#include <cstdint>
#include <vector>

enum class TRadioGroup {
  LineWidth,     // the "線幅" group
  LineType,      // FRadioLine, "線種"
  DrawMode,      // FRadioDraw, "描画方法"
  Transparency,  // FRadioTransparency, "背景プロパティ"
};

struct TToolRadio {
  int Tag;
  const char16_t* Caption;
  TRadioGroup Group;
  int Left, Top, Width;  // in the group's client area; every radio button is 24 high
  bool Checked;          // checked while the window is built
  // What a click sets; a null pointer or -1 (0 for the width) leaves a setting alone.
  const QString* LineType;  // DrawingSettings.LineType
  const QString* DrawMode;  // DrawingSettings.DrawMode
  int8_t Vertical;          // DrawingSettings.IsVertical
  int8_t Transparent;       // DrawingSettings.IsTransparent
  int LineWidth;            // the width spin edit and DrawingSettings.LineWidth

  // Line types and drawing methods disarm an armed fill.
  bool DisarmsFill() const { return Group == TRadioGroup::LineType || Group == TRadioGroup::DrawMode; }
  // The text orientation buttons restyle the selected text of a visible map window.
  bool SetsOrientation() const { return Vertical >= 0; }
};

constexpr int ToolRadioHeight = 24;

// Every radio button of the tool window, group by group in screen order.
const std::vector<TToolRadio>& ToolRadios();
// The row of `tag`; nullptr for a tag that names no radio button.
const TToolRadio* FindToolRadio(int tag);
