#pragma once
// TFormMain: the tool window. Commands, drawing settings, the symbol palette
// and the text controls; keeps the one reference to the map window.

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <optional>

#include "platform/Bitmap.h"
#include "platform/Dialogs.h"
#include "platform/Types.h"

class QGroupBox;
class QRectF;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSpinBox;
class QFrame;
class TFormMap;
class TRecoveryKeeper;
enum class TCloseAction;
enum class TRadioGroup;
struct TToolRadio;

// A radio button that carries a tag and runs its click handler when it is
// clicked (also when already checked) and when it becomes checked from code.
class TRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  TRadioButton(const QString& caption, int tag, QWidget* parent);
  int Tag() const { return FTag; }
  // Checks or unchecks from code; becoming checked runs the click handler once.
  void SetChecked(bool checked);
  std::function<void(TRadioButton*)> OnClick;

 protected:
  bool hitButton(const QPoint& pos) const override;

 private:
  int FTag;
};

// A push button with a tag.
class TButton : public QPushButton {
  Q_OBJECT
 public:
  TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}
  int Tag = 0;
  // The caption's colour (VCL's Font.Color).
  void SetFontColor(TColor color);
  TColor FontColor() const { return FFontColor; }

 private:
  TColor FFontColor = clBlack;
};

// The palette image: shows its picture stretched and reports presses.
class TImage : public QLabel {
  Q_OBJECT
 public:
  explicit TImage(QWidget* parent);
  // The picture's graphic; empty when none.
  const TBitmap& Picture() const { return FPicture; }
  void SetPicture(const TBitmap& picture);
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDown;
  // Shows text for the cell under the pointer (palette tooltips).
  std::function<QString(int, int)> OnHint;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TBitmap FPicture;
};

class TFormMain : public QMainWindow {
  Q_OBJECT
  friend class TFormMainTest;  // tests look at the fields

 public:
  explicit TFormMain(QWidget* owner = nullptr);
  ~TFormMain() override;

  // Commands.
  void StartClick();
  void ExitClick();
  void UndoClick();
  void RedoClick();
  void MapFormClose(TFormMap* sender, TCloseAction& action);

  // Settings.
  void RadioClick(QObject* sender);
  void LineWidthChange();
  void LineColorClick();
  void FillColorClick();
  void TextColorClick();
  void FontClick();
  void TextInputChange();

  // Palette.
  void ShowPalettePage();
  void PalettePageClick(QObject* sender);
  void PaletteMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  // Tooltip text for the palette cell under (x, y); empty off the cells.
  QString PaletteHint(int x, int y) const;

  // Files.
  void SaveMapClick();
  void OpenMapClick();
  // Opens fileName as 開く does once the file is chosen (also the command line's map file).
  void OpenMapFile(const QString& fileName);
  // 復元…: lists the recovery copies, newest first, and opens the one chosen as 開く does.
  void RecoverMapClick();
  // Keeps the recovery copy of the map window's unsaved changes.
  TRecoveryKeeper& Recovery() const { return *FRecovery; }

  // Image output.
  TBitmap RenderMapBitmap();
  // Why RenderMapBitmap gave this empty image for a map window that has
  // pixels (too large for the screens, or no memory); empty otherwise.
  QString MapImageFailure(const TBitmap& image) const;
  void PrintMapClick();
  void CopyMapClick();
  // Export to a PNG, SVG or PDF file and printing on paper, drawn at the
  // output's scale (MainExport.cpp).
  void ExportMapClick();
  void PrintPaperClick();
  // The map window's file (the last one opened or saved in it); empty for a new map.
  QString MapFileName() const;

  // The picture traced over (下絵, MainTrace.cpp): the commands of its menu.
  void TraceLoadClick();
  void TraceShowClick();
  void TraceOpacityClick();
  void TraceAlignClick();
  void TraceClearClick();
  QMenu* TraceMenu() const { return FTraceMenu; }

  // Access for tests and the other commands.
  TFormMap* MapForm() const { return FMapForm; }
  TRadioButton* FindRadio(const QString& caption) const;
  TButton* FindButton(const QString& caption) const;
  QSpinBox* LineWidthEdit() const { return FLineWidth; }
  QLineEdit* TextInput() const { return FTextInput; }
  TImage* PaletteImage() const { return FPalette; }
  QLabel* PalettePageLabel() const { return FPalettePageLabel; }
  TButton* PalettePrevButton() const { return FPalettePrevButton; }
  TButton* PaletteNextButton() const { return FPaletteNextButton; }
  TButton* LineColorButton() const { return FLineColor; }
  TButton* FillColorButton() const { return FFillColor; }
  TButton* TextColorButton() const { return FTextColor; }
  const TBitmap& PaletteBitmap() const { return FPaletteBitmap; }
  int PaletteRows() const { return FPaletteRows; }
  int PalettePage() const { return FPalettePage; }
  const TBitmap& SelectedSymbol() const { return FSelectedSymbol; }
  int SelectedSymbolNumber() const { return FSelectedSymbolNumber; }
  QMenuBar* Menu() const { return FMenu; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Closes and frees the map window, keeping a recovery copy of unsaved changes.
  void DiscardMapForm();
  void BuildControls();
  void AddButton(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                 void (TFormMain::*handler)());
  // One radio button of the table (ToolRadios) in its group, with the shared handler.
  TRadioButton* AddRadioButton(QGroupBox* parent, const TToolRadio& radio);
  // Every radio button of the group, then checks the ones checked at start-up.
  void AddRadioButtons(QGroupBox* parent, TRadioGroup group);
  void LoadSymbolSheet();
  int PalettePageCount() const;
  void SetMapFileName(const QString& fileName);
  // The 下絵 menu; its items' state follows the map window when it opens.
  void BuildTraceMenu();
  void UpdateTraceMenu();
  // The picture's settings file beside mapFile: read into the map window
  // when the map is opened, written when it is saved.
  void ReadTraceSettings(const QString& mapFile);
  void WriteTraceSettings(const QString& mapFile);
  // The map file's name (地図.json for a new map), and the part of the map
  // an export or print shows, in map pixels.
  QString MapFileTitle() const;
  QRectF ExportSource(bool windowArea) const;

  TFormMap* FMapForm = nullptr;
  // Where the map window opens: beside this window the first time, then
  // where it was when it closed.
  std::optional<QPoint> FMapPlace;
  TImage* FPalette = nullptr;
  TBitmap FPaletteBitmap;
  int FPaletteRows = 10;
  QString FPaletteLabel;  // the sheet's own mark (SymbolSheet::TSheet::Label)
  // The sheet is the one we ship, so its cells have names; worked out when
  // the first tooltip is asked for (it reads every pixel).
  mutable std::optional<bool> FPaletteNamed;
  int FPalettePage = 0;
  QLabel* FPalettePageLabel = nullptr;
  TButton* FPalettePrevButton = nullptr;
  TButton* FPaletteNextButton = nullptr;
  TBitmap FSelectedSymbol;
  int FSelectedSymbolNumber = 0;
  QSpinBox* FLineWidth = nullptr;
  TButton* FLineColor = nullptr;
  TButton* FFillColor = nullptr;
  TButton* FTextColor = nullptr;
  QLineEdit* FTextInput = nullptr;
  QGroupBox* FRadioLine = nullptr;
  QGroupBox* FRadioDraw = nullptr;
  QGroupBox* FRadioTransparency = nullptr;
  QMenuBar* FMenu = nullptr;
  QMenu* FTraceMenu = nullptr;
  QWidget* FClient = nullptr;
  TRecoveryKeeper* FRecovery = nullptr;
  TExportChoice FExportChoice;  // the export dialog's last answer, offered again
};
