#include "MapEditor.h"

#include "model/MapSettings.h"
#include "model/MapVocabulary.h"
#include "model/SymbolSheet.h"

TMapEditor::TMapEditor(TBitmap sheet, int sheetRows)
    : FData(std::make_unique<TMapData>()), FSheet(std::move(sheet)), FSheetRows(sheetRows) {}

TMapEditor::~TMapEditor() = default;

TRepaint TMapEditor::LoadDocument(std::unique_ptr<TMapData> data) {
  PrepareDocument(*data);
  return Install(std::move(data));
}

// Symbol pictures are cut again, and the snapshots get the copies they keep
// of the document that is replaced.
void TMapEditor::PrepareDocument(TMapData& data) const {
  SymbolSheet::RestoreSymbolImages(FSheet, FSheetRows, data);
  FData->Lines.PreserveAll();
  FData->Symbols.PreserveAll();
  FData->Texts.PreserveAll();
}

TRepaint TMapEditor::Install(std::unique_ptr<TMapData> data) {
  FData = std::move(data);
  FSelection.Clear();
  for (TEditTool* tool : FChain) tool->DocumentReplaced();
  FModified = false;
  return Requested(TRepaint::All);
}

TRepaint TMapEditor::Undo() {
  std::unique_ptr<TMapData> data = FHistory.Undo(*FData, [this](TMapData& d) { PrepareDocument(d); });
  if (!data) return TRepaint::None;
  const TRepaint repaint = Install(std::move(data));
  MarkModified();
  return repaint;
}

TRepaint TMapEditor::Redo() {
  std::unique_ptr<TMapData> data = FHistory.Redo(*FData, [this](TMapData& d) { PrepareDocument(d); });
  if (!data) return TRepaint::None;
  const TRepaint repaint = Install(std::move(data));
  MarkModified();
  return repaint;
}

void TMapEditor::SaveUndo() {
  MarkModified();
  FHistory.SaveUndo(*FData);
}

void TMapEditor::SaveMoveUndo() {
  MarkModified();
  FHistory.SaveMoveUndo(*FData);
}

TRepaint TMapEditor::UpdateSymbol(const TBitmap& image, int symbolNumber) {
  return Requested(FPlace.Pick(image, symbolNumber));
}

TRepaint TMapEditor::ApplyTextSettings() {
  auto apply = [](auto& target) {
    target.FontName = DrawingSettings.FontName;
    target.FontSize = DrawingSettings.FontSize;
    target.TextStyle = DrawingSettings.TextStyle;
    target.TextColor = DrawingSettings.TextColor;
    target.IsVertical = DrawingSettings.IsVertical;
  };
  if (const TMapText* text = FSelection.Text()) {
    SaveUndo();
    FData->Texts.Edit(text, apply);
  } else if (const TMapLine* line = FSelection.Line(); line && line->LineType == LineTypes::Text) {
    SaveUndo();
    FData->Lines.Edit(line, apply);
  }
  return Requested(TRepaint::All);
}

TEditTool& TMapEditor::ToolFor(TToolMode mode) {
  switch (mode) {
    case TToolMode::Fill:
      return FFill;
    case TToolMode::PlaceSymbol:
      return FPlace;
    case TToolMode::Draw:
      return FDraw;
    case TToolMode::Select:
      break;
  }
  return FSelect;
}

TRepaint TMapEditor::PressWith(TToolMode mode, const TPointerEvent& e) {
  FMode = mode;
  return ToolFor(mode).Press(e);
}

TRepaint TMapEditor::Press(const TPointerEvent& e) {
  if (e.Button != Qt::LeftButton) return TRepaint::None;
  const TToolMode mode = DrawingSettings.IsFilled ? TToolMode::Fill
                         : FPlace.Waiting()       ? TToolMode::PlaceSymbol
                                                  : TToolMode::Select;
  return Requested(PressWith(mode, e));
}

TRepaint TMapEditor::Move(const TPointerEvent& e) {
  TRepaint repaint = TRepaint::None;
  for (TEditTool* tool : FChain)
    if (tool->Move(e, repaint)) break;
  return Requested(repaint);
}

TRepaint TMapEditor::Release(const TPointerEvent& e) {
  FMoving = TMapRenderer::TMoving();  // the drag ends; the picture stays as it is
  TRepaint repaint = TRepaint::None;
  bool taken = false;
  for (TEditTool* tool : FChain)
    if ((taken = tool->Release(e, repaint))) break;
  if (!taken) FHistory.EndMove();
  return Requested(repaint);
}

TRepaint TMapEditor::DoubleClick(const TPointerEvent& e) {
  TRepaint repaint = TRepaint::None;
  for (TEditTool* tool : FChain)
    if (tool->DoubleClick(e, repaint)) break;
  return Requested(repaint);
}

bool TMapEditor::Key(const TKeyEvent& e, TRepaint& repaint) {
  TRepaint r = TRepaint::None;
  bool used = false;
  for (TEditTool* tool : FChain)
    if ((used = tool->Key(e, r))) break;
  if (!used && e.Modifiers.testFlag(Qt::ControlModifier)) {
    if (e.Key == Qt::Key_Z) {
      r = Undo();
      used = true;
    } else if (e.Key == Qt::Key_Y) {
      r = Redo();
      used = true;
    }
  }
  repaint |= Requested(r);
  return used;
}

TRepaint TMapEditor::Dragged(const TMapRenderer::TMoving& moving) {
  FMoving = moving;
  return TRepaint::Moving;
}

TRepaint TMapEditor::Requested(TRepaint repaint) {
  if (repaint == TRepaint::All) {
    ++FPictureRevision;
    FMoving = TMapRenderer::TMoving();  // anything may have changed: the next move starts afresh
  }
  return repaint;
}

TMapMarks TMapEditor::Marks() const {
  TMapMarks m;
  m.SelectedLine = FSelection.Line();
  m.SelectedSymbol = FSelection.Symbol();
  m.SelectedText = FSelection.Text();
  m.Drawing = FDraw.Drawing();
  m.Current = &FDraw.Points();
  m.SelectedImage = &FPlace.Image();
  m.HasPreview = FPlace.HasPreview();
  m.PreviewPoint = FPlace.PreviewPoint();
  m.LineType = DrawingSettings.LineType;
  m.LineWidth = DrawingSettings.LineWidth;
  m.LineColor = DrawingSettings.LineColor;
  return m;
}

bool TMapEditor::PreviewsShown() const {
  return (FDraw.Drawing() && FDraw.Points().size() >= 2) || (FPlace.Waiting() && FPlace.HasPreview());
}
