#pragma once
// One tool of the map editor: the gestures of one mode. The editor hands a
// press to the tool of the current mode; moves, releases and keys go to the
// tools in a fixed order until one takes them. A new gesture is a new
// virtual here with a default that takes nothing.

#include "editor/EditTypes.h"
#include "editor/HitTest.h"
#include "editor/MapRenderer.h"
#include "editor/Selection.h"
#include "model/MapModel.h"

// The tools, in the order a press looks for the one it uses.
enum class TToolMode {
  Fill,         // an armed fill fills the closed shape under the press
  PlaceSymbol,  // a symbol picked in the palette waits to be placed
  Select,       // select and drag texts, symbols and lines
  Draw,         // draw a line or shape with the current drawing method
};

// What the editor gives its tools: the document and the ways to change it.
class TToolHost {
 public:
  virtual ~TToolHost() = default;
  virtual const TMapData& Data() const = 0;
  // The document for an edit; call SaveUndo (or SaveMoveUndo) first. Its
  // lists hand out elements writable only through Edit.
  virtual TMapData& Document() = 0;
  // Records the document before a change (and marks it modified).
  virtual void SaveUndo() = 0;
  // The same once per drag gesture.
  virtual void SaveMoveUndo() = 0;
  // The drag gesture ends: the next drag takes a snapshot of its own.
  virtual void EndMove() = 0;
  // A snapshot was recorded for the move gesture going on.
  virtual bool MoveUndoSaved() const = 0;
  // Forgets the snapshot of the move gesture going on, whose changes the
  // caller then takes back by hand; the document is as modified as before
  // it. False, changing nothing, when there is no such snapshot or other
  // changes were recorded after it.
  virtual bool CancelMove() = 0;
  virtual TSelection& CurrentSelection() = 0;
  // The element a drag moved (asks for the TRepaint::Moving repaint).
  virtual TRepaint Dragged(const TMapRenderer::TMoving& moving) = 0;
  // How near the pointer must come to an element to hit it.
  virtual const THitTolerance& Tolerance() const = 0;
  // Hands the press on to the tool of another mode (the selecting press
  // that finds nothing starts a drawing).
  virtual TRepaint PressWith(TToolMode mode, const TPointerEvent& e) = 0;
};

// Top-left corner that centres a w x h box on p (placed and dragged symbols).
inline TPoint CentredCorner(TPoint p, int32_t w, int32_t h) {
  return ClampedPoint(int64_t(p.X) - w / 2, int64_t(p.Y) - h / 2);
}

class TEditTool {
 public:
  explicit TEditTool(TToolHost& host) : Host(host) {}
  virtual ~TEditTool() = default;
  TEditTool(const TEditTool&) = delete;
  TEditTool& operator=(const TEditTool&) = delete;

  // A left press in this tool's mode.
  virtual TRepaint Press(const TPointerEvent&) { return TRepaint::None; }
  // A move, a release or a key: true when the tool took it; repaint gathers
  // what must be painted again.
  virtual bool Move(const TPointerEvent&, TRepaint&) { return false; }
  virtual bool Release(const TPointerEvent&, TRepaint&) { return false; }
  virtual bool Key(const TKeyEvent&, TRepaint&) { return false; }
  // The second press of a double-click, after it was handed on as a press.
  virtual bool DoubleClick(const TPointerEvent&, TRepaint&) { return false; }
  // Esc: give up what is going on without changing the document; true when
  // there was something.
  virtual bool Cancel(TRepaint&) { return false; }
  // The document was replaced (opened, undone, redone): forget its elements.
  virtual void DocumentReplaced() {}

 protected:
  TToolHost& Host;
};
