#include <QLineEdit>
#include <QSpinBox>

#include "MainForm.h"
#include "editor/MapForm.h"
#include "model/MapSettings.h"
#include "platform/Dialogs.h"
#include "model/MapVocabulary.h"

// The drawing settings controls.

void TFormMain::RadioClick(QObject* sender) {
  auto* radio = qobject_cast<TRadioButton*>(sender);
  if (!radio || !radio->isChecked()) return;
  const int tag = radio->Tag();
  if (tag >= 1 && tag <= 14) DrawingSettings.IsFilled = false;
  switch (tag) {
    case 1:
      DrawingSettings.LineType = LineTypes::Plain;
      break;
    case 2:
      DrawingSettings.LineType = LineTypes::PrivateRailway;
      break;
    case 3:
      DrawingSettings.LineType = LineTypes::NationalRailway;
      break;
    case 4:
      DrawingSettings.LineType = LineTypes::Station;
      break;
    case 5:
      DrawingSettings.LineType = LineTypes::Road;
      break;
    case 6:
      DrawingSettings.LineType = LineTypes::River;
      break;
    case 7:
      DrawingSettings.LineType = LineTypes::Text;
      DrawingSettings.IsVertical = false;
      break;
    case 8:
      DrawingSettings.LineType = LineTypes::Text;
      DrawingSettings.IsVertical = true;
      break;
    case 9:
      DrawingSettings.LineType = LineTypes::Signal;
      break;
    case 10:
      DrawingSettings.LineType = LineTypes::Bridge;
      break;
    case 11:
      DrawingSettings.DrawMode = DrawModes::Straight;
      break;
    case 12:
      DrawingSettings.DrawMode = DrawModes::Freehand;
      break;
    case 13:
      DrawingSettings.DrawMode = DrawModes::Circle;
      break;
    case 14:
      DrawingSettings.DrawMode = DrawModes::Rectangle;
      break;
    case 21:
      DrawingSettings.IsTransparent = true;
      break;
    case 22:
      DrawingSettings.IsTransparent = false;
      break;
    case 31:
      FLineWidth->setValue(10);
      DrawingSettings.LineWidth = 10.0f;
      break;
    case 32:
      FLineWidth->setValue(15);
      DrawingSettings.LineWidth = 15.0f;
      break;
    default:
      break;
  }
  if (FMapForm && FMapForm->isVisible() && (tag == 7 || tag == 8)) FMapForm->ApplyTextSettings();
}

void TFormMain::LineWidthChange() { DrawingSettings.LineWidth = float(FLineWidth->value()); }

namespace {
// Runs the colour dialog on one setting; true when the user confirmed, in
// which case the setting and the button's caption colour hold the choice.
bool PickColor(QWidget* owner, TColor& setting, TButton* button) {
  TColor color = setting;
  if (!Dialogs().ChooseColor(owner, color)) return false;
  setting = color;
  if (button) button->SetFontColor(color);
  return true;
}
}  // namespace

void TFormMain::LineColorClick() { PickColor(this, DrawingSettings.LineColor, FLineColor); }

void TFormMain::FillColorClick() {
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
