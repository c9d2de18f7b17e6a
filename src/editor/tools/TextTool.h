#pragma once
// Writing in place. A double-click on a placed text or a text line opens its
// words for writing; a double-click on empty map space (nothing picked, no
// fill armed) places a label there: a free text with the words of the tool
// window's text box, or, when the box is empty, a new label opened for
// writing. The window shows the editor over the words; what is written comes
// back through Apply (one undo step) or is dropped by Cancel.

#include <QString>

#include "DrawTool.h"
#include "EditTool.h"

class TTextTool : public TEditTool {
 public:
  TTextTool(TToolHost& host, TDrawTool& draw) : TEditTool(host), FDraw(draw) {}

  // Words are being written: the window shows its editor.
  bool Writing() const { return FWriting; }
  // What is written: a text or a text line of the document (the selection
  // when writing began), or nothing for a new label.
  const TSelection& Target() const { return FTarget; }
  bool NewLabel() const { return FWriting && FTarget.Empty(); }
  // Where the words start on the map: the text's location, the text line's
  // first point, or the new label's place.
  TPoint Anchor() const;
  // The words written over: the element's, empty for a new label.
  QString Words() const;

  // Opens the selected text or text line for writing; false when neither is selected.
  bool EditSelected();
  // A label at p, as a double-click on empty map space places it.
  TRepaint PlaceLabel(TPoint p);
  // The words written replace the element's (one undo step, none when they
  // are the same); a placed text left without words is removed, a new label
  // without words is not placed.
  TRepaint Apply(const QString& words);
  // Writing ends and nothing changes.
  TRepaint Cancel();
  using TEditTool::Cancel;

  // The mode each left press went to, in turn (a double-click is two presses).
  void Pressed(TToolMode mode) {
    FModes[0] = FModes[1];
    FModes[1] = mode;
  }

  bool DoubleClick(const TPointerEvent& e, TRepaint& repaint) override;
  bool Move(const TPointerEvent& e, TRepaint& repaint) override;
  bool Release(const TPointerEvent& e, TRepaint& repaint) override;
  void DocumentReplaced() override;

 private:
  friend class TFormMapTest;
  TDrawTool& FDraw;
  bool FWriting = false;
  TSelection FTarget;
  TPoint FLabelAt;
  // After a double-click this tool took, the moves until the release drag nothing.
  bool FHeld = false;
  TToolMode FModes[2] = {TToolMode::Select, TToolMode::Select};
};
