/*
 * Keeps the tool window's radio buttons as constant rows and looks a row up by its tag. The table
 * is built on the first call of ToolRadios and then stays in place until the program ends, so the
 * references and row pointers handed out can be kept. FindToolRadio walks that same table, so a
 * new row needs no second entry elsewhere.
 */
#include "ToolRadios.h"

#include "model/MapVocabulary.h"

const std::vector<TToolRadio>& ToolRadios() {
  using G = TRadioGroup;
  const QString* none = nullptr;
  // Exactly one row of each group starts checked: tags 31, 1, 11 and 21. Tags 7 and 8 store the
  // same line type, and only the vertical value, 0 or 1, tells their settings apart.
  static const std::vector<TToolRadio> radios = {
      // Tag, caption, group, left, top, width, checked, line type, drawing method, vertical, transparent,
      // width
      {31, u"細", G::LineWidth, 10, 28, 37, true, none, none, -1, -1, 10},
      {32, u"太", G::LineWidth, 46, 28, 39, false, none, none, -1, -1, 15},
      {1, u"実線", G::LineType, 10, 19, 88, true, &LineTypes::Plain, none, -1, -1, 0},
      {2, u"私鉄線", G::LineType, 10, 47, 88, false, &LineTypes::PrivateRailway, none, -1, -1, 0},
      {3, u"JR線", G::LineType, 10, 75, 88, false, &LineTypes::NationalRailway, none, -1, -1, 0},
      {4, u"駅", G::LineType, 10, 103, 88, false, &LineTypes::Station, none, -1, -1, 0},
      {9, u"信号機", G::LineType, 10, 131, 88, false, &LineTypes::Signal, none, -1, -1, 0},
      {10, u"橋", G::LineType, 10, 159, 88, false, &LineTypes::Bridge, none, -1, -1, 0},
      {5, u"道路", G::LineType, 10, 187, 88, false, &LineTypes::Road, none, -1, -1, 0},
      {6, u"川", G::LineType, 10, 215, 88, false, &LineTypes::River, none, -1, -1, 0},
      {7, u"横文字", G::LineType, 10, 243, 88, false, &LineTypes::Text, none, 0, -1, 0},
      {8, u"縦文字", G::LineType, 10, 271, 88, false, &LineTypes::Text, none, 1, -1, 0},
      {11, u"直線", G::DrawMode, 10, 35, 124, true, none, &DrawModes::Straight, -1, -1, 0},
      {12, u"自由曲線", G::DrawMode, 10, 63, 124, false, none, &DrawModes::Freehand, -1, -1, 0},
      {13, u"円", G::DrawMode, 10, 91, 124, false, none, &DrawModes::Circle, -1, -1, 0},
      {14, u"矩形", G::DrawMode, 10, 119, 124, false, none, &DrawModes::Rectangle, -1, -1, 0},
      {21, u"透過", G::Transparency, 10, 26, 127, true, none, none, -1, 1, 0},
      {22, u"非透過", G::Transparency, 75, 26, 68, false, none, none, -1, 0, 0},
  };
  return radios;
}

const TToolRadio* FindToolRadio(int tag) {
  // Tags are unique but not in row order (9 and 10 stand between 4 and 5), so the search goes row
  // by row.
  for (const TToolRadio& r : ToolRadios())
    if (r.Tag == tag) return &r;
  return nullptr;
}
