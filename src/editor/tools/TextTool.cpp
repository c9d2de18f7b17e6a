/*
 * Keeps the state of one piece of writing, from opening the words to applying or dropping them.
 * EditSelected or PlaceLabel sets FTarget and FWriting, and Apply or Cancel clears both. An empty
 * FTarget while writing means a new label at FLabelAt, which enters the document only in Apply.
 * DoubleClick chooses between the two starts by the modes that Pressed recorded for the last two
 * presses.
 */
#include "TextTool.h"

#include <memory>

#include "model/MapSettings.h"
#include "model/MapVocabulary.h"

namespace {

bool IsTextLine(const TMapLine* line) { return line && line->LineType == LineTypes::Text; }

// A selecting press (or one that found nothing and began a drawing).
bool Selecting(TToolMode mode) { return mode == TToolMode::Select || mode == TToolMode::Draw; }

}  // namespace

TPoint TTextTool::Anchor() const {
  if (const TMapText* t = FTarget.Text()) return t->Location;
  // A line without points gives a default point instead of reading a first one that isn't there.
  if (const TMapLine* l = FTarget.Line()) return l->Points.isEmpty() ? TPoint() : l->Points.first();
  return FLabelAt;
}

QString TTextTool::Words() const {
  if (const TMapText* t = FTarget.Text()) return t->Text;
  if (const TMapLine* l = FTarget.Line()) return l->Text;
  return QString();
}

bool TTextTool::EditSelected() {
  const TSelection& selection = Host.CurrentSelection();
  if (!selection.Text() && !IsTextLine(selection.Line())) return false;
  FTarget = selection;
  FWriting = true;
  return true;
}

TRepaint TTextTool::PlaceLabel(TPoint p) {
  Host.CurrentSelection().Clear();
  FTarget.Clear();
  FLabelAt = p;
  // Must be set before Apply below, which does nothing unless writing is on.
  FWriting = true;
  if (DrawingSettings.Text.isEmpty()) return TRepaint::All;  // written in the editor
  return Apply(DrawingSettings.Text);
}

TRepaint TTextTool::Apply(const QString& words) {
  if (!FWriting) return TRepaint::None;
  FWriting = false;
  // The target is copied and the state cleared first, so every return below leaves writing ended,
  // and a repeated Apply has no effect.
  const TSelection target = FTarget;
  FTarget.Clear();
  TMapData& doc = Host.Document();
  TSelection& selection = Host.CurrentSelection();
  if (const TMapText* t = target.Text()) {
    // The element may have been removed while its words were open. The lookup comes first so that
    // the text is read only if the document still holds it.
    if (doc.Texts.IndexOf(t) < 0 || words == t->Text) return TRepaint::All;
    Host.SaveUndo();
    if (words.isEmpty()) {
      // Another element selected in the meantime stays selected.
      if (selection == target) selection.Clear();
      doc.Texts.Remove(t);
    } else {
      doc.Texts.Edit(t, [&](TMapText& text) { text.Text = words; });
    }
  } else if (const TMapLine* l = target.Line()) {
    if (doc.Lines.IndexOf(l) < 0 || words == l->Text) return TRepaint::All;
    Host.SaveUndo();
    // Unlike a free text, a text line given empty words stays in the document.
    doc.Lines.Edit(l, [&](TMapLine& line) { line.Text = words; });
  } else {
    if (words.isEmpty()) return TRepaint::All;
    auto text = std::make_unique<TMapText>();
    text->Text = words;
    text->Location = FLabelAt;
    text->FontName = DrawingSettings.FontName;
    text->FontSize = DrawingSettings.FontSize;
    text->TextStyle = DrawingSettings.TextStyle;
    text->TextColor = DrawingSettings.TextColor;
    text->IsVertical = DrawingSettings.IsVertical;
    Host.SaveUndo();
    selection = TSelection(doc.Texts.Add(std::move(text)));
  }
  return TRepaint::All;
}

TRepaint TTextTool::Cancel() {
  if (!FWriting) return TRepaint::None;
  FWriting = false;
  FTarget.Clear();
  return TRepaint::All;
}

bool TTextTool::DoubleClick(const TPointerEvent& e, TRepaint& repaint) {
  // Both presses must have been selecting ones: a double-click that placed a
  // symbol or filled a shape with its first press is not for writing.
  if (e.Button != Qt::LeftButton || !Selecting(FModes[0]) || !Selecting(FModes[1])) return false;
  if (FModes[1] == TToolMode::Select) {
    // The second press selected what lies under it.
    if (!EditSelected()) return false;
  } else {
    // The second press found nothing and began a drawing: it ends unmade.
    const TMapData& data = Host.Data();
    const THitTolerance& tol = Host.Tolerance();
    // The press must really have begun a drawing, and nothing may lie under the pointer; otherwise
    // the drawing goes on and no label is placed.
    if (!FDraw.Drawing() || FindTextAt(data, e.At, tol) || FindSymbolAt(data, e.At, tol) ||
        FindLineAt(data, e.At, tol))
      return false;
    TRepaint dropped = TRepaint::None;
    FDraw.Cancel(dropped);
    PlaceLabel(e.At);
  }
  // The second press may still be down. While it is, Move consumes the pointer moves so that they
  // don't drag the element just opened.
  FHeld = e.LeftHeld();
  repaint |= TRepaint::All;
  return true;
}

bool TTextTool::Move(const TPointerEvent& e, TRepaint&) {
  // A move without the left button also ends the hold, in case the release wasn't seen here.
  if (FHeld && !e.LeftHeld()) FHeld = false;
  return FHeld;
}

bool TTextTool::Release(const TPointerEvent&, TRepaint&) {
  FHeld = false;
  return false;  // the other tools end their gestures as usual
}

// The target belongs to the document being replaced, so writing ends without applying anything.
void TTextTool::DocumentReplaced() {
  FWriting = false;
  FTarget.Clear();
  FHeld = false;
}
