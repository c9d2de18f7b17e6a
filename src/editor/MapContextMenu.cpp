/*
 * Builds the map window's context menu from plain entry lists and lets input the menu has no use
 * for act on the map. ShowContextMenu turns the surface position into a map point,
 * ContextMenuEntries chooses the entries by the element found there, BuildMenu makes the widgets,
 * and PassInputOn puts one filter on the finished menu tree before it pops up. The entries'
 * actions are closures that run later, when an item is triggered, so they hold what they need by
 * value.
 */
#include "MapContextMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "MapForm.h"
#include "model/MapVocabulary.h"

namespace {

void AddEntries(QMenu* menu, const std::vector<TMenuEntry>& entries) {
  for (const TMenuEntry& entry : entries) {
    // An entry with a submenu only opens it: its own Action and Shortcut are not used.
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
    // The closure is copied into the connection, because the entries are gone by the time the user
    // picks an item. An entry without an action is left unconnected, since calling an empty
    // std::function throws.
    if (entry.Action) QObject::connect(action, &QAction::triggered, menu, [run = entry.Action] { run(); });
  }
}

// While the menu is open it takes every key: one it has no use for closes
// it and goes to the map window, so Delete, Ctrl+Z and the others still act.
// A press away from the menu closes it and goes to the map as if the menu
// had not been there, on every platform alike.
class TMenuPassOn : public QObject {
 public:
  // The root menu is the parent, so the filter lives exactly as long as the menu it serves.
  TMenuPassOn(QMenu* root, TFormMap* form) : QObject(root), FRoot(root), FForm(form) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!qobject_cast<QMenu*>(watched)) return false;
    if (event->type() == QEvent::KeyPress) {
      auto* e = static_cast<QKeyEvent*>(event);
      if (UsedByMenu(e)) return false;
      // The key may have come to a submenu, so the root is closed, and before the key is handled,
      // so that the command runs with the menu gone.
      FRoot->close();
      FForm->FormKeyDown(e->key(), e->modifiers());
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      // Global coordinates, because the event's own position is relative to whichever menu
      // received it.
      const QPoint global = e->globalPosition().toPoint();
      if (OverMenu(global)) return false;
      // Qt's own replay of the press is left out, so it never comes twice.
      SetNoReplay(FRoot);
      FRoot->close();
      QWidget* surface = FForm->Surface();
      const QPoint at = surface->mapFromGlobal(global);
      if (surface->isVisible() && surface->rect().contains(at)) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), e->button(), e->buttons(),
                          e->modifiers());
        // sendEvent returns only after the press is handled and takes no ownership, so the event
        // can live on the stack.
        QApplication::sendEvent(surface, &press);
        // The moves and the release of this press still go where the press
        // went (the surface lets go at the release).
        surface->grabMouse();
      }
      // Also for a press outside the surface, which closes the menu and does nothing more.
      return true;
    }
    return false;
  }

 private:
  static bool UsedByMenu(const QKeyEvent* e) {
    switch (e->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
      case Qt::Key_Escape:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      // A modifier arrives as a key press of its own. Were it passed on, the menu would close at
      // Ctrl, before the Z of Ctrl+Z was even pressed.
      case Qt::Key_Shift:
      case Qt::Key_Control:
      case Qt::Key_Alt:
      case Qt::Key_Meta:
        return true;
      default:
        return false;
    }
  }

  // The menu or one of its open submenus lies under global.
  bool OverMenu(QPoint global) const { return Over(FRoot, global); }
  // A hidden menu ends its branch of the search; a null one is an action without a submenu.
  static bool Over(const QMenu* menu, QPoint global) {
    if (!menu || !menu->isVisible()) return false;
    if (menu->geometry().contains(global)) return true;
    for (QAction* action : menu->actions())
      if (Over(action->menu(), global)) return true;
    return false;
  }
  static void SetNoReplay(QMenu* menu) {
    menu->setAttribute(Qt::WA_NoMouseReplay);
    for (QAction* action : menu->actions())
      if (action->menu()) SetNoReplay(action->menu());
  }

  QMenu* FRoot;
  TFormMap* FForm;
};

// An event filter sees only the objects it is installed on, so each submenu needs it too. Call
// this once the tree is complete: a submenu added later would not be covered.
void PassInputOn(QMenu* menu, TMenuPassOn* filter) {
  menu->installEventFilter(filter);
  for (QAction* action : menu->actions())
    if (action->menu()) PassInputOn(action->menu(), filter);
}

}  // namespace

QMenu* BuildMenu(const std::vector<TMenuEntry>& entries, QWidget* parent) {
  auto* menu = new QMenu(parent);
  AddEntries(menu, entries);
  return menu;
}

// Searches depth first and compares only the text before the tab, so "コピー" finds the item shown
// with Ctrl+C. With equal captions the first one wins, and a submenu's own title can match as
// well.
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
  // For commands that are given their element or point directly: the value they return says what
  // to repaint.
  auto run = [this](std::function<TRepaint()> command) {
    return [this, command] {
      Repaint(command());
      UpdateCursor();
    };
  };
  std::vector<TMenuEntry> entries;
  if (element.Empty()) {
    const QPoint p = ToSurface(at);
    entries.push_back({QStringLiteral("ここに文字を置く"), QStringLiteral("ダブルクリック"), true,
                       [this, p] { PlaceTextAt(p.x(), p.y()); }, {}});
    entries.push_back({QStringLiteral("貼り付け"), QStringLiteral("Ctrl+V"), true, [this] { PasteFromClipboard(); }, {}});
    return entries;
  }
  // The commands on the selection act on the element the menu is over.
  auto onElement = [this, element](std::function<void()> command) {
    // Selecting comes first, because commands such as CopySelected take no element and would
    // otherwise act on the previous selection.
    return [this, element, command] {
      Repaint(FEditor.SelectElement(element));
      command();
    };
  };
  // Either may be null. The closures below keep these pointers until an item is chosen, so the
  // elements must stay alive while the menu is open.
  const TMapLine* line = element.Line();
  const TMapSymbol* symbol = element.Symbol();
  // Enabled for a symbol only, which keeps the percent items from being reached with a null
  // symbol.
  TMenuEntry size{QStringLiteral("大きさ"), QString(), symbol != nullptr, nullptr, {}};
  for (int percent : {50, 75, 100, 150, 200, 300})
    size.Submenu.push_back({QStringLiteral("%1 %").arg(percent), QString(), true,
                            run([this, symbol, percent] { return FEditor.ScaleSymbol(symbol, percent); }), {}});

  entries.push_back({QStringLiteral("点を編集"), QStringLiteral("ダブルクリック"), line && line->LineType != LineTypes::Text,
                     run([this, line] { return FEditor.EditPoints(line); }), {}});
  // Words are either a text element or a line of type Text. A line thus offers point editing or
  // word editing, never both, and a symbol offers neither.
  const bool words = element.Text() || (line && line->LineType == LineTypes::Text);
  entries.push_back({QStringLiteral("文字を編集"), QStringLiteral("ダブルクリック"), words,
                     onElement([this] { EditTextInPlace(); }), {}});
  entries.push_back(size);
  entries.push_back({QStringLiteral("ここから描く"), QStringLiteral("Alt+ドラッグ"), true,
                     run([this, at] { return FEditor.DrawFrom(at); }), {}});
  entries.push_back({QStringLiteral("コピー"), QStringLiteral("Ctrl+C"), true, onElement([this] { CopySelected(); }), {}});
  entries.push_back({QStringLiteral("切り取り"), QStringLiteral("Ctrl+X"), true, onElement([this] { CutSelected(); }), {}});
  entries.push_back({QStringLiteral("複製"), QStringLiteral("Ctrl+D"), true, onElement([this] { DuplicateSelected(); }), {}});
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
  // Deleted later rather than at once, as the old menu's filter or action may still be running
  // further up the call stack.
  if (FContextMenu) FContextMenu->deleteLater();
  FContextMenu = BuildMenu(entries, this);
  PassInputOn(FContextMenu, new TMenuPassOn(FContextMenu, this));
  // popup returns at once; the chosen action runs afterwards from the event loop.
  FContextMenu->popup(FSurface->mapToGlobal(QPoint(x, y)));
}
