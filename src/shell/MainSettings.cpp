#include <QSpinBox>

#include "MainForm.h"
#include "editor/MapForm.h"
#include "model/MapSettings.h"

// The drawing settings controls.

void TFormMain::RadioClick(QObject* sender) {
  auto* radio = qobject_cast<TRadioButton*>(sender);
  if (!radio || !radio->isChecked()) return;
  const int tag = radio->Tag();
  if (tag >= 1 && tag <= 14) DrawingSettings.IsFilled = false;
  switch (tag) {
    case 1: DrawingSettings.LineType = QStringLiteral("実線"); break;
    case 2: DrawingSettings.LineType = QStringLiteral("私鉄線"); break;
    case 3: DrawingSettings.LineType = QStringLiteral("国鉄線"); break;
    case 4: DrawingSettings.LineType = QStringLiteral("駅"); break;
    case 5: DrawingSettings.LineType = QStringLiteral("道路"); break;
    case 6: DrawingSettings.LineType = QStringLiteral("川"); break;
    case 7:
      DrawingSettings.LineType = QStringLiteral("文字");
      DrawingSettings.IsVertical = false;
      break;
    case 8:
      DrawingSettings.LineType = QStringLiteral("文字");
      DrawingSettings.IsVertical = true;
      break;
    case 9: DrawingSettings.LineType = QStringLiteral("信号機"); break;
    case 10: DrawingSettings.LineType = QStringLiteral("橋"); break;
    case 11: DrawingSettings.DrawMode = QStringLiteral("直線"); break;
    case 12: DrawingSettings.DrawMode = QStringLiteral("自由曲線"); break;
    case 13: DrawingSettings.DrawMode = QStringLiteral("円"); break;
    case 14: DrawingSettings.DrawMode = QStringLiteral("矩形"); break;
    case 21: DrawingSettings.IsTransparent = true; break;
    case 22: DrawingSettings.IsTransparent = false; break;
    case 31:
      FLineWidth->setValue(10);
      DrawingSettings.LineWidth = 10.0f;
      break;
    case 32:
      FLineWidth->setValue(15);
      DrawingSettings.LineWidth = 15.0f;
      break;
    default: break;
  }
  if (FMapForm && FMapForm->isVisible() && (tag == 7 || tag == 8)) FMapForm->ApplyTextSettings();
}

void TFormMain::LineWidthChange() { DrawingSettings.LineWidth = float(FLineWidth->value()); }

void TFormMain::LineColorClick() {}

void TFormMain::FillColorClick() {}

void TFormMain::TextColorClick() {}

void TFormMain::FontClick() {}

void TFormMain::TextInputChange() {}
