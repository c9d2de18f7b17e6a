#pragma once
// The dialogs seam for tests: answers from prepared queues and records what
// was asked and shown. An empty queue answers "cancel".

#include <QList>
#include <deque>
#include <optional>

#include "platform/Dialogs.h"

class TScriptedDialogs : public TDialogs {
 public:
  struct TShown {
    enum Kind { Information, Error, Notice } Type;
    QString Text;
  };
  enum class TAsked { Color, Font, OpenFile, SaveFile, Print, List };

  std::deque<std::optional<TColor>> Colors;
  std::deque<std::optional<TFontChoice>> Fonts;
  std::deque<std::optional<QString>> OpenFiles;
  std::deque<std::optional<QString>> SaveFiles;  // the name as typed; the default extension is applied
  std::deque<std::optional<int>> Prints;
  std::deque<std::optional<int>> ListChoices;  // the index chosen in a list
  QStringList Printers;

  QList<TShown> Shown;
  QList<TAsked> Asked;
  // The starting values the last dialogs were given.
  TColor LastColorIn = 0;
  TFontChoice LastFontIn;
  QString LastFilter;
  QString LastSaveNameIn;
  QString LastListTitle;
  QList<TListChoice> LastListItems;

  bool ChooseColor(QWidget* owner, TColor& color) override;
  bool ChooseFont(QWidget* owner, TFontChoice& font) override;
  bool OpenFile(QWidget* owner, const QString& filter, QString& fileName) override;
  bool SaveFile(QWidget* owner, const QString& filter, const QString& defaultExt, QString& fileName) override;
  QStringList PrinterNames() override { return Printers; }
  bool Print(QWidget* owner, int& printerIndex) override;
  void Information(QWidget* owner, const QString& text) override;
  void Error(QWidget* owner, const QString& text) override;
  void Notice(QWidget* owner, const QString& text) override;
  bool ChooseFromList(QWidget* owner, const QString& title, const QList<TListChoice>& items,
                      int& index) override;
};

// Installs a seam for one scope.
class TScopedDialogs {
 public:
  explicit TScopedDialogs(TDialogs* d) { SetDialogs(d); }
  ~TScopedDialogs() { SetDialogs(nullptr); }
};
