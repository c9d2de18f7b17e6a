#pragma once
// One seam for every modal interaction. The windows ask Dialogs() and never
// construct a dialog themselves, so tests install a double of their own and
// answer without anything blocking.

#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "Types.h"

class QDialog;
class QFileDialog;
class QFontDialog;
class QPrinter;
class QWidget;

// One entry of a list to choose from: its text and a picture beside it.
struct TListChoice {
  QString Text;
  QImage Picture;  // may be null
};

struct TFontChoice {
  QString Name;
  int Size = 10;  // points
  TFontStyles Style = 0;
};

enum class TExportFormat { Png, Svg, Pdf };
enum class TExportPaper { Pixels, A4, A5, B5, Postcard };

// What the export dialog asks: format, part of the map, paper and scale.
struct TExportChoice {
  TExportFormat Format = TExportFormat::Png;
  bool WindowArea = false;  // the map window's area; otherwise the whole map
  TExportPaper Paper = TExportPaper::Pixels;
  bool Landscape = false;
  bool Fit = true;          // fit to the paper; otherwise 100 %
  double MarginMm = 10;
  int Dpi = 300;            // PNG: 96, 150, 300 or 600
  bool ExactPixels = false; // the map's pixels at 100 %, not smoothed
};

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // Each returns false when the user cancels; the in/out argument is the
  // dialog's starting value and, on true, the user's choice.
  virtual bool ChooseColor(QWidget* owner, TColor& color) = 0;
  virtual bool ChooseFont(QWidget* owner, TFontChoice& font) = 0;
  // filter in the form "地図ファイル (*.json)|*.json". The name need not
  // exist: the caller reports a file it cannot read.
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
  // A message that waits for nobody: the caller goes on at once, and the
  // box stays on its own (also after owner closes) until the user closes it.
  virtual void Notice(QWidget* owner, const QString& text) = 0;
  // Lets the user pick one of items (at least one), shown in their order
  // under title; index is the entry selected first and, on true, the chosen one.
  virtual bool ChooseFromList(QWidget* owner, const QString& title, const QList<TListChoice>& items,
                              int& index) = 0;
  // The export settings (before the file name is asked). A double that
  // does not answer cancels.
  virtual bool ChooseExport(QWidget*, TExportChoice&) { return false; }
  // The platform's print dialog on printer (which it sets up: printer,
  // paper, orientation), with the choice of the whole map or the window's
  // area. A double that does not answer cancels.
  virtual bool PrintOnPaper(QWidget*, QPrinter&, bool&) { return false; }
};

// The dialogs in use (Qt's by default).
TDialogs& Dialogs();
// Installs d (not owned); nullptr goes back to Qt's dialogs.
void SetDialogs(TDialogs* d);

// "name" + "." + ext when name has no extension.
QString ApplyDefaultExtension(const QString& fileName, const QString& defaultExt);

// Qt's dialogs. The New... functions build a dialog exactly as the modal
// calls use it and hand it to the caller (who owns it), so that it can also
// be shown without blocking and read back after it was accepted.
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
  void Notice(QWidget* owner, const QString& text) override;
  bool ChooseFromList(QWidget* owner, const QString& title, const QList<TListChoice>& items,
                      int& index) override;
  bool ChooseExport(QWidget* owner, TExportChoice& choice) override;
  bool PrintOnPaper(QWidget* owner, QPrinter& printer, bool& windowArea) override;

  // The export dialog showing `start`; ExportChoice reads it back.
  static QDialog* NewExportDialog(QWidget* owner, const TExportChoice& start);
  static TExportChoice ExportChoice(const QDialog& dialog);

  // A font dialog showing `start`. A name Qt knows only as a substitute
  // ("MS UI Gothic") is shown as the installed family it stands for, and
  // bold and italic are offered for families that have no such styles.
  static QFontDialog* NewFontDialog(QWidget* owner, const TFontChoice& start);
  // The choice made in an accepted dialog built by NewFontDialog from
  // `start`: the name given stays when the user kept its family.
  static TFontChoice FontChoice(const QFontDialog& dialog, const TFontChoice& start);
  // An open dialog that hands back any typed name, existing or not.
  static QFileDialog* NewOpenDialog(QWidget* owner, const QString& filter, const QString& fileName);
  // A message box with an OK button. A text too long for the screen shows
  // its first lines, and the whole text in the box's expandable details.
  static QMessageBox* NewMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& text);
};
