#include "MapContextMenu.h"

#include <QMenu>

#include "MapForm.h"
#include "model/MapVocabulary.h"

namespace {

void AddEntries(QMenu* menu, const std::vector<TMenuEntry>& entries) {
  for (const TMenuEntry& entry : entries) {
    if (!entry.Submenu.empty()) {
      QMenu* sub = menu->addMenu(entry.Caption);
      sub->setEnabled(entry.Enabled);
      AddEntries(sub, entry.Submenu);
      continue;
    }
    // The text after a tab shows in the shortcut column without binding the keys.
    QAction* action =
        menu->addAction(entry.Shortcut.isEmpty() ? entry.Caption : entry.Caption + QLatin1Char('\t') + entry.Shortcut);
    action->setEnabled(entry.Enabled);
    if (entry.Action) QObject::connect(action, &QAction::triggered, menu, [run = entry.Action] { run(); });
  }
}

}  // namespace

QMenu* BuildMenu(const std::vector<TMenuEntry>& entries, QWidget* parent) {
  auto* menu = new QMenu(parent);
  AddEntries(menu, entries);
  return menu;
}

QAction* FindMenuAction(const QMenu* menu, const QString& caption) {
  if (!menu) return nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text().section(QLatin1Char('\t'), 0, 0) == caption) return action;
    if (QAction* found = FindMenuAction(action->menu(), caption)) return found;
  }
  return nullptr;
}

std::vector<TMenuEntry> TFormMap::ContextMenuEntries(TPoint at) {
  const TSelection element = FEditor.ElementAt(at);
  auto run = [this](std::function<TRepaint()> command) {
    return [this, command] {
      Repaint(command());
      UpdateCursor();
    };
  };
  std::vector<TMenuEntry> entries;
  if (element.Empty()) {
    return entries;
  }
  const TMapLine* line = element.Line();
  const TMapSymbol* symbol = element.Symbol();
  TMenuEntry size{QStringLiteral("大きさ"), QString(), symbol != nullptr, nullptr, {}};
  for (int percent : {50, 75, 100, 150, 200, 300})
    size.Submenu.push_back({QStringLiteral("%1 %").arg(percent), QString(), true,
                            run([this, symbol, percent] { return FEditor.ScaleSymbol(symbol, percent); }), {}});

  entries.push_back({QStringLiteral("点を編集"), QStringLiteral("ダブルクリック"), line && line->LineType != LineTypes::Text,
                     run([this, line] { return FEditor.EditPoints(line); }), {}});
  entries.push_back(size);
  entries.push_back({QStringLiteral("ここから描く"), QStringLiteral("Alt+ドラッグ"), true,
                     run([this, at] { return FEditor.DrawFrom(at); }), {}});
  entries.push_back({QStringLiteral("前面へ"), QString(), true, run([this, element] { return FEditor.BringToFront(element); }), {}});
  entries.push_back({QStringLiteral("背面へ"), QString(), true, run([this, element] { return FEditor.SendToBack(element); }), {}});
  entries.push_back({QStringLiteral("削除"), QStringLiteral("Delete"), true,
                     run([this, element] { return FEditor.DeleteElement(element); }), {}});
  return entries;
}

QMenu* TFormMap::ContextMenu() const { return FContextMenu; }

void TFormMap::ShowContextMenu(int x, int y) {
  const std::vector<TMenuEntry> entries = ContextMenuEntries(ToMap(x, y));
  if (entries.empty()) return;
  if (FContextMenu) FContextMenu->deleteLater();
  FContextMenu = BuildMenu(entries, this);
  FContextMenu->popup(FSurface->mapToGlobal(QPoint(x, y)));
}
