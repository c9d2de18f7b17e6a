// The map window's part of writing in place: the editor it opens over the
// words, while the editing engine (TTextTool) says what is written.

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "MapForm.h"
#include "TextBox.h"
#include "model/MapSettings.h"
#include "platform/QtColor.h"

namespace {

// Bound: the editor shows words at most this large, in points (the words
// keep their own size in the map).
constexpr int kMostBoxPoints = 96;
// The editor is at least this wide, in pixels, so that new words have room.
constexpr int kLeastBoxWidth = 120;
// Bound: the editor's width is measured on at most this many characters of
// the words (any more fill the surface's width anyway).
constexpr int kMostMeasured = 4096;

// What the words look like.
struct TLook {
  QString FontName;
  float FontSize = 16.0f;
  TFontStyles Style = 0;
  TColor Color = clBlack;
};

template <typename T>
TLook LookOf(const T& e) {
  return TLook{e.FontName, e.FontSize, e.TextStyle, e.TextColor};
}

}  // namespace

bool TFormMap::EditTextInPlace() {
  FinishTextBox(true);
  const bool opened = FEditor.EditSelectedText();
  Repaint(opened ? TRepaint::All : TRepaint::None);
  return opened;
}

bool TFormMap::PlaceTextAt(int x, int y) {
  FinishTextBox(true);
  const TRepaint repaint = FEditor.PlaceLabel(ToMap(x, y));
  Repaint(repaint);
  return repaint != TRepaint::None;
}

QLineEdit* TFormMap::TextEditor() const { return FTextBoxOpen ? FTextBox : nullptr; }

void TFormMap::SyncTextBox() {
  const bool writing = FEditor.TextTool().Writing();
  if (writing && !FTextBoxOpen) {
    OpenTextBox();
  } else if (!writing && FTextBoxOpen) {
    // Writing ended in the engine (the document was replaced): nothing to hand back.
    FTextBoxOpen = false;
    FTextBox->hide();
  }
}

void TFormMap::OpenTextBox() {
  if (!FTextBox) {
    FTextBox = new TTextBox(FSurface);
    FTextBox->OnApply = [this] { FinishTextBox(true); };
    FTextBox->OnCancel = [this] { FinishTextBox(false); };
    connect(FTextBox, &QLineEdit::textChanged, this, [this] {
      if (FTextBoxOpen) PlaceTextBox();
    });
  }
  FTextBoxOpen = true;
  const QString words = FEditor.TextTool().Words();
  // The editor would cut longer words to its limit: they keep their length.
  FTextBox->setMaxLength(std::max<int>(32767, int(words.size())));
  FTextBox->setText(words);
  FTextBox->selectAll();
  StyleTextBox();
  FTextBox->show();
  FTextBox->raise();
  FTextBox->setFocus(Qt::OtherFocusReason);
}

void TFormMap::FinishTextBox(bool apply) {
  if (!FTextBoxOpen) return;
  FTextBoxOpen = false;  // first: hiding the editor takes its focus, which would apply again
  const QString words = FTextBox->text();
  const TRepaint repaint = apply ? FEditor.ApplyText(words) : FEditor.CancelText();
  const bool hadFocus = FTextBox->hasFocus();
  FTextBox->hide();
  if (hadFocus) setFocus(Qt::OtherFocusReason);  // the map window's keys work again
  Repaint(repaint);
}

void TFormMap::StyleTextBox() {
  const TTextTool& tool = FEditor.TextTool();
  TLook look{DrawingSettings.FontName, DrawingSettings.FontSize, DrawingSettings.TextStyle,
             DrawingSettings.TextColor};
  if (const TMapText* t = tool.Target().Text())
    look = LookOf(*t);
  else if (const TMapLine* l = tool.Target().Line())
    look = LookOf(*l);
  QFont font(look.FontName);
  const float size = std::isfinite(look.FontSize) ? look.FontSize : 1.0f;
  font.setPointSize(int(std::clamp<float>(std::nearbyint(size), 1.0f, float(kMostBoxPoints))));
  font.setBold(look.Style & fsBold);
  font.setItalic(look.Style & fsItalic);
  font.setUnderline(look.Style & fsUnderline);
  font.setStrikeOut(look.Style & fsStrikeOut);
  FTextBox->setFont(font);
  QPalette pal = FTextBox->palette();
  pal.setColor(QPalette::Text, ToQColor(look.Color));
  pal.setColor(QPalette::Base, Qt::white);
  FTextBox->setPalette(pal);
  PlaceTextBox();
}

// Over the words' start, as wide as the words and some room, inside the surface.
void TFormMap::PlaceTextBox() {
  const QFontMetrics metrics(FTextBox->font());
  const QMargins margins = FTextBox->textMargins();
  const int chrome = margins.left() + margins.right() + 12;  // the frame and the text's inner margins
  const int wanted = metrics.horizontalAdvance(FTextBox->text().left(kMostMeasured)) +
                     metrics.averageCharWidth() * 2 + chrome;
  const int width = std::min(std::max(wanted, kLeastBoxWidth), std::max(1, FSurface->width()));
  const int height = FTextBox->sizeHint().height();
  // The frame and margins stand a few pixels before the words.
  const QPoint at = ToSurface(FEditor.TextTool().Anchor());
  const int64_t x = std::clamp<int64_t>(int64_t(at.x()) - 4, 0, std::max(0, FSurface->width() - width));
  const int64_t y = std::clamp<int64_t>(int64_t(at.y()) - 4, 0, std::max(0, FSurface->height() - height));
  FTextBox->setGeometry(int(x), int(y), width, height);
}
