#pragma once
// A tool that shows handles on one element and drags them one at a time:
// the points of a line, the corners of a symbol. It lasts while the element
// stays selected; the editor ends it when the selection moves on.

#include <QList>
#include <cmath>

#include "EditTool.h"

template <typename T>
class THandleTool : public TEditTool {
 public:
  using TEditTool::TEditTool;

  // The element whose handles show, or nullptr.
  const T* Element() const { return FElement; }
  bool Dragging() const { return FDrag >= 0; }
  // Where the handles are.
  virtual QList<TPoint> Handles() const = 0;
  // The handle nearest p within reach, or -1.
  int HandleAt(TPoint p) const {
    const QList<TPoint> handles = Handles();
    int best = -1;
    double bestDistance = Host.Tolerance().Vertex;
    for (int i = 0; i < handles.size(); ++i) {
      const double d = std::hypot(double(p.X) - handles[i].X, double(p.Y) - handles[i].Y);
      if (d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    return best;
  }

  // The handles go.
  TRepaint Leave() {
    if (!FElement) return TRepaint::None;
    DocumentReplaced();
    return TRepaint::All;
  }
  // The dragged handle is let go.
  bool Release(const TPointerEvent&, TRepaint&) override {
    if (FDrag < 0) return false;
    FDrag = -1;
    DragEnded();
    Host.EndMove();
    return true;
  }
  void DocumentReplaced() override {
    FElement = nullptr;
    FDrag = -1;
    Forget();
  }

 protected:
  // Shows the handles of element, none of them dragged.
  TRepaint Show(const T* element) {
    FElement = element;
    FDrag = -1;
    Forget();
    return TRepaint::All;
  }
  // The element is still the selection.
  bool Editing() const { return FElement && Selected(Host.CurrentSelection(), FElement) == FElement; }

  const T* FElement = nullptr;
  int FDrag = -1;  // the handle dragged

 private:
  // What the tool keeps of its element besides the handles goes.
  virtual void Forget() {}
  // What the tool keeps of the drag goes.
  virtual void DragEnded() {}

  static const TMapLine* Selected(const TSelection& s, const TMapLine*) { return s.Line(); }
  static const TMapSymbol* Selected(const TSelection& s, const TMapSymbol*) { return s.Symbol(); }
};
