/*
 * Answers dialogs in tests without opening a window. A method that asks logs its kind in Asked,
 * usually keeps the values it was given, and then draws one answer from its own queue through
 * Take. Messages are only appended to Shown. Answers are used in the order queued, so a test fills
 * the queues before the code under test asks.
 */
#include "ScriptedDialogs.h"

#include <QPrinter>

namespace {
// Takes the next prepared answer; false for "cancel" or none left.
template <typename T>
bool Take(std::deque<std::optional<T>>& q, T& out) {
  // An empty queue and a queued nullopt both return false and leave out as it was; only the
  // nullopt uses up an entry.
  if (q.empty()) return false;
  const bool answered = q.front().has_value();
  if (answered) out = *q.front();
  // Removed only after the value is copied out, since front() refers into the queue.
  q.pop_front();
  return answered;
}
}  // namespace

bool TScriptedDialogs::ChooseColor(QWidget*, TColor& color) {
  Asked << TAsked::Color;
  // Kept before Take can overwrite color with the answer.
  LastColorIn = color;
  return Take(Colors, color);
}

bool TScriptedDialogs::ChooseFont(QWidget*, TFontChoice& font) {
  Asked << TAsked::Font;
  LastFontIn = font;
  return Take(Fonts, font);
}

bool TScriptedDialogs::OpenFile(QWidget*, const QString& filter, QString& fileName) {
  Asked << TAsked::OpenFile;
  LastFilter = filter;
  return Take(OpenFiles, fileName);
}

bool TScriptedDialogs::SaveFile(QWidget*, const QString& filter, const QString& defaultExt,
                                QString& fileName) {
  Asked << TAsked::SaveFile;
  LastFilter = filter;
  LastSaveNameIn = fileName;
  QString typed;
  // The name goes into typed first, so a cancel leaves the caller's fileName unchanged.
  if (!Take(SaveFiles, typed)) return false;
  fileName = ApplyDefaultExtension(typed, defaultExt);
  return true;
}

bool TScriptedDialogs::Print(QWidget*, int& printerIndex) {
  Asked << TAsked::Print;
  return Take(Prints, printerIndex);
}

void TScriptedDialogs::Information(QWidget*, const QString& text) {
  Shown << TShown{TShown::Information, text};
}

void TScriptedDialogs::Error(QWidget*, const QString& text) { Shown << TShown{TShown::Error, text}; }

void TScriptedDialogs::Notice(QWidget*, const QString& text) { Shown << TShown{TShown::Notice, text}; }

bool TScriptedDialogs::ChooseFromList(QWidget*, const QString& title, const QList<TListChoice>& items,
                                      int& index) {
  Asked << TAsked::List;
  LastListTitle = title;
  LastListItems = items;
  return Take(ListChoices, index);
}

bool TScriptedDialogs::ChooseExport(QWidget*, TExportChoice& choice) {
  Asked << TAsked::Export;
  LastExportIn = choice;
  return Take(Exports, choice);
}

bool TScriptedDialogs::PrintOnPaper(QWidget*, QPrinter& printer, bool& windowArea) {
  Asked << TAsked::PrintOnPaper;
  LastDocName = printer.docName();
  TPaperPrint answer;
  if (!Take(PaperPrints, answer)) return false;
  if (!answer.Printer.isEmpty()) printer.setPrinterName(answer.Printer);
  if (!answer.OutputFile.isEmpty()) {
    // Set outright, so that a file name without the .pdf suffix gives a PDF too.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(answer.OutputFile);
  }
  // A default answer still sets A4 and portrait here, whatever the printer had before.
  printer.setPageSize(QPageSize(answer.Paper));
  printer.setPageOrientation(answer.Orientation);
  windowArea = answer.WindowArea;
  return true;
}
