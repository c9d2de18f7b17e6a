/*
 * Sorts the program's arguments into one action, then either prints a text or brings up the
 * editor. StartEditor hands its arguments to ParseCommandLine, whose result alone decides what
 * follows: anything but Start is printed and turned into an exit status before a window exists.
 * For Start the tool window is created and shown, and opening a map file is left to a timer, so it
 * waits for the event loop.
 */
#include "CommandLine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "MainForm.h"
#include "RecoveryKeeper.h"
#include "platform/EndRequests.h"
#include "platform/QtSetup.h"

namespace {
// The options Qt's application object takes out of the arguments itself.
bool IsQtOption(QString a) {
  static const QStringList names = {
      "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry",
      "qwindowicon", "qwindowtitle", "reverse", "session", "style", "stylesheet", "widgetcount",
      "display", "geometry", "title", "name", "visual", "ncols", "cmap", "nograb", "dograb", "sync",
      "fn", "font", "bg", "background", "fg", "foreground", "btn", "button", "im", "inputstyle",
      "testability", "dialogs", "fontengine", "nomousefromtouch", "darkmode", "dpiawareness"};
  // --style=fusion loses two characters and -style one; the cut at '=' then leaves style in both
  // cases, which is in the list.
  a.remove(0, a.startsWith(QLatin1String("--")) ? 2 : 1);
  return names.contains(a.section('=', 0, 0));
}
}  // namespace

TCommandLine ParseCommandLine(const QStringList& arguments) {
  TCommandLine result;
  bool help = false, version = false, optionsEnded = false;
  QStringList files;
  for (const QString& a : arguments) {
    if (!optionsEnded && a == QLatin1String("--")) {
      optionsEnded = true;
    } else if (!optionsEnded && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
      help = true;
    } else if (!optionsEnded && a == QLatin1String("--version")) {
      version = true;
    } else if (!optionsEnded && a.size() > 1 && a.startsWith('-')) {
      // The first unknown option is the one named in the message, but the loop goes on, so a later
      // --help still wins and a later Qt option still sets QtOption.
      if (result.Problem.isEmpty()) result.Problem = QStringLiteral("unknown option ") + a;
      if (IsQtOption(a)) result.QtOption = true;
    } else {
      // A lone - counts as a file name too, and so does whatever follows --, even --help.
      files << a;
    }
  }
  // The order of these tests ranks the answers: -x a.json b.json reports -x, not the two files.
  if (help) {
    result.Action = TCommandLine::Help;
  } else if (version) {
    result.Action = TCommandLine::Version;
  } else if (!result.Problem.isEmpty()) {
    result.Action = TCommandLine::Usage;
  } else if (files.size() > 1) {
    result.Action = TCommandLine::Usage;
    result.Problem = QStringLiteral("only one map file can be opened");
  } else if (files.size() == 1) {
    result.MapFile = files.first();
  }
  return result;
}

QString CommandLineText(const TCommandLine& commandLine) {
  const QString usage = QStringLiteral("usage: tovelka [--help | --version] [MAPFILE]\n");
  switch (commandLine.Action) {
    case TCommandLine::Help:
      return usage + QStringLiteral(
                         "Starts the Tovelka map editor; with MAPFILE (a .json map file) it opens that "
                         "map as 開く does.\n");
    case TCommandLine::Version:
      return QStringLiteral("tovelka ") + QtSetup::Version() + '\n';
    case TCommandLine::Usage:
      return QStringLiteral("tovelka: ") + commandLine.Problem + '\n' + usage;
    case TCommandLine::Start:
      break;
  }
  return QString();
}

int StartEditor(const QStringList& arguments, std::unique_ptr<TFormMain>& form) {
  const TCommandLine commandLine = ParseCommandLine(arguments);
  if (commandLine.Action != TCommandLine::Start) {
    const QByteArray text = CommandLineText(commandLine).toUtf8();
    std::FILE* out = commandLine.Action == TCommandLine::Usage ? stderr : stdout;
    std::fwrite(text.constData(), 1, size_t(text.size()), out);
    std::fflush(out);
    return commandLine.Action == TCommandLine::Usage ? 2 : 0;
  }
  form = std::make_unique<TFormMain>();
  // A logout, a shutdown or a kill asks the program to end: the map's
  // recovery copy is written first, then the program ends as after 終了.
  TFormMain* f = form.get();
  EndRequests::Watch(
      f, [f] { f->Recovery().WriteNow(); }, [](int) { QCoreApplication::exit(0); });
  form->show();
  if (!commandLine.MapFile.isEmpty()) {
    // After start-up as usual: the tool window is up when the map opens.
    const QPointer<TFormMain> target(form.get());
    const QString fileName = commandLine.MapFile;
    // fileName is captured by value because the lambda runs after StartEditor has returned and
    // commandLine is gone; target turns null if the form is destroyed before then.
    QTimer::singleShot(0, form.get(), [target, fileName] {
      if (target) target->OpenMapFile(fileName);
    });
  }
  // Differs from both exit statuses, 0 and 2, so the caller can tell that the editor is up.
  return -1;
}
