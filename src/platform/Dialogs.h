#pragma once
// One seam for every modal interaction. The windows ask Dialogs() and never
// construct a dialog themselves, so tests install TScriptedDialogs and answer
// without anything blocking.

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "Types.h"

class QWidget;

struct TFontChoice {
  QString Name;
  int Size = 10;  // points
  TFontStyles Style = 0;
};

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // Each returns false when the user cancels; the in/out argument is the
  // dialog's starting value and, on true, the user's choice.
  virtual bool ChooseColor(QWidget* owner, TColor& color) = 0;
  virtual bool ChooseFont(QWidget* owner, TFontChoice& font) = 0;
  // filter in the form "地図ファイル (*.json)|*.json".
  virtual bool OpenFile(QWidget* owner, const QString& filter, QString& fileName) = 0;
  // defaultExt ("json") is added to a name typed without an extension.
  virtual bool SaveFile(QWidget* owner, const QString& filter, const QString& defaultExt,
                        QString& fileName) = 0;
  // The system's printer names, in the order the print dialog indexes them.
  virtual QStringList PrinterNames() = 0;
  // Runs the print dialog; printerIndex is the chosen entry of PrinterNames()
  // (may be -1 or out of range when nothing usable was chosen).
  virtual bool Print(QWidget* owner, int& printerIndex) = 0;
  virtual void Information(QWidget* owner, const QString& text) = 0;
  virtual void Error(QWidget* owner, const QString& text) = 0;
};

// The dialogs in use (Qt's by default).
TDialogs& Dialogs();
// Installs d (not owned); nullptr goes back to Qt's dialogs.
void SetDialogs(TDialogs* d);

// "name" + "." + ext when name has no extension.
QString ApplyDefaultExtension(const QString& fileName, const QString& defaultExt);

class TQtDialogs : public TDialogs {
 public:
  bool ChooseColor(QWidget* owner, TColor& color) override;
  bool ChooseFont(QWidget* owner, TFontChoice& font) override;
  bool OpenFile(QWidget* owner, const QString& filter, QString& fileName) override;
  bool SaveFile(QWidget* owner, const QString& filter, const QString& defaultExt, QString& fileName) override;
  QStringList PrinterNames() override;
  bool Print(QWidget* owner, int& printerIndex) override;
  void Information(QWidget* owner, const QString& text) override;
  void Error(QWidget* owner, const QString& text) override;
};

// Answers from prepared queues and records what was asked and shown. An
// empty queue answers "cancel".
class TScriptedDialogs : public TDialogs {
 public:
  struct TShown {
    enum Kind { Information, Error } Type;
    QString Text;
  };
  enum class TAsked { Color, Font, OpenFile, SaveFile, Print };

  std::deque<std::optional<TColor>> Colors;
  std::deque<std::optional<TFontChoice>> Fonts;
  std::deque<std::optional<QString>> OpenFiles;
  std::deque<std::optional<QString>> SaveFiles;  // the name as typed; the default extension is applied
  std::deque<std::optional<int>> Prints;
  QStringList Printers;

  QList<TShown> Shown;
  QList<TAsked> Asked;
  // The starting values the last dialogs were given.
  TColor LastColorIn = 0;
  TFontChoice LastFontIn;
  QString LastFilter;
  QString LastSaveNameIn;

  bool ChooseColor(QWidget* owner, TColor& color) override;
  bool ChooseFont(QWidget* owner, TFontChoice& font) override;
  bool OpenFile(QWidget* owner, const QString& filter, QString& fileName) override;
  bool SaveFile(QWidget* owner, const QString& filter, const QString& defaultExt, QString& fileName) override;
  QStringList PrinterNames() override { return Printers; }
  bool Print(QWidget* owner, int& printerIndex) override;
  void Information(QWidget* owner, const QString& text) override;
  void Error(QWidget* owner, const QString& text) override;
};

// Installs a scripted seam for one scope (tests).
class TScopedDialogs {
 public:
  explicit TScopedDialogs(TDialogs* d) { SetDialogs(d); }
  ~TScopedDialogs() { SetDialogs(nullptr); }
};
