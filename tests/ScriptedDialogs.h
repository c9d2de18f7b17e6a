#pragma once
// The dialogs seam for tests: answers from prepared queues and records what
// was asked and shown. An empty queue answers "cancel".

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <deque>
#include <optional>

#include "platform/Dialogs.h"

class TScriptedDialogs : public TDialogs {
 public:
  struct TShown {
    enum Kind { Information, Error, Notice } Type;
    QString Text;
  };
  enum class TAsked { Color, Font, OpenFile, SaveFile, Print, List, Export, PrintOnPaper };
  // An answer to the print dialog on paper: the printer and its settings.
  struct TPaperPrint {
    QString Printer;     // empty: the printer as given
    QString OutputFile;  // a PDF file instead of a printer, when set
    QPageSize::PageSizeId Paper = QPageSize::A4;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    bool WindowArea = false;
  };

  std::deque<std::optional<TColor>> Colors;
  std::deque<std::optional<TFontChoice>> Fonts;
  std::deque<std::optional<QString>> OpenFiles;
  std::deque<std::optional<QString>> SaveFiles;  // the name as typed; the default extension is applied
  std::deque<std::optional<int>> Prints;
  std::deque<std::optional<int>> ListChoices;  // the index chosen in a list
  std::deque<std::optional<TExportChoice>> Exports;
  std::deque<std::optional<TPaperPrint>> PaperPrints;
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
  TExportChoice LastExportIn;
  QString LastDocName;  // the job title the print dialog on paper was given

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
  bool ChooseExport(QWidget* owner, TExportChoice& choice) override;
  bool PrintOnPaper(QWidget* owner, QPrinter& printer, bool& windowArea) override;
};

// Installs a seam for one scope.
class TScopedDialogs {
 public:
  explicit TScopedDialogs(TDialogs* d) { SetDialogs(d); }
  ~TScopedDialogs() { SetDialogs(nullptr); }
};
