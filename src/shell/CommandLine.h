#pragma once
// The editor's command line:  tovelka [--help | --version] [MAPFILE]

#include <QString>
#include <QStringList>
#include <memory>

class TFormMain;

struct TCommandLine {
  enum TAction { Start, Help, Version, Usage };
  TAction Action = Start;
  QString MapFile;  // Start: the map file to open, empty for none
  QString Problem;  // Usage: what was wrong
  // Usage: an option Qt itself takes (-platform, -style ...) was among the
  // unknown ones, so the answer waits until Qt has taken its own.
  bool QtOption = false;
};

// arguments without the program's name. --help wins over --version, both
// over any mistake; "--" ends the options.
TCommandLine ParseCommandLine(const QStringList& arguments);

// What Help, Version and Usage print (Usage on standard error), ending in a
// line break; empty for Start.
QString CommandLineText(const TCommandLine& commandLine);

// Starts the editor as arguments ask, inside a running application object:
// help, version and mistakes print their text and return the exit status
// (0, 0, 2) without creating a window; otherwise the tool window is created
// in form and shown, a given map file is opened as 開く opens a chosen file
// once the event loop runs, and -1 is returned.
int StartEditor(const QStringList& arguments, std::unique_ptr<TFormMain>& form);
