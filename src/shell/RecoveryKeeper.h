#pragma once
// Keeps the recovery copy of the map window's document current: written a
// few seconds after the last change (one file for each document, replaced
// in one step), when the program is asked to end, and before the document
// is discarded. Tells the user once per run when no copy can be written.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class TMapData;

class TRecoveryKeeper : public QObject {
  Q_OBJECT
 public:
  explicit TRecoveryKeeper(QObject* parent = nullptr);

  // Where copies go (empty: nowhere).
  QString Folder;
  // The document with changes that were never saved, or null when there is none.
  std::function<const TMapData*()> Document;
  // Called with the message for the user the first time a copy fails in this run.
  std::function<void(const QString& message)> OnFailure;

  // Bound: the background copy follows the last change after this long.
  static constexpr int DefaultDelayMs = 3000;
  // A negative delay: no copy in the background; a change waits for
  // WriteNow, a discard or the program's end (tests use it to leave nothing
  // to the clock).
  void SetDelay(int ms);
  bool Pending() const { return FTimer.isActive(); }

  // The document changed: the copy is written once it rests for the delay.
  void Changed();
  // Writes the document's copy now when it changed since the copy was last
  // written (the timer's slot; also on the program's end).
  void WriteNow();
  // Before the document is discarded: its copy is brought up to date and
  // kept; the next document gets a file of its own.
  void Discard();
  // The document was saved: its copy is no longer needed and is deleted.
  void Saved();
  // The file the copy of the current document is in (empty: none yet).
  QString CurrentCopy() const { return FPath; }

 private:
  QTimer FTimer;
  bool FTimed = true;
  QString FPath;
  bool FChanged = false;
  bool FTold = false;
};
