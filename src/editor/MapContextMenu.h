#pragma once
// The map window's context menu, built from a list of entries: a caption,
// the shortcut shown beside it, whether it can be chosen, and what it does
// (or a submenu of further entries).

#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

struct TMenuEntry {
  QString Caption;
  QString Shortcut;  // shown only: the keys or gesture that do the same
  bool Enabled = true;
  std::function<void()> Action;
  std::vector<TMenuEntry> Submenu;
};

// A menu of the entries, owned by parent; choosing an entry runs its action.
QMenu* BuildMenu(const std::vector<TMenuEntry>& entries, QWidget* parent);
// The action captioned caption (the shortcut left aside) in menu or its
// submenus, or nullptr.
QAction* FindMenuAction(const QMenu* menu, const QString& caption);
