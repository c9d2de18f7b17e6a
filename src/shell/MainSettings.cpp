/*
 * Carries the user's choices from the drawing controls into the shared DrawingSettings. Radio
 * buttons are translated through a table row found by their tag, while colours and fonts go
 * through a dialog. Changes of text colour, font and orientation are also passed on to the map
 * window with ApplyTextSettings.
 */
#include <QLineEdit>
#include <QSpinBox>

#include "MainForm.h"
#include "ToolRadios.h"
#include "editor/MapForm.h"
#include "model/MapSettings.h"
#include "platform/Dialogs.h"

// The drawing settings controls.

void TFormMain::RadioClick(QObject* sender) {
  auto* radio = qobject_cast<TRadioButton*>(sender);
  // An unchecked button writes nothing, so a button being switched off cannot overwrite the choice
  // of the one switched on.
  if (!radio || !radio->isChecked()) return;
  const TToolRadio* row = FindToolRadio(radio->Tag());
  if (!row) return;  // any other tag writes nothing
  if (row->DisarmsFill()) DrawingSettings.IsFilled = false;
  // A row changes only what it carries: an absent line type or draw mode, a negative flag or a
  // width of 0 leaves that setting alone.
  if (row->LineType) DrawingSettings.LineType = *row->LineType;
  if (row->DrawMode) DrawingSettings.DrawMode = *row->DrawMode;
  if (row->Vertical >= 0) DrawingSettings.IsVertical = row->Vertical != 0;
  if (row->Transparent >= 0) DrawingSettings.IsTransparent = row->Transparent != 0;
  if (row->LineWidth > 0) {
    FLineWidth->setValue(row->LineWidth);
    DrawingSettings.LineWidth = float(row->LineWidth);
  }
  if (row->SetsOrientation() && FMapForm && FMapForm->isVisible()) FMapForm->ApplyTextSettings();
}

void TFormMain::LineWidthChange() { DrawingSettings.LineWidth = float(FLineWidth->value()); }

namespace {
// Runs the colour dialog on one setting; true when the user confirmed, in
// which case the setting and the button's caption colour hold the choice.
bool PickColor(QWidget* owner, TColor& setting, TButton* button) {
  // The dialog works on a copy, so cancelling leaves the setting untouched.
  TColor color = setting;
  if (!Dialogs().ChooseColor(owner, color)) return false;
  setting = color;
  if (button) button->SetFontColor(color);
  return true;
}
}  // namespace

void TFormMain::LineColorClick() { PickColor(this, DrawingSettings.LineColor, FLineColor); }

void TFormMain::FillColorClick() {
  // Only a confirmed colour arms the fill; a radio row that disarms it, or a left press on the
  // palette, turns it off again.
  if (PickColor(this, DrawingSettings.FillColor, FFillColor)) DrawingSettings.IsFilled = true;
}

void TFormMain::TextColorClick() {
  if (!PickColor(this, DrawingSettings.TextColor, FTextColor)) return;
  if (FMapForm) FMapForm->ApplyTextSettings();
}

void TFormMain::FontClick() {
  TFontChoice font;
  font.Name = DrawingSettings.FontName;
  font.Size = RoundHalfEven(DrawingSettings.FontSize);
  font.Style = DrawingSettings.TextStyle;
  if (!Dialogs().ChooseFont(this, font)) return;
  DrawingSettings.FontName = font.Name;
  DrawingSettings.FontSize = float(font.Size);
  DrawingSettings.TextStyle = font.Style;
  if (FMapForm) FMapForm->ApplyTextSettings();
}

void TFormMain::TextInputChange() { DrawingSettings.Text = FTextInput->text(); }
