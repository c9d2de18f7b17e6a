// The map window's copy, cut, paste and duplicate: the clipboard holds the
// element as map text twice, in a format of its own (so that a paste knows
// it) and as plain text (for any other program, and for pasting back).

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "MapForm.h"

namespace {

void PutOnClipboard(const QByteArray& json) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  auto* mime = new QMimeData;
  mime->setData(TFormMap::ElementMimeType(), json);
  mime->setText(QString::fromUtf8(json));
  clipboard->setMimeData(mime);  // the clipboard owns it
}

}  // namespace

QString TFormMap::ElementMimeType() { return QStringLiteral("application/x-tovelka-element"); }

bool TFormMap::CopySelected() {
  FinishTextBox(true);
  const QByteArray json = FEditor.SelectedElementJson();
  if (json.isEmpty()) return false;
  PutOnClipboard(json);
  return true;
}

bool TFormMap::CutSelected() {
  FinishTextBox(true);
  QByteArray json;
  const TRepaint repaint = FEditor.Cut(json);
  if (repaint == TRepaint::None) return false;
  PutOnClipboard(json);
  Repaint(repaint);
  return true;
}

bool TFormMap::PasteFromClipboard() {
  FinishTextBox(true);
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
  if (!mime) return false;
  // Outside input, whichever format it comes in: the engine reads it within
  // the map file's bounds and pastes nothing it does not accept.
  QByteArray json;
  if (mime->hasFormat(ElementMimeType())) {
    json = mime->data(ElementMimeType());
  } else if (mime->hasText()) {
    const QString text = mime->text();
    // Bound: text longer than map text may be is not converted to be refused.
    if (text.size() > MaxMapJsonBytes) return false;
    json = text.toUtf8();
  }
  if (json.isEmpty()) return false;
  const TRepaint repaint = FEditor.Paste(json);
  Repaint(repaint);
  return repaint != TRepaint::None;
}

bool TFormMap::DuplicateSelected() {
  FinishTextBox(true);
  const TRepaint repaint = FEditor.Duplicate();
  Repaint(repaint);
  return repaint != TRepaint::None;
}

bool TFormMap::ElementKey(int key, Qt::KeyboardModifiers shift) {
  // Ctrl alone (the keypad aside): Ctrl+Shift and Ctrl+Alt keep doing nothing.
  if ((shift & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
  switch (key) {
    case Qt::Key_C:
      CopySelected();
      return true;
    case Qt::Key_X:
      CutSelected();
      return true;
    case Qt::Key_V:
      PasteFromClipboard();
      return true;
    case Qt::Key_D:
      DuplicateSelected();
      return true;
    default:
      return false;
  }
}
